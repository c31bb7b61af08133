<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>AdjustCornersTool</name>
    <message>
        <location filename="../app/tools/adjust_corners_tool.cpp" line="+19"/>
        <location line="+9"/>
        <location line="+9"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="-17"/>
        <source>Keine 4 Eckpunkte vorhanden.</source>
        <translation>There are no 4 corner points.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Entzerrung konnte nicht berechnet werden.</source>
        <translation>The rectification could not be computed.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Das gespeicherte entzerrte Bild passt nicht zu den Eckpunkten: es wurde mit einer anderen Schätzung des Seitenverhältnisses erstellt. Sobald eine Ecke verschoben wird, wird das Foto neu entzerrt; Zeichnung, Messungen und Referenzen können sich dabei verschieben.</source>
        <translation>The saved rectified image does not match the corner points: it was made with another estimate of the aspect ratio. As soon as a corner moves, the photo is rectified again; the drawing, measurements and references may shift.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>ECKEN ANPASSEN: Ziehe einen Eckpunkt zum Verschieben. Esc zum Abbrechen.</source>
        <translation>ADJUST CORNERS: Drag a corner point to move it. Esc to cancel.</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Ecke %1 (%2) wird gezogen...</source>
        <translation>Dragging corner %1 (%2)...</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Ecke %1 → (%2, %3)</source>
        <translation>Corner %1 → (%2, %3)</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>ECKEN ANPASSEN: Entzerrung aktualisiert. Ziehe weitere Ecken oder Esc zum Beenden.</source>
        <translation>ADJUST CORNERS: Rectification updated. Drag more corners or Esc to finish.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../app/tools/adjust_corners_tool.h" line="+21"/>
        <source>Ecken anpassen</source>
        <translation>Adjust corners</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Eckenanpassung abgebrochen.</source>
        <translation>Corner adjustment cancelled.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Eckenanpassung beendet: die gezogene Ecke ist zurückgesetzt, die zuvor verschobenen Ecken bleiben übernommen.</source>
        <translation>Corner adjustment finished: the dragged corner is reset, the corners moved before are kept.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Eckenanpassung beendet: die verschobenen Ecken bleiben übernommen.</source>
        <translation>Corner adjustment finished: the moved corners are kept.</translation>
    </message>
</context>
<context>
    <name>AdjustReferenceTool</name>
    <message>
        <location filename="../app/main_window_menus.cpp" line="+138"/>
        <location filename="../app/tools/adjust_reference_tool.h" line="+20"/>
        <source>Referenz anpassen</source>
        <translation>Adjust reference</translation>
    </message>
    <message>
        <location filename="../app/tools/adjust_reference_tool.cpp" line="+33"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keine Kalibrierung vorhanden.</source>
        <translation>There is no calibration.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>REFERENZ ANPASSEN: Ziehe einen Referenzpunkt zum Verschieben. Esc zum Abbrechen.</source>
        <translation>ADJUST REFERENCE: Drag a reference point to move it. Esc to cancel.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Referenzpunkt %1 wird gezogen...</source>
        <translation>Dragging reference point %1...</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Referenzpunkt verschieben</source>
        <translation>Move reference point</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>REFERENZ ANPASSEN: Kalibrierung aktualisiert. Ziehe weitere Punkte oder Esc zum Beenden.</source>
        <translation>ADJUST REFERENCE: Calibration updated. Drag more points or Esc to finish.</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Referenzanpassung abbrechen</source>
        <translation>Cancel reference adjustment</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Referenzanpassung abgebrochen.</source>
        <translation>Reference adjustment cancelled.</translation>
    </message>
</context>
<context>
    <name>ArcTool</name>
    <message>
        <location filename="../app/tools/draw_tools.cpp" line="+249"/>
        <source>BOGEN: Klicke Mittelpunkt, Startpunkt, Endpunkt.</source>
        <translation>ARC: Click the centre, the start point, the end point.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Mittelpunkt gesetzt. Klicke Startpunkt des Bogens.</source>
        <translation>Centre set. Click the start point of the arc.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Startpunkt gesetzt. Klicke Endpunkt des Bogens.</source>
        <translation>Start point set. Click the end point of the arc.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Bogen erstellt. Klicke für nächstes Element.</source>
        <translation>Arc created. Click for the next element.</translation>
    </message>
    <message>
        <location filename="../app/tools/draw_tools.h" line="+101"/>
        <source>Bogen</source>
        <translation>Arc</translation>
    </message>
</context>
<context>
    <name>AutoRefiner</name>
    <message>
        <location filename="../app/tools/auto_refiner.cpp" line="+39"/>
        <source>Verfeinere aus den Kanten des Fotos …</source>
        <translation>Refining from the photo&apos;s edges …</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Entzerrung fehlgeschlagen.</source>
        <translation>Rectification failed.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Automatisch verfeinern</source>
        <translation>Auto-refine</translation>
    </message>
</context>
<context>
    <name>CalibrationTool</name>
    <message>
        <location filename="../app/main_window_menus.cpp" line="+1"/>
        <location filename="../app/tools/calibration_tool.cpp" line="+19"/>
        <source>Kalibrieren (V)</source>
        <translation>Calibrate (V)</translation>
    </message>
    <message>
        <location filename="../app/tools/calibration_tool.cpp" line="+0"/>
        <source>Kalibrieren</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <location line="+6"/>
        <source> – Fassade: %1 × %2 m</source>
        <translation> – facade: %1 × %2 m</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>KALIBRIEREN: Klicke 2 Endpunkte der Referenzstrecke (%1 m).</source>
        <translation>CALIBRATE: Click the 2 end points of the reference distance (%1 m).</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Bisherige Referenz wird als horizontale übernommen – Escape: neu klicken. KALIBRIEREN (V): Klicke 2 Endpunkte der vertikalen Referenzstrecke (%1 m).</source>
        <translation>The existing reference is kept as the horizontal one – Escape: click again. CALIBRATE (V): Click the 2 end points of the vertical reference distance (%1 m).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>KALIBRIEREN: Klicke 2 Endpunkte der horizontalen Referenzstrecke (%1 m).</source>
        <translation>CALIBRATE: Click the 2 end points of the horizontal reference distance (%1 m).</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Vertikaler Referenzpunkt %1/2: (%2, %3)</source>
        <translation>Vertical reference point %1/2: (%2, %3)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Referenzpunkt %1/2: (%2, %3)</source>
        <translation>Reference point %1/2: (%2, %3)</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Kalibriert (anisotrop): H=%1 V=%2 px/m</source>
        <translation>Calibrated (anisotropic): H=%1 V=%2 px/m</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>KALIBRIEREN (V): Klicke 2 Endpunkte der vertikalen Referenzstrecke (%1 m).</source>
        <translation>CALIBRATE (V): Click the 2 end points of the vertical reference distance (%1 m).</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Kalibriert: %1 px/m</source>
        <translation>Calibrated: %1 px/m</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Referenzpunkte zu nah beieinander.</source>
        <translation>Reference points too close together.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>KALIBRIEREN: Klicke 2 Endpunkte der horizontalen Referenzstrecke (%1 m). Escape: Kalibrierung abbrechen.</source>
        <translation>CALIBRATE: Click the 2 end points of the horizontal reference distance (%1 m). Escape: cancel the calibration.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Abgebrochen.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Anisotrope Kalibrierung abgebrochen. Die bisherige Kalibrierung bleibt erhalten.</source>
        <translation>Anisotropic calibration cancelled. The existing calibration is kept.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Kalibrierung abgebrochen.</source>
        <translation>Calibration cancelled.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Kalibrierung abbrechen</source>
        <translation>Cancel calibration</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Die vertikale Referenzstrecke ist flacher als 45° (%1° von der Senkrechten).

Trotzdem als vertikale Referenz übernehmen? Nein: neu klicken.</source>
        <translation>The vertical reference distance is flatter than 45° (%1° from the vertical).

Use it as the vertical reference anyway? No: click again.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die horizontale Referenzstrecke ist steiler als 45° (%1° von der Waagerechten).

Trotzdem als horizontale Referenz übernehmen? Nein: neu klicken.</source>
        <translation>The horizontal reference distance is steeper than 45° (%1° from the horizontal).

Use it as the horizontal reference anyway? No: click again.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Referenzrichtung prüfen</source>
        <translation>Check the reference direction</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Klicke die vertikale Referenzstrecke neu (%1 m).</source>
        <translation>Click the vertical reference distance again (%1 m).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Klicke die horizontale Referenzstrecke neu (%1 m).</source>
        <translation>Click the horizontal reference distance again (%1 m).</translation>
    </message>
