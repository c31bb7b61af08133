#include "core/drawing/presets.h"

#include <cmath>
#include <utility>

namespace trevanox {

namespace {

// A closed path from the bottom-left corner (x1, y2) through `segments`; the
// closing segment runs down the left side.
std::shared_ptr<PathElement> window_path(const std::string& layer_id, Num x1, Num y2,
                                         std::vector<PathSegment> segments)
{
    return std::make_shared<PathElement>(std::string(), layer_id, x1, y2, std::move(segments), true);
}

}  // namespace

std::shared_ptr<PathElement> create_rechteck_fenster(const std::string& layer_id, Num x1, Num y1, Num x2, Num y2)
{
    return window_path(layer_id, x1, y2, {{x2, y2, 0.0}, {x2, y1, 0.0}, {x1, y1, 0.0}});
}

std::shared_ptr<PathElement> create_rundbogen_fenster(const std::string& layer_id, Num x1, Num y1, Num x2, Num y2)
{
    const double w = std::abs(x2 - x1);
    Num spring = y1 + w / 2.0;
    if (spring > y2)  // a wide, low box: the arch springs from the bottom and rises above the box
        spring = y2;
    return window_path(layer_id, x1, y2, {{x2, y2, 0.0}, {x2, spring, 0.0}, {x1, spring, 1.0}});
}

std::shared_ptr<PathElement> create_segmentbogen_fenster(const std::string& layer_id, Num x1, Num y1, Num x2,
                                                         Num y2)
{
    const double h = std::abs(y2 - y1);
    const Num spring = y1 + 0.15 * h;
    return window_path(layer_id, x1, y2, {{x2, y2, 0.0}, {x2, spring, 0.0}, {x1, spring, 0.414}});
}

std::shared_ptr<PathElement> create_spitzbogen_fenster(const std::string& layer_id, Num x1, Num y1, Num x2,
                                                       Num y2)
{
    const double h = std::abs(y2 - y1);
    const Num spring = y1 + 0.4 * h;
    const Num tip_x = (x1 + x2) / 2.0;
    return window_path(layer_id, x1, y2,
                       {{x2, y2, 0.0}, {x2, spring, 0.0}, {tip_x, y1, 0.5}, {x1, spring, 0.5}});
}

}  // namespace trevanox
