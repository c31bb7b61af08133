// Start-up pieces: splash geometry, the command-line rule, the installation
// folder, and the start itself with a file named on the command line.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/project/recovery.h"
#include "startup.h"
#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

TEST(Startup, SplashGeometryFollowsTheIconSize)
{
    // The icon keeps a 16 px margin on each side, so the width is 16 + 256 + 16 = 288. The text
    // band starts below the lower margin at y = 288 and adds 60, which gives the height of 348.
    const SplashLayout layout = splash_layout(QSize(256, 256));
    EXPECT_EQ(layout.picture, QSize(288, 348));
    EXPECT_EQ(layout.icon_pos, QPoint(16, 16));
    EXPECT_EQ(layout.text_rect, QRect(0, 288, 288, 60));
}

TEST(Startup, SplashPicturePaintsBackgroundIconAndText)
{
    QPixmap icon(256, 256);
    icon.fill(Qt::red);
    const QImage picture = build_splash_pixmap(icon, QStringLiteral("1.1")).toImage();
    ASSERT_EQ(picture.size(), QSize(288, 348));
    // The icon covers pixels 16 to 271 in both directions. The probes sit on its first and last
    // pixel and on the one just left of it, so a shift by a single pixel fails.
    EXPECT_EQ(picture.pixelColor(2, 2), QColor("#2b2b2b"));
    EXPECT_EQ(picture.pixelColor(16, 16), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(271, 271), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(15, 16), QColor("#2b2b2b"));
    // Some white text in the band below the icon.
    int light = 0;
    // Counts bright pixels instead of comparing glyphs, so the check doesn't depend on the font
    // installed. The dark background stays far below a lightness of 200.
    for (int y = 288; y < 348; ++y)
        for (int x = 0; x < 288; ++x)
            light += picture.pixelColor(x, y).lightness() > 200;
    EXPECT_GT(light, 50);
}

TEST(Startup, CommandLineTakesTheFirstArgumentWithoutDash)
{
    // The first entry is the program's own name and never counts as a path. An option doesn't
    // swallow the word after it: "house.jpg" behind "--style" is still taken as the file.
    const struct {
        QStringList args;
        std::optional<QString> path;
    } cases[] = {
        {{"trevanox"}, std::nullopt},
        {{"trevanox", "-platform"}, std::nullopt},
        {{"trevanox", "--style", "house.jpg"}, QString("house.jpg")},
        {{"trevanox", "a.json", "b.jpg"}, QString("a.json")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(command_line_path(c.args), c.path) << c.args.join(' ').toStdString();
}

TEST(Startup, ResourcesResolveBesideTheExecutable)
{
    EXPECT_EQ(resolve_path({"icons", "icon.png"}), QApplication::applicationDirPath() + "/icons/icon.png");
}

TEST(Startup, InstalledProgramFindsShareTrevanoxAndTheBuildFolderItself)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QDir root(prefix.path());
    // bin and build are siblings, so a share folder under the prefix lies equally near to both.
    // The build folder is therefore asked before share/trevanox/icons is created.
    ASSERT_TRUE(root.mkpath("bin") && root.mkpath("build"));
    // A build folder (icons/ beside the executable, no share/) answers itself.
    EXPECT_EQ(data_dir_for(root.filePath("build")), root.filePath("build"));
    ASSERT_TRUE(root.mkpath("share/trevanox/icons"));
    EXPECT_EQ(data_dir_for(root.filePath("bin")), root.filePath("share/trevanox"));
}

TEST(Startup, ClosingTheWindowDuringTheSplashEndsTheWaitAtOnce)
{
    QWidget window;
    window.show();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(hold_splash(clock, 100, window));  // kept open: the splash time runs out

    // The zero timer fires only once an event loop turns, which first happens inside hold_splash.
    // The close therefore lands in the middle of the wait and not before it.
    QTimer::singleShot(0, &window, &QWidget::close);  // Ctrl+Q while the splash shows
    clock.restart();
    // False tells the caller that the window was closed and the start should not go on. The 10
    // seconds are only an upper bound that a working early exit never reaches.
    EXPECT_FALSE(hold_splash(clock, 10000, window));
    EXPECT_LT(clock.elapsed(), 10000);  // it stopped waiting at the close, not at the end
    EXPECT_FALSE(window.isVisible());
}

TEST(Startup, ANameThatIsNotUtf8IsReportedNotIgnored)
{
    // The byte E4 opens a three-byte sequence in UTF-8, but a plain dot follows it. Decoding as
    // UTF-8 can't keep that byte, so the resulting name no longer matches the file on disk.
    const QString undecodable = QString::fromLocal8Bit(QByteArray("/tmp/haus-\xE4.jpg"));
    const auto message = undecodable_path_message(undecodable);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->startsWith(QStringLiteral("Der Dateiname ist kein gültiger UTF-8-Text")));
    // An umlaut that was decoded properly must give no message; only names damaged in decoding are
    // reported.
    EXPECT_FALSE(undecodable_path_message(QStringLiteral("/tmp/häuser.jpg")));
}