</context>
<context>
    <name>CircleTool</name>
    <message>
        <location filename="../app/tools/draw_tools.cpp" line="-56"/>
        <source>KREIS: Klicke Mittelpunkt, dann Punkt auf der Kreislinie.</source>
        <translation>CIRCLE: Click the centre, then a point on the circle.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Mittelpunkt gesetzt. Klicke Punkt auf der Kreislinie.</source>
        <translation>Centre set. Click a point on the circle.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Kreis erstellt. Klicke für nächstes Element.</source>
        <translation>Circle created. Click for the next element.</translation>
    </message>
    <message>
        <location filename="../app/tools/draw_tools.h" line="-14"/>
        <source>Kreis</source>
        <translation>Circle</translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <location filename="../app/cli/cli_options.cpp" line="+19"/>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Die Option %1 ist mehrfach angegeben.</source>
        <translation>The option %1 is given more than once.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1: %2 liegt außerhalb von ±%3.</source>
        <translation>%1: %2 lies outside ±%3.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>%1: %2 ist keine Zahl.</source>
        <translation>%1: %2 is not a number.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1: %2 Zahlen erwartet (%3), %4 angegeben.</source>
        <translation>%1: %2 numbers expected (%3), %4 given.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>BREITE,HÖHE in Metern</source>
        <translation>WIDTH,HEIGHT in metres</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1: %2 ist keine positive Länge in Metern.</source>
        <translation>%1: %2 is not a positive length in metres.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1: eine ganze Zahl von %2 bis %3 erwartet, nicht %4.</source>
        <translation>%1: a whole number from %2 to %3 expected, not %4.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>--overlap: %1 ist keine Überlappung von 0 bis 50 mm mit höchstens einer Nachkommastelle.</source>
        <translation>--overlap: %1 is not an overlap from 0 to 50 mm with at most one decimal place.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>%1: die Länge %2 muss zwischen 0.01 und 999.99 m liegen, mit höchstens zwei Nachkommastellen.</source>
        <translation>%1: the length %2 must lie between 0.01 and 999.99 m, with at most two decimal places.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Kein Foto angegeben.</source>
        <translation>No photo given.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>--corners fehlt: die vier Ecken X1,Y1,X2,Y2,X3,Y3,X4,Y4 im Foto.</source>
        <translation>--corners is missing: the four corners X1,Y1,X2,Y2,X3,Y3,X4,Y4 in the photo.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>--add setzt ein Bild aus einem Foto und weiteren derselben Ebene zusammen: nur ein Foto vor --add.</source>
        <translation>--add composes one image from a photo and more of the same plane: only one photo before --add.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>--add: kein Foto angegeben.</source>
        <translation>--add: no photo given.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>-o: kein Ausgabepfad angegeben.</source>
        <translation>-o: no output path given.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>--calibrate und --calibrate-h/--calibrate-v schließen einander aus.</source>
        <translation>--calibrate and --calibrate-h/--calibrate-v exclude each other.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>--calibrate-h und --calibrate-v gehören zusammen.</source>
        <translation>--calibrate-h and --calibrate-v go together.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>--known-size kalibriert schon aus den Kanten des Rechtecks: es schließt --calibrate, --calibrate-h und --calibrate-v aus.</source>
        <translation>--known-size already calibrates from the sides of the rectangle: it excludes --calibrate, --calibrate-h and --calibrate-v.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 braucht eine Kalibrierung (--calibrate, --calibrate-h mit --calibrate-v, oder --known-size).</source>
        <translation>%1 needs a calibration (--calibrate, --calibrate-h with --calibrate-v, or --known-size).</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Genau eine Projektdatei (PROJEKT.json) angeben.</source>
        <translation>Give exactly one project file (PROJECT.json).</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>--pdf: kein Ausgabepfad angegeben.</source>
        <translation>--pdf: no output path given.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 gilt nur mit --pdf.</source>
        <translation>%1 applies only with --pdf.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>--paper: A4 oder A3 erwartet, nicht %1.</source>
        <translation>--paper: A4 or A3 expected, not %1.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Nichts zu exportieren: --svg, --dxf, --cut oder --pdf angeben.</source>
        <translation>Nothing to export: give --svg, --dxf, --cut or --pdf.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Genau ein Foto oder eine Projektdatei angeben.</source>
        <translation>Give exactly one photo or project file.</translation>
    </message>
    <message>
        <location filename="../app/cli/export_command.cpp" line="+27"/>
        <location filename="../app/cli/info_command.cpp" line="+133"/>
        <source>Lade Projekt %1 …</source>
        <translation>Loading project %1 …</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Das Projekt hat kein entzerrtes Bild.</source>
        <translation>The project has no rectified image.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Das entzerrte Bild des Projekts fehlt am gespeicherten Ort und liegt auch nicht neben der Projektdatei: %1</source>
        <translation>The project&apos;s rectified image is missing from its saved location and is not next to the project file either: %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../app/cli/info_command.cpp" line="+6"/>
        <source>Projekt konnte nicht geladen werden: %1</source>
        <translation>The project could not be loaded: %1</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Für die Vorlagen braucht das Projekt ein kalibriertes, entzerrtes Bild.</source>
        <translation>The templates need a project with a calibrated, rectified image.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Erzeuge Vorlagen zu %1 …</source>
        <translation>Creating the templates for %1 …</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Die Vorlagen konnten nicht erzeugt werden: %1</source>
        <translation>The templates could not be created: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../app/cli/rectify_command.cpp" line="+230"/>
        <source>Gespeichert: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <location line="+11"/>
        <location filename="../app/cli/rectify_command.cpp" line="-97"/>
        <source>Die Datei gibt es schon: %1 (--force überschreibt sie).</source>
        <translation>The file already exists: %1 (--force overwrites it).</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Erzeuge PDF: %1 Seiten …</source>
        <translation>Creating PDF: %1 pages …</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Vorlage konnte nicht als PDF gespeichert werden: %1</source>
        <translation>The template could not be saved as PDF: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vorlage als PDF gespeichert: %1 (%2 Seiten)</source>
        <translation>Template saved as PDF: %1 (%2 pages)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Speichere …</source>
        <translation>Saving …</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Die Dateien konnten nicht gespeichert werden: %1</source>
        <translation>The files could not be saved: %1</translation>
    </message>
    <message>
        <location filename="../app/cli/info_command.cpp" line="-85"/>
        <source>Winkelverhältnis (Bild eines anderen Programms)</source>
        <translation>angle ratio (image from another program)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>exakte Schätzung ohne Absicherung (Bild einer früheren Version)</source>
        <translation>exact estimate without safeguard (image from an earlier version)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>abgesicherte Schätzung</source>
        <translation>safeguarded estimate</translation>
    </message>
    <message>
        <location line="+10"/>
        <location filename="../app/cli/rectify_command.cpp" line="+4"/>
        <source>Lade Bild %1 …</source>
        <translation>Loading image %1 …</translation>
    </message>
    <message>
        <location line="+4"/>
        <location filename="../app/cli/rectify_command.cpp" line="+4"/>
        <source>Bild konnte nicht geladen werden.</source>
        <translation>The image could not be loaded.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../app/cli/rectify_command.cpp" line="+1"/>
        <source>Bild konnte nicht geladen werden: %1</source>
        <translation>The image could not be loaded: %1</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Foto: %1</source>
        <translation>Photo: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Größe: %1</source>
        <translation>Size: %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Kamera: %1</source>
        <translation>Camera: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objektiv: %1</source>
        <translation>Lens: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Kleinbild %1 mm</source>
        <translation>35 mm equivalent %1 mm</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 px im Foto</source>
        <translation>%1 px in the photo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brennweite: %1</source>
        <translation>Focal length: %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Objektivprofil: %1</source>
        <translation>Lens profile: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>keines gefunden</source>
        <translation>none found</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>Projekt: %1</source>
        <translation>Project: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Foto: %1 (%2)</source>
        <translation>Photo: %1 (%2)</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+4"/>
        <source>fehlt</source>
        <translation>missing</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Entzerrtes Bild: %1 (%2)</source>
        <translation>Rectified image: %1 (%2)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>, Crop</source>
        <translation>, cropped</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Ecken: %1</source>
        <translation>Corners: %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>keine</source>
        <translation>none</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objektivkorrektur: Profil %1</source>
        <translation>Lens correction: profile %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Objektivkorrektur: aus den Kanten von %1 Fotos, k1 = %2</source>
        <translation>Lens correction: from the edges of %1 photos, k1 = %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Objektivkorrektur: begradigte Linien, k1 = %1</source>
        <translation>Lens correction: straightened lines, k1 = %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Optische Mitte: (%1, %2) ± %3 px, aus den Kanten von %4 Fotos</source>
        <translation>Optical centre: (%1, %2) ± %3 px, from the edges of %4 photos</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Optische Mitte: (%1, %2) px, aus den Kanten des Fotos</source>
        <translation>Optical centre: (%1, %2) px, from the photo&apos;s edges</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Seitenverhältnis: %1</source>
        <translation>Aspect ratio: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Schätzung: %1</source>
        <translation>Estimate: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>keine, die Maße sind bekannt</source>
        <translation>none, the size is known</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> – das gespeicherte Bild passt zu keiner Schätzung</source>
        <translation> – the saved image matches no estimate</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Maße bekannt: %1 × %2 m</source>
        <translation>Known size: %1 × %2 m</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Maßstab: nicht kalibriert</source>
        <translation>Scale: not calibrated</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Maßstab: H %1 px/m, V %2 px/m (anisotrop; Referenz H %3 m, V %4 m)</source>
        <translation>Scale: H %1 px/m, V %2 px/m (anisotropic; reference H %3 m, V %4 m)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Maßstab: %1 px/m (isotrop; Referenz %2 m)</source>
        <translation>Scale: %1 px/m (isotropic; reference %2 m)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Fassade: %1 × %2 m</source>
        <translation>Facade: %1 × %2 m</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Modellmaßstab: 1:%1</source>
        <translation>Model scale: 1:%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> (Vorlage %1 × %2 mm)</source>
        <translation> (template %1 × %2 mm)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Messungen: %1</source>
        <translation>Measurements: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>  %1: %2 px</source>
        <translation>  %1: %2 px</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>  %1: %2 m (%3 cm)</source>
        <translation>  %1: %2 m (%3 cm)</translation>
    </message>
    <message>
        <location filename="../app/cli/main.cpp" line="+58"/>
        <source>Kein Befehl angegeben: rectify, export oder info.</source>
        <translation>No command given: rectify, export or info.</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Unbekannter Befehl „%1“: rectify, export oder info.</source>
        <translation>Unknown command “%1”: rectify, export or info.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>
Hilfe: trevanox-cli --help</source>
        <translation>
Help: trevanox-cli --help</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Nicht genug Arbeitsspeicher.</source>
        <translation>Not enough memory.</translation>
    </message>
    <message>
        <location filename="../app/cli/rectify_command.cpp" line="-104"/>
        <source>Kein Ausgabepfad angegeben.</source>
        <translation>No output path given.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source> – Fassade: %1 × %2 m</source>
        <translation> – facade: %1 × %2 m</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Füge %1 hinzu …</source>
        <translation>Adding %1 …</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1: Bild konnte nicht geladen werden.</source>
        <translation>%1: the image could not be loaded.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1: Bild konnte nicht geladen werden: %2</source>
        <translation>%1: the image could not be loaded: %2</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1 hinzufügen: %2</source>
        <translation>Adding %1: %2</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Suche Kanten in %1 …</source>
        <translation>Finding edges in %1 …</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Kein Objektivprofil für dieses Foto: die EXIF-Angaben nennen keine Kamera mit Objektiv und Brennweite, die die Objektivdatenbank kennt.</source>
        <translation>No lens profile for this photo: its EXIF data name no camera with lens and focal length that the lens database knows.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objektivprofil angewendet: %1</source>
        <translation>Lens profile applied: %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Verfeinere aus den Kanten des Fotos …</source>
        <translation>Refining from the photo&apos;s edges …</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Entzerre %1×%2 px …</source>
        <translation>Rectifying %1×%2 px …</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Entzerrt: %1×%2 px. %3.</source>
        <translation>Rectified: %1×%2 px. %3.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Maße bekannt: %1 × %2 m – kalibriert (anisotrop): H=%3 V=%4 px/m</source>
        <translation>Known size: %1 × %2 m – calibrated (anisotropic): H=%3 V=%4 px/m</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Kalibriert: %1 px/m</source>
        <translation>Calibrated: %1 px/m</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Kalibriert (anisotrop): H=%1 V=%2 px/m</source>
        <translation>Calibrated (anisotropic): H=%1 V=%2 px/m</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Speichere %1 …</source>
        <translation>Saving %1 …</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Projekt konnte nicht gespeichert werden: %1</source>
        <translation>The project could not be saved: %1</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Bei mehreren Fotos nennt -o einen vorhandenen Ordner: %1</source>
        <translation>With several photos, -o names an existing folder: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Zwei Fotos ergäben dieselbe Ausgabedatei: %1</source>
        <translation>Two photos would give the same output file: %1</translation>
    </message>
</context>
<context>
    <name>CliHelp</name>
    <message>
        <location filename="../app/cli/help_text.cpp" line="+12"/>
        <source>Aufruf:
  trevanox-cli rectify FOTO… --corners X1,Y1,X2,Y2,X3,Y3,X4,Y4 [Optionen]
  trevanox-cli export PROJEKT.json [--svg] [--dxf] [--cut]
               [--pdf AUSGABE.pdf [--paper A4|A3] [--landscape] [--overlap MM] [--scale N]] [--force]
  trevanox-cli info FOTO|PROJEKT.json [--json]
  trevanox-cli --help | --version
</source>
        <translation>Usage:
  trevanox-cli rectify PHOTO… --corners X1,Y1,X2,Y2,X3,Y3,X4,Y4 [options]
  trevanox-cli export PROJECT.json [--svg] [--dxf] [--cut]
               [--pdf OUTPUT.pdf [--paper A4|A3] [--landscape] [--overlap MM] [--scale N]] [--force]
  trevanox-cli info PHOTO|PROJECT.json [--json]
  trevanox-cli --help | --version
</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Entzerrt Fotos von Gebäudefassaden ohne Fenster, mit denselben Berechnungen
und denselben Dateien wie Trevanox: ein Projekt aus diesem Programm öffnet
sich im Fenster, als wäre es dort gespeichert worden.
</source>
        <translation>Rectifies photos of building facades without a window, with the same
computations and the same files as Trevanox: a project from this program
opens in the window as if it had been saved there.
</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>rectify – entzerren und speichern
  Entzerrt jedes genannte Foto mit denselben Ecken (eine Stativserie) und
  schreibt, was „Speichern“ für dieselben Klicks schreibt: das Bild
  {Foto}_rectified.png neben dem Foto, die Projektdatei (.json), kalibriert
  die SVG-Vorlage, auf Wunsch DXF und Schneidevorlage.
  --corners X1,Y1,…,X4,Y4   die vier Ecken eines in Wirklichkeit rechteckigen
                            Bereichs in Pixeln des Fotos, in Klickreihenfolge
  --lens-profile            zuerst das Objektivprofil aus den EXIF-Angaben des
                            Fotos anwenden; die Ecken gelten dann im
                            korrigierten Foto
  --auto-refine             Ecken und Objektiv aus den geraden Kanten des Fotos
                            verfeinern, wie „Automatisch verfeinern“ (U)
  --add FOTO                ein weiteres Foto derselben Fassadenebene einfügen,
                            über übereinstimmende Merkmale (mehrfach möglich,
                            wie „Foto hinzufügen…“); die Kalibrierpunkte gelten
                            dann im zusammengesetzten Bild
  --known-size B,H          reale Breite und Höhe dieses Rechtecks in Metern:
                            genau dieses Seitenverhältnis, anisotrop kalibriert
  --calibrate X1,Y1,X2,Y2,METER
                            eine Referenzstrecke im entzerrten Bild (isotrop)
  --calibrate-h X1,Y1,X2,Y2,METER --calibrate-v X1,Y1,X2,Y2,METER
                            waagerechte und senkrechte Referenz (anisotrop)
  --scale N                 Modellmaßstab 1:N (1–1000) der Vorlagen
  --dxf                     zusätzlich die DXF-Datei
  --cut                     zusätzlich die Schneidevorlage {Name}_zeichnung.svg
  -o AUSGABE.png            das Ausgabebild; bei mehreren Fotos ein Ordner
  --force                   vorhandene Dateien überschreiben
  Zahlen mit Dezimalpunkt; Referenzlängen 0.01–999.99 m mit höchstens zwei
  Nachkommastellen, wie im Dialog „Referenzlänge“.
