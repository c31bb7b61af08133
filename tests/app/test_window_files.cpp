// Project files in the window: save, open, lookups, the recent-files list,
// drops and the failures that must not pass for success.

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "dialogs/export_dialog.h"
#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

// Runs the window's file handling against real files in a temporary folder. Most tests make a
// project with saved_project or open_and_rectify, queue the answers that the dialogs will give,
// call the window and then compare three things: the files on disk, the project's state and the
// message boxes that were recorded. Answers must be queued before the call that opens the dialog,
// and recorded boxes pile up until a test clears them.
class WindowFiles : public WindowTest {
protected:
    // A saved, calibrated project in the temporary folder; returns the JSON path.
    QString saved_project(const QString& photo = QStringLiteral("house.png"))
    {
        open_photo(800, 600, photo);
        // The four reference points go round the rectangle in the order the window asks for: top
        // left, top right, bottom right, bottom left.
        for (auto [x, y] : {std::pair{100, 100}, {500, 100}, {500, 300}, {100, 300}})
            click_image(window->source_viewport, x, y);
        // Gives the project a scale, which the tests later look for when the file is read back.
        calibrate(2.0, 100, 100, 600, 100);
        // EXPECT and not ASSERT, because the fatal macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(window->save_project());
        // "house.png" gives "house_rectified.json": the set is named after the photo's base name.
        return dir.filePath(QFileInfo(photo).completeBaseName() + QStringLiteral("_rectified.json"));
    }

    // Separators are left out, but the "(keine)" and "Liste leeren" entries count, so the size is
    // not the number of files.
    QStringList recent_texts() const
    {
        QStringList texts;
        for (QAction* a : window->recent_menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        return texts;
    }

    // Takes the whole list of dropped files in one event, as a file manager would send it.
    void drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window's handler: the application routes drop events
        // only while a drag of its own is running.
        static_cast<QObject*>(window.get())->event(&event);
    }
};

}  // namespace

TEST_F(WindowFiles, SaveWritesTheSetAndOpeningThePhotoFindsIt)
{
    const QString json = saved_project();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("house_rectified.png")));
    EXPECT_TRUE(QFileInfo::exists(json));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("house_rectified.svg")));
    // The project is calibrated, but the DXF switch was not set, so no DXF may appear.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("house_rectified.dxf")));
    EXPECT_FALSE(window->project->is_modified);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Trevanox v1.1 – house_rectified.png"));
    EXPECT_EQ(status(), QStringLiteral("Gespeichert: ") + dir.filePath("house_rectified.png"));

    // The photo itself is opened, not the JSON. The saved project beside it must be found by its
    // name and win over a fresh start with the bare photo.
    window->load_file(dir.filePath("house.png"));
    EXPECT_EQ(status(), QStringLiteral("Bestehendes Projekt gefunden und geladen: house_rectified.json"));
    EXPECT_TRUE(window->project->is_calibrated());
    EXPECT_TRUE(window->project->transform_matrix.has_value());
    // The grid spacing comes from the restored calibration, which shows that the view was set up
    // again and not just the data.
    EXPECT_EQ(grid(window->rectified_viewport).first, window->project->pixels_per_meter);
    EXPECT_TRUE(window->act_grid->isChecked());

    // Opening the rectified image itself finds the project as "{stem}.json".
    window->load_file(dir.filePath("house_rectified.png"));
    EXPECT_EQ(status(), QStringLiteral("Bestehendes Projekt gefunden und geladen: house_rectified.json"));
}

