#pragma once
// Angle and point helpers shared by the elements, the creation tools and the
// exports. Angles are degrees, counter-clockwise as seen on screen (image y
// grows downwards).

#include <cmath>
#include <numbers>
#include <vector>

#include "core/drawing/elements.h"
#include "core/number.h"

namespace trevanox {

inline double degrees(double radians) { return radians * (180.0 / std::numbers::pi); }
inline double radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

// Angle of (x, y) about (cx, cy) in (-180, 180]. Written as cy - y so that a
// point level with the centre gets +0.0 (to its right) or 180 (to its left),
// never -0.0 or -180.
inline double angle_of_point(double cx, double cy, double x, double y)
{
    return degrees(std::atan2(cy - y, x - cx));
}

// The point at `angle` degrees and distance `r` from (cx, cy).
inline Handle point_at_angle(double cx, double cy, double r, double angle)
{
    const double a = radians(angle);
    return Handle{cx + r * std::cos(a), cy - r * std::sin(a)};
}

// a mod 360 in [0, 360), also for negative a.
inline double mod_360(double a)
{
    double r = std::fmod(a, 360.0);
    if (r < 0.0)
        r += 360.0;
    if (r >= 360.0)  // a tiny negative remainder rounds up to 360
        r = 0.0;
    return r + 0.0;  // no -0.0
}

// A counter-clockwise sweep of 0 means the full turn, the integer 360.
inline Num full_turn_if_zero(double sweep)
{
    if (sweep == 0.0)
        return Num(360);
    return Num(sweep);
}

// Whether angle `a` lies on the sweep from `s` to `e` (all three in
// [0, 360)), counter-clockwise for span >= 0, clockwise otherwise; a sweep
// may pass 0 degrees.
inline bool angle_on_sweep(double a, double s, double e, double span)
{
    if (span >= 0.0)
        return s <= e ? (s <= a && a <= e) : (a >= s || a <= e);
    return e <= s ? (e <= a && a <= s) : (a >= e || a <= s);
}

// Points carried through a homography exactly as cv::perspectiveTransform
// maps double points.
std::vector<Handle> map_points(const Homography& h, const std::vector<Handle>& points);
Handle map_point(const Homography& h, double x, double y);

// Bounding box of a non-empty list of points.
BoundingBox box_around(const std::vector<Handle>& points);

}  // namespace trevanox