</source>
        <translation>rectify – rectify and save
  Rectifies every photo named with the same corners (a tripod series) and
  writes what &quot;Save&quot; writes for the same clicks: the image
  {photo}_rectified.png next to the photo, the project file (.json), when
  calibrated the SVG template, on request DXF and the cutting template.
  --corners X1,Y1,…,X4,Y4   the four corners of an area that is rectangular in
                            reality, in the photo&apos;s pixels, in click order
  --lens-profile            first apply the lens profile from the photo&apos;s EXIF
                            data; the corners then apply to the corrected
                            photo
  --auto-refine             refine the corners and lens from the photo&apos;s
                            straight edges, like &quot;Auto-refine&quot; (U)
  --add PHOTO               insert another photo of the same facade plane by
                            matching features (may be repeated, like &quot;Add
                            photo…&quot;); the calibration points then apply to the
                            composed image
  --known-size W,H          real width and height of this rectangle in metres:
                            exactly this aspect ratio, calibrated anisotropically
  --calibrate X1,Y1,X2,Y2,METRES
                            a reference distance in the rectified image (isotropic)
  --calibrate-h X1,Y1,X2,Y2,METRES --calibrate-v X1,Y1,X2,Y2,METRES
                            horizontal and vertical reference (anisotropic)
  --scale N                 model scale 1:N (1–1000) of the templates
  --dxf                     also the DXF file
  --cut                     also the cutting template {name}_zeichnung.svg
  -o OUTPUT.png             the output image; with several photos a folder
  --force                   overwrite existing files
  Numbers with a decimal point; reference lengths 0.01–999.99 m with at most
  two decimal places, as in the &quot;Reference length&quot; dialog.
</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>export – Vorlagen eines gespeicherten Projekts neu schreiben
  --svg, --dxf, --cut       SVG-Vorlage, DXF-Datei, Schneidevorlage neben dem
                            entzerrten Bild des Projekts
  --pdf AUSGABE.pdf         die Vorlage in Originalgröße auf Seiten verteilt
  --paper A4|A3             Papierformat (A4)
  --landscape               Querformat
  --overlap MM              Überlappung der Seiten, 0–50 mm (10)
  --scale N                 Maßstab 1:N der Seiten, 1–10000 (der des Projekts)
  --force                   ein vorhandenes PDF überschreiben
</source>
        <translation>export – write the templates of a saved project again
  --svg, --dxf, --cut       SVG template, DXF file, cutting template next to the
                            project&apos;s rectified image
  --pdf OUTPUT.pdf          the template at full size, spread over pages
  --paper A4|A3             paper size (A4)
  --landscape               landscape
  --overlap MM              overlap of the pages, 0–50 mm (10)
  --scale N                 scale 1:N of the pages, 1–10000 (the project&apos;s)
  --force                   overwrite an existing PDF
</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>info – Angaben zu einem Foto oder Projekt
  Foto: Größe, Brennweite aus den EXIF-Angaben, gefundenes Objektivprofil.
  Projekt: Ecken, Seitenverhältnis mit Unsicherheit und Schätzung, Maßstab,
  Fassadengröße, Messungen.
  --json                    dieselben Angaben als JSON
</source>
        <translation>info – details of a photo or project
  Photo: size, focal length from the EXIF data, lens profile found.
  Project: corners, aspect ratio with uncertainty and estimate, scale,
  facade size, measurements.
  --json                    the same details as JSON
</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Exit-Status: 0 Erfolg, 1 unbrauchbare Eingabe oder Schreibfehler (nichts
halb geschrieben), 2 falscher Aufruf. Fortschritt langer Schritte erscheint
auf der Standardfehlerausgabe, wenn sie ein Terminal ist.
</source>
        <translation>Exit status: 0 success, 1 unusable input or write error (nothing half
written), 2 wrong usage. Progress of long steps appears on standard error
when it is a terminal.
</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>
Mehr in der Handbuchseite: man trevanox-cli
</source>
        <translation>
More in the manual page: man trevanox-cli
</translation>
    </message>
</context>
<context>
    <name>ControlPointsTool</name>
    <message>
        <location filename="../app/tools/control_points_tool.cpp" line="+34"/>
        <source>Passpunkte brauchen ein entzerrtes Foto: zuerst 4 Ecken klicken.</source>
        <translation>Control points need a rectified photo: click 4 corners first.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>das neue Foto</source>
        <translation>the new photo</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>PASSPUNKTE für %1: abwechselnd einen Punkt im Foto (links) und denselben Punkt im entzerrten Bild (rechts) klicken; ab 4 Paaren Enter zum Übernehmen, Esc bricht ab.</source>
        <translation>CONTROL POINTS for %1: click a point in the photo (left) and the same point in the rectified image (right) in turn; from 4 pairs Enter to accept, Esc cancels.</translation>
    </message>
    <message>
        <location line="+73"/>
        <source>Punkt entfernt.</source>
        <translation>Point removed.</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Passpunkte: %1 Paare, mindestens 4 nötig.</source>
        <translation>Control points: %1 pairs, at least 4 needed.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Passpunkte: %1 Paare bestimmen keine Entzerrung – Punkte weiter verteilen, nicht alle auf einer Linie.</source>
        <translation>Control points: %1 pairs determine no rectification – spread the points further, not all on one line.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Passpunkte: %1 Paare, Restfehler %2 px in der Ebene. Enter übernimmt.</source>
        <translation>Control points: %1 pairs, residual error %2 px in the plane. Enter accepts.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>: %1 px</source>
        <translation>: %1 px</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Füge das Foto ein …</source>
        <translation>Inserting the photo …</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Foto %1 neu eingepasst: %2 Passpunkte, Restfehler %3 px in der Ebene.</source>
        <translation>Photo %1 fitted again: %2 control points, residual error %3 px in the plane.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Foto hinzufügen</source>
        <translation>Add photo</translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../app/tools/control_points_tool.h" line="+25"/>
        <source>Passpunkte</source>
        <translation>Control points</translation>
    </message>
