/*
 * Turns an image's pixel size and its two scales into metres, paper millimetres and millimetres
 * per pixel; the project overload passes the active image and its stored scales to the numeric
 * one, which checks them.
 */
#include "core/geometry/template_geometry.h"

#include <cmath>

namespace trevanox {

std::optional<TemplateSize> template_size(int cols, int rows, double ppm, double ppm_v, int model_scale)
{
    // A model scale of 0 or less is no model scale: real size.
    if (!(ppm > 0) || !(ppm_v > 0) || cols <= 0 || rows <= 0)
        return std::nullopt;
    TemplateSize t;
    t.width_m = cols / ppm;
    t.height_m = rows / ppm_v;
    // Evaluated as metres × 1000 / N, so the numbers match the project file's.
    t.width_mm = model_scale > 0 ? t.width_m * 1000 / model_scale : t.width_m * 1000;
    t.height_mm = model_scale > 0 ? t.height_m * 1000 / model_scale : t.height_m * 1000;
    // For 2000 columns at 100 pixels per metre and 1:50, this is 20, giving 0.2 mm per pixel and a
    // width of 400 mm.
    const double per_metre = model_scale > 0 ? 1000.0 / model_scale : 1000.0;
    t.mm_per_px_x = per_metre / ppm;
    t.mm_per_px_y = per_metre / ppm_v;
    // A tiny positive scale passes the first test but can still overflow these divisions to
    // infinity.
    if (!std::isfinite(t.width_mm) || !std::isfinite(t.height_mm) || !std::isfinite(t.mm_per_px_x) ||
        !std::isfinite(t.mm_per_px_y))
        return std::nullopt;
    return t;
}

std::optional<TemplateSize> template_size(const Project& project, std::optional<int> model_scale)
{
    if (!project.is_calibrated())
        return std::nullopt;
    const cv::Mat& image = project.active_image();
    return template_size(image.cols, image.rows, project.pixels_per_meter, project.ppm_v(),
                         model_scale.value_or(project.model_scale));
}

}  // namespace trevanox
