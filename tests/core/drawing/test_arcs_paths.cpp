// Arcs by centre and angles, paths of bulge segments, and the bulge geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/drawing/element_geometry.h"
#include "core/drawing/elements.h"

using namespace trevanox;

namespace {

// Goes through JSON because the text shows what a numeric comparison hides: integer 360 prints as
// "360", the double as "360.0", and a negative zero as "-0.0".
std::string kind_text(Num n) { return to_json(n).dump(); }

// A point on the ring of `arc` at `angle` degrees.
Handle on_ring(const ArcElement& arc, double angle) { return point_at_angle(arc.cx, arc.cy, arc.radius, angle); }

// The translation terms are the centre minus its rotated image, so (cx, cy) maps onto itself. With
// y pointing down, positive degrees turn clockwise on screen: 90 about the origin takes (1, 0) to
// (0, 1), which lies below.
Homography rotation_about(double degrees, double cx, double cy)
{
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return Homography(c, -s, cx - c * cx + s * cy, s, c, cy - s * cx - c * cy, 0, 0, 1);
}

// Paths are closed unless the caller says otherwise, so a test that counts segments or probes near
// the start must pass false to be rid of the closing edge.
PathElement path(Num sx, Num sy, std::vector<PathSegment> segments, bool closed = true)
{
    return PathElement("p", "L", sx, sy, std::move(segments), closed);
}

}  // namespace

TEST(AngleHelpers, LevelPointsAndNegativeOperands)
{
    // Integer coordinates level with the centre: 0.0 to the right, 180.0 to the left.
    EXPECT_EQ(to_json(Num(angle_of_point(100, 100, 150, 100))).dump(), "0.0");
    // The sign of a zero height difference matters here: atan2 given a negative zero would answer
    // -180 on this side and -0.0 on the other.
    EXPECT_EQ(angle_of_point(100, 100, 50, 100), 180.0);
    EXPECT_DOUBLE_EQ(angle_of_point(0, 0, 0, -10), 90.0);  // up on screen
    EXPECT_DOUBLE_EQ(angle_of_point(0, 0, 0, 10), -90.0);
    // The result takes the sign of the divisor, unlike std::fmod, which would leave -90 as it is
    // and turn -360 into -0.0.
    EXPECT_EQ(mod_360(-90.0), 270.0);
    EXPECT_EQ(to_json(Num(mod_360(-360.0))).dump(), "0.0");
    EXPECT_EQ(mod_360(725.0), 5.0);
    // Adding 360 to a tiny negative number rounds to exactly 360.0 in a double, so the upper end
    // of the half-open range needs its own handling.
    EXPECT_LT(mod_360(-1e-15), 360.0);
    // Only a zero is replaced, and by an integer 360; other angles pass through as doubles. Hence
    // the two different kinds in the expected texts.
    EXPECT_EQ(kind_text(full_turn_if_zero(0.0)), "360");
    EXPECT_EQ(kind_text(full_turn_if_zero(90.0)), "90.0");
}

TEST(BulgeGeometry, ApexAndItsInverse)
{
    // The bulge is the apex height divided by half the chord. For the chord of length 10, a bulge
    // of 0.5 lifts the apex by 0.5 * 5 = 2.5, towards positive y when the chord runs to the right.
    const struct {
        double bulge, mx, my;
    } apexes[] = {{0.5, 5, 2.5}, {-0.5, 5, -2.5}, {1.0, 5, 5}, {0.0, 5, 0}};
    for (const auto& a : apexes) {
        const Handle m = _arc_midpoint(0, 0, 10, 0, a.bulge);
        EXPECT_DOUBLE_EQ(m.x, a.mx) << a.bulge;
        EXPECT_DOUBLE_EQ(m.y, a.my) << a.bulge;
        EXPECT_DOUBLE_EQ(_bulge_from_midpoint(0, 0, 10, 0, m.x, m.y), a.bulge) << a.bulge;
    }
    // A chord without length has no direction to offset along, so the apex falls on the shared end
    // point whatever the bulge.
    const Handle degenerate = _arc_midpoint(3, 4, 3, 4, 0.7);
    EXPECT_EQ(degenerate.x, 3.0);
    EXPECT_EQ(degenerate.y, 4.0);

    // An off-bisector point counts with its whole distance from the midpoint.
    EXPECT_NEAR(_bulge_from_midpoint(0, 0, 10, 0, 8, 2.5), 2 * std::hypot(3.0, 2.5) / 10, 1e-12);
    // A point on the chord's line away from the midpoint bends to the negative side.
    EXPECT_DOUBLE_EQ(_bulge_from_midpoint(0, 0, 10, 0, 2, 0), -0.6);
    EXPECT_EQ(_bulge_from_midpoint(0, 0, 10, 0, 5, 0), 0.0);
    // The point is well away from the chord's midpoint, yet a zero-length chord must give 0.0
    // rather than a division by zero.
    EXPECT_EQ(_bulge_from_midpoint(1, 1, 1, 1, 5, 5), 0.0);
}

