// The four window outlines: their segments, number kinds and arch geometry.

#include <gtest/gtest.h>

#include <set>

#include "core/drawing/presets.h"

using namespace trevanox;

namespace {

// The path's JSON without its random identifier.
std::string shape_text(const PathElement& p)
{
    Json d = p.to_dict();
    d.erase("id");
    return d.dump();
}

Handle apex(const PathElement& p, std::size_t k)
{
    // The handles are the start point, the end of each segment, then one apex per arc. With three
    // segments the first apex has index 4. The at() call throws when a path has fewer arcs than
    // asked for.
    return p.get_handles().at(p.segments.size() + 1 + k);
}

}  // namespace

TEST(Presets, TableInMenuOrder)
{
    // The entries are indexed below, so a wrong size must end the test here.
    ASSERT_EQ(PRESETS.size(), 4u);
    EXPECT_STREQ(PRESETS[0].name, "Rechteckfenster");
    EXPECT_STREQ(PRESETS[1].name, "Rundbogenfenster");
    EXPECT_STREQ(PRESETS[2].name, "Segmentbogenfenster");
    EXPECT_STREQ(PRESETS[3].name, "Spitzbogenfenster");
    EXPECT_EQ(PRESETS[0].function, &create_rechteck_fenster);
    EXPECT_EQ(PRESETS[3].function, &create_spitzbogen_fenster);
}

TEST(Presets, SegmentsAndNumberKindsForABox)
{
    // Segments hold the end point and a third number that is 0.0 for a straight line; otherwise
    // the arc rises by that number times half its chord. For this box 200 high, the arches start
    // at 100 + 100 / 2 = 150, 100 + 0.15 * 200 = 130 and 100 + 0.4 * 200 = 180.
    const struct {
        PresetFunction make;
        const char* segments;
        std::size_t handles;
    } cases[] = {
        {create_rechteck_fenster, "[[200,300,0.0],[200,100,0.0],[100,100,0.0]]", 4},
        {create_rundbogen_fenster, "[[200,300,0.0],[200,150.0,0.0],[100,150.0,1.0]]", 5},
        {create_segmentbogen_fenster, "[[200,300,0.0],[200,130.0,0.0],[100,130.0,0.414]]", 5},
        {create_spitzbogen_fenster, "[[200,300,0.0],[200,180.0,0.0],[150.0,100,0.5],[100,180.0,0.5]]", 7},
    };
    std::set<std::string> seen_ids;
    for (const auto& c : cases) {
        const auto p = c.make("Öffnungen-id", 100, 100, 200, 300);
        // The outline starts at the bottom left and runs along the base, up the right side and
        // over the top. The left side is not listed, since closing the path supplies it.
        EXPECT_EQ(shape_text(*p), std::string(R"({"type":"path","layer_id":"Öffnungen-id","start_x":100,)") +
                                      R"("start_y":300,"segments":)" + c.segments + R"(,"closed":true})");
        EXPECT_EQ(p->get_handles().size(), c.handles);
        EXPECT_EQ(p->id.size(), 36u);
        seen_ids.insert(p->id);
    }
    EXPECT_EQ(seen_ids.size(), 4u);
}

TEST(Presets, ArchesOfTheExampleBox)
{
    const Handle round = apex(*create_rundbogen_fenster("L", 100, 100, 200, 300), 0);
    EXPECT_NEAR(round.x, 150, 1e-9);
    EXPECT_NEAR(round.y, 100, 1e-9);

    const Handle segment = apex(*create_segmentbogen_fenster("L", 100, 100, 200, 300), 0);
    EXPECT_NEAR(segment.x, 150, 1e-9);
    // The rise is 0.414 * 100 / 2 = 20.7, so this arch ends at 109.3, below the top of the box.
    EXPECT_NEAR(segment.y, 130 - 20.7, 1e-9);

    const auto pointed = create_spitzbogen_fenster("L", 100, 100, 200, 300);
    // The right chord runs from (200, 180) to (150, 100) with its middle at (175, 140). A quarter
    // of its length at right angles to it adds (20, -12.5), giving (195, 127.5).
    EXPECT_NEAR(apex(*pointed, 0).x, 195, 1e-9);
    EXPECT_NEAR(apex(*pointed, 0).y, 127.5, 1e-9);
    EXPECT_NEAR(apex(*pointed, 1).x, 105, 1e-9);
    EXPECT_NEAR(apex(*pointed, 1).y, 127.5, 1e-9);
    EXPECT_TRUE(pointed->hit_test(150, 100, 0.01)) << "the two arcs meet at the tip";
}

