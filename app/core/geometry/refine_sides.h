#pragma once
// The four sides of a clicked rectangle, each through its vanishing point:
// where the photograph has edges along a side near the clicks, the side
// follows them; elsewhere it follows the two clicks. The corners are where
// the sides meet. The uncertainty of the vanishing points and of each side's
// position carries into the rectangle's shape.

#include <array>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "core/geometry/shape_estimate.h"
#include "core/geometry/vanishing_points.h"

namespace trevanox {

struct RefinedSide {
    int direction = 0;      // 0: through the horizontal vanishing point, 1: the vertical one
    cv::Point2d pivot;      // a point of the side near its support (pixels)
    cv::Point2d normal;     // unit normal of the side at the pivot
    double sigma = 1.0;     // standard deviation of the side's position at the pivot, pixels
    bool supported = false; // the side lies along edges of the photograph
    std::vector<int> edges; // the supporting edges
};

struct RefinedQuad {
    bool valid = false;
    std::array<cv::Point2d, 4> corners;  // top-left, top-right, bottom-right, bottom-left
    std::array<RefinedSide, 4> sides;    // top, bottom, left, right
    std::array<VanishingFit, 2> vanishing;
    int sides_supported = 0;
};

// The sides and corners from the clicked corners (by role, pixels), the two
// vanishing points (horizontal, vertical) and the edges (lines and their
// points, pixels). An edge supports a side when it runs to the side's
// vanishing point, lies within `tolerance` pixels of the clicked side along
// its whole length and between its corners; among parallel edges near a side
// the nearest group with enough length is taken.
RefinedQuad refine_sides(const std::array<cv::Point2d, 4>& clicked, std::array<const VanishingFit*, 2> vanishing,
                         const std::vector<EdgeLine>& lines, const std::vector<std::vector<cv::Point2d>>& points,
                         const ImageFrame& frame, double tolerance);

// Standard deviation of the ratio that `estimator` gives for the quad, from
// the uncertainty of its vanishing points and sides (linearised by central
// differences of ± half a standard deviation). Absent where a moved quad has
// no estimate.
std::optional<double> quad_ratio_sigma(const RefinedQuad& quad, const AspectEstimator& estimator,
                                       const ImageFrame& frame);

}  // namespace trevanox
