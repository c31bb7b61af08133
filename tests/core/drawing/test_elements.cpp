// Layers and the four basic element types: hit tests, handles, moves,
// homographies and their JSON form with number kinds.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>

#include <opencv2/core.hpp>

#include "core/drawing/element_geometry.h"
#include "core/drawing/elements.h"

using namespace trevanox;

namespace {

using ElementPtr = std::shared_ptr<DrawingElement>;

// These factories return the base pointer so that one table can mix the four types. Tests that
// read fields such as x2 or radius build the concrete class instead.
ElementPtr line(Num x1, Num y1, Num x2, Num y2) { return std::make_shared<LineElement>("", "L", x1, y1, x2, y2); }
ElementPtr rect(Num x1, Num y1, Num x2, Num y2)
{
    return std::make_shared<RectangleElement>("", "L", x1, y1, x2, y2);
}
ElementPtr polygon(PointList points) { return std::make_shared<PolygonElement>("", "L", std::move(points)); }
ElementPtr circle(Num cx, Num cy, Num r) { return std::make_shared<CircleElement>("", "L", cx, cy, r); }

// Integer 10 and double 10.0 compare equal as numbers, but their JSON texts differ ("10" and
// "10.0"), so kinds are checked through the text.
std::string kind_text(Num n) { return to_json(n).dump(); }

void expect_handles(const DrawingElement& e, const std::vector<Handle>& expected, const std::string& label)
{
    const std::vector<Handle> got = e.get_handles();
    // A failed size check leaves this helper before the loop can index past the shorter list. The
    // calling test still goes on.
    ASSERT_EQ(got.size(), expected.size()) << label;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << label << " handle " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << label << " handle " << i;
    }
}

void expect_box(const BoundingBox& b, double x_min, double y_min, double x_max, double y_max,
                const std::string& label = {})
{
    EXPECT_NEAR(b.x_min, x_min, 1e-9) << label;
    EXPECT_NEAR(b.y_min, y_min, 1e-9) << label;
    EXPECT_NEAR(b.x_max, x_max, 1e-9) << label;
    EXPECT_NEAR(b.y_max, y_max, 1e-9) << label;
}

// Row-major rotation about the origin: (x, y) goes to (x cos a - y sin a, x sin a + y cos a), so
// 90 degrees takes (1, 0) to (0, 1).
Homography rotation_deg(double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    return Homography(std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1);
}

}  // namespace

TEST(PointToLineDistance, ClampsToTheSegmentAndHandlesZeroLength)
{
    EXPECT_DOUBLE_EQ(_point_to_line_distance(5, 3, 0, 0, 10, 0), 3.0);    // foot inside
    // The foot of the perpendicular would be (13, 0), outside the segment, so the end (10, 0)
    // counts: sides 3 and 4 give 5.
    EXPECT_DOUBLE_EQ(_point_to_line_distance(13, 4, 0, 0, 10, 0), 5.0);   // beyond the end
    EXPECT_DOUBLE_EQ(_point_to_line_distance(-3, -4, 0, 0, 10, 0), 5.0);  // before the start
    // With both ends equal there is no direction to project onto, and the distance to that single
    // point is left.
    EXPECT_DOUBLE_EQ(_point_to_line_distance(3, 4, 0, 0, 0, 0), 5.0);     // segment of length 0
}

