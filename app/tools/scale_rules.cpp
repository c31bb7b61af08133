/*
 * Gives the tilt of a line against an axis and brings a project's scales and measured distances
 * into line with its references.
 */
#include "tools/scale_rules.h"

#include <cmath>

#include "core/project/project.h"

namespace trevanox {

double axis_angle_deg(const Point& a, const Point& b, bool from_vertical)
{
    // Absolute differences make the order of a and b irrelevant: (0, 0) to (-3, 3) gives 45 either
    // way.
    const double dx = std::abs(double(b.x) - double(a.x));
    const double dy = std::abs(double(b.y) - double(a.y));
    const double from_horizontal = std::atan2(dy, dx) * 180.0 / M_PI;
    return from_vertical ? 90.0 - from_horizontal : from_horizontal;
}

void recompute_scales(Project& project)
{
    // Without two points or a usable result the old scale stays.
    if (project.reference_points.size() == 2)
        if (const auto scale = scale_from(distance(project.reference_points[0], project.reference_points[1]),
                                          project.reference_length_m))
            project.pixels_per_meter = *scale;
    if (project.is_anisotropic() && project.reference_points_v.size() == 2)
        if (const auto scale = scale_from(distance(project.reference_points_v[0], project.reference_points_v[1]),
                                          project.reference_length_m_v))
            project.pixels_per_meter_v = *scale;
    // Last, because the distances depend on both scales.
    project.update_measurement_distances();
}

}  // namespace trevanox
