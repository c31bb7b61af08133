// Long work in the window: opening, rectifying, cropping and saving run off
// the GUI thread with a busy cursor and their status text shown at once; the
// window's event loop turns meanwhile, and a second request is refused with
// a visible text instead of interleaving with the first.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QStatusBar>
#include <functional>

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

}  // namespace
