// The rectified view's drawing of traced elements: the shapes each element
// type is painted with (as numbers), and what a repaint puts on screen.

#include "image_viewport.h"
#include "support/pixel_checks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace trevanox {
// Readable failures for the shape records.
void PrintTo(const QPointF& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }
void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << "[" << r.x() << ", " << r.y() << " " << r.width() << "x" << r.height() << "]";
}
// GoogleTest finds PrintTo through the namespace of the argument's type, so these overloads belong
// in the namespace of the shapes.
void PrintTo(const LineShape& s, std::ostream* os)
{
    *os << "Line ";
    PrintTo(s.p1, os);
    *os << "-";
    PrintTo(s.p2, os);
}
void PrintTo(const RectShape& s, std::ostream* os)
{
    *os << "Rect ";
    PrintTo(s.rect, os);
}
void PrintTo(const PolylineShape& s, std::ostream* os)
{
    *os << "Polyline";
    // Points need no separator, as each brings its own brackets: "Polyline(10, 20)(30, 20)".
    for (const QPointF& p : s.points)
        PrintTo(p, os);
}
void PrintTo(const EllipseShape& s, std::ostream* os)
{
    *os << "Ellipse ";
    PrintTo(s.centre, os);
    *os << " r " << s.radius;
}
void PrintTo(const ArcShape& s, std::ostream* os)
{
    *os << "Arc ";
    PrintTo(s.rect, os);
    *os << " start " << s.start << " span " << s.span;
}
}  // namespace trevanox

using namespace trevanox;

using trevanox::testing::close_to;

namespace {

// Pure channels on black: the red value of a pixel is directly the share of it that a red stroke
// covers.
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
// The handle brush (0, 120, 255, alpha 180) over black.
const QColor handle_on_black(0, 85, 180);

// Exact comparison including the opaque alpha of qRgb(), which the RGB32 format of `shot()`
// supplies.
bool is_black(QRgb p) { return p == qRgb(0, 0, 0); }

std::shared_ptr<LineElement> line(const std::string& id, const std::string& layer, Num x1, Num y1, Num x2, Num y2)
{
    return std::make_shared<LineElement>(id, layer, x1, y1, x2, y2);
}

// A 400 × 300 black image at zoom 1 in a 1000 × 800 view: image (x, y) is
// widget (300 + x, 250 + y). Layer "red" is red, "green" green.
class DrawingView : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(1000, 800);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.set_image(cv::Mat(300, 400, CV_8UC3, cv::Scalar(0, 0, 0)));
        view.set_zoom_level(1.0);
        // Half of the space left over: (1000 − 400) / 2 = 300 and (800 − 300) / 2 = 250. The pixel
        // positions in the tests rest on this offset, so a different one stops the test here.
        ASSERT_EQ(view.pan_offset(), QPointF(300, 250));
        layers = {{"red", Layer("red", "Rot", "#ff0000")}, {"green", Layer("green", "Grün", "#00ff00")}};
    }

    void show_elements(std::vector<std::shared_ptr<DrawingElement>> elements,
                       std::optional<std::string> selected = {})
    {
        // The layers go along with each call, so a test that adds to `layers` does so before
        // calling this. Without `selected` nothing is selected.
        view.set_drawing_data(std::move(elements), layers, std::move(selected));
    }

    // grab() paints the widget directly, so no wait for a repaint is needed after changing the
    // data.
    QImage shot() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Sum of one channel across a line, in pixels of full coverage: the pen
    // width of a red stroke on black crossed at right angles.
    static double red_coverage_column(const QImage& s, int x, int y0, int y1)
    {
        // Summing the shares makes the result independent of how antialiasing spreads the stroke:
        // two full pixels and a half, a full and a half pixel both give 2.0. Both ends of the
        // range are included.
        double sum = 0.0;
        for (int y = y0; y <= y1; ++y)
            sum += qRed(s.pixel(x, y)) / 255.0;
        return sum;
    }
    // The same measure along a row, for strokes that run vertically there.
    static double red_coverage_row(const QImage& s, int y, int x0, int x1)
    {
        double sum = 0.0;
        for (int x = x0; x <= x1; ++x)
            sum += qRed(s.pixel(x, y)) / 255.0;
        return sum;
    }

    ImageViewport view{"Entzerrtes Bild"};
    std::map<std::string, Layer> layers;
};

}  // namespace

// --- geometry as numbers -----------------------------------------------------