TEST(BulgeGeometry, ArcGeometryFollowsTheAngleConvention)
{
    // Half chord 5 and apex height 2.5 give the radius (25 + 6.25) / 5 = 6.25, and the centre lies
    // that far behind the apex: 2.5 - 6.25 = -3.75. The span is 4 * atan(0.5), about 106.26
    // degrees.
    const auto pos = _arc_geometry(0, 0, 10, 0, 0.5);
    ASSERT_TRUE(pos);
    EXPECT_DOUBLE_EQ(pos->radius, 6.25);
    EXPECT_DOUBLE_EQ(pos->cx, 5.0);
    EXPECT_DOUBLE_EQ(pos->cy, -3.75);
    EXPECT_NEAR(pos->start_angle, -143.1301, 1e-4);
    EXPECT_NEAR(pos->span_angle, 106.2602, 1e-4);
    // Start plus half the span must land on the apex: -143.13 + 53.13 = -90, straight down on
    // screen, so y is -3.75 + 6.25 = 2.5. This ties the signs of start and span together.
    const Handle apex = point_at_angle(pos->cx, pos->cy, pos->radius, pos->start_angle + pos->span_angle / 2);
    EXPECT_NEAR(apex.x, 5.0, 1e-9);
    EXPECT_NEAR(apex.y, 2.5, 1e-9);

    // Flipping the bulge mirrors the centre across the chord and reverses the sweep, while the arc
    // still starts at the first chord point.
    const auto neg = _arc_geometry(0, 0, 10, 0, -0.5);
    ASSERT_TRUE(neg);
    EXPECT_DOUBLE_EQ(neg->cy, 3.75);
    EXPECT_NEAR(neg->start_angle, 143.1301, 1e-4);
    EXPECT_NEAR(neg->span_angle, -106.2602, 1e-4);

    const auto half = _arc_geometry(0, 0, 10, 0, 1.0);  // centre on the chord's midpoint
    EXPECT_NEAR(half->cy, 0.0, 1e-12);
    EXPECT_NEAR(half->span_angle, 180.0, 1e-9);
    // The apex height is now 10 and the radius again 6.25, so the centre moves past the chord to y
    // = 3.75 and the span exceeds 180 degrees.
    const auto more = _arc_geometry(0, 0, 10, 0, 2.0);  // centre on the apex side
    EXPECT_GT(more->cy, 0.0);
    EXPECT_NEAR(more->span_angle, 4 * std::atan(2.0) * 180 / std::numbers::pi, 1e-9);

    // A nearly flat bulge would need a radius of about 2.5e10, and a zero chord fixes no circle.
    // Both return an empty result, which callers must check before dereferencing.
    EXPECT_FALSE(_arc_geometry(0, 0, 10, 0, 1e-10));
    EXPECT_FALSE(_arc_geometry(0, 0, 0, 0, 0.5));
}