namespace {

// Notes what the window showed at the moment the splash went.
class SplashWatch : public QObject {
public:
    // Keeps references only, so the splash, window and clock must be declared before the watch and
    // outlive it.
    SplashWatch(QSplashScreen& splash, const MainWindow& window, const QElapsedTimer& clock)
        : window_(window), clock_(clock)
    {
        splash.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the first Hide counts: gone_at starts at -1 and blocks later ones once it is set.
        // The filter sees the event before the splash does, so both values belong to that very
        // moment.
        if (event->type() == QEvent::Hide && gone_at < 0) {
            gone_at = clock_.elapsed();
            photo_then = window_.source_viewport->has_image();
        }
        // False passes the event on, so watching doesn't change how the splash behaves.
        return false;
    }
    qint64 gone_at = -1;
    bool photo_then = false;

private:
    const MainWindow& window_;
    const QElapsedTimer& clock_;
};

QPixmap splash_picture()
{
    QPixmap picture(64, 64);
    picture.fill(Qt::darkGray);
    return picture;
}

using StartWithFile = WindowTest;

}  // namespace

TEST_F(StartWithFile, APhotoIsReadWhileTheSplashShowsAndIsThereWhenItGoes)
{
    const QString photo = write_photo(dir.filePath("start.png"), 640, 480);
    QSplashScreen splash(splash_picture());
    splash.show();
    QElapsedTimer clock;
    clock.start();
    const SplashWatch watch(splash, *window, clock);
    // Reading the photo and the 400 ms of splash time overlap. The photo must already be in the
    // viewport when the splash hides, not merely when run_start returns.
    ASSERT_TRUE(run_start(*window, &splash, clock, 400, photo));
    EXPECT_GE(watch.gone_at, 400);  // the splash keeps its time
    EXPECT_TRUE(watch.photo_then);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(window->project->source_image.cols, 640);
}

TEST_F(StartWithFile, TheSplashGoesAtItsTimeWhileALargePhotoIsStillDecoding)
{
    // 12 million pixels against a splash time of 20 ms, so that decoding is still under way when
    // the time is up.
    const QString photo = write_photo(dir.filePath("gross.jpg"), 4000, 3000);
    QSplashScreen splash(splash_picture());
    splash.show();
    QElapsedTimer clock;
    clock.start();
    const SplashWatch watch(splash, *window, clock);
    ASSERT_TRUE(run_start(*window, &splash, clock, 20, photo));
    EXPECT_GE(watch.gone_at, 20);
    EXPECT_FALSE(watch.photo_then);  // not waiting for the decoder
    // run_start returns only after the photo has been opened, even though the splash went earlier.
    // That is why the project can be checked here without another wait.
    ASSERT_TRUE(window->project);
    EXPECT_EQ(window->project->source_image.cols, 4000);
}

TEST_F(StartWithFile, WorkLeftByACrashIsOfferedBeforeTheFileOpens)
{
    open_and_rectify();
    // The snapshot is taken once and written again for the second round below, so both rounds
    // offer the same work.
    RecoverySnapshot left = window->_recovery_snapshot();
    {
        RecoverySession crashed(window->recovery_root);
        ASSERT_EQ(crashed.write(left), "");
    }  // never removed: as after a kill
    const QString photo = write_photo(dir.filePath("neu.png"), 320, 240);

    // A fresh start that notes whether the file was open when the question came.
    struct Host : ScriptedDialogHost {
        // Set after construction, because the window takes ownership of the host and so can't
        // exist before it. It must be set before run_start, where the question is asked.
        const MainWindow* window = nullptr;
        std::vector<bool> file_open_when_asked;
        QMessageBox::StandardButton show_box(BoxKind kind, QWidget* parent, const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton default_button) override
        {
            // Recorded before the scripted answer is returned, since the answer decides what gets
            // opened next.
            file_open_when_asked.push_back(window->project != nullptr);
            return ScriptedDialogHost::show_box(kind, parent, title, text, buttons, default_button);
        }
    };
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        // The copy written above serves the round with No. The round with Yes needs one of its
        // own.
        if (answer == QMessageBox::Yes) {
            RecoverySession crashed(window->recovery_root);
            ASSERT_EQ(crashed.write(left), "");
        }
        auto owned = std::make_unique<Host>();
        // Ownership moves into the window on construction; this raw pointer stays usable as long
        // as restarted lives.
        Host* host = owned.get();
        host->box_answers.push_back(answer);
        MainWindow restarted(std::move(owned));
        host->window = &restarted;
        restarted.show();
        QElapsedTimer clock;
        clock.start();
        // No splash and no holding time: the recovery question doesn't depend on either.
        ASSERT_TRUE(run_start(restarted, nullptr, clock, 0, photo));
        ASSERT_EQ(host->boxes.size(), 1u);
        EXPECT_TRUE(host->boxes[0].text.startsWith(QStringLiteral("Ungespeicherte Arbeit von ")));
        EXPECT_EQ(host->file_open_when_asked, std::vector<bool>{false});
        ASSERT_TRUE(restarted.project);
        // Declined, the file opens; restored, the work stays.
        EXPECT_EQ(restarted.project->source_image.cols, answer == QMessageBox::No ? 320 : 800);
        // With the flag cleared, close() finds no unsaved work; the only scripted answer was
        // already used for the recovery question.
        restarted.project->is_modified = false;
        restarted.close();  // a normal end removes the new program's copy
    }
}
