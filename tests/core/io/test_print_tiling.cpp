#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/io/print_tiling.h"

using namespace trevanox;

// A4 portrait holds 190 × 263 mm (10 mm margins, 14 mm footer), landscape
// 277 × 176 mm; A3 portrait 277 × 386 mm.
TEST(PrintTiling, PageCountsFollowContentAreaAndOverlap)
{
    const struct {
        double w, h;
        PrintLayout layout;
        int rows, columns;
    } cases[] = {
        {100, 50, {PaperFormat::A4, PageOrientation::Portrait, 10}, 1, 1},
        {190, 263, {PaperFormat::A4, PageOrientation::Portrait, 10}, 1, 1},  // exactly one page
        {190.01, 263, {PaperFormat::A4, PageOrientation::Portrait, 10}, 1, 2},
        // 435 mm wide: 190, then steps of 180 → 3 columns.
        {435, 217.5, {PaperFormat::A4, PageOrientation::Portrait, 10}, 1, 3},
        {435, 217.5, {PaperFormat::A4, PageOrientation::Landscape, 10}, 2, 2},
        {435, 217.5, {PaperFormat::A3, PageOrientation::Portrait, 10}, 1, 2},
        {370, 100, {PaperFormat::A4, PageOrientation::Portrait, 10}, 1, 2},  // 190 + 180 exactly
        {370, 100, {PaperFormat::A4, PageOrientation::Portrait, 0}, 1, 2},
        {381, 100, {PaperFormat::A4, PageOrientation::Portrait, 0}, 1, 3},
    };
    for (const auto& c : cases) {
        const std::optional<TilePlan> plan = plan_tiles(c.w, c.h, c.layout);
        ASSERT_TRUE(plan) << c.w << " x " << c.h;
        EXPECT_EQ(plan->rows, c.rows) << c.w << " x " << c.h;
        EXPECT_EQ(plan->columns, c.columns) << c.w << " x " << c.h;
        EXPECT_EQ(plan->tiles.size(), static_cast<std::size_t>(c.rows * c.columns));
    }
}

TEST(PrintTiling, TilesOverlapCoverTheTemplateAndAreLabelledRowLetterColumnNumber)
{
    const std::optional<TilePlan> plan = plan_tiles(435, 300, {PaperFormat::A4, PageOrientation::Portrait, 15});
    ASSERT_TRUE(plan);
    EXPECT_DOUBLE_EQ(plan->page_width_mm, 210);
    EXPECT_DOUBLE_EQ(plan->page_height_mm, 297);
    EXPECT_EQ(plan->content, (RectMm{10, 10, 190, 263}));
    ASSERT_EQ(plan->rows, 2);
    ASSERT_EQ(plan->columns, 3);
    const PageTile& b2 = plan->tiles[4];
    EXPECT_EQ(b2.label, "B2");
    EXPECT_EQ(b2.area, (RectMm{175, 248, 190, 52}));  // the last row holds the rest
    const PageTile& a3 = plan->tiles[2];
    EXPECT_EQ(a3.label, "A3");
    EXPECT_DOUBLE_EQ(a3.area.x + a3.area.width, 435);  // the last column ends with the template
    // Neighbours share exactly the overlap.
    EXPECT_DOUBLE_EQ(plan->tiles[0].area.x + plan->tiles[0].area.width - plan->tiles[1].area.x, 15);

    EXPECT_EQ(tile_label(0, 0), "A1");
    EXPECT_EQ(tile_label(25, 9), "Z10");
    EXPECT_EQ(tile_label(26, 0), "AA1");
}

TEST(PrintTiling, RefusesWhatCannotBePrinted)
{
    const PrintLayout a4{PaperFormat::A4, PageOrientation::Portrait, 10};
    EXPECT_FALSE(plan_tiles(0, 100, a4));
    EXPECT_FALSE(plan_tiles(100, std::nan(""), a4));
    // An overlap as large as the page's content would never get anywhere.
    EXPECT_FALSE(plan_tiles(1000, 100, {PaperFormat::A4, PageOrientation::Portrait, 190}));
    EXPECT_FALSE(plan_tiles(1000, 100, {PaperFormat::A4, PageOrientation::Portrait, -1}));
    // A 20 m facade at real size: thousands of sheets.
    const std::string why = tiling_problem(20000, 10000, a4);
    EXPECT_NE(why.find("Seiten"), std::string::npos) << why;
    EXPECT_FALSE(plan_tiles(20000, 10000, a4));
    EXPECT_TRUE(tiling_problem(100, 100, a4).empty());
}
