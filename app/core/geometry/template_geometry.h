#pragma once
// The size of a calibrated facade on paper: the rectified image's extent in
// millimetres at real size or at the model scale 1:N, each axis with its own
// scale. Shared by the SVG template, the cutting template and the printout.

#include <optional>

#include "core/project/project.h"

namespace trevanox {

struct TemplateSize {
    double width_m = 0.0;      // facade width in metres
    double height_m = 0.0;     // facade height in metres
    double width_mm = 0.0;     // on paper, at the scale
    double height_mm = 0.0;
    double mm_per_px_x = 0.0;  // paper millimetres per image pixel
    double mm_per_px_y = 0.0;
};

// The template of a `cols` × `rows` image at `ppm` / `ppm_v` pixels per metre
// and model scale 1:`model_scale` (0: real size). Absent when a scale is not
// positive or a size is not a finite number.
std::optional<TemplateSize> template_size(int cols, int rows, double ppm, double ppm_v, int model_scale);

// The template of the project's active image at its model scale, or at
// 1:`model_scale` when given.
std::optional<TemplateSize> template_size(const Project& project, std::optional<int> model_scale = std::nullopt);

}  // namespace trevanox