TEST(Presets, WideAndTallRoundArches)
{
    // 300 wide, 100 high: the spring line is y2 itself and the half circle rises above the box.
    const auto wide = create_rundbogen_fenster("L", 0, 100, 300, 200);
    // Half the width would put the spring line at 100 + 150 = 250, below the box, so it stops at
    // y2 = 200. The apex is then 200 - 150 = 50.
    EXPECT_EQ(wide->to_dict()["segments"].dump(), "[[300,200,0.0],[300,200,0.0],[0,200,1.0]]");
    EXPECT_NEAR(apex(*wide, 0).y, 50, 1e-9);
    const auto records = wide->_segment_pairs();
    EXPECT_EQ(records[1].y1, records[1].y2);  // right side of length 0
    EXPECT_EQ(records.back().y1, records.back().y2);  // closing segment of length 0

    const auto tall = create_rundbogen_fenster("L", 0, 0, 100, 200);
    EXPECT_DOUBLE_EQ(tall->segments[1][1], 50.0);
    EXPECT_NEAR(apex(*tall, 0).y, 0.0, 1e-12);

    // The spring line is at 100 + 0.15 * 100 = 115 and the rise is again 20.7, so this lower box
    // is overshot by 5.7.
    const auto square = create_segmentbogen_fenster("L", 0, 100, 100, 200);
    EXPECT_NEAR(apex(*square, 0).y, 100 - 5.7, 1e-9);
}

TEST(Presets, ZeroWidthBoxes)
{
    for (PresetFunction make : {create_rundbogen_fenster, create_segmentbogen_fenster}) {
        const auto p = make("L", 100, 100, 100, 300);
        // Both ends of the arc coincide, so it has no chord and no geometry; hit tests have to
        // cope with that.
        EXPECT_FALSE(_arc_geometry(100, p->segments[1][1], 100, p->segments[2][1], p->segments[2][2]));
        EXPECT_TRUE(p->hit_test(100, 200, 0.0));  // the straight sides are still there
    }
    // The pointed arch keeps chords of 0.4 h and forms a lens across the vertical line.
    const auto lens = create_spitzbogen_fenster("L", 100, 100, 100, 300);
    // Both chords run between (100, 180) and (100, 100), 80 long. A quarter of that, 20, bulges to
    // either side at the middle height of 140.
    EXPECT_NEAR(apex(*lens, 0).x, 120, 1e-9);
    EXPECT_NEAR(apex(*lens, 1).x, 80, 1e-9);
    EXPECT_NEAR(apex(*lens, 0).y, 140, 1e-9);
    EXPECT_TRUE(lens->hit_test(120, 140, 0.01));
    EXPECT_TRUE(lens->hit_test(80, 140, 0.01));
}

TEST(Presets, FloatingBoxCoordinatesStayDoubles)
{
    const auto p = create_rechteck_fenster("L", 10.5, 20, 30, 40.0);
    EXPECT_EQ(p->to_dict()["start_x"].dump(), "10.5");
    EXPECT_EQ(p->to_dict()["start_y"].dump(), "40.0");
    // Coordinates are handed on unchanged, each with its own kind: y2 stays 40.0 beside the
    // integer 20.
    EXPECT_EQ(p->to_dict()["segments"].dump(), "[[30,40.0,0.0],[30,20,0.0],[10.5,20,0.0]]");
    // When the spring line is limited to y2, the value is y2 itself, so its kind comes along:
    // 200.0 here, but 200 for the integer box above.
    const auto limited = create_rundbogen_fenster("L", 0, 100, 300, 200.0);
    EXPECT_EQ(limited->to_dict()["segments"][1].dump(), "[300,200.0,0.0]");
}