TEST_F(WindowFiles, AProjectOfAnotherNameIsFoundBySourcePathAndBrokenFilesAreSkipped)
{
    const QString json = saved_project();
    // Under the new name the lookup by file name fails, so the search has to read the JSON files
    // of the folder and compare the photo path stored in them.
    ASSERT_TRUE(QFile::rename(json, dir.filePath("facade.json")));
    QFile array(dir.filePath("array.json"));
    ASSERT_TRUE(array.open(QIODevice::WriteOnly));
    // Valid JSON, but an array where an object is expected; the second file does not parse at all.
    // Neither may end the search or raise an error, whatever order the folder is read in.
    array.write("[1, 2, 3]");
    array.close();
    QFile broken(dir.filePath("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();

    EXPECT_EQ(window->_find_existing_project(dir.filePath("house.png")), dir.filePath("facade.json"));
    // No project names this photo, so the answer is empty and not the nearest candidate.
    EXPECT_EQ(window->_find_existing_project(dir.filePath("elsewhere.png")), std::nullopt);
}

TEST_F(WindowFiles, RecentListKeepsTenMostRecentWithoutDuplicates)
{
    QStringList paths;
    // Eleven files, one more than the list holds. They have to exist, because canonicalFilePath()
    // returns an empty string for a missing file.
    for (int i = 0; i < 11; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.json").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
        paths << path;
    }
    // An empty list shows one disabled placeholder, so the menu is never blank.
    EXPECT_EQ(recent_texts(), QStringList{"(keine)"});
    EXPECT_FALSE(window->recent_menu->actions().front()->isEnabled());
    for (const QString& path : paths)
        window->_add_recent_file(path);
    QStringList stored = window->_get_recent_files();
    ASSERT_EQ(stored.size(), 10);
    // The last file added comes first and p0 has fallen off the end. Paths are compared in
    // canonical form, since the temporary folder may be reached through a link.
    EXPECT_EQ(stored.front(), QFileInfo(paths[10]).canonicalFilePath());
    EXPECT_FALSE(stored.contains(QFileInfo(paths[0]).canonicalFilePath()));

    // Index 2 holds p8. Adding it again must move it to the front and keep the size at ten, not
    // push out another file.
    window->_add_recent_file(stored[2]);
    const QStringList again = window->_get_recent_files();
    EXPECT_EQ(again.size(), 10);
    EXPECT_EQ(again.front(), stored[2]);
    EXPECT_EQ(again.count(stored[2]), 1);
    const QString folder = QDir(dir.path()).dirName();
    // The entry shows the folder's name and the file's, with the position as its mnemonic.
    EXPECT_EQ(recent_texts().front(), QStringLiteral("&1  %1/%2").arg(folder, QFileInfo(stored[2]).fileName()));
    EXPECT_EQ(recent_texts().back(), QStringLiteral("Liste leeren"));

    // A file that vanished: warning, and the menu drops it.
    QFile::remove(again[0]);
    // The file was deleted just before, so the click must end in a warning, and the entry is
    // removed from the stored list as well as the menu.
    window->_on_recent_file_clicked(again[0]);
    ASSERT_FALSE(dialogs->boxes.empty());
    EXPECT_EQ(dialogs->boxes.back().title, QStringLiteral("Datei nicht gefunden"));
    EXPECT_EQ(recent_texts().size(), 10);  // nine files and "Liste leeren"

    window->_clear_recent_files();
    EXPECT_EQ(recent_texts(), QStringList{"(keine)"});
}

TEST_F(WindowFiles, DropOpensOnlyTheFirstFile)
{
    // The two photos differ in width, 300 against 200, so the width of the loaded image tells
    // which of them was opened.
    const QString first = write_photo(dir.filePath("first.png"), 300, 200);
    const QString second = write_photo(dir.filePath("second.png"), 200, 100);
    drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(second)});
    ASSERT_TRUE(window->project);
    EXPECT_EQ(window->project->source_image.cols, 300);
}

