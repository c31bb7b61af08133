// Long work in the window: opening, rectifying, cropping and saving run off
// the GUI thread with a busy cursor and their status text shown at once; the
// window's event loop turns meanwhile, and a second request is refused with
// a visible text instead of interleaving with the first. Opening, rectifying
// and saving can be stopped ("Abbrechen" or Escape) and then leave project
// and files as they were; an undo that swaps large images shows the busy
// indicator; no recovery copy is written while a save runs.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QStatusBar>
#include <QTest>
#include <QThreadPool>
#include <QUndoStack>
#include <functional>
#include <map>

#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

class WindowBusy : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QObject::connect(window.get(), &MainWindow::work_started, window.get(), [this](const QString& text) {
            started << text;
            const QCursor* cursor = QApplication::overrideCursor();
            if (!cursor || cursor->shape() != Qt::WaitCursor)
                ++without_busy_cursor;
            if (status() != text)
                ++without_status;
            // Runs only if the event loop turns while the work is under way.
            QMetaObject::invokeMethod(
                window.get(),
                [this] {
                    if (window->is_busy())
                        ++turns_while_busy;
                    if (while_busy)
                        while_busy();
                },
                Qt::QueuedConnection);
        });
    }

    void crop(int x1, int y1, int x2, int y2)
    {
        window->act_crop->trigger();
        click_image(window->rectified_viewport, x1, y1);
        click_image(window->rectified_viewport, x2, y2);
        key(Qt::Key_Return);
    }

    QStringList started;
    int without_busy_cursor = 0;
    int without_status = 0;
    int turns_while_busy = 0;
    std::function<void()> while_busy;
};

TEST_F(WindowBusy, EachLongStepRunsWithBusyCursorAndItsTextWhileTheWindowStaysLive)
{
    open_and_rectify(800, 600);
    crop(10, 10, 300, 150);
    window->output_path = dir.filePath(QStringLiteral("facade.png"));
    ASSERT_TRUE(window->save_project());
    const QString json = dir.filePath(QStringLiteral("facade.json"));
    ASSERT_TRUE(window->_load_project(json));

    const QStringList expected = {
        QStringLiteral("Lade Bild house.png …"),
        QStringLiteral("Entzerre 800×600 px …"),
        QStringLiteral("Schneide zu: 290×140 px …"),
        QStringLiteral("Speichere facade.png …"),
        QStringLiteral("Lade Projekt facade.json …"),
    };
    EXPECT_EQ(started, expected);
    EXPECT_EQ(without_busy_cursor, 0);
    EXPECT_EQ(without_status, 0);
    EXPECT_EQ(turns_while_busy, started.size());
    // Afterwards nothing is left of the busy state, and the results are applied.
    EXPECT_FALSE(window->is_busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->project->is_cropped());
    EXPECT_EQ(window->rectified_viewport->image_width(), 290);
}

TEST_F(WindowBusy, SecondRequestWhileWorkingIsRefusedVisibly)
{
    open_photo(800, 600);
    const QString other = write_photo(dir.filePath(QStringLiteral("other.png")), 300, 200);
    QString status_seen;
    bool save_accepted = true;
    while_busy = [&] {
        window->load_file(other);
        save_accepted = window->save_project();
        status_seen = status();
    };
    for (auto [x, y] : {std::pair{100, 100}, {500, 100}, {500, 300}, {100, 300}})
        click_image(window->source_viewport, x, y);

    EXPECT_EQ(status_seen, QStringLiteral("Bitte warten – Entzerre 800×600 px …"));
    EXPECT_FALSE(save_accepted);
    // The first request's result stands; the refused photo was not opened.
    EXPECT_EQ(window->source_viewport->image_width(), 800);
    EXPECT_FALSE(window->project->rectified_full.empty());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Entzerrt: "))) << status().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("house_rectified.png"))));
}

// A canvas that would not fit into memory is refused by its size, before
// any work starts, with a text that says so; the photo stays ready for corners.
TEST_F(WindowBusy, ACanvasTooLargeForMemoryIsRefusedBeforeTheWarp)
{
    open_photo(800, 600);
    started.clear();
    window->canvas_pixel_limit = 50000;
    for (auto [x, y] : {std::pair{100, 100}, {500, 100}, {500, 300}, {100, 300}})
        click_image(window->source_viewport, x, y);

    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_TRUE(dialogs->boxes[0].text.startsWith(QStringLiteral("Das entzerrte Bild wäre zu groß für den "
                                                                 "Arbeitsspeicher: ")))
        << dialogs->boxes[0].text.toStdString();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(window->project->rectified_full.empty());
    EXPECT_TRUE(window->tool().pending_points().empty());

    window->canvas_pixel_limit = 0;  // the machine's limit holds this canvas easily
    for (auto [x, y] : {std::pair{100, 100}, {500, 100}, {500, 300}, {100, 300}})
        click_image(window->source_viewport, x, y);
    EXPECT_FALSE(window->project->rectified_full.empty());
    EXPECT_EQ(dialogs->boxes.size(), 1u);
}

