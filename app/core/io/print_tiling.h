#pragma once
// Splitting a template of W × H millimetres over printed pages at real size:
// each page shows a rectangle of the template in its content area, next
// pages overlap by a chosen width so the sheets can be glued, and a footer
// strip below the content holds the page's label, the scale and a test bar.
// Pure arithmetic in millimetres; the painting lives with the window.

#include <optional>
#include <string>
#include <vector>

namespace trevanox {

enum class PaperFormat { A4, A3 };
enum class PageOrientation { Portrait, Landscape };

inline constexpr double PAGE_MARGIN_MM = 10.0;  // white border on all four sides
inline constexpr double PAGE_FOOTER_MM = 14.0;  // label, scale and test bar below the content
inline constexpr double TEST_BAR_MM = 50.0;     // length of the printed test bar
inline constexpr int MAX_PRINT_PAGES = 400;     // beyond this a smaller scale is wanted

struct RectMm {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool operator==(const RectMm&) const = default;
};

struct PrintLayout {
    PaperFormat paper = PaperFormat::A4;
    PageOrientation orientation = PageOrientation::Portrait;
    double overlap_mm = 10.0;
};

// One printed page: the part of the template it shows.
struct PageTile {
    int row = 0;     // from 0, top to bottom
    int column = 0;  // from 0, left to right
    std::string label;  // "A1" top left; "B2" is the second row's second page
    RectMm area;        // in template millimetres; placed at the content area's top left
};

struct TilePlan {
    double page_width_mm = 0.0;
    double page_height_mm = 0.0;
    RectMm content;  // on every page, in page millimetres from its top left corner
    double step_x_mm = 0.0;  // distance between the left edges of neighbouring pages' areas
    double step_y_mm = 0.0;
    int rows = 0;
    int columns = 0;
    std::vector<PageTile> tiles;  // row by row
};

// Width and height of the sheet in millimetres (A4 210 × 297, A3 297 × 420).
std::pair<double, double> paper_size_mm(PaperFormat paper, PageOrientation orientation);

// "A1", "B2", … "Z9", "AA1": rows as letters from A, columns as numbers from 1.
std::string tile_label(int row, int column);

// Why a template cannot be tiled, in German; empty when it can.
std::string tiling_problem(double template_width_mm, double template_height_mm, const PrintLayout& layout);

// The pages for a template of the given size; absent when `tiling_problem`
// names a problem (no positive size, an overlap that leaves no progress,
// more than MAX_PRINT_PAGES pages).
std::optional<TilePlan> plan_tiles(double template_width_mm, double template_height_mm, const PrintLayout& layout);

}  // namespace trevanox