// The whole folder moved: the stored absolute paths are gone, the files lie
// beside the JSON. The project opens with them, says so, and saves there.
TEST_F(WindowFiles, MovedProjectFolderOpensWithTheFilesBesideIt)
{
    saved_project();
    window->project->is_modified = false;
    QTemporaryDir other;
    // Copied and then deleted, so the absolute paths stored in the JSON lead nowhere and the files
    // can be found only beside it.
    for (const char* name : {"house_rectified.json", "house_rectified.png", "house.png"}) {
        ASSERT_TRUE(QFile::copy(dir.filePath(name), other.filePath(name)));
        QFile::remove(dir.filePath(name));
    }

    const QString moved = other.filePath("house_rectified.json");
    ASSERT_TRUE(window->_load_project(moved));
    // Taken while the files exist; the canonical form is what the window is expected to store and
    // to show.
    const QString png = QFileInfo(other.filePath("house_rectified.png")).canonicalFilePath();
    const QString photo = QFileInfo(other.filePath("house.png")).canonicalFilePath();
    EXPECT_FALSE(window->project->rectified_full.empty());
    EXPECT_TRUE(window->source_viewport->has_image());
    EXPECT_TRUE(window->project->transform_matrix.has_value());
    // The next save must go to the new folder, not to the path stored in the JSON.
    EXPECT_EQ(window->output_path, png);
    EXPECT_EQ(status(), QStringLiteral("Projekt geladen: house_rectified.json – gespeicherter Pfad fehlt, "
                                       "verwendet: ") + png + QStringLiteral(", ") + photo);
    EXPECT_TRUE(dialogs->boxes.empty());
    EXPECT_TRUE(window->act_save->isEnabled());
    // Saving replaces both outdated paths in the JSON, so the next load finds the files directly.
    ASSERT_TRUE(window->save_project());
    QFile file(moved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json saved = Json::parse(file.readAll().toStdString());
    EXPECT_EQ(saved["rectified_image_path"], png.toStdString());
    EXPECT_EQ(saved["source_image_path"], photo.toStdString());

    // Nothing beside the JSON either: the project opens empty, with a warning.
    QFile::remove(other.filePath("house_rectified.png"));
    QFile::remove(other.filePath("house.png"));
    QTemporaryDir third;
    // This copy still names the files in the second folder, which have just been deleted, and has
    // none beside it under any name.
    ASSERT_TRUE(QFile::copy(moved, third.filePath("p.json")));
    // Missing images do not make the load fail: it returns true, with an empty image and no output
    // path, so a later save has no old target to write to.
    ASSERT_TRUE(window->_load_project(third.filePath("p.json")));
    EXPECT_TRUE(window->project->rectified_full.empty());
    EXPECT_FALSE(window->source_viewport->has_image());
    EXPECT_FALSE(window->output_path.has_value());
    // One box names both missing files, so the user is not stopped twice.
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].title, QStringLiteral("Dateien nicht gefunden"));
    const QString warning = dialogs->boxes[0].text;
    EXPECT_TRUE(warning.contains(QStringLiteral("Entzerrtes Bild: ") + png)) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("Foto: ") + photo)) << warning.toStdString();
}

TEST_F(WindowFiles, FailedSavesAreReportedAndKeepTheWork)
{
    saved_project();
    // The bytes of the good project file, taken before the failures and compared at the end: a
    // failed save must not touch what was saved earlier.
    const QByteArray good = [&] {
        QFile f(dir.filePath("house_rectified.json"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Set by hand, so that the loop can show that a failed save does not clear it.
    window->project->is_modified = true;

    // The first target fails because a folder cannot be made below a regular file, the second
    // because the ending has no image format.
    const QString unwritable[] = {dir.filePath("house_rectified.json/sub/out.png"),  // folder under a file
                                  dir.filePath("out.xyz")};                          // no image writer
    for (const QString& target : unwritable) {
        dialogs->boxes.clear();
        // The message of the successful save would otherwise still stand there and hide whether
        // the failed one reported success.
        window->statusBar()->clearMessage();
        window->output_path = target;
        EXPECT_FALSE(window->save_project()) << target.toStdString();
        ASSERT_EQ(dialogs->boxes.size(), 1u);
        EXPECT_EQ(dialogs->boxes[0].kind, BoxKind::Critical);
        EXPECT_TRUE(dialogs->boxes[0].text.startsWith(QStringLiteral("Projekt konnte nicht gespeichert werden:\n")));
        EXPECT_TRUE(status().isEmpty());
        EXPECT_TRUE(window->project->is_modified);
        EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" *")));
    }
    // The image could not be written, so no JSON may be left that refers to it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.json")));
    QFile f(dir.filePath("house_rectified.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), good);
}

TEST_F(WindowFiles, SaveAsTakesDialogValuesAddsPngAndEntersTheRecentList)
{
    open_and_rectify();
    // Leaves the list empty, so the exact comparison below sees just the entry that this save
    // adds.
    window->_clear_recent_files();
    dialogs->dialog_answers.push_back([&](QDialog& dialog) {
        fill_export_dialog(dialog, dir.filePath("facade"), 160, true);  // typed without ".png"
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(window->save_project_as());
    const QString target = dir.filePath("facade.png");
    EXPECT_EQ(window->output_path, target);
    EXPECT_EQ(status(), QStringLiteral("Gespeichert: %1").arg(target));
    EXPECT_EQ(window->project->model_scale, 160);
    EXPECT_TRUE(window->project->export_dxf);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("facade.json")));
    // The list gets the JSON file, not the image path that was typed in the dialog.
    EXPECT_EQ(window->_get_recent_files(), QStringList{QFileInfo(dir.filePath("facade.json")).canonicalFilePath()});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("facade.dxf")));  // DXF only for a calibrated project
    // The DXF switch was remembered from the dialog, so after calibration a plain save writes the
    // file without asking again.
    calibrate(2.0, 100, 100, 600, 100);
    EXPECT_TRUE(window->save_project());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("facade.dxf")));
}

