/*
 * Holds the help as fixed blocks of German text and joins those that fit the command asked about.
 * The blocks are only marked for translation where they are defined; part() looks the translation
 * up when the help is built. That way a translator installed after program start still takes
 * effect. The option names, limits and defaults in the blocks are typed by hand, so a change in
 * the option parser has to be repeated here.
 */
#include "cli/help_text.h"

#include <QCoreApplication>

#include "version.h"

namespace trevanox::cli {

namespace {

// QT_TRANSLATE_NOOP leaves the text as it is and only lets Qt's tools collect it under "CliHelp".
// The whole block is the key of its translation: after a change to a single character the old
// translation is no longer found and the German text appears.
const char* const kSynopsis =
    QT_TRANSLATE_NOOP("CliHelp", "Aufruf:\n"
    "  trevanox-cli rectify FOTO… --corners X1,Y1,X2,Y2,X3,Y3,X4,Y4 [Optionen]\n"
    "  trevanox-cli export PROJEKT.json [--svg] [--dxf] [--cut]\n"
    "               [--pdf AUSGABE.pdf [--paper A4|A3] [--landscape] [--overlap MM] [--scale N]] [--force]\n"
    "  trevanox-cli info FOTO|PROJEKT.json [--json]\n"
    "  trevanox-cli --help | --version\n");

const char* const kIntro =
    QT_TRANSLATE_NOOP("CliHelp", "Entzerrt Fotos von Gebäudefassaden ohne Fenster, mit denselben Berechnungen\n"
    "und denselben Dateien wie Trevanox: ein Projekt aus diesem Programm öffnet\n"
    "sich im Fenster, als wäre es dort gespeichert worden.\n");

// The ranges repeat those that parse_rectify enforces: 1 to 1000 for --scale, 0.01 to 999.99 m
// with two decimals for reference lengths.
const char* const kRectify =
    QT_TRANSLATE_NOOP("CliHelp", "rectify – entzerren und speichern\n"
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
    "  Nachkommastellen, wie im Dialog „Referenzlänge“.\n");

// Here --scale reaches 10000, not 1000 as in rectify, and --overlap runs from 0 to 50, both as
// parse_export checks them. Values in parentheses are the defaults.
const char* const kExport =
    QT_TRANSLATE_NOOP("CliHelp", "export – Vorlagen eines gespeicherten Projekts neu schreiben\n"
    "  --svg, --dxf, --cut       SVG-Vorlage, DXF-Datei, Schneidevorlage neben dem\n"
    "                            entzerrten Bild des Projekts\n"
    "  --pdf AUSGABE.pdf         die Vorlage in Originalgröße auf Seiten verteilt\n"
    "  --paper A4|A3             Papierformat (A4)\n"
    "  --landscape               Querformat\n"
    "  --overlap MM              Überlappung der Seiten, 0–50 mm (10)\n"
    "  --scale N                 Maßstab 1:N der Seiten, 1–10000 (der des Projekts)\n"
    "  --force                   ein vorhandenes PDF überschreiben\n");

const char* const kInfo =
    QT_TRANSLATE_NOOP("CliHelp", "info – Angaben zu einem Foto oder Projekt\n"
    "  Foto: Größe, Brennweite aus den EXIF-Angaben, gefundenes Objektivprofil.\n"
    "  Projekt: Ecken, Seitenverhältnis mit Unsicherheit und Schätzung, Maßstab,\n"
    "  Fassadengröße, Messungen.\n"
    "  --json                    dieselben Angaben als JSON\n");

// The three numbers are those of EXIT_DONE, EXIT_BAD_INPUT and EXIT_USAGE and have to change with
// them.
const char* const kStatus =
    QT_TRANSLATE_NOOP("CliHelp", "Exit-Status: 0 Erfolg, 1 unbrauchbare Eingabe oder Schreibfehler (nichts\n"
    "halb geschrieben), 2 falscher Aufruf. Fortschritt langer Schritte erscheint\n"
    "auf der Standardfehlerausgabe, wenn sie ein Terminal ist.\n");

// A part of the help in the interface's language.
QString part(const char* text)
{
    // The context must be the same "CliHelp" as in the marks above, or no translation is found.
    // Qt's tools cannot collect a text passed as a variable, which is why the blocks carry the
    // marks themselves.
    return QCoreApplication::translate("CliHelp", text);
}

}  // namespace

// For one of the three command names the result is the synopsis, that command's block and the exit
// statuses. An empty or unknown name is no error and gives the whole help.
QString help_text(const QString& command)
{
    // Each block already ends its last line, so the added line end makes a blank line between two
    // blocks.
    QString text = part(kSynopsis) + QLatin1Char('\n');
    if (command == QLatin1String("rectify"))
        return text + part(kRectify) + QLatin1Char('\n') + part(kStatus);
    if (command == QLatin1String("export"))
        return text + part(kExport) + QLatin1Char('\n') + part(kStatus);
    if (command == QLatin1String("info"))
        return text + part(kInfo) + QLatin1Char('\n') + part(kStatus);
    // The closing hint brings its own leading line end, inside the translated text, so none is
    // added before it.
    return text + part(kIntro) + QLatin1Char('\n') + part(kRectify) + QLatin1Char('\n') +
           part(kExport) + QLatin1Char('\n') + part(kInfo) + QLatin1Char('\n') +
           part(kStatus) + QCoreApplication::translate("CliHelp", "\nMehr in der Handbuchseite: man trevanox-cli\n");
}

// Carries no line end, unlike the help text; print_line would add one.
QString version_text()
{
    return QStringLiteral("trevanox-cli %1").arg(QString::fromLatin1(APP_VERSION));
}

}  // namespace trevanox::cli