TEST(ArcElement, HitTestFollowsTheSweep)
{
    // Membership depends on the angle measured from the start in the direction of the span, modulo
    // a full turn. For start 350 and span 20, angle 5 is 15 degrees along and hits, while 180 is
    // 190 degrees along and misses.
    const struct {
        const char* label;
        double start, span, angle;
        bool hit;
    } cases[] = {
        {"full circle", 30, 360, 200, true},
        {"full circle clockwise", 30, -360, 10, true},
        {"across 0 degrees, after it", 350, 20, 5, true},
        {"across 0 degrees, before it", 350, 20, 355, true},
        {"across 0 degrees, opposite", 350, 20, 180, false},
        {"clockwise quarter", 0, -90, 315, true},
        {"clockwise quarter, other side", 0, -90, 45, false},
        {"plain quarter", 0, 90, 45, true},
        {"plain quarter, outside", 0, 90, 135, false},
        {"clockwise across 0", 30, -60, 350, true},
        {"clockwise across 0, outside", 30, -60, 90, false},
    };
    for (const auto& c : cases) {
        const ArcElement arc("a", "L", 100, 100, 50, c.start, c.span);
        // The probe lies on the ring itself, so the distance check passes and only the angular
        // check decides the outcome.
        const Handle p = on_ring(arc, c.angle);
        EXPECT_EQ(arc.hit_test(p.x, p.y), c.hit) << c.label;
    }
    // The arc is a stroke, not a disc, so its centre misses. The default tolerance is inclusive: 5
    // units outside the ring still hits, 5.5 does not.
    const ArcElement arc("a", "L", 100, 100, 50, 0, 360);
    EXPECT_FALSE(arc.hit_test(100, 100));
    EXPECT_TRUE(arc.hit_test(155, 100));
    EXPECT_FALSE(arc.hit_test(155.5, 100));
}

TEST(ArcElement, HandlesAndBoundingBox)
{
    const ArcElement arc("a", "L", 100, 100, 50, 0, 90);
    // The order is centre, start, end, and move_handle takes these same indices.
    const std::vector<Handle> h = arc.get_handles();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].x, 100.0);
    EXPECT_NEAR(h[1].x, 150, 1e-9);
    EXPECT_NEAR(h[1].y, 100, 1e-9);
    EXPECT_NEAR(h[2].x, 100, 1e-9);
    EXPECT_NEAR(h[2].y, 50, 1e-9);  // counter-clockwise on screen is upwards
    const BoundingBox b = arc.bounding_box();  // the whole circle, whatever the span
    EXPECT_EQ(b.x_min, 50);
    EXPECT_EQ(b.y_max, 150);
}

TEST(ArcElement, MoveHandles)
{
    // Dragging the end to angle 0 leaves a difference of zero from the start, which is read as a
    // full turn instead of an arc that vanishes.
    ArcElement arc("a", "L", 100, 100, 50, 0, 90);
    arc.move_handle(2, 150, 100);  // end onto the start angle
    EXPECT_EQ(kind_text(arc.span_angle), "360");

    arc = ArcElement("a", "L", 100, 100, 50, 0, 90);
    arc.move_handle(1, 100, 50);  // start onto the old end angle
    EXPECT_EQ(kind_text(arc.span_angle), "360");
    EXPECT_DOUBLE_EQ(arc.start_angle, 90.0);

    arc = ArcElement("a", "L", 100, 100, 50, 0, 90);
    // The pointer is 80 above the centre, at angle 90. That is also the fixed end angle, so the
    // remaining span of zero again becomes 360.
    arc.move_handle(1, 100, 20);  // start farther out changes the radius, the end angle stays
    EXPECT_DOUBLE_EQ(arc.radius, 80.0);
    EXPECT_DOUBLE_EQ(arc.start_angle, 90.0);
    EXPECT_DOUBLE_EQ(arc.span_angle, 360.0);
    arc = ArcElement("a", "L", 100, 100, 50, 0, 90);
    arc.move_handle(1, 200, 100);
    EXPECT_EQ(kind_text(arc.start_angle), "0.0");  // never -0.0
    EXPECT_DOUBLE_EQ(arc.radius, 100.0);
    EXPECT_EQ(kind_text(arc.span_angle), "90.0");
    // The start is now at 180 and the end stays at 90, so the span is 90 - 180 modulo 360 = 270.
    arc.move_handle(1, 0, 100);
    EXPECT_EQ(arc.start_angle, 180.0);
    EXPECT_DOUBLE_EQ(arc.span_angle, 270.0);  // end still at 90

    arc = ArcElement("a", "L", 100, 100, 50, 0, 90);
    // The pointer is 90 below the centre at angle -90, which makes the span 270. The end handle
    // then sits at distance 50, at y = 150, not under the pointer.
    arc.move_handle(2, 100, 190);  // end handle: radius kept, span to the pointer's angle
    EXPECT_EQ(kind_text(arc.radius), "50");
    EXPECT_DOUBLE_EQ(arc.span_angle, 270.0);
    const Handle end = arc.get_handles()[2];
    EXPECT_NEAR(end.x, 100, 1e-9);
    EXPECT_NEAR(end.y, 150, 1e-9);

    arc.move_handle(0, 10, 20);  // centre: the whole arc moves
    EXPECT_EQ(kind_text(arc.cx), "10");
    EXPECT_EQ(kind_text(arc.radius), "50");
    // An index past the last handle is ignored and leaves the arc unchanged.
    arc.move_handle(3, 0, 0);
    EXPECT_EQ(kind_text(arc.cx), "10");
}

