/*
 * Works out how a template is spread over overlapping printed pages. The paper size minus margins
 * and footer gives the content area, and that minus the overlap gives the step from one page to
 * the next. The check for problems runs first inside the planning function and uses the same
 * helpers, so both arrive at the same page counts. Planning relies on that check for positive
 * steps and for counts that fit an int.
 */
#include "core/io/print_tiling.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/format.h"
#include "core/text.h"

namespace trevanox {

namespace {

// A template that is a hair longer than a whole number of steps (rounding
// of its size) does not get a page of its own for that hair.
constexpr double FIT_TOLERANCE_MM = 1e-6;

RectMm content_area(double page_w, double page_h)
{
    // An upright A4 sheet leaves 297 - 20 - 14 = 263 mm of height and 210 - 20 = 190 mm of width.
    return RectMm{PAGE_MARGIN_MM, PAGE_MARGIN_MM, page_w - 2 * PAGE_MARGIN_MM,
                  page_h - 2 * PAGE_MARGIN_MM - PAGE_FOOTER_MM};
}

// Pages needed along one axis of `length` with `content` per page and `step` between pages.
double pages_along(double length, double content, double step)
{
    if (length <= content + FIT_TOLERANCE_MM)
        return 1;
    // The first page covers `content`, each further one adds `step`. For 400 mm with content 190
    // and step 180, 210 / 180 rounds up to 2, so 3 pages. The count stays a double because a huge
    // template could exceed the int range.
    return 1 + std::ceil((length - content - FIT_TOLERANCE_MM) / step);
}

}  // namespace

std::pair<double, double> paper_size_mm(PaperFormat paper, PageOrientation orientation)
{
    const std::pair<double, double> portrait = paper == PaperFormat::A3 ? std::pair{297.0, 420.0}
                                                                        : std::pair{210.0, 297.0};
    return orientation == PageOrientation::Portrait ? portrait : std::pair{portrait.second, portrait.first};
}

std::string tile_label(int row, int column)
{
    std::string letters;
    // There is no zero digit among the letters, hence the n - 1 in both places. Row 25 has n = 26
    // and gives "Z"; row 26 has n = 27, gives "A", goes on with n = 1 and gives "AA".
    for (int n = row + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(column + 1);
}

std::string tiling_problem(double template_width_mm, double template_height_mm, const PrintLayout& layout)
{
    if (!std::isfinite(template_width_mm) || !std::isfinite(template_height_mm) || template_width_mm <= 0 ||
        template_height_mm <= 0)
        return CoreText::str(CoreText::tr("Die Vorlage hat keine druckbare Größe."));
    const auto [page_w, page_h] = paper_size_mm(layout.paper, layout.orientation);
    const RectMm content = content_area(page_w, page_h);
    // Staying below the shorter content side keeps both steps above zero, which the divisions in
    // pages_along need.
    if (!std::isfinite(layout.overlap_mm) || layout.overlap_mm < 0 ||
        layout.overlap_mm >= std::min(content.width, content.height))
        return CoreText::str(CoreText::tr("Die Überlappung muss kleiner als der bedruckbare Bereich einer Seite sein."));
    const double columns = pages_along(template_width_mm, content.width, content.width - layout.overlap_mm);
    const double rows = pages_along(template_height_mm, content.height, content.height - layout.overlap_mm);
    // The product is compared as a double, before any conversion to int. Both counts are at least
    // 1, so passing also limits each of them to MAX_PRINT_PAGES.
    if (columns * rows > MAX_PRINT_PAGES)
        return CoreText::str(CoreText::tr("Die Vorlage bräuchte %1 Seiten (höchstens %2). Bitte einen kleineren "
                                          "Maßstab oder größeres Papier wählen.")
                                 .arg(CoreText::q(fixed(columns * rows, 0)))
                                 .arg(MAX_PRINT_PAGES));
    return {};
}

std::optional<TilePlan> plan_tiles(double template_width_mm, double template_height_mm, const PrintLayout& layout)
{
    if (!tiling_problem(template_width_mm, template_height_mm, layout).empty())
        return std::nullopt;
    TilePlan plan;
    std::tie(plan.page_width_mm, plan.page_height_mm) = paper_size_mm(layout.paper, layout.orientation);
    plan.content = content_area(plan.page_width_mm, plan.page_height_mm);
    plan.step_x_mm = plan.content.width - layout.overlap_mm;
    plan.step_y_mm = plan.content.height - layout.overlap_mm;
    // Converting to int is possible here because tiling_problem has already limited the counts.
    plan.columns = static_cast<int>(pages_along(template_width_mm, plan.content.width, plan.step_x_mm));
    plan.rows = static_cast<int>(pages_along(template_height_mm, plan.content.height, plan.step_y_mm));
    for (int r = 0; r < plan.rows; ++r) {
        for (int c = 0; c < plan.columns; ++c) {
            PageTile tile;
            tile.row = r;
            tile.column = c;
            tile.label = tile_label(r, c);
            // Multiplying by the index instead of adding up steps keeps rounding errors from
            // growing across the pages.
            tile.area.x = c * plan.step_x_mm;
            tile.area.y = r * plan.step_y_mm;
            // The last page shows only what is left: for 400 mm with step 180 the third page
            // starts at 360 and is 40 mm wide. A remainder within FIT_TOLERANCE_MM is cut off
            // here, because no page was counted for it.
            tile.area.width = std::min(plan.content.width, template_width_mm - tile.area.x);
            tile.area.height = std::min(plan.content.height, template_height_mm - tile.area.y);
            plan.tiles.push_back(tile);
        }
    }
    return plan;
}

}  // namespace trevanox