</context>
<context>
    <name>CoreText</name>
    <message>
        <location filename="../app/core/drawing/drawing_model.cpp" line="+14"/>
        <source>Fassade</source>
        <translation>Facade</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Öffnungen</source>
        <translation>Openings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gravuren</source>
        <translation>Engravings</translation>
    </message>
    <message>
        <location line="+117"/>
        <source>Zeichnung: &quot;%1&quot;: Liste erwartet, %2 gefunden</source>
        <translation>Drawing: &quot;%1&quot;: list expected, %2 found</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Zeichnung: &quot;%1&quot;[%2]: %3</source>
        <translation>Drawing: &quot;%1&quot;[%2]: %3</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Zeichnung: Objekt erwartet, %1 gefunden</source>
        <translation>Drawing: object expected, %1 found</translation>
    </message>
    <message>
        <location filename="../app/core/geometry/auto_refine.cpp" line="+127"/>
        <source>Für die Verfeinerung werden das Bild und vier Ecken gebraucht.</source>
        <translation>The refinement needs the image and four corners.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Die vier Ecken umschließen kein Viereck.</source>
        <translation>The four corners enclose no quadrilateral.</translation>
    </message>
    <message>
        <location line="+135"/>
        <location line="+9"/>
        <source>Die Kanten ergeben kein Viereck – Ecken prüfen oder Linien von Hand markieren (D)</source>
        <translation>The edges give no quadrilateral – check the corners or mark lines by hand (D)</translation>
    </message>
    <message>
        <location line="-6"/>
        <source>Die Kanten passen nicht zu den geklickten Ecken – Ecken prüfen oder Linien von Hand markieren (D)</source>
        <translation>The edges do not match the clicked corners – check the corners or mark lines by hand (D)</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>keine Objektivkorrektur</source>
        <translation>no lens correction</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>aus %1 Fotos</source>
        <translation>from %1 photos</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>k1 = %1, optische Mitte bei (%2, %3) px</source>
        <translation>k1 = %1, optical centre at (%2, %3) px</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Objektivprofil</source>
        <translation>lens profile</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Verfeinert: %1 Kanten, %2, Seitenverhältnis %3</source>
        <translation>Refined: %1 edges, %2, aspect ratio %3</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Ecken ohne Kante verschoben (bis zu %1 px) – prüfen, ob die Ecken ein Rechteck mit den Kanten des Bildes umschließen</source>
        <translation>Corners without an edge moved (up to %1 px) – check that the corners enclose a rectangle with the image&apos;s edges</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Die Kanten widersprechen den Klicks: Seitenverhältnis %1 aus den Kanten, %2 aus den Klicks – Ecken prüfen</source>
        <translation>The edges contradict the clicks: aspect ratio %1 from the edges, %2 from the clicks – check the corners</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Die Kanten des Bildes lassen sich nicht auswerten.</source>
        <translation>The image&apos;s edges cannot be evaluated.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zu wenig Speicher für die Verfeinerung.</source>
        <translation>Not enough memory for the refinement.</translation>
    </message>
    <message>
        <location filename="../app/core/geometry/auto_refine.h" line="+111"/>
        <source>Zu wenige gerade Kanten gefunden – Linien von Hand markieren (D)</source>
        <translation>Too few straight edges found – mark lines by hand (D)</translation>
    </message>
    <message>
        <location filename="../app/core/io/file_writer.cpp" line="+65"/>
        <source>%1: %2 (%3)</source>
        <translation>%1: %2 (%3)</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Kein Speicherplatz mehr</source>
        <translation>No space left</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Speicherkontingent erschöpft</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Keine Berechtigung</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Das Dateisystem ist schreibgeschützt</source>
        <translation>The file system is read-only</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Ordner existiert nicht</source>
        <translation>The folder does not exist</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ein Teil des Pfades ist kein Ordner</source>
        <translation>A part of the path is not a folder</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Das Ziel ist ein Ordner</source>
        <translation>The target is a folder</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Dateiname ist zu lang</source>
        <translation>The file name is too long</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Datei ist zu groß für das Dateisystem</source>
        <translation>The file is too large for the file system</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ein-/Ausgabefehler des Datenträgers</source>
        <translation>Input/output error of the storage device</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Datei ist in Benutzung</source>
        <translation>The file is in use</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Das Ziel liegt auf einem anderen Dateisystem</source>
        <translation>The target is on another file system</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zu viele offene Dateien</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Datei existiert bereits</source>
        <translation>The file already exists</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unbekannte Ursache</source>
        <translation>Unknown cause</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Kein Dateiname angegeben</source>
        <translation>No file name given</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Das Ziel ist keine gewöhnliche Datei: %1</source>
        <translation>The target is not a regular file: %1</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Datei konnte nicht angelegt werden</source>
        <translation>The file could not be created</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Datei konnte nicht geschrieben werden</source>
        <translation>The file could not be written</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Die bisherige Datei konnte nicht gesichert werden</source>
        <translation>The existing file could not be backed up</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Datei konnte nicht entfernt werden</source>
        <translation>The file could not be removed</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Datei konnte nicht gespeichert werden</source>
        <translation>The file could not be saved</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>%1; die bisherige Fassung liegt noch in %2</source>
        <translation>%1; the previous version is still in %2</translation>
    </message>
    <message>
        <location filename="../app/core/io/image_io.cpp" line="+279"/>
        <source>Das Bild ist zu groß: %1 × %2 Pixel, höchstens %3 Millionen Pixel sind möglich.</source>
        <translation>The image is too large: %1 × %2 pixels, at most %3 million pixels are possible.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Die Datei existiert nicht.</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Das ist keine gewöhnliche Datei.</source>
        <translation>This is not a regular file.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Das Bild ist beschädigt oder zu groß.</source>
        <translation>The image is damaged or too large.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nicht genug Arbeitsspeicher für das Bild.</source>
        <translation>Not enough memory for the image.</translation>
    </message>
    <message>
        <location filename="../app/core/io/json_reader.cpp" line="+47"/>
        <source>Die Datei kann nicht gelesen werden: %1 (Die Datei existiert nicht)</source>
        <translation>The file cannot be read: %1 (The file does not exist)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Das ist keine gewöhnliche Datei: %1</source>
        <translation>This is not a regular file: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Datei ist zu groß (%1 MB, höchstens %2 MB): %3</source>
        <translation>The file is too large (%1 MB, at most %2 MB): %3</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+5"/>
        <source>Die Datei kann nicht gelesen werden: %1 (%2)</source>
        <translation>The file cannot be read: %1 (%2)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Datei ist zu groß: %1</source>
        <translation>The file is too large: %1</translation>
    </message>
    <message>
        <location filename="../app/core/io/print_tiling.cpp" line="+53"/>
        <source>Die Vorlage hat keine druckbare Größe.</source>
        <translation>The template has no printable size.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Die Überlappung muss kleiner als der bedruckbare Bereich einer Seite sein.</source>
        <translation>The overlap must be smaller than the printable area of a page.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Vorlage bräuchte %1 Seiten (höchstens %2). Bitte einen kleineren Maßstab oder größeres Papier wählen.</source>
        <translation>The template would need %1 pages (at most %2). Please choose a smaller scale or larger paper.</translation>
    </message>
    <message>
        <location filename="../app/core/io/svg_export.cpp" line="+117"/>
        <source>Die SVG-Vorlage braucht ein kalibriertes, entzerrtes Bild</source>
        <translation>The SVG template needs a calibrated, rectified image</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Die Größe der SVG-Vorlage ist keine endliche Zahl</source>
        <translation>The size of the SVG template is not a finite number</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Das Bild konnte für die SVG-Vorlage nicht als PNG kodiert werden</source>
        <translation>The image could not be encoded as PNG for the SVG template</translation>
    </message>
    <message>
        <location filename="../app/core/lens/lens_fit.cpp" line="+426"/>
        <source>Objektiv korrigiert: k1 = %1 ± %2, Restabweichung %3 px (vorher %4 px)</source>
        <translation>Lens corrected: k1 = %1 ± %2, residual deviation %3 px (before %4 px)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Zu wenige Punkte für eine Objektivkorrektur: mindestens 2 Linien mit je 3 Punkten, und mehr Punkte als Linien brauchen.</source>
        <translation>Too few points for a lens correction: it needs at least 2 lines of 3 points each, and more points than lines.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die markierten Linien sind gerade genug: ihre Abweichung (%1 px) liegt im Rauschen der Punkte. Keine Korrektur angewendet.</source>
        <translation>The marked lines are straight enough: their deviation (%1 px) lies within the noise of the points. No correction applied.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Linien werden durch keine Objektivkorrektur deutlich gerader (Abweichung %1 px). Keine Korrektur angewendet.</source>
        <translation>No lens correction makes the lines clearly straighter (deviation %1 px). No correction applied.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die gefundene Korrektur würde das Bild falten. Keine Korrektur angewendet.</source>
        <translation>The correction found would fold the image. No correction applied.</translation>
    </message>
    <message>
        <location filename="../app/core/mosaic/mosaic_image.cpp" line="+302"/>
        <source>Das Mosaik wäre zu groß für den Arbeitsspeicher: %1 × %2 Pixel, höchstens %3 Millionen Pixel sind möglich.</source>
        <translation>The mosaic would be too large for the memory: %1 × %2 pixels, at most %3 million pixels are possible.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Das Mosaik konnte nicht berechnet werden: zu wenig Arbeitsspeicher.</source>
        <translation>The mosaic could not be computed: not enough memory.</translation>
    </message>
    <message>
        <location line="-27"/>
        <source>Das erste Foto fehlt.</source>
        <translation>The first photo is missing.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Foto %1 fehlt: %2</source>
        <translation>Photo %1 is missing: %2</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Das bisherige Mosaik passt nicht zu seinen Fotos.</source>
        <translation>The existing mosaic does not match its photos.</translation>
    </message>
    <message>
        <location filename="../app/core/mosaic/mosaic_layout.cpp" line="+101"/>
        <source>Das erste Foto ist nicht entzerrt.</source>
        <translation>The first photo is not rectified.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Foto %1 lässt sich nicht in die Ebene abbilden.</source>
        <translation>Photo %1 cannot be mapped onto the plane.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Das Mosaik würde %1 × %2 Pixel groß; höchstens %3 Pixel je Seite sind möglich.</source>
        <translation>The mosaic would be %1 × %2 pixels; at most %3 pixels per side are possible.</translation>
    </message>
    <message>
        <location filename="../app/core/mosaic/mosaic_project.cpp" line="+106"/>
        <source>Dieses Foto gibt es im Projekt nicht.</source>
        <translation>This photo is not in the project.</translation>
    </message>
    <message>
        <location line="+40"/>
        <location filename="../app/core/project/rectify_flow.h" line="+25"/>
        <source>Entzerrung fehlgeschlagen (Bereich zu klein).</source>
        <translation>Rectification failed (area too small).</translation>
    </message>
    <message>
        <location line="+114"/>
        <source>Foto %1 hinzugefügt: %2 übereinstimmende Merkmale, Restfehler %3 px in der Ebene.</source>
        <translation>Photo %1 added: %2 matching features, residual error %3 px in the plane.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Foto %1 hinzugefügt: %2 Passpunkte, Restfehler %3 px in der Ebene.</source>
        <translation>Photo %1 added: %2 control points, residual error %3 px in the plane.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Foto %1 von %2</source>
        <translation>Photo %1 of %2</translation>
    </message>
    <message>
        <location filename="../app/core/mosaic/registration.cpp" line="+211"/>
        <source>Das Foto passt nicht zum entzerrten Bild: nur %1 übereinstimmende Merkmale gefunden, mindestens %2 sind nötig. Zeigt es dieselbe Fassadenebene mit genug Überdeckung? Sonst Punktpaare mit dem Werkzeug &quot;Passpunkte&quot; setzen.</source>
        <translation>The photo does not match the rectified image: only %1 matching features found, at least %2 are needed. Does it show the same facade plane with enough overlap? Otherwise set point pairs with the &quot;Control points&quot; tool.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Es fehlt ein Bild zum Vergleichen.</source>
        <translation>An image to compare with is missing.</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Das Foto zeigt offenbar eine andere Ebene: die Merkmale ergeben keine mögliche Ansicht der entzerrten Fassade.</source>
        <translation>The photo apparently shows another plane: the features give no possible view of the rectified facade.</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Die Merkmalssuche ist fehlgeschlagen.</source>
        <translation>The feature search failed.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Merkmalssuche braucht mehr Arbeitsspeicher, als frei ist.</source>
        <translation>The feature search needs more memory than is free.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Zu jedem Punkt im Foto gehört ein Punkt im entzerrten Bild.</source>
        <translation>Every point in the photo needs a point in the rectified image.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Mindestens 4 Punktpaare sind nötig, bisher %1.</source>
        <translation>At least 4 point pairs are needed, so far %1.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Die Punktpaare bestimmen keine Abbildung: Punkte liegen auf einer Linie oder fallen zusammen.</source>
        <translation>The point pairs determine no mapping: points lie on a line or coincide.</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Die Punktpaare ergeben keine mögliche Ansicht der Fassade: sind Paare vertauscht?</source>
        <translation>The point pairs give no possible view of the facade: are pairs swapped?</translation>
    </message>
    <message>
        <location filename="../app/core/project/project_io.cpp" line="+55"/>
        <source>Das Bild kann nicht im Format der Dateiendung &quot;%1&quot; gespeichert werden: %2</source>
        <translation>The image cannot be saved in the format of the file extension &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Der Bildpfad hat keine Dateiendung, die ein Bildformat nennt: %1</source>
        <translation>The image path has no file extension that names an image format: %1</translation>
    </message>
    <message>
        <location line="+82"/>
        <source>Zeile %1, Spalte %2</source>
        <translation>line %1, column %2</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Die Datei ist zu tief verschachtelt (%1): %2</source>
        <translation>The file is nested too deeply (%1): %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Die Datei enthält kein gültiges JSON (%1): %2</source>
        <translation>The file contains no valid JSON (%1): %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Datei enthält kein gültiges JSON: %1</source>
        <translation>The file contains no valid JSON: %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1: Maßstab %2 Pixel pro Meter ist zu klein (mindestens %3)</source>
        <translation>%1: scale %2 pixels per metre is too small (at least %3)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: Maßstab %2 Pixel pro Meter ist zu groß (höchstens %3)</source>
        <translation>%1: scale %2 pixels per metre is too large (at most %3)</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>&quot;model_scale&quot;: Text wie &quot;1:160&quot; erwartet, %1 gefunden</source>
        <translation>&quot;model_scale&quot;: text like &quot;1:160&quot; expected, %1 found</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>&quot;model_scale&quot;: Maßstab &quot;%1&quot; liegt außerhalb von 1:1 bis 1:%2 (ganze Zahlen)</source>
        <translation>&quot;model_scale&quot;: scale &quot;%1&quot; lies outside 1:1 to 1:%2 (whole numbers)</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Es gibt kein entzerrtes Bild zum Speichern.</source>
        <translation>There is no rectified image to save.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kein Ausgabepfad angegeben.</source>
        <translation>No output path given.</translation>
    </message>
    <message>
        <location line="+90"/>
        <source>Die Projektdatei enthält kein JSON-Objekt, sondern: %1</source>
        <translation>The project file contains no JSON object but: %1</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>&quot;aspect_method&quot;: &quot;angles&quot; oder &quot;exact&quot; erwartet, &quot;%1&quot; gefunden</source>
        <translation>&quot;aspect_method&quot;: &quot;angles&quot; or &quot;exact&quot; expected, &quot;%1&quot; found</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&quot;known_size_m&quot;: zwei positive Zahlen erwartet, %1 Werte gefunden</source>
        <translation>&quot;known_size_m&quot;: two positive numbers expected, %1 values found</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&quot;known_size_m&quot;: zwei positive Zahlen erwartet</source>
        <translation>&quot;known_size_m&quot;: two positive numbers expected</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>&quot;focal_px&quot;: eine positive Zahl erwartet</source>
        <translation>&quot;focal_px&quot;: a positive number expected</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>&quot;lens_correction&quot;: die Objektivkorrektur passt nicht zum Quellbild</source>
        <translation>&quot;lens_correction&quot;: the lens correction does not match the source image</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>&quot;crop_rect_xywh&quot;: Liste von vier Zahlen erwartet, %1 Werte gefunden</source>
        <translation>&quot;crop_rect_xywh&quot;: list of four numbers expected, %1 values found</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&quot;crop_rect_xywh&quot;: Liste von vier Zahlen erwartet, %1 gefunden</source>
        <translation>&quot;crop_rect_xywh&quot;: list of four numbers expected, %1 found</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>&quot;calibration_mode&quot;: &quot;isotropic&quot; oder &quot;anisotropic&quot; erwartet, &quot;%1&quot; gefunden</source>
        <translation>&quot;calibration_mode&quot;: &quot;isotropic&quot; or &quot;anisotropic&quot; expected, &quot;%1&quot; found</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>&quot;measurements&quot;: Liste erwartet, %1 gefunden</source>
        <translation>&quot;measurements&quot;: list expected, %1 found</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Ungültiger Wert in der Projektdatei: %1</source>
        <translation>Invalid value in the project file: %1</translation>
    </message>
    <message>
        <location filename="../app/core/project/recovery.cpp" line="+58"/>
        <source>Der Ordner für die Wiederherstellung kann nicht angelegt werden: %1</source>
        <translation>The folder for the recovery cannot be created: %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Die Wiederherstellung ist gesperrt: %1</source>
        <translation>The recovery is locked: %1</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Das Bild kann nicht für die Wiederherstellung gespeichert werden</source>
        <translation>The image cannot be saved for the recovery</translation>
    </message>
    <message>
        <location filename="../app/core/project/rectify_flow.cpp" line="+33"/>
        <source>Referenzpunkte zu nah beieinander.</source>
        <translation>Reference points too close together.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die Referenzlänge ergibt keinen Maßstab.</source>
        <translation>The reference length gives no scale.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Das entzerrte Bild wäre zu groß für den Arbeitsspeicher: %1 × %2 Pixel, höchstens %3 Millionen Pixel sind möglich. Die Ecken enger wählen.</source>
        <translation>The rectified image would be too large for the memory: %1 × %2 pixels, at most %3 million pixels are possible. Choose the corners closer together.</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Matrixberechnung fehlgeschlagen.</source>
        <translation>Matrix computation failed.</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>Das Objektivprofil lässt sich hier nur auf ein noch nicht entzerrtes Foto anwenden.</source>
        <translation>The lens profile can only be applied here to a photo that is not rectified yet.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Das Objektivprofil lässt sich auf dieses Bild nicht anwenden.</source>
        <translation>The lens profile cannot be applied to this image.</translation>
    </message>
    <message>
        <location filename="../app/core/drawing/elements.cpp" line="+47"/>
        <source>Ebene: Objekt erwartet, %1 gefunden</source>
        <translation>Layer: object expected, %1 found</translation>
    </message>
    <message>
        <location line="+90"/>
        <source>Element: Objekt erwartet, %1 gefunden</source>
        <translation>Element: object expected, %1 found</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unbekannter Elementtyp: %1</source>
        <translation>Unknown element type: %1</translation>
    </message>
    <message>
        <location filename="../app/core/drawing/elements_arcs.cpp" line="+222"/>
        <source>%1: Segment [x, y, Wölbung] erwartet, %2 gefunden</source>
        <translation>%1: segment [x, y, bulge] expected, %2 found</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: Segment mit mindestens zwei Zahlen erwartet, %2 Werte gefunden</source>
        <translation>%1: segment with at least two numbers expected, %2 values found</translation>
    </message>
    <message>
        <location line="+172"/>
        <source>&quot;segments&quot;: Liste von Segmenten erwartet, %1 gefunden</source>
        <translation>&quot;segments&quot;: list of segments expected, %1 found</translation>
    </message>
    <message>
        <location filename="../app/core/io/cutting_svg.cpp" line="+201"/>
        <source>Die Schneidevorlage braucht ein kalibriertes, entzerrtes Bild</source>
        <translation>The cutting template needs a calibrated, rectified image</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die Größe der Schneidevorlage ist keine endliche Zahl</source>
        <translation>The size of the cutting template is not a finite number</translation>
    </message>
    <message>
        <location filename="../app/core/io/json_values.cpp" line="+39"/>
        <source>Objekt</source>
        <translation>object</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Liste</source>
        <translation>list</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+103"/>
        <source>Text</source>
        <translation>text</translation>
    </message>
    <message>
        <location line="-101"/>
        <location line="+108"/>
        <source>Wahrheitswert</source>
        <translation>boolean</translation>
    </message>
    <message>
        <location line="-104"/>
        <location line="+49"/>
        <source>Zahl</source>
        <translation>number</translation>
    </message>
    <message>
        <location line="-47"/>
        <source>unbekannter Wert</source>
        <translation>unknown value</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1: %2 erwartet, %3 gefunden</source>
        <translation>%1: %2 expected, %3 found</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>%1: die ganze Zahl %2 ist zu groß, um genau erhalten zu werden</source>
        <translation>%1: the whole number %2 is too large to be kept exactly</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>%1: Koordinate %2 liegt außerhalb von ±%3 Pixeln</source>
        <translation>%1: coordinate %2 lies outside ±%3 pixels</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1: Winkel %2 liegt außerhalb von ±%3 Grad</source>
        <translation>%1: angle %2 lies outside ±%3 degrees</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Punkt [x, y]</source>
        <translation>point [x, y]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1: Punkt [x, y] mit zwei Zahlen erwartet, %2 Werte gefunden</source>
        <translation>%1: point [x, y] with two numbers expected, %2 values found</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Liste von Punkten</source>
        <translation>list of points</translation>
    </message>
    <message>
        <location filename="../app/core/io/json_writer.cpp" line="+51"/>
        <source>Wert</source>
        <translation>Value</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>%1 ist keine endliche Zahl (%2) und kann nicht gespeichert werden</source>
        <translation>%1 is not a finite number (%2) and cannot be saved</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 hat eine Art, die in JSON nicht geschrieben werden kann</source>
        <translation>%1 is of a kind that cannot be written in JSON</translation>
    </message>
    <message>
        <location line="+69"/>
        <source>%1 enthält Text, der kein gültiges UTF-8 ist</source>
        <translation>%1 contains text that is not valid UTF-8</translation>
    </message>
    <message>
        <location filename="../app/core/lens/lens_model.cpp" line="+249"/>
        <source>&quot;lens_correction&quot;: Objekt erwartet, %1 gefunden</source>
        <translation>&quot;lens_correction&quot;: object expected, %1 found</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&quot;lens_correction&quot;: unbekanntes Modell &quot;%1&quot;</source>
        <translation>&quot;lens_correction&quot;: unknown model &quot;%1&quot;</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&quot;lens_correction&quot;: &quot;coefficients&quot; muss eine Liste von fünf Zahlen sein</source>
        <translation>&quot;lens_correction&quot;: &quot;coefficients&quot; must be a list of five numbers</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>&quot;lens_correction&quot;: &quot;optical_center&quot; muss true oder false sein</source>
        <translation>&quot;lens_correction&quot;: &quot;optical_center&quot; must be true or false</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&quot;lens_correction&quot;: &quot;photos&quot; muss eine ganze Zahl ab 2 sein</source>
        <translation>&quot;lens_correction&quot;: &quot;photos&quot; must be a whole number of at least 2</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>&quot;lens_correction&quot;: &quot;%1&quot; muss eine Zahl ab 0 sein</source>
        <translation>&quot;lens_correction&quot;: &quot;%1&quot; must be a number of at least 0</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&quot;lens_correction&quot;: &quot;lines&quot; muss eine Liste sein</source>
        <translation>&quot;lens_correction&quot;: &quot;lines&quot; must be a list</translation>
    </message>
    <message>
        <location filename="../app/core/mosaic/mosaic_photo.cpp" line="+32"/>
        <source>%1: %2 fehlt</source>
        <translation>%1: %2 is missing</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1: ganze Zahl von %2 bis %3 erwartet, %4 gefunden</source>
        <translation>%1: whole number from %2 to %3 expected, %4 found</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1: zwei ganze Zahlen erwartet</source>
        <translation>%1: two whole numbers expected</translation>
    </message>
    <message>
        <location line="+15"/>
        <location line="+5"/>
        <source>%1: drei Zeilen mit je drei Zahlen erwartet</source>
        <translation>%1: three rows of three numbers each expected</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: nur endliche Zahlen erlaubt</source>
        <translation>%1: only finite numbers allowed</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: die Abbildung ist nicht umkehrbar</source>
        <translation>%1: the mapping is not invertible</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Foto: Objekt erwartet, %1 gefunden</source>
        <translation>Photo: object expected, %1 found</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+1"/>
        <location line="+2"/>
        <source>Foto</source>
        <translation>Photo</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&quot;lens_correction&quot;: die Objektivkorrektur passt nicht zum Foto %1</source>
        <translation>&quot;lens_correction&quot;: the lens correction does not match the photo %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>&quot;residual_px&quot;: eine Zahl ab 0 erwartet</source>
        <translation>&quot;residual_px&quot;: a number from 0 expected</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&quot;photo_points_px&quot; und &quot;plane_points_px&quot; gehören zusammen</source>
        <translation>&quot;photo_points_px&quot; and &quot;plane_points_px&quot; go together</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&quot;photo_points_px&quot;, &quot;plane_points_px&quot;: gleich viele Punkte erwartet, mindestens 4</source>
        <translation>&quot;photo_points_px&quot;, &quot;plane_points_px&quot;: the same number of points expected, at least 4</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>&quot;mosaic&quot;: Objekt erwartet, %1 gefunden</source>
        <translation>&quot;mosaic&quot;: object expected, %1 found</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&quot;mosaic&quot; &quot;photos&quot;: Liste erwartet, %1 gefunden</source>
        <translation>&quot;mosaic&quot; &quot;photos&quot;: list expected, %1 found</translation>
    </message>
    <message>
        <location filename="../app/core/project/project.cpp" line="+31"/>
        <source>Messung: Objekt erwartet, %1 gefunden</source>
        <translation>Measurement: object expected, %1 found</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Messung &quot;points&quot;</source>
        <translation>Measurement &quot;points&quot;</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>&quot;auto_refinement&quot;: Objekt erwartet, %1 gefunden</source>
        <translation>&quot;auto_refinement&quot;: object expected, %1 found</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&quot;auto_refinement&quot;: &quot;edges&quot; muss eine ganze Zahl ab 0 sein</source>
        <translation>&quot;auto_refinement&quot;: &quot;edges&quot; must be a whole number from 0</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+4"/>
        <source>&quot;auto_refinement&quot;: &quot;corner_sigma_px&quot; muss eine positive Zahl sein</source>
        <translation>&quot;auto_refinement&quot;: &quot;corner_sigma_px&quot; must be a positive number</translation>
    </message>
    <message>
        <location filename="../app/core/lens/lens_from_photos.cpp" line="+47"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>das Foto selbst</source>
        <translation>the photo itself</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>nicht lesbar</source>
        <translation>not readable</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1×%2 px statt %3×%4 px</source>
        <translation>%1×%2 px instead of %3×%4 px</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>andere Kamera, anderes Objektiv oder andere Brennweite</source>
        <translation>another camera, lens or focal length</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>– nicht verwendet: %1</source>
        <translation>– not used: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kein weiteres Foto derselben Kamera in derselben Größe.</source>
        <translation>No further photo of the same camera at the same size.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Objektiv aus %1 Fotos: k1 = %2, optische Mitte bei (%3, %4) px</source>
        <translation>Lens from %1 photos: k1 = %2, optical centre at (%3, %4) px</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Objektiv aus %1 Fotos: k1 = %2</source>
        <translation>Lens from %1 photos: k1 = %2</translation>
    </message>