TEST(ArcElement, HomographyGivesTheCounterClockwiseSweep)
{
    // The identity is included to show that even a mapping without effect rewrites the span and
    // turns the coordinates into doubles.
    const Homography homographies[] = {Homography::eye(), Homography(1, 0, 10, 0, 1, 20, 0, 0, 1)};
    for (const Homography& h : homographies) {
        auto arc = std::static_pointer_cast<ArcElement>(DrawingElement::from_dict(
            Json::parse(R"({"type":"arc","cx":100,"cy":100,"radius":50,"start_angle":0,"span_angle":-90})")));
        arc->apply_homography(h);
        EXPECT_EQ(kind_text(arc->start_angle), "0.0");
        // The new span is the end angle minus the start angle modulo a full turn, so it comes out
        // positive: -90 - 0 gives 270.
        EXPECT_NEAR(arc->span_angle, 270.0, 1e-9);
        EXPECT_DOUBLE_EQ(arc->radius, 50.0);
        EXPECT_FALSE(arc->cx.is_integer());
    }

    // Scaling by 2 doubles the radius, and the rotation takes the start from 30 to 30 - 90 = -60,
    // which is not wrapped to 300. The scaling is uniform about the origin, so the order of the
    // two factors does not matter here.
    ArcElement arc("a", "L", 100, 100, 50, 30, 60);
    arc.apply_homography(rotation_about(90, 0, 0) * Homography(2, 0, 0, 0, 2, 0, 0, 0, 1));
    EXPECT_NEAR(arc.radius, 100.0, 1e-9);
    EXPECT_NEAR(arc.start_angle, -60.0, 1e-9);  // rotating +90 in image axes turns clockwise on screen
    EXPECT_NEAR(arc.span_angle, 60.0, 1e-9);

    // Start and end of a full circle map to the same angle, so their difference cannot tell a full
    // turn from nothing; 360 has to be restored.
    ArcElement full("a", "L", 0, 0, 10, 45, 360);
    full.apply_homography(Homography::eye());
    EXPECT_EQ(kind_text(full.span_angle), "360");
}