TEST(ArcShape, AnglesBecomeSixteenthsTruncatedTowardZero)
{
    struct Case {
        double degrees;
        int sixteenths;
    };
    // 0.1° × 16 = 1.6 becomes 1 and 359.99° × 16 = 5759.84 becomes 5759; rounding would give 2 and
    // 5760. Values beyond the range of int stop at its limits and NaN gives 0, since converting
    // such doubles directly is undefined in C++.
    const Case cases[] = {
        {0.1, 1},     {-0.1, -1},      {0.06, 0},         {90.0, 1440},       {-90.0, -1440},
        {22.5, 360},  {359.99, 5759},  {-359.99, -5759},  {1e12, INT_MAX},    {-1e12, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(arc_sixteenths(c.degrees), c.sixteenths);
    }
}

TEST(ArcShape, SquareAboutTheMappedCentreWithTheRadiusZoomed)
{
    // The centre maps to 200 × 2 + 10 = 410 and 150 × 2 + 20 = 320. The radius becomes 100, so the
    // square starts at (310, 220) and is 200 wide.
    const ArcShape arc = compute_arc_shape(200, 150, 50, 0, 90, 2.0, QPointF(10, 20));
    EXPECT_EQ(arc.rect, QRectF(10 + 400 - 100, 20 + 300 - 100, 200, 200));
    EXPECT_EQ(arc.start, 0);
    EXPECT_EQ(arc.span, 1440);

    const ArcShape tiny = compute_arc_shape(0, 0, 10, 30.05, -0.1, 1.0, QPointF());
    EXPECT_EQ(tiny.start, 480);  // 480.8
    EXPECT_EQ(tiny.span, -1);    // -1.6
}

TEST(ElementShapes, EachTypeIsMappedWithZoomAndPan)
{
    // Points map as pan + zoom × image: x = 1 becomes 12 and y = 2 becomes 24. Lengths such as the
    // radius take only the zoom.
    const double zoom = 2.0;
    const QPointF pan(10, 20);
    struct Case {
        const char* what;
        std::shared_ptr<DrawingElement> element;
        std::vector<ElementShape> shapes;
    };
    // The reversed rectangle is put in order before mapping: its top left (10, 20) becomes (30,
    // 60) and its 20 × 20 size 40 × 40. A polygon repeats its first point at the end, so two
    // points yield three; with fewer than two there is nothing to draw and the list is empty.
    const std::vector<Case> cases = {
        {"line", line("l", "", 1, 2, 3, 4), {LineShape{QPointF(12, 24), QPointF(16, 28)}}},
        {"rectangle with its corners reversed", std::make_shared<RectangleElement>("r", "", 30, 40, 10, 20),
         {RectShape{QRectF(30, 60, 40, 40)}}},
        {"triangle, closed back to its first point",
         std::make_shared<PolygonElement>("p", "", PointList{{0, 0}, {10, 0}, {10, 5}}),
         {PolylineShape{QPolygonF({QPointF(10, 20), QPointF(30, 20), QPointF(30, 30), QPointF(10, 20)})}}},
        {"polygon of two points", std::make_shared<PolygonElement>("p", "", PointList{{0, 0}, {10, 0}}),
         {PolylineShape{QPolygonF({QPointF(10, 20), QPointF(30, 20), QPointF(10, 20)})}}},
        {"polygon of one point", std::make_shared<PolygonElement>("p", "", PointList{{5, 5}}), {}},
        {"empty polygon", std::make_shared<PolygonElement>("p", "", PointList{}), {}},
        {"circle", std::make_shared<CircleElement>("c", "", 100, 100, 50), {EllipseShape{QPointF(210, 220), 100}}},
        {"arc", std::make_shared<ArcElement>("a", "", 100, 100, 50, 30.05, -0.1),
         {ArcShape{QRectF(110, 120, 200, 200), 480, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compute_element_shapes(*c.element, zoom, pan), c.shapes);
    }
}

TEST(ElementShapes, PathSegmentsAreLinesArcsOrNothing)
{
    // (0, 0) → (100, 0) straight → (100, 100) with a bulge too small to
    // count → (0, 100) half circle → (0, 100) again as a degenerate arc;
    // closed back to (0, 0).
    PathElement path("p", "", 0, 0,
                     {PathSegment{100, 0}, PathSegment{100, 100, 1e-10}, PathSegment{0, 100, 1.0},
                      PathSegment{0, 100, 0.5}},
                     true);
    const std::vector<ElementShape> shapes = compute_element_shapes(path, 1.0, QPointF());
    // Four segments and the closing line make five candidates; the arc whose ends coincide is
    // dropped. The count is asserted because the lines below index into the list.
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0], ElementShape(LineShape{QPointF(0, 0), QPointF(100, 0)}));
    EXPECT_EQ(shapes[1], ElementShape(LineShape{QPointF(100, 0), QPointF(100, 100)}));
    // Positive bulge runs counter-clockwise on screen: from three o'clock over
    // twelve o'clock, i.e. above the chord, about (50, 100).
    const auto* arc = std::get_if<ArcShape>(&shapes[2]);
    ASSERT_NE(arc, nullptr);
    // The chord from (100, 100) to (0, 100) is the diameter of the half circle, so the radius is
    // 50 about (50, 100).
    EXPECT_EQ(arc->rect, QRectF(0, 50, 100, 100));
    // A difference of one sixteenth is allowed, since truncation can turn a tiny error in the
    // computed angle into a whole step. The half circle spans 180 × 16 = 2880.
    EXPECT_NEAR(arc->start, 0, 1);
    EXPECT_NEAR(arc->span, 2880, 1);
    EXPECT_EQ(shapes[3], ElementShape(LineShape{QPointF(0, 100), QPointF(0, 0)})) << "straight closing segment";

    path.closed = false;
    EXPECT_EQ(compute_element_shapes(path, 1.0, QPointF()).size(), 3u);

    // The same chord with the opposite sign: only the direction of the span changes.
    PathElement below("q", "", 100, 100, {PathSegment{0, 100, -1.0}}, false);
    const std::vector<ElementShape> one = compute_element_shapes(below, 1.0, QPointF());
    ASSERT_EQ(one.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<ArcShape>(one[0]));
    EXPECT_NEAR(std::get<ArcShape>(one[0]).span, -2880, 1) << "negative bulge runs clockwise";
}

TEST(ElementShapes, HandleSquaresAreEightPixelsAboutTheMappedHandles)
{
    // The first handle maps to (5 × 2 + 10, 5 × 2 + 20) = (20, 30), and its square starts 4 pixels
    // to the left and above. The side stays 8 at zoom 2.
    const auto l = line("l", "", 5, 5, 10, 5);
    EXPECT_EQ(compute_handle_squares(*l, 2.0, QPointF(10, 20)),
              (std::vector<QRectF>{QRectF(16, 26, 8, 8), QRectF(26, 26, 8, 8)}));
    const PolygonElement dot("p", "", PointList{{7, 9}});
    // A single point has a handle although it yields no shape: (7 − 4, 9 − 4) = (3, 5).
    EXPECT_EQ(compute_handle_squares(dot, 1.0, QPointF()), (std::vector<QRectF>{QRectF(3, 5, 8, 8)}));
}

// --- painting ------------------------------------------------------------------

TEST_F(DrawingView, LayerColourWithGreyForUnknownLayersAndUnreadableColours)
{
    // Five hex digits are not a colour format that QColor accepts.
    layers.emplace("bad", Layer("bad", "Kaputt", "#12345"));
    layers.emplace("empty", Layer("empty", "Leer", ""));
    struct Case {
        const char* layer_id;
        QColor colour;
    };
    const Case cases[] = {
        {"red", red}, {"green", green}, {"missing", QColor(128, 128, 128)},
        {"bad", QColor(128, 128, 128)}, {"empty", QColor(128, 128, 128)},
    };
    std::vector<std::shared_ptr<DrawingElement>> elements;
    int y = 40;
    for (const Case& c : cases) {
        elements.push_back(line(c.layer_id, c.layer_id, 50, y, 350, y));
        y += 40;
    }
    show_elements(elements);

    const QImage s = shot();
    // Starts over so that this loop meets the lines in the order in which they were added, 40
    // pixels apart.
    y = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer_id);
        // The lookup and the painted pixel are checked separately; the pixel is taken at x = 200,
        // the middle of the line.
        EXPECT_EQ(view._get_layer_color(c.layer_id), c.colour);
        EXPECT_TRUE(close_to(s.pixel(300 + 200, 250 + y), c.colour, 2));
        y += 40;
    }
}