TEST(BasicElements, HitTestsTouchOutlinesOnlyWithInclusiveTolerance)
{
    // The default tolerance is 5 and inclusive. Past an end the distance to the end point counts:
    // (104, 3) lies 4 and 3 from (100, 0), exactly 5. For a circle it is the gap to the ring:
    // (105, 45.5) is about 54.73 from the centre, 4.73 outside radius 50. A polygon of one point
    // has no segment and misses even on the point itself.
    const struct {
        const char* label;
        ElementPtr element;
        double px, py;
        bool hit;
    } cases[] = {
        {"line at tolerance", line(0, 0, 100, 0), 50, 5, true},
        {"line beyond tolerance", line(0, 0, 100, 0), 50, 5.01, false},
        {"line past its end", line(0, 0, 100, 0), 104, 3, true},
        {"line far past its end", line(0, 0, 100, 0), 106, 0, false},
        {"reversed rectangle top edge", rect(100, 100, 0, 0), 50, 0, true},
        {"reversed rectangle right edge", rect(100, 100, 0, 0), 103, 50, true},
        {"rectangle interior", rect(100, 100, 0, 0), 50, 50, false},
        {"rectangle outside", rect(100, 100, 0, 0), 106, 50, false},
        {"polygon of one point", polygon({{10, 10}}), 10, 10, false},
        {"polygon of two points along its segment", polygon({{0, 0}, {100, 0}}), 60, 4, true},
        {"triangle closing edge", polygon({{0, 0}, {100, 0}, {0, 100}}), 0, 50, true},
        {"triangle interior", polygon({{0, 0}, {100, 0}, {0, 100}}), 20, 20, false},
        {"circle ring", circle(100, 100, 50), 150, 100, true},
        {"circle ring outside within tolerance", circle(100, 100, 50), 105, 45.5, true},
        {"circle centre", circle(100, 100, 50), 100, 100, false},
        {"circle beyond tolerance", circle(100, 100, 50), 156, 100, false},
        {"circle of radius 0 near its centre", circle(100, 100, 0), 103, 104, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.element->hit_test(c.px, c.py), c.hit) << c.label;
    // The point is 12 from the line, so it hits only because the third argument replaces the
    // default of 5.
    EXPECT_TRUE(line(0, 0, 100, 0)->hit_test(50, 12, 12.0)) << "the caller's tolerance";
}

TEST(BasicElements, HandlesInTheirDocumentedOrder)
{
    expect_handles(*line(1, 2, 3, 4), {{1, 2}, {3, 4}}, "line");
    // A rectangle drawn from bottom right to top left gives the same handles as the ordered one.
    expect_handles(*rect(200, 300, 100, 100), {{100, 100}, {200, 100}, {200, 300}, {100, 300}}, "rectangle");
    // Polygon handles follow the stored points, so a handle index is also a point index.
    expect_handles(*polygon({{5, 6}, {7, 8}, {9, 1}}), {{5, 6}, {7, 8}, {9, 1}}, "polygon");
    // Centre first, then right, top, left and bottom. With y pointing down, the top is 20 - 5 =
    // 15. Drag code relies on these indices, above all on 0 being the centre.
    expect_handles(*circle(10, 20, 5), {{10, 20}, {15, 20}, {10, 15}, {5, 20}, {10, 25}}, "circle");
}

TEST(BasicElements, HitTestHandleReturnsTheFirstMatchNotTheNearest)
{
    const auto l = line(0, 0, 6, 0);
    EXPECT_EQ(l->hit_test_handle(5, 0), 0);  // handle 1 is nearer, handle 0 is within 8 and first
    // Handle 1 is exactly 9 away, beyond the default of 8. The next call allows 9.0 and finds it,
    // as this limit is inclusive too.
    EXPECT_EQ(l->hit_test_handle(6, 9), -1);
    EXPECT_EQ(l->hit_test_handle(6, 9, 9.0), 1);
    // At radius 0 the rim handles lie on the centre. The first match is the centre handle, so a
    // drag started there moves the circle and does not resize it.
    EXPECT_EQ(circle(50, 50, 0)->hit_test_handle(50, 50), 0);  // five coinciding handles
}

TEST(BasicElements, BoundingBoxes)
{
    expect_box(line(10, 40, 30, 20)->bounding_box(), 10, 20, 30, 40, "line");
    expect_box(rect(200, 300, 100, 100)->bounding_box(), 100, 100, 200, 300, "rectangle");
    // Without points there is no minimum or maximum to take, and the box falls back to zeros.
    expect_box(polygon({})->bounding_box(), 0, 0, 0, 0, "empty polygon");
    expect_box(polygon({{5, 6}, {-7, 8}, {9, 1}})->bounding_box(), -7, 1, 9, 8, "polygon");
    expect_box(circle(10, 20, 5)->bounding_box(), 5, 15, 15, 25, "circle");
}

TEST(BasicElements, MoveHandle)
{
    auto l = std::make_shared<LineElement>("", "L", 0, 0, 10, 10);
    l->move_handle(2, 99, 99);  // a line has two handles
    expect_handles(*l, {{0, 0}, {10, 10}}, "line after unknown index");
    l->move_handle(1, 20.5, 30.0);
    EXPECT_EQ(kind_text(l->x2), "20.5");
    EXPECT_EQ(kind_text(l->y2), "30.0");  // a drag position is stored as a double

    auto c = std::make_shared<CircleElement>("", "L", 100, 100, 10);
    // The new radius is the distance from the centre to the drag position: (100, 130) is 30 from
    // (100, 100). Unlike the line and the polygon, the circle does not ignore an index beyond its
    // handles.
    c->move_handle(5, 100, 130);  // any index but 0 is a rim handle
    EXPECT_DOUBLE_EQ(c->radius, 30.0);
    // Only the distance counts, not which rim handle was pulled. The handles stay on the axes
    // afterwards, so the top one is at (100, 60) and not under the pointer.
    c->move_handle(2, 140.0, 100.0);  // the top handle dragged to the right
    EXPECT_DOUBLE_EQ(c->radius, 40.0);
    expect_handles(*c, {{100, 100}, {140, 100}, {100, 60}, {60, 100}, {100, 140}}, "circle after rim drag");
    // Moving the centre stores the integer position as integers and leaves the radius alone.
    c->move_handle(0, 10, 20);
    EXPECT_EQ(kind_text(c->cx), "10");
    EXPECT_DOUBLE_EQ(c->radius, 40.0);

    auto p = std::make_shared<PolygonElement>("", "L", PointList{{0, 0}, {10, 0}, {0, 10}});
    // Indices past the end and below zero must leave the points untouched. Only the third call
    // changes one, and its neighbours keep their integer kind.
    p->move_handle(3, 50, 50);
    p->move_handle(-1, 50, 50);
    p->move_handle(1, 12.0, 1.0);
    EXPECT_EQ(to_json(p->points).dump(), "[[0,0],[12.0,1.0],[0,10]]");
}

TEST(RectangleElement, HandleDragKeepsTheOppositeCornerAndNormalisesLater)
{
    RectangleElement r("", "L", 200, 300, 100, 100);  // drawn bottom right to top left
    // Normalising sorts the corners before the index is looked at, so even a drag that moves
    // nothing rewrites x1 and y1 to the smaller values.
    r.move_handle(7, 0, 0);                            // unknown index: only normalises
    EXPECT_EQ(to_json(Point{r.x1, r.y1}).dump(), "[100,100]");
    EXPECT_EQ(to_json(Point{r.x2, r.y2}).dump(), "[200,300]");

    // After sorting, the corners are (100, 100) and (200, 300). Index 0 then writes only x1 and
    // y1, which keeps the opposite corner (200, 300) fixed.
    r.move_handle(0, 250.0, 120.0);  // top left dragged beyond the right side
    EXPECT_DOUBLE_EQ(r.x1, 250.0);
    EXPECT_DOUBLE_EQ(r.x2, 200.0);  // x1 > x2 until the next normalisation
    EXPECT_DOUBLE_EQ(r.y1, 120.0);
    EXPECT_DOUBLE_EQ(r.y2, 300.0);
    // The dragged corner is now the top right handle.
    expect_handles(r, {{200, 120}, {250, 120}, {250, 300}, {200, 300}}, "after crossing");
    // Crossing a side changes the index of the corner under the pointer from 0 to 1. Since
    // move_handle sorts first, a drag continued with the old index would take hold of the corner
    // at (200, 120).
    EXPECT_EQ(r.hit_test_handle(250, 120), 1);
}

TEST(BasicElements, TranslateKeepsIntegerKindForWholeSteps)
{
    auto r = std::make_shared<RectangleElement>("", "L", 10, 20, 30.5, 40);
    // A whole step keeps each coordinate's own kind: 10 becomes 11, while 30.5 becomes 31.5.
    r->translate(1, -1);
    EXPECT_EQ(r->to_dict()["x1"].dump(), "11");
    EXPECT_EQ(r->to_dict()["y1"].dump(), "19");
    EXPECT_EQ(r->to_dict()["x2"].dump(), "31.5");
    // The axes are independent: x1 turns into a double, but the step of 0 leaves y1 the integer
    // 19.
    r->translate(0.5, 0);
    EXPECT_EQ(r->to_dict()["x1"].dump(), "11.5");
    EXPECT_EQ(r->to_dict()["y1"].dump(), "19");

    PolygonElement p("", "L", {{0, 0}, {5, 5}});
    p.translate(2, 3);
    EXPECT_EQ(to_json(p.points).dump(), "[[2,3],[7,8]]");
    CircleElement c("", "L", 1, 2, 3);
    c.translate(-1, -2);
    EXPECT_EQ(c.to_dict()["cx"].dump() + " " + c.to_dict()["cy"].dump() + " " + c.to_dict()["radius"].dump(),
              "0 0 3");
    LineElement l("", "L", 1, 2, 3, 4);
    l.translate(10, 10);
    expect_handles(l, {{11, 12}, {13, 14}}, "line moved");
}

TEST(BasicElements, HomographyMapsPointsAsPerspectiveTransformDoes)
{
    // The bottom row is not (0, 0, 1), so the divisor depends on the point. For (12.3, 45.6) it is
    // 0.0123 + 0.0228 + 1 = 1.0351, and leaving out the division would show.
    const Homography h(1.1, 0.2, 3.0, 0.05, 0.9, -2.0, 0.001, 0.0005, 1.0);
    std::vector<cv::Point2d> src{{12.3, 45.6}, {78.9, 10.1}}, dst;
    cv::perspectiveTransform(src, dst, cv::Mat(h));

    LineElement l("", "L", 12.3, 45.6, 78.9, 10.1);
    l.apply_homography(h);
    // The comparison is exact, without a tolerance. Reordering the arithmetic in apply_homography
    // can change the last bit and fail here.
    EXPECT_EQ(double(l.x1), dst[0].x);
    EXPECT_EQ(double(l.y1), dst[0].y);
    EXPECT_EQ(double(l.x2), dst[1].x);
    EXPECT_EQ(double(l.y2), dst[1].y);

    // Integer input comes out as doubles, even where the value is whole.
    PolygonElement p("", "L", {{1, 2}, {3, 4}});
    p.apply_homography(Homography::eye());
    EXPECT_EQ(to_json(p.points).dump(), "[[1.0,2.0],[3.0,4.0]]");
    PolygonElement empty("", "L", {});
    // An empty point list must pass through without an exception and stay empty.
    empty.apply_homography(h);
    EXPECT_TRUE(empty.points.empty());
}

TEST(RectangleElement, RotatedByHomographyBecomesTheBoxAroundItsCorners)
{
    RectangleElement r("", "L", 0, 0, 10, 10);
    // The corners go to (0, 0), (7.07, 7.07), (0, 14.14) and (-7.07, 7.07). The element can only
    // store an upright box, so the side grows from 10 to 14.14 and turning back would not restore
    // it.
    r.apply_homography(rotation_deg(45));
    const double half_diagonal = 10 / std::sqrt(2.0);
    expect_box(r.bounding_box(), -half_diagonal, 0, half_diagonal, 2 * half_diagonal);
    EXPECT_LE(double(r.x1), double(r.x2));
    EXPECT_EQ(kind_text(r.y1), "0.0");
}

TEST(CircleElement, HomographySetsTheRadiusFromTheMappedRightmostPoint)
{
    CircleElement c("", "L", 10, 10, 5);
    // The centre maps to (20, 30) and the rightmost point (15, 10) to (30, 30), which are 10
    // apart. The factor 3 in y moves the centre but has no part in the radius.
    c.apply_homography(Homography(2, 0, 0, 0, 3, 0, 0, 0, 1));
    EXPECT_DOUBLE_EQ(c.cx, 20.0);
    EXPECT_DOUBLE_EQ(c.cy, 30.0);
    EXPECT_DOUBLE_EQ(c.radius, 10.0);  // x scale only
    EXPECT_FALSE(c.cx.is_integer());
}

TEST(Layer, JsonFormAndDefaults)
{
    const Layer layer("abc", "Fassade", "#0080FF", false, true);
    EXPECT_EQ(layer.to_dict().dump(),
              R"({"id":"abc","name":"Fassade","color":"#0080FF","visible":false,"locked":true})");

    // An empty id counts as missing and is replaced by a fresh one of 36 characters, the length of
    // a UUID in text form. The other absent keys take their defaults.
    const Layer fresh = Layer::from_dict(Json::parse(R"({"id": ""})"));
    EXPECT_EQ(fresh.id.size(), 36u);
    EXPECT_EQ(fresh.name, "");
    EXPECT_EQ(fresh.color, "#808080");
    EXPECT_TRUE(fresh.visible);
    EXPECT_FALSE(fresh.locked);
    EXPECT_NE(Layer::from_dict(Json::object()).id, Layer::from_dict(Json::object()).id);
    // A key that is present with the wrong type is an error; defaults stand in only for absent
    // keys.
    EXPECT_THROW(Layer::from_dict(Json::parse(R"({"visible": "ja"})")), FormatError);
}

TEST(ElementJson, KeyOrderAndNumberKinds)
{
    // Comparing the dumped text pins the key order as well as the values: type, id and layer_id
    // come before the geometry.
    EXPECT_EQ(LineElement("e1", "l1", 1, 2.5, 3, 4).to_dict().dump(),
              R"({"type":"line","id":"e1","layer_id":"l1","x1":1,"y1":2.5,"x2":3,"y2":4})");
    // The corners are written as stored, with x1 greater than x2. Saving does not normalise.
    EXPECT_EQ(RectangleElement("e2", "l1", 200, 300, 100, 100.0).to_dict().dump(),
              R"({"type":"rectangle","id":"e2","layer_id":"l1","x1":200,"y1":300,"x2":100,"y2":100.0})");
    EXPECT_EQ(PolygonElement("e3", "l1", {{1, 2}, {3.0, 4}}).to_dict().dump(),
              R"({"type":"polygon","id":"e3","layer_id":"l1","points":[[1,2],[3.0,4]]})");
    EXPECT_EQ(CircleElement("e4", "l1", 10, 20, 5.5).to_dict().dump(),
              R"({"type":"circle","id":"e4","layer_id":"l1","cx":10,"cy":20,"radius":5.5})");
    // Constructor defaults are doubles.
    EXPECT_EQ(CircleElement("e5").to_dict().dump(),
              R"({"type":"circle","id":"e5","layer_id":"","cx":0.0,"cy":0.0,"radius":0.0})");
}

TEST(ElementJson, RoundTripKeepsTextAndKinds)
{
    // The inputs are already written in output form, without spaces and with keys in order, so
    // that the result can be compared with the input itself.
    const char* texts[] = {
        R"({"type":"line","id":"a","layer_id":"x","x1":1,"y1":2.0,"x2":-3,"y2":4.25})",
        R"({"type":"rectangle","id":"b","layer_id":"x","x1":200,"y1":300,"x2":100.5,"y2":100})",
        R"({"type":"polygon","id":"c","layer_id":"x","points":[[1,2.0],[3,4],[5.5,6]]})",
        R"({"type":"polygon","id":"d","layer_id":"x","points":[]})",
        R"({"type":"circle","id":"e","layer_id":"x","cx":10,"cy":20.0,"radius":5})",
    };
    for (const char* text : texts) {
        const auto e = DrawingElement::from_dict(Json::parse(text));
        EXPECT_EQ(e->to_dict().dump(), text);
        EXPECT_EQ(e->clone()->to_dict().dump(), text);
    }
}

TEST(ElementJson, MissingKeysReadAsIntegerZeroAndEmptyIdsAreRenewed)
{
    // Unknown keys are dropped on loading and do not survive a save. Absent coordinates read as
    // integer 0, while the constructor defaults are 0.0.
    const auto e = DrawingElement::from_dict(Json::parse(R"({"type":"rectangle","id":"","y2":7.5,"extra":1})"));
    ASSERT_EQ(e->element_type(), "rectangle");
    EXPECT_EQ(e->id.size(), 36u);
    const Json d = e->to_dict();
    EXPECT_EQ(d["layer_id"], "");
    EXPECT_EQ(d["x1"].dump(), "0");
    EXPECT_EQ(d["y2"].dump(), "7.5");
    EXPECT_FALSE(d.contains("extra"));

    const auto p = DrawingElement::from_dict(Json::parse(R"({"type":"polygon"})"));
    EXPECT_EQ(p->to_dict()["points"].dump(), "[]");
    EXPECT_NE(p->id, DrawingElement::from_dict(Json::parse(R"({"type":"polygon"})"))->id);
}

TEST(ElementJson, UnknownTypesAndMalformedValues)
{
    // The catch block allows the message to be checked. An exception of another type escapes it
    // and fails the test.
    try {
        DrawingElement::from_dict(Json::parse(R"({"type":"spline","id":"a"})"));
        FAIL() << "no failure";
    } catch (const UnknownElementType& e) {
        EXPECT_STREQ(e.what(), "Unbekannter Elementtyp: spline");
    }
    try {
        // A missing type is treated as an empty type name, hence the message that ends after the
        // colon.
        DrawingElement::from_dict(Json::parse(R"({"id":"a"})"));
        FAIL() << "no failure";
    } catch (const UnknownElementType& e) {
        EXPECT_STREQ(e.what(), "Unbekannter Elementtyp: ");
    }

    // The second column is text the message must contain: the quoted key at fault, or "Element"
    // when the input is not an object. Numbers in strings are not converted, and a type that is
    // not a string is a format error, not an unknown type.
    const struct {
        const char* text;
        const char* names;
    } malformed[] = {
        {R"({"type":"line","x1":"12"})", "\"x1\""},
        {R"({"type":"circle","radius":[5]})", "\"radius\""},
        {R"({"type":"polygon","points":5})", "\"points\""},
        {R"({"type":"polygon","points":[[1,2],3]})", "\"points\""},
        {R"({"type":"polygon","points":[[1,2],[3]]})", "\"points\""},
        {R"({"type":"line","id":7})", "\"id\""},
        {R"({"type":3})", "\"type\""},
        {R"([1, 2])", "Element"},
    };
    for (const auto& m : malformed) {
        try {
            DrawingElement::from_dict(Json::parse(m.text));
            // This records the failure without leaving the test, so the remaining inputs still
            // run.
            ADD_FAILURE() << "no failure for " << m.text;
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(m.names), std::string::npos) << e.what();
        }
    }
}

TEST(BasicElements, CloneIsIndependent)
{
    auto p = std::make_shared<PolygonElement>("p", "L", PointList{{0, 0}, {10, 0}});
    // clone returns the base type, and the cast also proves that the copy is a polygon.
    const auto copy = std::dynamic_pointer_cast<PolygonElement>(p->clone());
    ASSERT_TRUE(copy);
    copy->translate(5, 5);
    // The copy keeps the identifier of its source, so both carry "p". Its points are its own, and
    // moving it leaves the source in place.
    EXPECT_EQ(copy->id, "p");
    EXPECT_EQ(to_json(p->points).dump(), "[[0,0],[10,0]]");
}