</context>
<context>
    <name>Corners</name>
    <message>
        <location filename="../app/tools/annotation_style.h" line="+20"/>
        <source>1:OL</source>
        <translation>1:TL</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>2:OR</source>
        <translation>2:TR</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3:UR</source>
        <translation>3:BR</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>4:UL</source>
        <translation>4:BL</translation>
    </message>
</context>
<context>
    <name>CornersTool</name>
    <message>
        <location filename="../app/tools/corners_tool.cpp" line="+19"/>
        <source>Referenzpunkt %1/4 (%2): (%3, %4)</source>
        <translation>Reference point %1/4 (%2): (%3, %4)</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Quellbild (%1, %2) – Klicke Referenzpunkt %3/4</source>
        <translation>Source image (%1, %2) – click reference point %3/4</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Referenzpunkte zurückgesetzt.</source>
        <translation>Reference points reset.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Klicke 4 Referenzpunkte (OL → OR → UR → UL).</source>
        <translation>Click 4 reference points (TL → TR → BR → BL).</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Punkt entfernt. Klicke Referenzpunkt %1/4 (%2).</source>
        <translation>Point removed. Click reference point %1/4 (%2).</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Entzerrung fehlgeschlagen (Bereich zu klein).</source>
        <translation>Rectification failed (area too small).</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Entzerrt: %1×%2 px. %3. [C] Zuschneiden, [K] Kalibrieren, [A] Maße bekannt, Ctrl+S Speichern.</source>
        <translation>Rectified: %1×%2 px. %3. [C] Crop, [K] Calibrate, [A] Known size, Ctrl+S Save.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Entzerren</source>
        <translation>Rectify</translation>
    </message>
    <message>
        <location filename="../app/tools/corners_tool.h" line="+17"/>
        <source>Referenzpunkte</source>
        <translation>Reference points</translation>
    </message>
</context>
<context>
    <name>CropTool</name>
    <message>
        <location filename="../app/tools/crop_tool.cpp" line="+60"/>
        <source>ZUSCHNEIDEN: Klicke oben-links, dann unten-rechts.</source>
        <translation>CROP: Click top left, then bottom right.</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Zuschneiden oben-links: (%1, %2). Klicke unten-rechts.</source>
        <translation>Crop top left: (%1, %2). Click bottom right.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zuschneiden unten-rechts: (%1, %2). Enter zum Anwenden, Esc zum Abbrechen.</source>
        <translation>Crop bottom right: (%1, %2). Enter to apply, Esc to cancel.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Schneide zu: %1×%2 px …</source>
        <translation>Cropping: %1×%2 px …</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zuschnitt zu klein.</source>
        <translation>Crop too small.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Zugeschnitten: %1×%2 px.</source>
        <translation>Cropped: %1×%2 px.</translation>
    </message>
    <message>
        <location line="+4"/>
        <location filename="../app/tools/crop_tool.h" line="+23"/>
        <source>Zuschneiden</source>
        <translation>Crop</translation>
    </message>
</context>
<context>
    <name>DrawTool</name>
    <message>
        <location filename="../app/tools/draw_tools.cpp" line="-161"/>
        <source>Zeichnen abgebrochen.</source>
        <translation>Drawing cancelled.</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Element zeichnen</source>
        <translation>Draw element</translation>
    </message>
</context>
<context>
    <name>ElementType</name>
    <message>
        <location filename="../app/ui_text.h" line="+32"/>
        <source>Linie</source>
        <translation>Line</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rechteck</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Polygon</source>
        <translation>Polygon</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kreis</source>
        <translation>Circle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bogen</source>
        <translation>Arc</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fensterform</source>
        <translation>Window shape</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Element</source>
        <translation>Element</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <location filename="../app/language_menu.cpp" line="+40"/>
        <source>Wie das System</source>
        <translation>Same as the system</translation>
    </message>
</context>
<context>
    <name>LensLinesTool</name>
    <message>
        <location filename="../app/main_window_menus.cpp" line="-1"/>
        <location filename="../app/tools/lens_lines_tool.h" line="+19"/>
        <source>Linien begradigen</source>
        <translation>Straighten lines</translation>
    </message>
    <message>
        <location filename="../app/tools/lens_lines_tool.cpp" line="+29"/>
        <source>LINIEN BEGRADIGEN: Klicke Punkte entlang einer in Wirklichkeit geraden Kante, Enter beendet die Linie. Enter ohne neue Punkte wendet die Korrektur an.</source>
        <translation>STRAIGHTEN LINES: Click points along an edge that is straight in reality, Enter ends the line. Enter without new points applies the correction.</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Linie %1, Punkt %2: (%3, %4)</source>
        <translation>Line %1, point %2: (%3, %4)</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Punkt entfernt.</source>
        <translation>Point removed.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Eine Linie braucht mindestens 3 Punkte (bisher %1).</source>
        <translation>A line needs at least 3 points (so far %1).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Linie %1 erfasst. Nächste Linie klicken oder Enter zum Anwenden.</source>
        <translation>Line %1 recorded. Click the next line or Enter to apply.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Mindestens 2 Linien nötig (bisher %1). Klicke Punkte entlang einer weiteren Kante.</source>
        <translation>At least 2 lines needed (so far %1). Click points along another edge.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Die Linien werden durch keine Objektivkorrektur gerader. Keine Korrektur angewendet.</source>
        <translation>No lens correction makes the lines straighter. No correction applied.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>

Markiere Kanten nahe am Bildrand, die in Wirklichkeit gerade sind.</source>
        <translation>