TEST(ArcElement, JsonKeysDefaultsAndKinds)
{
    const char* text =
        R"({"type":"arc","id":"a","layer_id":"L","cx":1,"cy":2.5,"radius":3,"start_angle":-45.0,"span_angle":360})";
    // Comparing the dumped text pins the key order and the kind of each number, so an integer
    // radius must not come back as 3.0.
    EXPECT_EQ(DrawingElement::from_dict(Json::parse(text))->to_dict().dump(), text);
    // Absent keys are filled with integers when reading, while the constructor's own defaults
    // below are doubles, so the two texts differ.
    EXPECT_EQ(DrawingElement::from_dict(Json::parse(R"({"type":"arc","id":"a"})"))->to_dict().dump(),
              R"({"type":"arc","id":"a","layer_id":"","cx":0,"cy":0,"radius":0,"start_angle":0,"span_angle":90})");
    EXPECT_EQ(ArcElement("a").to_dict().dump(),
              R"({"type":"arc","id":"a","layer_id":"","cx":0.0,"cy":0.0,"radius":0.0,"start_angle":0.0,"span_angle":90.0})");
    EXPECT_THROW(DrawingElement::from_dict(Json::parse(R"({"type":"arc","span_angle":"90"})")), FormatError);
}

TEST(PathElement, VerticesAndSegmentRecords)
{
    const PathElement open = path(0, 0, {{10, 0}, {10, 10, 0.5}}, false);
    EXPECT_EQ(open._all_vertices().size(), 3u);
    const auto records = open._segment_pairs();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].bulge, 0.0);
    EXPECT_EQ(records[1].bulge, 0.5);
    // The probe is 6 from the bottom edge, beyond the default tolerance. A closing edge from (10,
    // 10) to the start would pass about 4.24 away, which is why the closed path further down is
    // hit.
    EXPECT_FALSE(open.hit_test(0, 6)) << "no closing edge on an open path";

    const PathElement one = path(0, 0, {{10, 0, 0.0}});
    const auto closing = one._segment_pairs();
    ASSERT_EQ(closing.size(), 2u);
    EXPECT_EQ(closing[1].x1, 10.0);
    EXPECT_EQ(closing[1].x2, 0.0);
    EXPECT_EQ(closing[1].bulge, 0.0);
    EXPECT_EQ(path(5, 5, {})._segment_pairs().size(), 0u) << "a lone vertex has no closing record";

    const PathElement closed = path(0, 0, {{10, 0}, {10, 10, 0.5}});
    EXPECT_TRUE(closed.hit_test(0, 6)) << "the closing edge back to the start";
}

TEST(PathElement, HitTestOnArcSegments)
{
    const PathElement p = path(0, 0, {{10, 0, 0.5}}, false);  // apex (5, 2.5), centre (5, -3.75)
    EXPECT_TRUE(p.hit_test(5, 2.5, 0.1));
    // The point (5, -10) is on the full circle, 6.25 from the centre, so only the angular check
    // can reject it.
    EXPECT_FALSE(p.hit_test(5, -10, 0.1)) << "the far side of the circle is not on the arc";
    EXPECT_FALSE(p.hit_test(5, 0, 1.0)) << "the chord is not the arc";
    const PathElement neg = path(0, 0, {{10, 0, -0.5}}, false);
    EXPECT_TRUE(neg.hit_test(5, -2.5, 0.1));
    EXPECT_FALSE(neg.hit_test(5, 2.5, 0.1));
    const PathElement big = path(0, 0, {{10, 0, 2.0}}, false);  // more than a half circle
    const Handle apex = _arc_midpoint(0, 0, 10, 0, 2.0);
    EXPECT_TRUE(big.hit_test(apex.x, apex.y, 0.1));
}