TEST_F(DrawingView, SelectedElementIsThreeWideWithBlueHandlesOthersTwoWithout)
{
    show_elements({line("a", "red", 100, 100, 300, 100), line("b", "red", 100, 200, 300, 200)}, "b");
    const QImage s = shot();
    // Image y = 100 is widget y = 350. The column x = 500 crosses the line midway between its ends
    // at 400 and 600, well away from the handles.
    EXPECT_NEAR(red_coverage_column(s, 500, 340, 360), 2.0, 0.05);
    EXPECT_NEAR(red_coverage_column(s, 500, 440, 460), 3.0, 0.05);

    // Inside the handle squares at both ends, beside the stroke.
    EXPECT_TRUE(close_to(s.pixel(400 - 2, 450 + 2), handle_on_black));
    // 3 pixels above the line is outside the stroke, which reaches 1.5, but inside the handle,
    // which reaches 4.
    EXPECT_TRUE(close_to(s.pixel(600 + 2, 450 - 3), handle_on_black));
    EXPECT_TRUE(is_black(s.pixel(400 - 2, 350 + 2))) << "no handles on the unselected line";
    EXPECT_TRUE(is_black(s.pixel(400 - 6, 450 + 2))) << "handles are 8 pixels wide";

    // Nothing selected: both lines alike.
    show_elements({line("a", "red", 100, 100, 300, 100), line("b", "red", 100, 200, 300, 200)}, "nobody");
    // An id that matches no element counts as no selection, so the second line is back to the
    // normal width.
    EXPECT_NEAR(red_coverage_column(shot(), 500, 440, 460), 2.0, 0.05);
}