Mark edges near the border of the image that are straight in reality.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Objektiv korrigiert: k1 = %1, Restabweichung %2 px</source>
        <translation>Lens corrected: k1 = %1, residual deviation %2 px</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Linien begradigen abgebrochen.</source>
        <translation>Straighten lines cancelled.</translation>
    </message>
</context>
<context>
    <name>MeasureTool</name>
    <message>
        <location filename="../app/tools/measure_tool.cpp" line="+18"/>
        <source>MESSEN: Klicke 2 Punkte, dann Enter zum Speichern.</source>
        <translation>MEASURE: Click 2 points, then Enter to save.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Abstand: %1 m (%2 cm). Enter zum Speichern, neue Punkte klicken für nächste Messung.</source>
        <translation>Distance: %1 m (%2 cm). Enter to save, click new points for the next measurement.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Messpunkt 1: (%1, %2). Klicke zweiten Punkt.</source>
        <translation>Measuring point 1: (%1, %2). Click the second point.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Messung %1</source>
        <translation>Measurement %1</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Messung hinzufügen</source>
        <translation>Add measurement</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Messung gespeichert: &quot;%1&quot; = %2 m. Klicke nächste 2 Punkte oder Esc.</source>
        <translation>Measurement saved: &quot;%1&quot; = %2 m. Click the next 2 points or Esc.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>%1 m (%2 cm)</source>
        <translation>%1 m (%2 cm)</translation>
    </message>
    <message>
        <location filename="../app/tools/measure_tool.h" line="+19"/>
        <source>Messen</source>
        <translation>Measure</translation>
    </message>
</context>
<context>
    <name>PolygonTool</name>
    <message>
        <location filename="../app/tools/draw_tools.cpp" line="+72"/>
        <source>POLYGON: Klicke Eckpunkte. Doppelklick/Enter zum Schließen.</source>
        <translation>POLYGON: Click the vertices. Double-click/Enter to close.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Polygon: %1 Punkte. Enter/Doppelklick/Button zum Schließen (min. 3).</source>
        <translation>Polygon: %1 points. Enter/double-click/button to close (min. 3).</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Polygon erstellt. Klicke für nächstes Element.</source>
        <translation>Polygon created. Click for the next element.</translation>
    </message>
    <message>
        <location filename="../app/tools/draw_tools.h" line="-16"/>
        <source>Polygon</source>
        <translation>Polygon</translation>
    </message>
</context>
<context>
    <name>SelectTool</name>
    <message>
        <location filename="../app/tools/select_tool.cpp" line="+32"/>
        <source>AUSWAHL: Klicke auf ein Element zum Selektieren.</source>
        <translation>SELECT: Click an element to select it.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Anfasser %1 ziehen – Maustaste loslassen zum Setzen.</source>
        <translation>Dragging handle %1 – release the mouse button to place it.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Ausgewählt: %1. Anfasser ziehen, Entf löschen, Pfeiltasten verschieben.</source>
        <translation>Selected: %1. Drag handles, Del deletes, arrow keys move.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Kein Element getroffen. (%1 Elemente, %2 wählbare Ebenen)</source>
        <translation>No element hit. (%1 elements, %2 selectable layers)</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Anfasser ziehen → (%1, %2)</source>
        <translation>Drag handle → (%1, %2)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Anfasser gesetzt.</source>
        <translation>Handle placed.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Anfasser ziehen</source>
        <translation>Drag handle</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Element verschieben</source>
        <translation>Move element</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Element löschen</source>
        <translation>Delete element</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Element gelöscht.</source>
        <translation>Element deleted.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Auswahl beendet.</source>
        <translation>Selection ended.</translation>
    </message>
    <message>
        <location filename="../app/tools/select_tool.h" line="+20"/>
        <source>Auswahl</source>
        <translation>Select</translation>
    </message>
</context>
<context>
    <name>ShapeText</name>
    <message>
        <location filename="../app/shape_text.cpp" line="+15"/>
        <source>aus den Fluchtpunkten</source>
        <translation>from the vanishing points</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>aus dem Winkelverhältnis</source>
        <translation>from the angle ratio</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>mit angenommener Brennweite</source>
        <translation>with an assumed focal length</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>mit der Brennweite der Kamera</source>
        <translation>with the camera&apos;s focal length</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>aus bekannten Maßen</source>
        <translation>from the known size</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>aus den Seitenlängen im Foto</source>
        <translation>from the side lengths in the photo</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>unsicher – anisotrope Kalibrierung empfohlen (%1 %2)</source>
        <translation>uncertain – anisotropic calibration advised (%1 %2)</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>unsicher: %1
%2
anisotrope Kalibrierung empfohlen</source>
        <translation>uncertain: %1
%2
anisotropic calibration advised</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Seitenverhältnis %1</source>
        <translation>Aspect ratio %1</translation>
    </message>
</context>
<context>
    <name>ShapeTool</name>
    <message>
        <location filename="../app/tools/draw_tools.cpp" line="+108"/>
        <source>FORM: %1 – Klicke oben-links, dann unten-rechts.</source>
        <translation>SHAPE: %1 – click top left, then bottom right.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Erste Ecke gesetzt. Klicke die gegenüberliegende Ecke.</source>
        <translation>First corner set. Click the opposite corner.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Kein Preset gewählt!</source>
        <translation>No preset chosen!</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Form erstellt. Klicke für nächste Form oder wähle anderes Werkzeug.</source>
        <translation>Shape created. Click for the next shape or choose another tool.</translation>
    </message>
    <message>
        <location filename="../app/tools/draw_tools.h" line="+46"/>
        <source>Form</source>
        <translation>Shape</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <location filename="../app/startup.cpp" line="+69"/>
        <source>Trevanox v%1
Wird geladen...</source>
        <translation>Trevanox v%1
Loading...</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Der Dateiname ist kein gültiger UTF-8-Text, die Datei kann nicht geöffnet werden:
%1</source>
        <translation>The file name is not valid UTF-8 text, the file cannot be opened:
%1</translation>
    </message>
</context>
<context>
    <name>TemplatePrinter</name>
    <message>
        <location filename="../app/template_printer.cpp" line="+125"/>
        <source>%1: %2 mm</source>
        <translation>%1: %2 mm</translation>
    </message>
    <message>
        <location line="+73"/>
        <source>Maßstab %1  ·  Seite %2 von %3  ·  Trevanox</source>
        <translation>Scale %1  ·  Page %2 of %3  ·  Trevanox</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Prüfstrecke 50 mm:</source>
        <translation>Test distance 50 mm:</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Zum Drucken braucht das Projekt ein kalibriertes, entzerrtes Bild.</source>
        <translation>Printing needs a project with a calibrated, rectified image.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die Vorlage hat keine druckbare Größe.</source>
        <translation>The template has no printable size.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Das Ausgabegerät konnte nicht geöffnet werden.</source>
        <translation>The output device could not be opened.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Eine neue Seite konnte nicht angelegt werden.</source>
        <translation>A new page could not be started.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Die Seiten konnten nicht fertig geschrieben werden.</source>
        <translation>The pages could not be finished.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Vorlage %1</source>
        <translation>Template %1</translation>
    </message>
</context>
<context>
    <name>Tool</name>
    <message>
        <location filename="../app/tools/tool.cpp" line="+36"/>
        <source>Die Ecken sind gesetzt. Verschieben: [E] Ecken anpassen. Neu wählen: Komplett-Reset (Ctrl+R), dann 4 Referenzpunkte klicken.</source>
        <translation>The corners are set. To move them: [E] Adjust corners. To choose anew: Full reset (Ctrl+R), then click 4 reference points.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Abgebrochen.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Punkt entfernt.</source>
        <translation>Point removed.</translation>
    </message>
</context>
<context>
    <name>TwoPointTool</name>
    <message>
        <location filename="../app/tools/draw_tools.cpp" line="-198"/>
        <source>Linie</source>
        <translation>Line</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Rechteck</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>LINIE: Klicke Start- und Endpunkt.</source>
        <translation>LINE: Click the start and end point.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RECHTECK: Klicke zwei gegenüberliegende Ecken.</source>
        <translation>RECTANGLE: Click two opposite corners.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Startpunkt gesetzt. Klicke Endpunkt.</source>
        <translation>Start point set. Click the end point.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>%1 erstellt. Klicke für nächstes Element.</source>
        <translation>%1 created. Click for the next element.</translation>
    </message>
</context>
<context>
    <name>WorkCarrier</name>
    <message>
        <location filename="../app/tools/work_carrier.cpp" line="+24"/>
        <location line="+4"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keine alte Transformationsmatrix vorhanden.</source>
        <translation>There is no previous transformation matrix.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Entzerrung fehlgeschlagen. Eckposition wiederhergestellt.</source>
        <translation>Rectification failed. Corner position restored.</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+6"/>
        <source>Matrixberechnung fehlgeschlagen. Eckposition wiederhergestellt.</source>
        <translation>Matrix computation failed. Corner position restored.</translation>
    </message>
</context>
<context>
    <name>trevanox::AboutDialog</name>
    <message>
        <location filename="../app/dialogs/about_dialog.cpp" line="+22"/>
        <source>Lizenzbedingungen anzeigen</source>
        <translation>Show licence terms</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lizenzbedingungen ausblenden</source>
        <translation>Hide licence terms</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drittanbieter-Lizenzen anzeigen</source>
        <translation>Show third-party licences</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drittanbieter-Lizenzen ausblenden</source>
        <translation>Hide third-party licences</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Über Trevanox</source>
        <translation>About Trevanox</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>&lt;h2&gt;Trevanox&lt;/h2&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Perspektivische Entzerrung von Gebäudefassaden&lt;/p&gt;&lt;p&gt;© 2026 Oskemar. Alle Rechte vorbehalten.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;Trevanox&lt;/h2&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Perspective rectification of building facades&lt;/p&gt;&lt;p&gt;© 2026 Oskemar. All rights reserved.&lt;/p&gt;</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>(Lizenztext konnte nicht geladen werden.)</source>
        <translation>(The licence text could not be loaded.)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>(Drittanbieter-Lizenzen konnten nicht geladen werden.)</source>
        <translation>(The third-party licences could not be loaded.)</translation>
    </message>
</context>
<context>
    <name>trevanox::ExportDialog</name>
    <message>
        <location filename="../app/dialogs/export_dialog.cpp" line="+26"/>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Ausgabedatei</source>
        <translation>Output file</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Modellmaßstab (optional)</source>
        <translation>Model scale (optional)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>kein Maßstab</source>
        <translation>no scale</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Maßstab:</source>
        <translation>Scale:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zusätzliche Exportformate</source>
        <translation>Additional export formats</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>DXF-Datei erzeugen (für CAD-Programme)</source>
        <translation>Create DXF file (for CAD programs)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Schneidevorlage erzeugen (SVG nur mit Zeichnung, für Lasercutter)</source>
        <translation>Create cutting template (SVG with the drawing only, for laser cutters)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&lt;small&gt;Es werden gespeichert: PNG (Bild), JSON (Projekt), SVG (Vorlage wenn kalibriert), optional DXF und Schneidevorlage&lt;/small&gt;</source>
        <translation>&lt;small&gt;Saved are: PNG (image), JSON (project), SVG (template when calibrated), optionally DXF and the cutting template&lt;/small&gt;</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Speichern unter</source>
        <translation>Save as</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PNG Dateien (*.png);;Alle Dateien (*)</source>
        <translation>PNG files (*.png);;All files (*)</translation>
    </message>
</context>
<context>
    <name>trevanox::ImageViewport</name>
    <message>
        <location filename="../app/image_viewport_paint.cpp" line="+133"/>
        <source>Kein Bild geladen</source>
        <translation>No image loaded</translation>
    </message>
</context>
<context>
    <name>trevanox::KnownSizeDialog</name>
    <message>
        <location filename="../app/dialogs/known_size_dialog.cpp" line="+22"/>
        <source>z.B. 4.50</source>
        <translation>e.g. 4.50</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Maße bekannt</source>
        <translation>Known size</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Reale Breite und Höhe des Rechtecks, dessen Ecken
du angeklickt hast (z.B. gemessenes Fenster, Plan):</source>
        <translation>Real width and height of the rectangle whose corners
you clicked (e.g. a measured window, a plan):</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Breite (m):</source>
        <translation>Width (m):</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Höhe (m):</source>
        <translation>Height (m):</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Das Rechteck erhält genau dieses Seitenverhältnis,
und die Kalibrierung folgt aus seinen Kanten (anisotrop).</source>
        <translation>The rectangle gets exactly this aspect ratio,
and the calibration follows from its sides (anisotropic).</translation>
    </message>
</context>
<context>
    <name>trevanox::LayerDialog</name>
    <message>
        <location filename="../app/dialogs/layer_dialog.cpp" line="+30"/>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Farbe:</source>
        <translation>Colour:</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Ebenenfarbe wählen</source>
        <translation>Choose layer colour</translation>
    </message>
    <message>
        <location filename="../app/dialogs/layer_dialog.h" line="+23"/>
        <source>Neue Ebene</source>
        <translation>New layer</translation>
    </message>
