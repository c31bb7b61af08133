#include "cli/help_text.h"

#include "version.h"

namespace trevanox::cli {

namespace {

const char* const kSynopsis =
    "Aufruf:\n"
    "  trevanox-cli rectify FOTO… --corners X1,Y1,X2,Y2,X3,Y3,X4,Y4 [Optionen]\n"
    "  trevanox-cli export PROJEKT.json [--svg] [--dxf] [--cut]\n"
    "               [--pdf AUSGABE.pdf [--paper A4|A3] [--landscape] [--overlap MM] [--scale N]] [--force]\n"
    "  trevanox-cli info FOTO|PROJEKT.json [--json]\n"
    "  trevanox-cli --help | --version\n";

const char* const kIntro =
    "Entzerrt Fotos von Gebäudefassaden ohne Fenster, mit denselben Berechnungen\n"
    "und denselben Dateien wie Trevanox: ein Projekt aus diesem Programm öffnet\n"
    "sich im Fenster, als wäre es dort gespeichert worden.\n";

const char* const kRectify =
    "rectify – entzerren und speichern\n"
    "  Entzerrt jedes genannte Foto mit denselben Ecken (eine Stativserie) und\n"
    "  schreibt, was „Speichern“ für dieselben Klicks schreibt: das Bild\n"
    "  {Foto}_rectified.png neben dem Foto, die Projektdatei (.json), kalibriert\n"
    "  die SVG-Vorlage, auf Wunsch DXF und Schneidevorlage.\n"
    "  --corners X1,Y1,…,X4,Y4   die vier Ecken eines in Wirklichkeit rechteckigen\n"
    "                            Bereichs in Pixeln des Fotos, in Klickreihenfolge\n"
    "  --lens-profile            zuerst das Objektivprofil aus den EXIF-Angaben des\n"
    "                            Fotos anwenden; die Ecken gelten dann im\n"
    "                            korrigierten Foto\n"
    "  --auto-refine             Ecken und Objektiv aus den geraden Kanten des Fotos\n"
    "                            verfeinern, wie „Automatisch verfeinern“ (U)\n"
    "  --add FOTO                ein weiteres Foto derselben Fassadenebene einfügen,\n"
    "                            über übereinstimmende Merkmale (mehrfach möglich,\n"
    "                            wie „Foto hinzufügen…“); die Kalibrierpunkte gelten\n"
    "                            dann im zusammengesetzten Bild\n"
    "  --known-size B,H          reale Breite und Höhe dieses Rechtecks in Metern:\n"
    "                            genau dieses Seitenverhältnis, anisotrop kalibriert\n"
    "  --calibrate X1,Y1,X2,Y2,METER\n"
    "                            eine Referenzstrecke im entzerrten Bild (isotrop)\n"
    "  --calibrate-h X1,Y1,X2,Y2,METER --calibrate-v X1,Y1,X2,Y2,METER\n"
    "                            waagerechte und senkrechte Referenz (anisotrop)\n"
    "  --scale N                 Modellmaßstab 1:N (1–1000) der Vorlagen\n"
    "  --dxf                     zusätzlich die DXF-Datei\n"
    "  --cut                     zusätzlich die Schneidevorlage {Name}_zeichnung.svg\n"
    "  -o AUSGABE.png            das Ausgabebild; bei mehreren Fotos ein Ordner\n"
    "  --force                   vorhandene Dateien überschreiben\n"
    "  Zahlen mit Dezimalpunkt; Referenzlängen 0.01–999.99 m mit höchstens zwei\n"
    "  Nachkommastellen, wie im Dialog „Referenzlänge“.\n";

const char* const kExport =
    "export – Vorlagen eines gespeicherten Projekts neu schreiben\n"
    "  --svg, --dxf, --cut       SVG-Vorlage, DXF-Datei, Schneidevorlage neben dem\n"
    "                            entzerrten Bild des Projekts\n"
    "  --pdf AUSGABE.pdf         die Vorlage in Originalgröße auf Seiten verteilt\n"
    "  --paper A4|A3             Papierformat (A4)\n"
    "  --landscape               Querformat\n"
    "  --overlap MM              Überlappung der Seiten, 0–50 mm (10)\n"
    "  --scale N                 Maßstab 1:N der Seiten, 1–10000 (der des Projekts)\n"
    "  --force                   ein vorhandenes PDF überschreiben\n";

const char* const kInfo =
    "info – Angaben zu einem Foto oder Projekt\n"
    "  Foto: Größe, Brennweite aus den EXIF-Angaben, gefundenes Objektivprofil.\n"
    "  Projekt: Ecken, Seitenverhältnis mit Unsicherheit und Schätzung, Maßstab,\n"
    "  Fassadengröße, Messungen.\n"
    "  --json                    dieselben Angaben als JSON\n";

const char* const kStatus =
    "Exit-Status: 0 Erfolg, 1 unbrauchbare Eingabe oder Schreibfehler (nichts\n"
    "halb geschrieben), 2 falscher Aufruf. Fortschritt langer Schritte erscheint\n"
    "auf der Standardfehlerausgabe, wenn sie ein Terminal ist.\n";

}  // namespace

QString help_text(const QString& command)
{
    QString text = QString::fromUtf8(kSynopsis) + QLatin1Char('\n');
    if (command == QLatin1String("rectify"))
        return text + QString::fromUtf8(kRectify) + QLatin1Char('\n') + QString::fromUtf8(kStatus);
    if (command == QLatin1String("export"))
        return text + QString::fromUtf8(kExport) + QLatin1Char('\n') + QString::fromUtf8(kStatus);
    if (command == QLatin1String("info"))
        return text + QString::fromUtf8(kInfo) + QLatin1Char('\n') + QString::fromUtf8(kStatus);
    return text + QString::fromUtf8(kIntro) + QLatin1Char('\n') + QString::fromUtf8(kRectify) + QLatin1Char('\n') +
           QString::fromUtf8(kExport) + QLatin1Char('\n') + QString::fromUtf8(kInfo) + QLatin1Char('\n') +
           QString::fromUtf8(kStatus) + QStringLiteral("\nMehr in der Handbuchseite: man trevanox-cli\n");
}

QString version_text()
{
    return QStringLiteral("trevanox-cli %1").arg(QString::fromLatin1(APP_VERSION));
}

}  // namespace trevanox::cli
