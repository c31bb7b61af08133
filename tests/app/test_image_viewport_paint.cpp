// The viewport's metre grid and what it paints: the empty view, magnified
// pixels, overlays in their order and styles, the rubber band, labels.

#include "image_viewport.h"
#include "support/pixel_checks.h"
#include "support/viewport_fixture.h"

#include <vector>

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

using namespace trevanox;
using ::testing::IsEmpty;

using trevanox::testing::bgr;
using trevanox::testing::close_to;
using trevanox::testing::Viewport;

// --- metre grid ---------------------------------------------------------------------

TEST(GridLayout, MetresCountRightwardsAndUpwardsFromTheLowestWholeMetre)
{
    const GridLayout g = compute_grid_layout(1000, 450, 100, 100, 1.0, QPointF(0, 0));

    ASSERT_EQ(g.vertical.size(), 10u);
    for (std::size_t i = 0; i < g.vertical.size(); ++i) {
        EXPECT_EQ(g.vertical[i].p1, QPointF(100.0 * i, 0));
        EXPECT_EQ(g.vertical[i].p2, QPointF(100.0 * i, 450));
    }
    ASSERT_EQ(g.vertical_labels.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(g.vertical_labels[i].text, QString::number(i + 1) + "m");
        EXPECT_EQ(g.vertical_labels[i].baseline, QPointF(100.0 * (i + 1) + 3, 445));
    }

    ASSERT_EQ(g.horizontal.size(), 5u);
    for (std::size_t i = 0; i < g.horizontal.size(); ++i) {
        EXPECT_EQ(g.horizontal[i].p1, QPointF(0, 100.0 * i));
        EXPECT_EQ(g.horizontal[i].p2, QPointF(1000, 100.0 * i));
    }
    // From the top: y = 0 none, 100 "3m", 200 "2m", 300 "1m", 400 none.
    ASSERT_EQ(g.horizontal_labels.size(), 3u);
    EXPECT_EQ(g.horizontal_labels[0].text, "3m");
    EXPECT_EQ(g.horizontal_labels[0].baseline, QPointF(5, 97));
    EXPECT_EQ(g.horizontal_labels[1].text, "2m");
    EXPECT_EQ(g.horizontal_labels[1].baseline, QPointF(5, 197));
    EXPECT_EQ(g.horizontal_labels[2].text, "1m");
    EXPECT_EQ(g.horizontal_labels[2].baseline, QPointF(5, 297));
}