// Qt paints large images in stripes on its global thread pool: the window's
// long work and the views' reduced copies run elsewhere, so a repaint at the
// end of a rectification never waits for them.
TEST_F(WindowBusy, LongWorkLeavesQtsPaintingThreadsFree)
{
    open_photo(3000, 2000);  // large enough for reduced copies
    int global_threads_busy = -1;
    QSemaphore checked;
    window->before_work_hook = [&] { checked.acquire(); };
    while_busy = [&] {
        global_threads_busy = QThreadPool::globalInstance()->activeThreadCount();
        checked.release();
    };
    for (auto [x, y] : {std::pair{100, 100}, {2500, 100}, {2500, 1500}, {100, 1500}})
        click_image(window->source_viewport, x, y);
    window->before_work_hook = nullptr;
    EXPECT_EQ(global_threads_busy, 0);
    EXPECT_FALSE(window->project->rectified_full.empty());
}

// The three ways to stop work: the button beside the bar, Escape typed
// into the window, and the call they both make.
enum class StopBy { Button, Escape, Call };

void stop_work(MainWindow& window, StopBy by)
{
    switch (by) {
    case StopBy::Button:
        ASSERT_TRUE(window.cancel_button() && window.cancel_button()->isVisible());
        QTest::mouseClick(window.cancel_button(), Qt::LeftButton);
        break;
    case StopBy::Escape: {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, Qt::Key_Escape);
        break;
    }
    case StopBy::Call:
        window.cancel_work();
        break;
    }
}

// Every file below `folder` with its bytes.
std::map<QString, QByteArray> files_in(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files[path] = file.readAll();
    }
    return files;
}

class WindowStop : public WindowBusy, public ::testing::WithParamInterface<StopBy> {};

INSTANTIATE_TEST_SUITE_P(Ways, WindowStop, ::testing::Values(StopBy::Button, StopBy::Escape, StopBy::Call));

TEST_P(WindowStop, AStoppedRectificationLeavesCornersAndProjectAsTheyWere)
{
    open_photo(800, 600);
    while_busy = [&] { stop_work(*window, GetParam()); };
    for (auto [x, y] : {std::pair{100, 100}, {500, 100}, {500, 300}, {100, 300}})
        click_image(window->source_viewport, x, y);

    EXPECT_TRUE(window->project->rectified_full.empty());
    EXPECT_TRUE(window->project->corners.empty());
    EXPECT_FALSE(window->rectified_viewport->has_image());
    EXPECT_FALSE(window->document->stack()->canUndo());
    EXPECT_TRUE(dialogs->boxes.empty());
    EXPECT_EQ(status(), QStringLiteral("Abgebrochen: Entzerre 800×600 px …"));
    // As before the fourth click: three corners wait for the last one.
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);
    EXPECT_EQ(window->tool().pending_points().size(), 3u);
    EXPECT_FALSE(window->is_busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window->cancel_button()->isVisible());

    // The next try goes through.
    while_busy = nullptr;
    click_image(window->source_viewport, 100, 300);
    EXPECT_FALSE(window->project->rectified_full.empty());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Entzerrt: "))) << status().toStdString();
}

TEST_P(WindowStop, AStoppedOpenKeepsTheOpenProject)
{
    open_and_rectify(800, 600);
    window->output_path = dir.filePath(QStringLiteral("facade.png"));
    ASSERT_TRUE(window->save_project());
    calibrate(2.0, 100, 100, 300, 100);  // unsaved work after the save
    const QString other = write_photo(dir.filePath(QStringLiteral("other.png")), 300, 200);
    const Project* before = window->project.get();
    const QString status_before = status();

    while_busy = [&] { stop_work(*window, GetParam()); };
    for (const QString& path : {other, dir.filePath(QStringLiteral("facade.json"))}) {
        window->load_file(path);
        EXPECT_EQ(window->project.get(), before);
        EXPECT_TRUE(window->project->is_calibrated());
        EXPECT_TRUE(window->project->is_modified);
        EXPECT_EQ(window->source_viewport->image_width(), 800);
        EXPECT_TRUE(window->rectified_viewport->has_image());
        EXPECT_TRUE(window->document->stack()->canUndo());
        EXPECT_TRUE(status().startsWith(QStringLiteral("Abgebrochen: Lade "))) << status().toStdString();
    }
    EXPECT_TRUE(dialogs->boxes.empty());
    EXPECT_NE(status(), status_before);
}