TEST_F(DrawingView, PolygonOfOnePointShowsOnlyItsHandleWhenSelected)
{
    // Taken before any element is set, as the reference for both comparisons below.
    const QImage empty = shot();
    const auto dot = std::make_shared<PolygonElement>("p", "red", PointList{{100, 100}});
    show_elements({dot});
    EXPECT_EQ(shot(), empty);

    show_elements({dot}, "p");
    const QImage s = shot();
    EXPECT_TRUE(close_to(s.pixel(400, 350), handle_on_black));
    // Searches the whole picture, so a stray mark anywhere is found. Changes may lie up to 5
    // pixels from the point: half the handle's width and one pixel of margin.
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            if (s.pixel(x, y) != empty.pixel(x, y)) {
                // Fatal, so the first stray pixel ends the test instead of reporting thousands.
                ASSERT_TRUE(std::abs(x - 400) <= 5 && std::abs(y - 350) <= 5) << x << "," << y;
            }
        }
    }
}

TEST_F(DrawingView, ArcFromThreeOClockOverNinetyDegreesIsTheUpperRightQuarter)
{
    // Widget centre (500, 400) with radius 50; the area scanned below reaches 10 pixels past the
    // circle on each side.
    show_elements({std::make_shared<ArcElement>("a", "red", 200, 150, 50, 0, 90)});
    const QImage s = shot();
    int upper_right = 0, elsewhere = 0;
    for (int y = 400 - 60; y <= 400 + 60; ++y)
        for (int x = 500 - 60; x <= 500 + 60; ++x) {
            if (qRed(s.pixel(x, y)) == 0)
                continue;
            // Pen half width and the square caps reach 2 pixels past the quarter.
            if (x >= 500 - 2 && y <= 400 + 2)
                ++upper_right;
            else
                ++elsewhere;
        }
    // A quarter of the circle is about 78.5 pixels long and the pen is 2 wide, which gives about
    // 157 pixels before partly covered edges are added.
    EXPECT_GT(upper_right, 150);
    EXPECT_EQ(elsewhere, 0);
    // 50 × cos 45° is about 35.4, so the point lies near (535, 364). The wide tolerance allows for
    // partial coverage there.
    EXPECT_TRUE(close_to(s.pixel(535, 364), red, 60));  // at 45°
}

TEST_F(DrawingView, PathDrawsItsArcsAndAStraightClosingSegment)
{
    // (100, 200) → (300, 200) as a half circle above the chord (negative
    // bulge: clockwise, from nine over twelve o'clock), then straight down to
    // (300, 250); closing back to (100, 200).
    auto path = std::make_shared<PathElement>(
        "p", "red", 100, 200, std::vector<PathSegment>{PathSegment{300, 200, -1.0}, PathSegment{300, 250}}, true);
    show_elements({path});
    QImage s = shot();
    // The chord is 200 long, so the radius is 100 about (200, 200) and the apex lies at (200,
    // 100).
    EXPECT_GT(qRed(s.pixel(300 + 200, 250 + 100)), 200) << "apex of the half circle";
    // An arc bent the wrong way would reach its lowest point at y = 300, so this samples the last
    // image row, just above it.
    EXPECT_TRUE(is_black(s.pixel(300 + 200, 250 + 300 - 1))) << "not below the chord";
    EXPECT_GT(qRed(s.pixel(300 + 300, 250 + 225)), 200) << "straight segment";
    int on_chord = 0;  // the closing segment (300, 250) → (100, 200)
    // The closing line rises 50 over 200 pixels, hence t / 4 up for t to the left. Steps of 20
    // from 20 to 180 give the nine samples and keep clear of both ends.
    for (int t = 20; t <= 180; t += 20)
        on_chord += qRed(s.pixel(300 + 300 - t, 250 + 250 - t / 4)) > 100;
    EXPECT_EQ(on_chord, 9);

    // The open path must leave no trace there: the second count takes any red at all, where the
    // first asks for more than 100.
    path->closed = false;
    show_elements({path});
    s = shot();
    on_chord = 0;
    for (int t = 20; t <= 180; t += 20)
        on_chord += qRed(s.pixel(300 + 300 - t, 250 + 250 - t / 4)) > 0;
    EXPECT_EQ(on_chord, 0);
}