TEST(PathElement, HandlesAndApexDrags)
{
    // Vertex handles come first, then one apex for each segment with a bulge. Index 4 therefore
    // belongs to segment 0 and index 5 to segment 2, as the straight middle segment has none.
    PathElement p = path(0, 0, {{10, 0, 0.5}, {20, 0}, {30, 0, 0.5}}, false);
    std::vector<Handle> h = p.get_handles();
    ASSERT_EQ(h.size(), 6u);  // four vertices, two apexes
    EXPECT_DOUBLE_EQ(h[4].y, 2.5);
    EXPECT_DOUBLE_EQ(h[5].x, 25.0);

    // The distance from the chord's midpoint is hypot(3, 2.5) = 3.905, and divided by the half
    // chord 5 it gives 0.781.
    p.move_handle(4, 8, 2.5);  // off the bisector: the whole distance counts
    EXPECT_NEAR(p.segments[0][2], 0.781, 1e-3);
    p.move_handle(4, 2, 0);
    EXPECT_DOUBLE_EQ(p.segments[0][2], -0.6);

    p.move_handle(4, 5, 0);  // onto the chord's midpoint: straight, the handle goes
    EXPECT_EQ(kind_text(p.segments[0][2]), "0.0");
    h = p.get_handles();
    ASSERT_EQ(h.size(), 5u);
    EXPECT_DOUBLE_EQ(h[4].x, 25.0);  // the later apex moved down one index
    p.move_handle(4, 25, 5);
    EXPECT_DOUBLE_EQ(p.segments[2][2], 1.0);
    // Apex indices are not stable: once a segment is straightened, index 5 is past the end and
    // must change nothing.
    p.move_handle(5, 0, 0);  // no such apex
    EXPECT_DOUBLE_EQ(p.segments[2][2], 1.0);

    p.move_handle(0, -1, 1);
    p.move_handle(3, 40.0, 0.0);  // vertex move keeps the bulge
    EXPECT_EQ(kind_text(p.start_x), "-1");
    EXPECT_EQ(kind_text(p.segments[2][0]), "40.0");
    EXPECT_DOUBLE_EQ(p.segments[2][2], 1.0);
    // A negative index must be turned away before it is used to reach into the segments; here the
    // call only has to return.
    p.move_handle(-2, 0, 0);
}

TEST(PathElement, StraightTwoEntrySegmentsStayAsTheyAre)
{
    const char* text =
        R"({"type":"path","id":"p","layer_id":"L","start_x":1,"start_y":2,"segments":[[10,2],[10,20.5,0.0],[1,20,0.5]],"closed":false})";
    // A segment keeps its own number of entries, so [10,2] gains no bulge and an explicit 0.0 is
    // not dropped.
    const auto e = DrawingElement::from_dict(Json::parse(text));
    EXPECT_EQ(e->to_dict().dump(), text);
    EXPECT_EQ(e->get_handles().size(), 5u);  // four vertices, one apex
    Json defaults = DrawingElement::from_dict(Json::parse(R"({"type":"path"})"))->to_dict();
    // The input names no id, so the key is removed to compare only the fixed defaults.
    defaults.erase("id");
    EXPECT_EQ(defaults.dump(), R"({"type":"path","layer_id":"","start_x":0,"start_y":0,"segments":[],"closed":true})");
}

TEST(PathElement, DegenerateArcIsNeitherHitNorLosesItsBulge)
{
    // The second segment starts and ends at (10, 0), so it has a bulge but no circle.
    PathElement p = path(0, 0, {{10, 0}, {10, 0, 1.0}}, false);
    EXPECT_EQ(p._segment_pairs()[1].bulge, 1.0);
    EXPECT_FALSE(path(10, 0, {{10, 0, 1.0}}, false).hit_test(10, 0));
    const std::vector<Handle> h = p.get_handles();
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[3].x, 10.0);  // the apex sits on the vertex
    EXPECT_EQ(h[3].y, 0.0);

    // Both ends map to (21, 1). A bulge recomputed from a zero chord would be 0.0, so the stored
    // value has to be carried over.
    p.apply_homography(Homography(2, 0, 1, 0, 2, 1, 0, 0, 1));
    EXPECT_DOUBLE_EQ(p.segments[1][2], 1.0);
    // The chord now runs from (21, 1) to (21, 21), and a bulge of 1 puts the apex 10 to its left,
    // at (11, 11).
    p.move_handle(2, 21.0, 21.0);  // pulled apart again, it is a half circle
    EXPECT_TRUE(p.hit_test(_arc_midpoint(21, 1, 21, 21, 1.0).x, 11, 0.1));
}

