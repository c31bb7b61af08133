// Corner picking in the source view and the first rectification.

#include <QStatusBar>
#include <QTest>
#include <opencv2/core.hpp>

#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

using WindowRectification = WindowTest;

// Three clicks leave two open segments, and the fourth closes the outline and triggers the
// rectification. The status, labels and colours of the picking phase are therefore checked before
// the last click.
TEST_F(WindowRectification, FourClicksRectifyAndEnterSelectMode)
{
    open_photo(800, 600);
    click_image(window->source_viewport, 100, 100);
    click_image(window->source_viewport, 500, 100);
    click_image(window->source_viewport, 500, 300);
    EXPECT_EQ(status(), QStringLiteral("Referenzpunkt 3/4 (3:UR): (500, 300)"));
    const auto& points = window->source_viewport->points();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].label, QStringLiteral("1:OL"));
    EXPECT_EQ(points[2].color, QColor(0, 0, 255));
    EXPECT_EQ(window->source_viewport->lines().size(), 2u);

    click_image(window->source_viewport, 100, 300);
    const Project& p = *window->project;
    ASSERT_FALSE(p.rectified_full.empty());
    // The clicked rectangle is 400 × 200, so an output of 799 × 598 shows that the whole
    // photograph is warped rather than cropped to the corners.
    EXPECT_EQ(p.rectified_full.cols, 799);
    EXPECT_EQ(p.rectified_full.rows, 598);
    EXPECT_TRUE(p.is_modified);
    EXPECT_EQ(p.corners.size(), 4u);
    EXPECT_EQ(QSize(window->rectified_viewport->image_width(), window->rectified_viewport->image_height()), QSize(799, 598));
    EXPECT_EQ(window->tool_kind(), ToolKind::Select);
    EXPECT_EQ(window->source_viewport->lines().size(), 4u);  // closed outline
}

TEST_F(WindowRectification, ClickOrderChangesLabelsNotTheImage)
{
    open_photo(800, 600);
    // The second click hits the lower right corner, yet it gets the label 2:OR, because labels
    // follow the click order. The geometry sorts itself out separately.
    for (auto [x, y] : {std::pair{100, 100}, {500, 300}, {500, 100}, {100, 300}})
        click_image(window->source_viewport, x, y);
    // A deep copy keeps these pixels independent of the project, which the second photograph
    // replaces.
    const cv::Mat crossed = window->project->rectified_full.clone();
    const auto& points = window->source_viewport->points();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1].x, 500);
    EXPECT_EQ(points[1].y, 300);
    EXPECT_EQ(points[1].label, QStringLiteral("2:OR"));

    open_photo(800, 600, QStringLiteral("second.png"));
    for (auto [x, y] : {std::pair{100, 100}, {500, 100}, {500, 300}, {100, 300}})
        click_image(window->source_viewport, x, y);
    const cv::Mat ordered = window->project->rectified_full;
    // cv::norm throws on matrices of different size, so this has to stop the test first. NORM_INF
    // is the largest single difference, and 0.0 means identical pixels.
    ASSERT_EQ(crossed.size(), ordered.size());
    EXPECT_EQ(cv::norm(crossed, ordered, cv::NORM_INF), 0.0);
}

TEST_F(WindowRectification, TinyCornerSetWarnsAndWaitsForFourNewClicks)
{
    open_photo(800, 600);
    // The corners span just 3 × 3 pixels. The failure clears the pending points and the markers,
    // while the project keeps the four rejected corners.
    for (auto [x, y] : {std::pair{100, 100}, {103, 100}, {103, 103}, {100, 103}})
        click_image(window->source_viewport, x, y);
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].kind, BoxKind::Warning);
    EXPECT_EQ(dialogs->boxes[0].text, QStringLiteral("Entzerrung fehlgeschlagen (Bereich zu klein)."));
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);
    EXPECT_TRUE(window->tool().pending_points().empty());
    EXPECT_EQ(window->project->corners.size(), 4u);
    EXPECT_TRUE(window->source_viewport->points().empty());
    EXPECT_TRUE(window->project->rectified_full.empty());
}

TEST_F(WindowRectification, ClicksInTheMarginCountAsBorderCorners)
{
    open_photo(400, 300);
    const QPointF top_left = window->source_viewport->img_to_widget(0, 0);
    // The click lands 5 widget pixels left of and above the image origin and is clamped to (0, 0).
    QTest::mouseClick(window->source_viewport, Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(top_left.x()) - 5, int(top_left.y()) - 5));
    ASSERT_EQ(window->tool().pending_points().size(), 1u);
    EXPECT_EQ(double(window->tool().pending_points()[0].x), 0.0);
    EXPECT_EQ(double(window->tool().pending_points()[0].y), 0.0);
    // Comparing as double would also accept 0.0, so the integer kind of the coordinate is checked
    // on its own.
    EXPECT_TRUE(window->tool().pending_points()[0].x.is_integer());
}

TEST_F(WindowRectification, MouseMoveInCornerModeShowsTheNextPoint)
{
    open_photo(400, 300);
    click_image(window->source_viewport, 10, 10);
    move_image(window->source_viewport, 42, 17);
    EXPECT_EQ(status(), QStringLiteral("Quellbild (42, 17) – Klicke Referenzpunkt 2/4"));
}
