#pragma once
// Ready-made window outlines placed by two clicks: each turns the box from
// (x1, y1) top left to (x2, y2) bottom right into a closed path that starts at
// the bottom-left corner and runs counter-clockwise as seen on screen, so every
// arch has a positive bulge. Box coordinates keep their kind; computed spring
// lines and tips are doubles.

#include <array>
#include <memory>
#include <string>

#include "core/drawing/elements.h"

namespace trevanox {

using PresetFunction = std::shared_ptr<PathElement> (*)(const std::string& layer_id, Num x1, Num y1, Num x2,
                                                        Num y2);

// Rectangle: four straight edges.
std::shared_ptr<PathElement> create_rechteck_fenster(const std::string& layer_id, Num x1, Num y1, Num x2, Num y2);
// Round arch: a half circle over the width, springing at y1 + w/2 (at most y2).
std::shared_ptr<PathElement> create_rundbogen_fenster(const std::string& layer_id, Num x1, Num y1, Num x2, Num y2);
// Segmental arch of bulge 0.414 springing at y1 + 0.15 h.
std::shared_ptr<PathElement> create_segmentbogen_fenster(const std::string& layer_id, Num x1, Num y1, Num x2,
                                                         Num y2);
// Pointed arch: two arcs of bulge 0.5 meeting at the top centre, springing at y1 + 0.4 h.
std::shared_ptr<PathElement> create_spitzbogen_fenster(const std::string& layer_id, Num x1, Num y1, Num x2,
                                                       Num y2);

struct Preset {
    const char* name;
    PresetFunction function;
};

// In the order of the shape menu.
inline constexpr std::array<Preset, 4> PRESETS = {{
    {"Rechteckfenster", &create_rechteck_fenster},
    {"Rundbogenfenster", &create_rundbogen_fenster},
    {"Segmentbogenfenster", &create_segmentbogen_fenster},
    {"Spitzbogenfenster", &create_spitzbogen_fenster},
}};

}  // namespace trevanox