TEST_F(WindowFiles, FailedOrEmptySaveAsChangesNothing)
{
    open_and_rectify();
    // Rectifying has already given the project an output path, and a failed attempt must leave
    // exactly this one in place.
    const QString before = *window->output_path;
    ASSERT_TRUE(window->project->is_modified);
    const struct {
        QString typed;
        BoxKind kind;
        QString text_start;
    } cases[] = {
        {dir.filePath("house.png/sub/out.png"), BoxKind::Critical, QStringLiteral("Projekt konnte nicht gespeichert werden:\n")},
        {QString(), BoxKind::Warning, QStringLiteral("Kein Ausgabepfad angegeben.")},
        {QStringLiteral("   "), BoxKind::Warning, QStringLiteral("Kein Ausgabepfad angegeben.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs->boxes.clear();
        // One answer is queued for each case. The call must end with false and a single box,
        // although a failed attempt opens the dialog again.
        dialogs->dialog_answers.push_back([&](QDialog& dialog) {
            fill_export_dialog(dialog, c.typed, 160, true);
            return int(QDialog::Accepted);
        });
        EXPECT_FALSE(window->save_project_as());
        ASSERT_EQ(dialogs->boxes.size(), 1u);
        EXPECT_EQ(dialogs->boxes[0].kind, c.kind);
        EXPECT_TRUE(dialogs->boxes[0].text.startsWith(c.text_start));
        EXPECT_EQ(window->output_path, before);
        // The dialog was given 160 and DXF on, yet the project keeps 0 and off: typed values are
        // taken over by a successful save, not by the attempt.
        EXPECT_EQ(window->project->model_scale, 0);
        EXPECT_FALSE(window->project->export_dxf);
        EXPECT_TRUE(window->project->is_modified);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Trevanox v1.1 – house_rectified.png *"));
    }
    // Closing still asks, and the plain Save still writes where it did before.
    QCloseEvent close;
    // The work is still unsaved, so closing has to ask, and without a decision the window stays
    // open.
    QApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(dialogs->boxes.back().title, QStringLiteral("Ungespeicherte Änderungen"));
    EXPECT_TRUE(window->save_project());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("house_rectified.json")));
}

namespace {

// What the save dialog showed when it opened.
ExportEntries shown_entries(QDialog& dialog)
{
    // The cast to a reference throws if some other dialog opened, so a wrong dialog cannot pass
    // unnoticed.
    auto& d = dynamic_cast<ExportDialog&>(dialog);
    // The values are listed in the order of the fields of ExportEntries. They are copied out,
    // since the dialog is gone once the call returns.
    return {d.path_edit()->text(), d.scale_field()->value(), d.dxf_box()->isChecked(),
            d.drawing_svg_box()->isChecked()};
}

// Types all four entries, as a user would.
int type_entries(QDialog& dialog, const ExportEntries& e)
{
    // The shared helper covers path, scale and DXF; the drawing switch is set separately.
    fill_export_dialog(dialog, e.output_path, e.model_scale, e.export_dxf);
    dynamic_cast<ExportDialog&>(dialog).drawing_svg_box()->setChecked(e.export_drawing_svg);
    return int(QDialog::Accepted);
}

// Compared field by field, so a failure names the entry that was lost and the others are still
// checked.
void expect_same(const ExportEntries& shown, const ExportEntries& typed)
{
    EXPECT_EQ(shown.output_path, typed.output_path);
    EXPECT_EQ(shown.model_scale, typed.model_scale);
    EXPECT_EQ(shown.export_dxf, typed.export_dxf);
    EXPECT_EQ(shown.export_drawing_svg, typed.export_drawing_svg);
}

}  // namespace