// At fit zoom a metre may be a few pixels: labels go to every 2nd, 5th, 10th …
// metre so that they do not run together.
TEST(GridLayout, LabelsAreThinnedToWhatFits)
{
    const struct {
        double metre_px;
        std::vector<int> across;  // labels of the vertical lines
        int down_step;            // step of the horizontal lines' labels
    } cases[] = {
        {100.0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
        {25.0, {2, 4, 6, 8}, 1},
        {10.0, {5}, 2},
        {4.0, {}, 5},
    };
    for (const auto& c : cases) {
        // 1000 × 1000 image pixels at zoom 0.1 per metre of 10·metre_px image pixels.
        const double spacing = c.metre_px * 10.0;
        const GridLayout g = compute_grid_layout(static_cast<int>(spacing * 9.5), static_cast<int>(spacing * 9.5),
                                                 spacing, spacing, 0.1, {});
        std::vector<int> across;
        for (const GridLabel& label : g.vertical_labels)
            across.push_back(label.text.chopped(1).toInt());
        EXPECT_EQ(across, c.across) << c.metre_px;
        for (const GridLabel& label : g.horizontal_labels)
            EXPECT_EQ(label.text.chopped(1).toInt() % c.down_step, 0) << c.metre_px << " " << label.text.toStdString();
    }
    EXPECT_EQ(grid_label_step(0.3, 40.0), 200);
    EXPECT_EQ(grid_label_step(0.0, 40.0), INT_MAX);
}

TEST(GridLayout, PositionsAreRunningSumsAndDirectionsAreIndependent)
{
    // Ten steps of 0.1 sum to just below 1.0, so an eleventh line still fits.
    EXPECT_EQ(compute_grid_layout(1, 1, 0.1, 0, 1.0, {}).vertical.size(), 11u);
    const GridLayout only_v = compute_grid_layout(1000, 450, 0, 150, 1.0, {});
    EXPECT_THAT(only_v.vertical, IsEmpty());
    EXPECT_EQ(only_v.horizontal.size(), 3u);  // 0, 150, 300; rows 3 → labels 2m, 1m
    ASSERT_EQ(only_v.horizontal_labels.size(), 2u);
    EXPECT_EQ(only_v.horizontal_labels[0].text, "2m");
    // An absurdly fine spacing stops at the cap instead of stalling the paint.
    const GridLayout fine = compute_grid_layout(1000, 1000, 1e-9, 1e-9, 1.0, {});
    EXPECT_EQ(fine.vertical.size(), static_cast<std::size_t>(max_grid_lines));
    EXPECT_EQ(fine.horizontal.size(), static_cast<std::size_t>(max_grid_lines));
}

TEST_F(Viewport, GridFollowsSetGridAndTheCurrentMapping)
{
    view.set_image(bgr(1000, 450));
    view.set_grid(100);
    GridLayout g = view.grid_layout();
    ASSERT_EQ(g.vertical_labels.size(), 9u);
    EXPECT_EQ(g.vertical_labels[0].baseline, view.img_to_widget(100, 450) + QPointF(3, -5));
    ASSERT_EQ(g.horizontal_labels.size(), 3u);
    EXPECT_EQ(g.horizontal_labels[0].baseline, view.img_to_widget(0, 100) + QPointF(5, -3));

    view.set_grid(100, 200);
    EXPECT_EQ(view.grid_layout().horizontal.size(), 3u);  // 0, 200, 400
    view.set_grid(100, std::nullopt, false);
    EXPECT_THAT(view.grid_layout().vertical, IsEmpty());
    view.set_grid(0, 0);
    EXPECT_THAT(view.grid_layout().vertical, IsEmpty());
    EXPECT_THAT(view.grid_layout().horizontal, IsEmpty());
}

// --- painting -------------------------------------------------------------------------

TEST_F(Viewport, EmptyViewShowsTitleOrPlaceholderOnGrey)
{
    const QImage titled = shot();
    EXPECT_EQ(titled.pixel(0, 0), qRgb(50, 50, 50));
    EXPECT_EQ(titled.pixel(999, 799), qRgb(50, 50, 50));
    bool text_drawn = false;
    for (int x = 400; x < 600 && !text_drawn; ++x)
        for (int y = 380; y < 420 && !text_drawn; ++y)
            text_drawn = qRed(titled.pixel(x, y)) > 100;
    EXPECT_TRUE(text_drawn);

    view.title.clear();
    const QImage placeholder = shot();
    view.title = "Kein Bild geladen";
    EXPECT_EQ(placeholder, shot());
    EXPECT_NE(placeholder, titled);

    // Overlays are not drawn without an image.
    view.set_points({{0, 0, Qt::red, "X"}});
    view.set_grid(10);
    EXPECT_EQ(placeholder, shot());
}

TEST_F(Viewport, MagnifiedPixelsStaySharpBlocks)
{
    cv::Mat image = bgr(2, 1, cv::Scalar(0, 0, 255));
    image.at<cv::Vec3b>(0, 1) = cv::Vec3b(255, 0, 0);
    view.set_image(image);
    view.set_zoom_level(20.0);  // pixels 20 wide, image from x = 480
    const QImage s = shot();
    const int y = static_cast<int>(view.img_to_widget(0, 0.5).y());
    EXPECT_EQ(s.pixel(481, y), qRgb(255, 0, 0));
    EXPECT_EQ(s.pixel(499, y), qRgb(255, 0, 0));
    EXPECT_EQ(s.pixel(500, y), qRgb(0, 0, 255));
    EXPECT_EQ(s.pixel(518, y), qRgb(0, 0, 255));
}

TEST_F(Viewport, OverlaysPaintRectsThenLinesThenPointsInFixedSizes)
{
    view.set_image(bgr(400, 300));
    view.set_zoom_level(1.0);  // image corner (0, 0) at widget (300, 250)
    ASSERT_EQ(view.pan_offset(), QPointF(300, 250));
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    view.set_rects({{100, 100, 200, 200, red, 4}});
    view.set_lines({{100, 150, 300, 150, green, 2, "L"}});
    view.set_points({{100, 150, blue, {}}, {250, 50, blue, "P"}});

    QImage s = shot();
    EXPECT_EQ(s.pixel(300 + 100, 250 + 120), red.rgb());       // rectangle edge
    EXPECT_EQ(s.pixel(300 + 150, 250 + 120), qRgb(0, 0, 0));   // not filled
    EXPECT_EQ(s.pixel(300 + 250, 250 + 150), green.rgb());     // line
    EXPECT_EQ(s.pixel(300 + 101, 250 + 151), blue.rgb());      // point over line over rectangle
    EXPECT_EQ(s.pixel(300 + 250, 250 + 50), blue.rgb());       // filled point
    EXPECT_TRUE(close_to(s.pixel(300 + 250 + 6, 250 + 50), Qt::white));  // white ring, radius 7
    EXPECT_EQ(s.pixel(300 + 250 + 9, 250 + 50), qRgb(0, 0, 0));

    // Zooming moves the markers but not their size.
    view.set_zoom_level(2.0);  // corner (0, 0) at (100, 100)
    s = shot();
    EXPECT_EQ(s.pixel(100 + 500, 100 + 100), blue.rgb());
    EXPECT_TRUE(close_to(s.pixel(100 + 500 + 6, 100 + 100), Qt::white));
    EXPECT_EQ(s.pixel(100 + 500 + 9, 100 + 100), qRgb(0, 0, 0));
}

TEST_F(Viewport, HighlightStyleDrawsOpenRingsWithCrossArms)
{
    view.set_image(bgr(400, 300));
    view.set_zoom_level(1.0);
    const QColor orange(255, 165, 0);
    view.set_points({{200, 150, orange, {}}});
    view.set_highlight_points(true);
    const QImage s = shot();
    const int px = 300 + 200, py = 250 + 150;
    EXPECT_EQ(s.pixel(px, py), qRgb(0, 0, 0));          // no fill
    EXPECT_EQ(s.pixel(px + 3, py), qRgb(0, 0, 0));      // gap before the arm
    EXPECT_EQ(s.pixel(px + 18, py), orange.rgb());      // right arm
    EXPECT_EQ(s.pixel(px - 18, py), orange.rgb());      // left arm
    EXPECT_EQ(s.pixel(px, py + 18), orange.rgb());      // lower arm
    EXPECT_EQ(s.pixel(px - 1, py - 18), orange.rgb());  // upper arm (2 px wide)
    EXPECT_TRUE(close_to(s.pixel(px + 9, py + 9), orange, 90));  // ring of radius 14 on the diagonal
    EXPECT_EQ(s.pixel(px + 30, py), qRgb(0, 0, 0));
}

TEST_F(Viewport, RubberBandIsDashedInItsColourAndThePolygonStaysOpen)
{
    view.set_image(bgr(400, 300));
    view.set_zoom_level(1.0);
    auto count_row = [&](const QImage& s, int y, int x0, int x1, QRgb colour) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += s.pixel(x, y) == colour;
        return n;
    };
    auto count_column = [&](const QImage& s, int x, int y0, int y1, QRgb colour) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            n += s.pixel(x, y) == colour;
        return n;
    };

    RubberBand line;
    line.type = RubberBand::Type::Line;
    line.x1 = 10, line.y1 = 100, line.x2 = 210, line.y2 = 100;
    view.set_rubber_band(line);
    int yellow = count_row(shot(), 250 + 100, 310, 510, qRgb(255, 255, 0));
    EXPECT_GT(yellow, 50);
    EXPECT_LT(yellow, 190) << "dashed, with gaps";

    line.color = QColor(255, 0, 0);
    view.set_rubber_band(line);
    EXPECT_GT(count_row(shot(), 250 + 100, 310, 510, qRgb(255, 0, 0)), 50);

    // Polygon (10, 10) → (50, 10), open end to the mouse at (50, 40).
    RubberBand poly;
    poly.type = RubberBand::Type::Polygon;
    poly.points = {QPointF(10, 10), QPointF(50, 10)};
    poly.x_mouse = 50, poly.y_mouse = 40;
    view.set_rubber_band(poly);
    QImage s = shot();
    const QRgb y_ = qRgb(255, 255, 0);
    EXPECT_GT(count_row(s, 250 + 10, 312, 348, y_), 10);
    EXPECT_GT(count_column(s, 300 + 50, 262, 288, y_), 8);
    int closing = 0;  // along (50, 40) → (10, 10), away from the drawn sides
    for (int t = 5; t < 36; ++t) {
        const int x = 300 + 50 - t, y = 250 + 40 - t * 30 / 40;
        closing += qRed(s.pixel(x, y)) > 0;
    }
    EXPECT_EQ(closing, 0);

    poly.points.clear();
    view.set_rubber_band(poly);
    EXPECT_EQ(count_row(shot(), 250 + 10, 300, 400, y_), 0);
}