</context>
<context>
    <name>trevanox::LayersPanel</name>
    <message>
        <location filename="../app/panels/layers_panel.cpp" line="+48"/>
        <source>&lt;b&gt;Ebenen&lt;/b&gt;</source>
        <translation>&lt;b&gt;Layers&lt;/b&gt;</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Sichtbarkeit</source>
        <translation>Visibility</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+77"/>
        <source>Gesperrt</source>
        <translation>Locked</translation>
    </message>
    <message>
        <location line="-75"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Neu</source>
        <translation>New</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bearbeiten</source>
        <translation>Edit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>Sichtbar</source>
        <translation>Visible</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Unsichtbar</source>
        <translation>Hidden</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Entsperrt</source>
        <translation>Unlocked</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>%1 Ebene</source>
        <translation>%1 layer</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 Ebenen</source>
        <translation>%1 layers</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Neue Ebene</source>
        <translation>New layer</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Ebene bearbeiten</source>
        <translation>Edit layer</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Ebene &quot;%1&quot; und alle ihre Elemente löschen?</source>
        <translation>Delete layer &quot;%1&quot; and all its elements?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ebene löschen</source>
        <translation>Delete layer</translation>
    </message>
</context>
<context>
    <name>trevanox::MainWindow</name>
    <message>
        <location filename="../app/main_window.cpp" line="+44"/>
        <source>Trevanox – Fassaden-Entzerrung</source>
        <translation>Trevanox – Facade Rectification</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Bereit. Datei → Öffnen oder Bild per Drag &amp; Drop.</source>
        <translation>Ready. File → Open or drag &amp; drop an image.</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Quellbild</source>
        <translation>Source image</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Entzerrtes Bild</source>
        <translation>Rectified image</translation>
    </message>
    <message>
        <location line="+100"/>
        <source>Datei öffnen</source>
        <translation>Open file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle unterstützten (*.json *.jpg *.jpeg *.png *.bmp *.tif *.tiff);;Projektdateien (*.json);;Bilddateien (*.jpg *.jpeg *.png *.bmp *.tif *.tiff);;Alle Dateien (*)</source>
        <translation>All supported (*.json *.jpg *.jpeg *.png *.bmp *.tif *.tiff);;Project files (*.json);;Image files (*.jpg *.jpeg *.png *.bmp *.tif *.tiff);;All files (*)</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Bestehendes Projekt gefunden und geladen: %1</source>
        <translation>Existing project found and loaded: %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Lade Bild %1 …</source>
        <translation>Loading image %1 …</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../app/main_window_mosaic.cpp" line="+55"/>
        <source>Bild konnte nicht geladen werden:
%1</source>
        <translation>The image could not be loaded:
%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../app/main_window_files.cpp" line="+71"/>
        <location line="+146"/>
        <location line="+57"/>
        <location filename="../app/main_window_mosaic.cpp" line="+3"/>
        <location filename="../app/main_window_print.cpp" line="+62"/>
        <location line="+21"/>
        <location filename="../app/main_window_recovery.cpp" line="+127"/>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Bild geladen: %1 (%2×%3). Klicke 4 Referenzpunkte (OL → OR → UR → UL).</source>
        <translation>Image loaded: %1 (%2×%3). Click 4 reference points (TL → TR → BR → BL).</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Ungespeicherte Änderungen</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Es gibt ungespeicherte Änderungen.
Vor dem Beenden speichern?</source>
        <translation>There are unsaved changes.
Save before quitting?</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Nichts zu speichern</source>
        <translation>Nothing to save</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Es gibt noch kein entzerrtes Bild – nichts zu speichern.
Das Programm wird ohne Speichern beendet.</source>
        <translation>There is no rectified image yet – nothing to save.
The program quits without saving.</translation>
    </message>
    <message>
        <location filename="../app/main_window_busy.cpp" line="+79"/>
        <source>Bitte warten – %1</source>
        <translation>Please wait – %1</translation>
    </message>
    <message>
        <location line="+21"/>
        <location line="+98"/>
        <source>Breche ab – %1</source>
        <translation>Cancelling – %1</translation>
    </message>
    <message>
        <location line="-85"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die laufende Arbeit abbrechen (Esc)</source>
        <translation>Cancel the running work (Esc)</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Abgebrochen: %1</source>
        <translation>Cancelled: %1</translation>
    </message>
    <message>
        <location filename="../app/main_window_drawing.cpp" line="+18"/>
        <source>Zeichnen</source>
        <translation>Draw</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Auswahl</source>
        <translation>Select</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Auswahl (V)</source>
        <translation>Select (V)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Linie</source>
        <translation>Line</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Linie zeichnen (L)</source>
        <translation>Draw line (L)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rechteck</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rechteck zeichnen (T)</source>
        <translation>Draw rectangle (T)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../app/main_window_tools.cpp" line="+221"/>
        <source>Polygon</source>
        <translation>Polygon</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Polygon zeichnen (P)</source>
        <translation>Draw polygon (P)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kreis</source>
        <translation>Circle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kreis zeichnen (O)</source>
        <translation>Draw circle (O)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bogen</source>
        <translation>Arc</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bogen zeichnen (B)</source>
        <translation>Draw arc (B)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Form ▾</source>
        <translation>Shape ▾</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Architektonische Formen (Presets)</source>
        <translation>Architectural shapes (presets)</translation>
    </message>
    <message>
        <location filename="../app/main_window_files.cpp" line="-208"/>
        <source>Lade Projekt %1 …</source>
        <translation>Loading project %1 …</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Projekt konnte nicht geladen werden:
%1</source>
        <translation>The project could not be loaded:
%1</translation>
    </message>
    <message>
        <location line="+20"/>
        <source> – gespeicherter Pfad fehlt, verwendet: %1</source>
        <translation> – saved path missing, used: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Projekt geladen: %1</source>
        <translation>Project loaded: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Entzerrtes Bild: %1</source>
        <translation>Rectified image: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Foto: %1</source>
        <translation>Photo: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hinzugefügtes Foto: %1</source>
        <translation>Added photo: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Dateien nicht gefunden</source>
        <translation>Files not found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diese Dateien des Projekts fehlen am gespeicherten Ort und liegen auch nicht neben der Projektdatei:
%1</source>
        <translation>These files of the project are missing from their saved location and are not next to the project file either:
%1</translation>
    </message>
    <message>
        <location line="+100"/>
        <source>Speichere %1 …</source>
        <translation>Saving %1 …</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Projekt konnte nicht gespeichert werden:
%1</source>
        <translation>The project could not be saved:
%1</translation>
    </message>
    <message>
        <location line="+20"/>
        <location line="+64"/>
        <source>Gespeichert: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <location line="-41"/>
        <location filename="../app/main_window_known_size.cpp" line="+68"/>
        <location filename="../app/main_window_lens.cpp" line="+133"/>
        <location line="+61"/>
        <location filename="../app/main_window_mosaic.cpp" line="+94"/>
        <location filename="../app/main_window_rectification.cpp" line="+71"/>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Kein Ausgabepfad angegeben.</source>
        <translation>No output path given.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Ordner anlegen?</source>
        <translation>Create folder?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Der Ordner existiert nicht:
%1

Soll er angelegt werden?</source>
        <translation>The folder does not exist:
%1

Create it?</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Der Ordner konnte nicht angelegt werden:
%1</source>
        <translation>The folder could not be created:
%1</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>(keine)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Liste leeren</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Datei nicht gefunden</source>
        <translation>File not found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die Datei existiert nicht mehr:
%1</source>
        <translation>The file no longer exists:
%1</translation>
    </message>
    <message>
        <location filename="../app/main_window_history.cpp" line="+34"/>
        <source>&amp;Rückgängig: Punkt entfernen</source>
        <translation>&amp;Undo: remove point</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Rückgängig: %1</source>
        <translation>&amp;Undo: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../app/main_window_menus.cpp" line="-89"/>
        <source>&amp;Rückgängig</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Wiederholen: %1</source>
        <translation>&amp;Redo: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../app/main_window_menus.cpp" line="+2"/>
        <source>&amp;Wiederholen</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Rückgängig: %1</source>
        <translation>Undone: %1</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Wiederholt: %1</source>
        <translation>Redone: %1</translation>
    </message>
    <message>
        <location filename="../app/main_window_known_size.cpp" line="-19"/>
        <source>Entzerren</source>
        <translation>Rectify</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Maße bekannt</source>
        <translation>Known size</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Entzerrung fehlgeschlagen (Bereich zu klein).</source>
        <translation>Rectification failed (area too small).</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Maße bekannt: %1 × %2 m – kalibriert (anisotrop): H=%3 V=%4 px/m</source>
        <translation>Known size: %1 × %2 m – calibrated (anisotropic): H=%3 V=%4 px/m</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Kalibrieren</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <location filename="../app/main_window_lens.cpp" line="-148"/>
        <source>&amp;Linien begradigen</source>
        <translation>&amp;Straighten lines</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objektivprofil anwenden</source>
        <translation>Apply lens profile</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Objektiv aus weiteren Fotos…</source>
        <translation>Lens from further photos…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Das Objektiv aus den geraden Kanten mehrerer Fotos derselben Kamera bestimmen: die optische Mitte wird genauer als aus einem Foto</source>
        <translation>Determine the lens from the straight edges of several photos of the same camera: the optical centre comes out more precisely than from one photo</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Korrektur entfernen</source>
        <translation>Remove correction</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Objektivprofil anwenden: %1</source>
        <translation>Apply lens profile: %1</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Korrigiere Objektivverzeichnung: %1×%2 px …</source>
        <translation>Correcting lens distortion: %1×%2 px …</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Das Objektivprofil lässt sich auf dieses Bild nicht anwenden.</source>
        <translation>The lens profile cannot be applied to this image.</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../app/main_window_mosaic.cpp" line="-90"/>
        <source>Objektivprofil angewendet: %1</source>
        <translation>Lens profile applied: %1</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Weitere Fotos derselben Kamera</source>
        <translation>Further photos of the same camera</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Suche gerade Kanten in %1 Fotos …</source>
        <translation>Finding straight edges in %1 photos …</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objektiv aus weiteren Fotos</source>
        <translation>Lens from further photos</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Objektivkorrektur entfernt.</source>
        <translation>Lens correction removed.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Entzerrung mit dieser Korrektur fehlgeschlagen. Keine Korrektur angewendet.</source>
        <translation>Rectification with this correction failed. No correction applied.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Objektivkorrektur</source>
        <translation>Lens correction</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Objektivkorrektur entfernen</source>
        <translation>Remove lens correction</translation>
    </message>
    <message>
        <location filename="../app/main_window_loupe.cpp" line="+23"/>
        <source>&amp;Lupe</source>
        <translation>Magn&amp;ifier</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lupe an/aus (Alt + Mausrad: Vergrößerung)</source>
        <translation>Magnifier on/off (Alt + mouse wheel: magnification)</translation>
    </message>
    <message>
        <location filename="../app/main_window_menus.cpp" line="-21"/>
        <source>&amp;Datei</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Öffnen...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zuletzt geöffnet</source>
        <translation>Recently opened</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Speichern</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Speichern &amp;unter...</source>
        <translation>Save &amp;as...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Vorlage &amp;drucken / als PDF…</source>
        <translation>&amp;Print template / as PDF…</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&amp;Beenden</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Bearbeiten</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Komplett-&amp;Reset</source>
        <translation>&amp;Full reset</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Ecken anpassen</source>
        <translation>Adjust &amp;corners</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&amp;Referenz anpassen</source>
        <translation>Adjust r&amp;eference</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&amp;Werkzeuge</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zu&amp;schneiden</source>
        <translation>C&amp;rop</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Kalibrieren</source>
        <translation>&amp;Calibrate</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Maße bek&amp;annt…</source>
        <translation>&amp;Known size…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Automatisch &amp;verfeinern</source>
        <translation>Auto-re&amp;fine</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ecken und Objektiv aus den geraden Kanten des Fotos verfeinern (U)</source>
        <translation>Refine the corners and lens from the photo&apos;s straight edges (U)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nach 4 Ecken automatisch verfeinern</source>
        <translation>Auto-refine after 4 corners</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&amp;Messen</source>
        <translation>&amp;Measure</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;Raster an/aus</source>
        <translation>&amp;Grid on/off</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>&amp;Hilfe</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ü&amp;ber Trevanox...</source>
        <translation>&amp;About Trevanox...</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Werkzeuge</source>
        <translation>Tools</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Zuletzt ▾</source>
        <translation>Recent ▾</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zuletzt geöffnete Projekte</source>
        <translation>Recently opened projects</translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+12"/>
        <source>  Modus: –  </source>
        <translation>  Mode: –  </translation>
    </message>
    <message>
        <location line="-3"/>
        <location filename="../app/main_window_tools.cpp" line="-23"/>
        <source>  Modus: %1  </source>
        <translation>  Mode: %1  </translation>
    </message>
    <message>
        <location filename="../app/main_window_panels.cpp" line="+18"/>
        <source>Ebene hinzufügen</source>
        <translation>Add layer</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ebene löschen</source>
        <translation>Delete layer</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ebene einblenden</source>
        <translation>Show layer</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ebene ausblenden</source>
        <translation>Hide layer</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ebene sperren</source>
        <translation>Lock layer</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ebene entsperren</source>
        <translation>Unlock layer</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ebene bearbeiten</source>
        <translation>Edit layer</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Kein aktiver Layer!</source>
        <translation>No active layer!</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Ebene „%1“ ist ausgeblendet – erst einblenden (Auge) oder eine andere Ebene wählen.</source>
        <translation>Layer “%1” is hidden – show it first (eye) or choose another layer.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ebene „%1“ ist gesperrt – erst entsperren oder eine andere Ebene wählen.</source>
        <translation>Layer “%1” is locked – unlock it first or choose another layer.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Messung löschen</source>
        <translation>Delete measurement</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Messung gelöscht: &quot;%1&quot;</source>
        <translation>Measurement deleted: &quot;%1&quot;</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>DXF-Export umschalten</source>
        <translation>Toggle DXF export</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Maßstab ändern</source>
        <translation>Change scale</translation>
    </message>
    <message>
        <location filename="../app/main_window_print.cpp" line="-36"/>
        <source>Vorlage als PDF speichern</source>
        <translation>Save template as PDF</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PDF-Dateien (*.pdf);;Alle Dateien (*)</source>
        <translation>PDF files (*.pdf);;All files (*)</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Die Vorlage konnte nicht als PDF gespeichert werden:
%1</source>
        <translation>The template could not be saved as PDF:
%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Vorlage als PDF gespeichert: %1 (%2 Seiten)</source>
        <translation>Template saved as PDF: %1 (%2 pages)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Trevanox-Vorlage</source>
        <translation>Trevanox template</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Die Vorlage konnte nicht gedruckt werden:
%1</source>
        <translation>The template could not be printed:
%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Vorlage gedruckt: %1 Seiten</source>
        <translation>Template printed: %1 pages</translation>
    </message>
    <message>
        <location filename="../app/main_window_recovery.cpp" line="-23"/>
        <source>Ungespeicherte Arbeit von %1 wiederherstellen?</source>
        <translation>Restore the unsaved work of %1?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>dd.MM.yyyy HH:mm</source>
        <translation>yyyy-MM-dd HH:mm</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>
Projekt: %1</source>
        <translation>
Project: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>
Foto: %1</source>
        <translation>
Photo: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wiederherstellung</source>
        <translation>Recovery</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Die Wiederherstellung ist fehlgeschlagen:
%1</source>
        <translation>The recovery failed:
%1</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Ungespeicherte Arbeit wiederhergestellt.</source>
        <translation>Unsaved work restored.</translation>
    </message>
    <message>
        <location filename="../app/main_window_rectification.cpp" line="-44"/>
        <source>Das entzerrte Bild wäre zu groß für den Arbeitsspeicher: %1 × %2 Pixel, höchstens %3 Millionen Pixel sind möglich. Die Ecken enger wählen.</source>
        <translation>The rectified image would be too large for the memory: %1 × %2 pixels, at most %3 million pixels are possible. Choose the corners closer together.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Entzerre %1×%2 px …</source>
        <translation>Rectifying %1×%2 px …</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Neu zuschneiden braucht das Originalfoto mit seinen 4 Ecken; es ist in diesem Projekt nicht vorhanden.</source>
        <translation>Cropping again needs the original photo with its 4 corners; this project does not have it.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Entzerrung konnte nicht berechnet werden.</source>
        <translation>The rectification could not be computed.</translation>
    </message>
    <message>
        <location filename="../app/main_window_tools.cpp" line="+21"/>
        <source>Schließen (%1)</source>
        <translation>Close (%1)</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>Auf einem hinzugefügten Foto werden nur Passpunkte gesetzt (Shift+P); die Ecken liegen auf Foto 1.</source>
        <translation>On an added photo only control points are set (Shift+P); the corners lie on photo 1.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Entzerrt (%1, %2)</source>
        <translation>Rectified (%1, %2)</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+28"/>
        <source>Komplett-Reset</source>
        <translation>Full reset</translation>
    </message>
    <message>
        <location line="-27"/>
        <source>Eckpunkte, Entzerrung, Kalibrierung, Messungen und Zeichnung werden verworfen.

Wirklich zurücksetzen?</source>
        <translation>Corner points, rectification, calibration, measurements and drawing are discarded.

Really reset?</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>Reset. Klicke 4 Referenzpunkte.</source>
        <translation>Reset. Click 4 reference points.</translation>
    </message>
    <message>
        <location filename="../app/main_window_mosaic.cpp" line="-40"/>
        <source>Foto &amp;hinzufügen…</source>
        <translation>Add p&amp;hoto…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ein weiteres Foto derselben Fassadenebene in das entzerrte Bild einfügen (Ctrl+Shift+O)</source>
        <translation>Insert another photo of the same facade plane into the rectified image (Ctrl+Shift+O)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&amp;Passpunkte</source>
        <translation>Control &amp;points</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Ein Foto über Paare gleicher Punkte in Foto und entzerrtem Bild einpassen (Shift+P)</source>
        <translation>Fit a photo by pairs of the same points in the photo and the rectified image (Shift+P)</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Lade %1 …</source>
        <translation>Loading %1 …</translation>
    </message>
    <message>
        <location line="+21"/>
        <location line="+45"/>
        <location line="+14"/>
        <source>Foto hinzufügen</source>
        <translation>Add photo</translation>
    </message>
    <message>
        <location filename="../app/main_window_lens.cpp" line="-70"/>
        <location filename="../app/main_window_mosaic.cpp" line="-58"/>
        <source>Bilddateien (*.jpg *.jpeg *.png *.bmp *.tif *.tiff);;Alle Dateien (*)</source>
        <translation>Image files (*.jpg *.jpeg *.png *.bmp *.tif *.tiff);;All files (*)</translation>
    </message>
    <message>
        <location filename="../app/main_window_mosaic.cpp" line="+32"/>
        <source>Fotos hinzufügen geht erst, wenn das erste Foto entzerrt ist: 4 Ecken klicken.</source>
        <translation>Photos can be added only once the first photo is rectified: click 4 corners.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Suche übereinstimmende Merkmale in %1 …</source>
        <translation>Searching for matching features in %1 …</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>

Das Foto stattdessen über Passpunkte einpassen (je ein Punkt im Foto und derselbe im entzerrten Bild, mindestens 4 Paare)?</source>
        <translation>

Fit the photo by control points instead (one point in the photo and the same in the rectified image each, at least 4 pairs)?</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Setze das Bild ohne Foto %1 neu zusammen …</source>
        <translation>Composing the image again without photo %1 …</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Foto entfernen</source>
        <translation>Remove photo</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Foto %1 entfernt.</source>
        <translation>Photo %1 removed.</translation>
    </message>
</context>
<context>
    <name>trevanox::MeasurementDialog</name>
    <message>
        <location filename="../app/dialogs/measurement_dialog.cpp" line="+15"/>
        <source>Messung speichern</source>
        <translation>Save measurement</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&lt;b&gt;Gemessener Abstand: %1 m (%2 cm)&lt;/b&gt;</source>
        <translation>&lt;b&gt;Measured distance: %1 m (%2 cm)&lt;/b&gt;</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Bezeichnung:</source>
        <translation>Label:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>z.B. Fensterbreite EG links</source>
        <translation>e.g. window width ground floor left</translation>
    </message>
</context>
<context>
    <name>trevanox::MeasurementsPanel</name>
    <message>
        <location filename="../app/panels/measurements_panel.cpp" line="+47"/>
        <source>Alle anzeigen</source>
        <translation>Show all</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&lt;b&gt;Messungen&lt;/b&gt;</source>
        <translation>&lt;b&gt;Measurements&lt;/b&gt;</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Bezeichnung</source>
        <translation>Label</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Maß</source>
        <translation>Dimension</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>%1 m (%2 cm)</source>
        <translation>%1 m (%2 cm)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 Messung</source>
        <translation>%1 measurement</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 Messungen</source>
        <translation>%1 measurements</translation>
    </message>
</context>
<context>
    <name>trevanox::PhotoSelector</name>
    <message>
        <location filename="../app/panels/photo_selector.cpp" line="+18"/>
        <source>Vorheriges Foto</source>
        <translation>Previous photo</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nächstes Foto</source>
        <translation>Next photo</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Foto entfernen</source>
        <translation>Remove photo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Das gezeigte Foto aus der Ebene nehmen (rückgängig machbar)</source>
        <translation>Take the shown photo out of the plane (can be undone)</translation>
    </message>
</context>
<context>
    <name>trevanox::PrintDialog</name>
    <message>
        <location filename="../app/dialogs/print_dialog.cpp" line="+26"/>
        <source>Vorlage drucken / als PDF</source>
        <translation>Print template / as PDF</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Seiten</source>
        <translation>Pages</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Maßstab:</source>
        <translation>Scale:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A4 (210 × 297 mm)</source>
        <translation>A4 (210 × 297 mm)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A3 (297 × 420 mm)</source>
        <translation>A3 (297 × 420 mm)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Papier:</source>
        <translation>Paper:</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+97"/>
        <source>Hochformat</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <location line="-96"/>
        <location line="+96"/>
        <source>Querformat</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <location line="-94"/>
        <source>Ausrichtung:</source>
        <translation>Orientation:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Überlappung:</source>
        <translation>Overlap:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zeichnung mitdrucken</source>
        <translation>Print the drawing</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Messungen mitdrucken</source>
        <translation>Print the measurements</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Seitenübersicht</source>
        <translation>Page overview</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Als PDF speichern…</source>
        <translation>Save as PDF…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drucken…</source>
        <translation>Print…</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>1 Seite</source>
        <translation>1 page</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 Seiten</source>
        <translation>%1 pages</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>%1 Seite(n): %2 Zeile(n) × %3 Spalte(n). Vorlage %4 × %5 mm bei %6.</source>
        <translation>%1 page(s): %2 row(s) × %3 column(s). Template %4 × %5 mm at %6.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>
Hochformat ergibt %1, Querformat %2.</source>
        <translation>
Portrait gives %1, landscape %2.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source> %1 spart %2.</source>
        <translation> %1 saves %2.</translation>
    </message>
</context>
<context>
    <name>trevanox::PropertiesPanel</name>
    <message>
        <location filename="../app/panels/properties_panel.cpp" line="+45"/>
        <source>&lt;b&gt;Eigenschaften&lt;/b&gt;</source>
        <translation>&lt;b&gt;Properties&lt;/b&gt;</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bild</source>
        <translation>Image</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Quelle:</source>
        <translation>Source:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Entzerrt:</source>
        <translation>Rectified:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Seitenverhältnis:</source>
        <translation>Aspect ratio:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Kalibrierung</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Pixel/Meter:</source>
        <translation>Pixels/metre:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Referenz:</source>
        <translation>Reference:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fassade:</source>
        <translation>Facade:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>DXF-Datei erzeugen</source>
        <translation>Create DXF file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Beim Speichern zusätzlich eine DXF-Datei für CAD-Programme erzeugen</source>
        <translation>Also create a DXF file for CAD programs when saving</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>kein Maßstab</source>
        <translation>no scale</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Verkleinerungsmaßstab für Modellbau (z.B. 160 für 1:160)</source>
        <translation>Reduction scale for model making (e.g. 160 for 1:160)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Maßstab:</source>
        <translation>Scale:</translation>
    </message>
    <message>
        <location line="+14"/>
        <source> (zugeschnitten)</source>
        <translation> (cropped)</translation>
    </message>
</context>
<context>
    <name>trevanox::ReferenceDialog</name>
    <message>
        <location filename="../app/dialogs/reference_dialog.cpp" line="+32"/>
        <source>Referenzlänge</source>
        <translation>Reference length</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Gib die reale Länge der Referenzstrecke ein,
die du gleich im Bild markieren wirst:</source>
        <translation>Enter the real length of the reference distance
that you are about to mark in the image:</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Isotrop (eine Referenz)</source>
        <translation>Isotropic (one reference)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anisotrop (H + V getrennt)</source>
        <translation>Anisotropic (H + V separately)</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Vertikale Referenz:</source>
        <translation>Vertical reference:</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Horizontale Referenz:</source>
        <translation>Horizontal reference:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Referenzlänge:</source>
        <translation>Reference length:</translation>
    </message>
</context>
<context>
    <name>trevanox::ZoomOverlay</name>
    <message>
        <location filename="../app/image_viewport.cpp" line="+130"/>
        <source>Verkleinern</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Vergrößern</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einpassen</source>
        <translation>Fit to window</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Originalgröße 100%</source>
        <translation>Actual size 100%</translation>
    </message>
</context>
</TS>