TEST_P(WindowStop, AStoppedSaveKeepsThePreviousSetOfFiles)
{
    open_and_rectify(800, 600);
    calibrate(2.0, 100, 100, 300, 100);
    window->output_path = dir.filePath(QStringLiteral("facade.png"));
    window->project->export_dxf = true;
    ASSERT_TRUE(window->save_project());
    const auto saved = files_in(dir.path());
    crop(10, 10, 300, 150);  // the image, the JSON and the drawing files would all change
    ASSERT_TRUE(window->project->is_modified);

    // The save waits until the request to stop was made, so it always
    // comes before the files would be switched.
    QSemaphore requested;
    window->before_work_hook = [&] { requested.acquire(); };
    while_busy = [&] {
        stop_work(*window, GetParam());
        requested.release();
    };
    EXPECT_FALSE(window->save_project());
    window->before_work_hook = nullptr;

    EXPECT_EQ(files_in(dir.path()), saved);  // the same files, each with its previous bytes, no leftovers
    EXPECT_TRUE(window->project->is_modified);
    EXPECT_TRUE(dialogs->boxes.empty());
    EXPECT_EQ(status(), QStringLiteral("Abgebrochen: Speichere facade.png …"));
}

TEST_F(WindowBusy, AStoppedSaveUnderANewNameDoesNotAskAgain)
{
    open_and_rectify(800, 600);
    int dialogs_shown = 0;
    dialogs->dialog_answers.push_back([&](QDialog& dialog) {
        ++dialogs_shown;
        fill_export_dialog(dialog, dir.filePath(QStringLiteral("neu.png")), 87, false);
        return int(QDialog::Accepted);
    });
    while_busy = [&] { window->cancel_work(); };
    QSemaphore requested;
    window->before_work_hook = [&] { requested.acquire(); };
    while_busy = [&] {
        window->cancel_work();
        requested.release();
    };
    EXPECT_FALSE(window->save_project_as());
    window->before_work_hook = nullptr;
    EXPECT_EQ(dialogs_shown, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("neu.png"))));
    EXPECT_NE(window->project->model_scale, 87);
}

// Work that cannot be stopped shows no button and ignores Escape.
TEST_F(WindowBusy, CroppingCannotBeStopped)
{
    open_and_rectify(800, 600);
    bool button_shown = true;
    while_busy = [&] {
        button_shown = window->cancel_button()->isVisible();
        window->cancel_work();
    };
    crop(10, 10, 300, 150);
    EXPECT_FALSE(button_shown);
    EXPECT_TRUE(window->project->is_cropped());
}

// Undo and redo of a rectification swap the large images: the busy cursor
// and bar are up while the views change, for images from the threshold on.
TEST_F(WindowBusy, UndoAndRedoOfALargeRectificationShowTheBusyIndicator)
{
    open_and_rectify(800, 600);
    int busy_changes = 0;
    int quiet_changes = 0;
    QObject::connect(window->document, &Document::changed, window.get(), [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        const bool busy = cursor && cursor->shape() == Qt::WaitCursor && window->busy_bar() &&
                          window->busy_bar()->isVisible();
        ++(busy ? busy_changes : quiet_changes);
    });
    for (const auto& [threshold, large] : {std::pair{std::int64_t(480000), true}, {std::int64_t(480001), false}}) {
        busy_changes = quiet_changes = 0;
        window->large_image_pixels = threshold;  // the photograph and its rectification have 480,000 pixels
        window->act_undo->trigger();
        EXPECT_TRUE(window->project->rectified_full.empty());
        window->act_redo->trigger();
        EXPECT_FALSE(window->project->rectified_full.empty());
        EXPECT_EQ(busy_changes, large ? 2 : 0) << threshold;
        EXPECT_EQ(quiet_changes, large ? 0 : 2) << threshold;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(window->busy_bar() && window->busy_bar()->isVisible());
    }
}

// A copy being written when a save starts is finished before the save
// writes; a copy due while the save runs follows it, and then finds the
// work saved and removes the copy.
TEST_F(WindowBusy, NoRecoveryCopyIsWrittenWhileASaveRuns)
{
    open_and_rectify(800, 600);
    window->recovery_root = dir.filePath(QStringLiteral("wiederherstellung"));
    window->output_path = dir.filePath(QStringLiteral("facade.png"));
    const QString json = dir.filePath(QStringLiteral("facade.json"));

    QSemaphore release_copy;
    bool saved_before_copy = true;
    window->recovery_write_hook = [&] {
        release_copy.acquire();
        saved_before_copy = QFileInfo::exists(json);
    };
    window->_update_recovery();  // the copy waits in the hook
    bool copy_due_while_saving = false;
    while_busy = [&] {
        // Were the save not to wait for the copy, its files would appear now.
        (void)QTest::qWaitFor([&] { return QFileInfo::exists(json); }, 1000);
        release_copy.release();
        window->_update_recovery();
        copy_due_while_saving = true;
    };
    ASSERT_TRUE(window->save_project());
    window->recovery_write_hook = nullptr;
    EXPECT_TRUE(copy_due_while_saving);
    EXPECT_FALSE(saved_before_copy);
    QApplication::processEvents();  // the step put off during the save
    window->_wait_for_recovery();
    EXPECT_TRUE(files_in(window->recovery_root).empty());
}

}  // namespace