TEST_F(WindowFiles, AFailedSaveAsReopensWithWhatWasTyped)
{
    open_and_rectify();
    calibrate(2.0, 100, 100, 600, 100);
    // A part of the path is a file: the save fails, the dialog comes back
    // filled in; the second attempt to a good path saves with those entries.
    const ExportEntries typed{dir.filePath("house.png/sub/facade.png"), 87, true, true};
    ExportEntries reopened;
    // Answers are used in the order they are queued: this one fails, and the next sees the dialog
    // when it comes back.
    dialogs->dialog_answers.push_back([&](QDialog& dialog) { return type_entries(dialog, typed); });
    dialogs->dialog_answers.push_back([&](QDialog& dialog) {
        reopened = shown_entries(dialog);
        // Nothing but the path is changed, so the scale of 87 and the two switches checked below
        // must have come from the reopened dialog.
        dynamic_cast<ExportDialog&>(dialog).path_edit()->setText(dir.filePath("facade.png"));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(window->save_project_as());
    expect_same(reopened, typed);
    // One box for the first attempt and none for the second.
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].kind, BoxKind::Critical);
    EXPECT_EQ(window->output_path, dir.filePath("facade.png"));
    EXPECT_EQ(window->project->model_scale, 87);
    EXPECT_TRUE(window->project->export_dxf);
    EXPECT_TRUE(window->project->export_drawing_svg);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("facade_zeichnung.svg")));

    // An empty path is a failed attempt too: the scale and switches stay.
    const ExportEntries blank{QStringLiteral("  "), 160, false, true};
    dialogs->dialog_answers.push_back([&](QDialog& dialog) { return type_entries(dialog, blank); });
    dialogs->dialog_answers.push_back([&](QDialog& dialog) {
        reopened = shown_entries(dialog);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(window->save_project_as());
    expect_same(reopened, blank);
    // Cancelling the reopened dialog discards the 160 typed there, and the project keeps the scale
    // of the last successful save.
    EXPECT_EQ(window->project->model_scale, 87);
}

TEST_F(WindowFiles, SaveAsOffersToCreateAMissingFolder)
{
    open_and_rectify();
    calibrate(2.0, 100, 100, 600, 100);
    // Two levels are missing, so both have to be created, not just the last one.
    const QString folder = dir.filePath("neu/fassaden");
    const ExportEntries typed{folder + "/ost", 87, false, true};
    ExportEntries reopened;

    // "No": nothing is made, and the dialog returns with the entries to correct them.
    dialogs->box_answers.push_back(QMessageBox::No);
    dialogs->dialog_answers.push_back([&](QDialog& dialog) { return type_entries(dialog, typed); });
    dialogs->dialog_answers.push_back([&](QDialog& dialog) {
        reopened = shown_entries(dialog);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(window->save_project_as());
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].kind, BoxKind::Question);
    EXPECT_EQ(dialogs->boxes[0].text,
              QStringLiteral("Der Ordner existiert nicht:\n%1\n\nSoll er angelegt werden?").arg(folder));
    EXPECT_EQ(dialogs->boxes[0].default_button, QMessageBox::Yes);
    // The path comes back as it was typed, without the ".png" that a save adds.
    expect_same(reopened, typed);
    // Not even the outer folder may be left behind after "No".
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("neu")));

    // "Yes": the folders are made and the set is saved into them.
    dialogs->boxes.clear();
    dialogs->box_answers.push_back(QMessageBox::Yes);
    dialogs->dialog_answers.push_back([&](QDialog& dialog) { return type_entries(dialog, typed); });
    EXPECT_TRUE(window->save_project_as());
    // The question is the single box, so the save itself raised no error.
    EXPECT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(window->output_path, folder + "/ost.png");
    for (const char* name : {"ost.png", "ost.json", "ost_zeichnung.svg"})
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + name)) << name;
    EXPECT_FALSE(window->project->is_modified);
}