TEST(PathElement, BoundingBoxUsesVerticesAndApexes)
{
    const PathElement half = path(0, 0, {{10, 0, 1.0}});
    const BoundingBox b = half.bounding_box();
    EXPECT_DOUBLE_EQ(b.y_max, 5.0);
    EXPECT_DOUBLE_EQ(b.x_max, 10.0);

    // Beyond a half circle the arc bulges sideways past its vertices and apex.
    const PathElement big = path(0, 0, {{10, 0, 2.0}});
    const BoundingBox bb = big.bounding_box();
    const auto arc = _arc_geometry(0, 0, 10, 0, 2.0);
    // The circle reaches x = 5 + 6.25 = 11.25, while the box stops at the vertex x = 10. Code that
    // uses this box must not take it as an outer bound for such arcs.
    EXPECT_LT(bb.x_max, arc->cx + arc->radius - 1);
    EXPECT_DOUBLE_EQ(bb.y_max, 10.0);  // the apex: 2 * 10 / 2
}

TEST(PathElement, TranslateKeepsKindsAndBulges)
{
    PathElement p = path(0, 0, {{10, 0.5, 0.5}, {10, 10}});
    // The bulge is a ratio and does not depend on position, so only the end points shift; integers
    // stay integers and the two-entry segment stays short.
    p.translate(3, -2);
    EXPECT_EQ(p.to_dict()["segments"].dump(), "[[13,-1.5,0.5],[13,8]]");
    EXPECT_EQ(kind_text(p.start_y), "-2");
}

TEST(PathElement, HomographyKeepsArcsThroughTheirMappedApex)
{
    PathElement p = path(0, 0, {{10, 0, 0.5}, {10, 10}});
    // Taken before the mapping, because apply_homography overwrites the vertices it is derived
    // from.
    const Handle old_apex = _arc_midpoint(0, 0, 10, 0, 0.5);
    const Homography h = rotation_about(30, 5, 5);
    p.apply_homography(h);
    const Handle mapped_apex = map_point(h, old_apex.x, old_apex.y);
    const Handle new_apex = p.get_handles()[3];
    EXPECT_NEAR(new_apex.x, mapped_apex.x, 1e-9);
    EXPECT_NEAR(new_apex.y, mapped_apex.y, 1e-9);
    EXPECT_NEAR(p.segments[0][2], 0.5, 1e-12);
    EXPECT_EQ(p.segments[1].size(), 2u) << "straight segments stay straight";
    EXPECT_FALSE(p.start_x.is_integer());

    // A perspective moves the apex off the bisector; the bulge follows its distance.
    PathElement q = path(0, 0, {{100, 0, 0.5}}, false);
    // The divisor is 1 + 0.002 * x, so the end goes to 100 / 1.2 = 83.33 and the apex to about
    // (45.45, 22.73). Its distance of 23.04 from the new midpoint, over the half chord 41.67,
    // gives a bulge of about 0.553.
    const Homography perspective(1, 0, 0, 0, 1, 0, 0.002, 0, 1);
    const Handle apex = map_point(perspective, 50, 25);
    q.apply_homography(perspective);
    // Both ends stay on y = 0 and the start stays at the origin, so the difference in x is the
    // whole chord length.
    const double chord = q.segments[0][0] - q.start_x;
    EXPECT_NEAR(q.segments[0][2] * chord / 2, std::hypot(apex.x - chord / 2, apex.y), 1e-9);
    EXPECT_GT(double(q.segments[0][2]), 0.0);
    EXPECT_EQ(p.to_dict()["closed"], true);
}

TEST(PathElement, MalformedSegments)
{
    // Each text has one defect: a list that is a number, an entry that is no list, a missing
    // coordinate, a coordinate given as text, and a number where a boolean belongs.
    const char* bad[] = {
        R"({"type":"path","segments":5})",
        R"({"type":"path","segments":[[1,2],7]})",
        R"({"type":"path","segments":[[1]]})",
        R"({"type":"path","segments":[[1,"2"]]})",
        R"({"type":"path","closed":1})",
    };
    for (const char* text : bad)
        EXPECT_THROW(DrawingElement::from_dict(Json::parse(text)), FormatError) << text;
}
