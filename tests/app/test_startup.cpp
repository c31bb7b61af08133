// Start-up pieces: splash geometry, the command-line rule, the installation folder.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "startup.h"

using namespace trevanox;

TEST(Startup, SplashGeometryFollowsTheIconSize)
{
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
    EXPECT_EQ(picture.pixelColor(2, 2), QColor("#2b2b2b"));
    EXPECT_EQ(picture.pixelColor(16, 16), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(271, 271), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(15, 16), QColor("#2b2b2b"));
    // Some white text in the band below the icon.
    int light = 0;
    for (int y = 288; y < 348; ++y)
        for (int x = 0; x < 288; ++x)
            light += picture.pixelColor(x, y).lightness() > 200;
    EXPECT_GT(light, 50);
}

TEST(Startup, CommandLineTakesTheFirstArgumentWithoutDash)
{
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

    QTimer::singleShot(0, &window, &QWidget::close);  // Ctrl+Q while the splash shows
    clock.restart();
    EXPECT_FALSE(hold_splash(clock, 10000, window));
    EXPECT_LT(clock.elapsed(), 10000);  // it stopped waiting at the close, not at the end
    EXPECT_FALSE(window.isVisible());
}

TEST(Startup, ANameThatIsNotUtf8IsReportedNotIgnored)
{
    const QString undecodable = QString::fromLocal8Bit(QByteArray("/tmp/haus-\xE4.jpg"));
    const auto message = undecodable_path_message(undecodable);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->startsWith(QStringLiteral("Der Dateiname ist kein gültiger UTF-8-Text")));
    EXPECT_FALSE(undecodable_path_message(QStringLiteral("/tmp/häuser.jpg")));
}
