#pragma once
// Scales from reference distances, shared by the calibration, the reference
// adjustment and the known size.

#include <optional>

#include "core/number.h"
#include "core/project/rectify_flow.h"  // scale_from

namespace trevanox {

class Project;

// The angle in degrees (0 to 90) between the line a–b and the horizontal,
// or the vertical when `from_vertical`.
double axis_angle_deg(const Point& a, const Point& b, bool from_vertical);

// Both scales again from the reference points and lengths, and the
// measurements' distances with them.
void recompute_scales(Project& project);

}  // namespace trevanox