TEST_F(WindowFiles, MalformedProjectFilesGiveAReadableErrorBox)
{
    // The cases go from text that is no JSON, through a wrong top-level type, to single fields of
    // the wrong type deep inside. All of them must end in the same kind of box and not in an
    // exception that leaves the window.
    const struct {
        const char* name;
        const char* content;
    } cases[] = {
        {"empty.json", ""},
        {"text.json", "hello"},
        {"array.json", "[1, 2]"},
        {"corners.json", R"({"source_corners_original_px": "oops"})"},
        {"point.json", R"({"source_corners_original_px": [[1]]})"},
        {"ppm.json", R"({"pixels_per_meter": "viel"})"},
        {"drawing.json", R"({"drawing": {"layers": 5}})"},
        {"element.json", R"({"drawing": {"elements": [{"type": "line", "x1": "links"}]}})"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Closing writes the buffered text to disk; without it the load might see an empty file
        // and test the wrong case.
        f.close();
        dialogs->boxes.clear();
        EXPECT_FALSE(window->_load_project(path)) << c.name;
        ASSERT_EQ(dialogs->boxes.size(), 1u) << c.name;
        EXPECT_EQ(dialogs->boxes[0].title, QStringLiteral("Fehler"));
        const QString text = dialogs->boxes[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Projekt konnte nicht geladen werden:\n"))) << c.name;
        // The heading with its line break is 37 characters long, so more than 40 means that a
        // reason follows it.
        EXPECT_GT(text.size(), 40) << c.name << ": " << text.toStdString();
    }
    // No project was open before, and a failed load must not leave a half-read one behind.
    EXPECT_FALSE(window->project);
}

// User text is never read as a placeholder or a mnemonic.
TEST_F(WindowFiles, NamesWithPercentAndAmpersandAreShownAsTheyAre)
{
    // The name contains place markers. If the text were filled in one step after another, the "%2"
    // from the name would be replaced by a later value.
    open_photo(800, 600, QStringLiteral("Haus%2%1.png"));
    EXPECT_EQ(status(), QStringLiteral("Bild geladen: Haus%2%1.png (800×600). Klicke 4 Referenzpunkte "
                                       "(OL → OR → UR → UL)."));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Meier & Sohn")));
    const QString path = dir.filePath(QStringLiteral("Meier & Sohn/p.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}");
    f.close();
    // The folder is part of the menu text, so its "&" has to be doubled there. Otherwise it would
    // be taken as a mnemonic and vanish from the entry.
    window->_add_recent_file(path);
    // The menu shows the text without mnemonic markers: "&&" is a plain "&".
    EXPECT_EQ(window->recent_menu->actions().front()->iconText(), QStringLiteral("1  Meier & Sohn/p.json"));
}

TEST_F(WindowFiles, OpenDialogStartsInTheFolderLastOpenedFrom)
{
    // No file is queued as an answer; the call is made for the folder that the dialog was asked to
    // start in.
    window->open_file();
    ASSERT_EQ(dialogs->open_folders.size(), 1u);
    EXPECT_TRUE(QFileInfo(dialogs->open_folders[0]).isDir()) << dialogs->open_folders[0].toStdString();
    // Before anything was opened, the start is an existing folder, but not the one the program
    // happens to run in.
    EXPECT_NE(QFileInfo(dialogs->open_folders[0]).absoluteFilePath(), QDir::currentPath());

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("fotos")));
    const QString photo = write_photo(dir.filePath(QStringLiteral("fotos/haus.png")), 300, 200);
    dialogs->open_answers.push_back(photo);
    window->open_file();
    ASSERT_TRUE(window->project);
    // The second call opened the photo, so the third is the first that can start in its folder;
    // hence index 2 below.
    window->open_file();
    ASSERT_EQ(dialogs->open_folders.size(), 3u);
    EXPECT_EQ(dialogs->open_folders[2], dir.filePath(QStringLiteral("fotos")));
}