TEST_F(DrawingView, AtZoomTwoRadiiDoubleButThePenStaysTwoPixels)
{
    view.set_zoom_level(2.0);
    // The image now measures 800 × 600, which leaves 100 on each side.
    ASSERT_EQ(view.pan_offset(), QPointF(100, 100));
    show_elements({std::make_shared<CircleElement>("c", "red", 200, 150, 50)});
    const QImage s = shot();
    // Centre at widget (500, 400), radius 100.
    EXPECT_NEAR(red_coverage_row(s, 400, 590, 610), 2.0, 0.1);
    EXPECT_NEAR(red_coverage_row(s, 400, 390, 410), 2.0, 0.1);
    EXPECT_NEAR(red_coverage_column(s, 500, 290, 310), 2.0, 0.1);
    // 50 pixels from the centre is where the circle would pass if its radius ignored the zoom.
    EXPECT_TRUE(is_black(s.pixel(550, 400))) << "not at the unzoomed radius";
    EXPECT_TRUE(is_black(s.pixel(500, 400))) << "not filled";
}

TEST_F(DrawingView, PaintedAfterTheGridInOrderThenPreviewThenOverlays)
{
    view.set_grid(100);  // grid lines at x, y = 0, 100, 200, ...
    RubberBand band;
    band.type = RubberBand::Type::Line;
    band.x1 = 250, band.y1 = 148, band.x2 = 250, band.y2 = 180;  // the first dash crosses y = 150
    view.set_rubber_band(band);
    OverlayLine overlay{300, 120, 300, 180, QColor(0, 0, 255), 2, {}};
    view.set_lines({overlay});
    // The elements are handed over last, yet must lie beneath preview and overlay: the painting
    // order counts, not the order of the calls.
    show_elements({line("a", "red", 50, 150, 350, 150), line("b", "green", 200, 120, 200, 180)});

    const QImage s = shot();
    // The four samples share the row y = 150, along which the red line runs; each x adds one
    // competitor. That row is midway between two horizontal grid lines, so only the vertical ones
    // meet it.
    EXPECT_EQ(s.pixel(300 + 100, 250 + 150), red.rgb()) << "element over the grid line at x = 100";
    EXPECT_EQ(s.pixel(300 + 200, 250 + 150), green.rgb()) << "later element over earlier";
    EXPECT_EQ(s.pixel(300 + 250, 250 + 150), qRgb(255, 255, 0)) << "preview over the elements";
    EXPECT_EQ(s.pixel(300 + 300, 250 + 150), qRgb(0, 0, 255)) << "overlays over the elements";
}

TEST_F(DrawingView, RectangleIsAnOutlineAndNullOrHugeElementsDoNotBreakPainting)
{
    // The null entry comes first, so the red edges found below also show that painting carries on
    // past it. The huge shapes come after the rectangle and must leave the sampled pixels alone.
    show_elements({nullptr, std::make_shared<RectangleElement>("r", "red", 300, 200, 100, 100),
                   std::make_shared<CircleElement>("c", "green", 1e12, -1e12, 1e13),
                   line("l", "green", -1e15, 0, 1e15, 1)});
    const QImage s = shot();
    // The corners are given in reverse, from (300, 200) to (100, 100); the samples hit the left
    // and right edges at half height.
    EXPECT_EQ(s.pixel(300 + 100, 250 + 150), red.rgb());
    EXPECT_EQ(s.pixel(300 + 300, 250 + 150), red.rgb());
    EXPECT_TRUE(is_black(s.pixel(300 + 200, 250 + 150))) << "not filled";
}