TEST_F(Viewport, GridAndZoomStripPaintOverTheImage)
{
    view.set_image(bgr(400, 300, cv::Scalar(255, 255, 255)));
    view.set_zoom_level(1.0);
    view.set_grid(100);
    QApplication::processEvents();
    QImage s = shot();
    EXPECT_NE(s.pixel(300 + 100, 250 + 50), qRgb(255, 255, 255));  // vertical line at 1 m
    EXPECT_EQ(s.pixel(300 + 150, 250 + 50), qRgb(255, 255, 255));
    view.set_grid(0, 0);
    EXPECT_EQ(shot().pixel(300 + 100, 250 + 50), qRgb(255, 255, 255));

    // The strip's translucent dark background shows in its left margin.
    view.set_image(bgr(1000, 800, cv::Scalar(255, 255, 255)));
    QApplication::processEvents();
    const QRect g = view.zoom_overlay()->geometry();
    s = shot();
    const QRgb margin = s.pixel(g.left() + 3, g.center().y());
    EXPECT_LT(qRed(margin), 130);
    EXPECT_GT(qRed(margin), 60);
}

namespace {

TEST_F(Viewport, LabelsOfPointsCloseTogetherDoNotOverlap)
{
    view.set_image(bgr(500, 400));
    const QColor c(255, 165, 0);
    // A reference end and the two ends of a short vertical reference, a few pixels apart,
    // one point without a label, and a clump at the view's right edge.
    view.set_points({{300, 100, c, QStringLiteral("R2")},
                     {301, 102, c, QStringLiteral("RV1")},
                     {302, 105, c, QStringLiteral("RV2")},
                     {200, 200, c, {}},
                     {499, 10, c, QStringLiteral("M1")},
                     {499, 12, c, QStringLiteral("M2")}});
    const std::vector<QRectF> boxes = view.point_label_boxes();
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_TRUE(boxes[3].isEmpty());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].isEmpty())
            continue;
        EXPECT_TRUE(QRectF(view.rect()).contains(boxes[i])) << i;
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
    }
}

}  // namespace
