#pragma once
// Image geometry of the rectification, free of any user interface: ordering
// the four clicked corners, estimating the true width-to-height ratio of the
// rectangle they outline from its two vanishing points, warping the whole
// photograph so that this rectangle becomes upright and undistorted, mapping
// points through the resulting homography and cutting rectangles out of an
// image.
//
// The homography maps source-image pixels to pixels of the full rectified
// image (OpenCV's convention: homogeneous coordinates, x right, y down).

#include <array>
#include <optional>

#include <opencv2/core.hpp>

#include "core/number.h"

namespace trevanox {

using Homography = cv::Matx33d;

// Corners in the order top-left, top-right, bottom-right, bottom-left, in the
// single precision that getPerspectiveTransform takes.
using OrderedCorners = std::array<cv::Point2f, 4>;

// Largest side of a warp's source and output. OpenCV's remapping takes no
// side of 32767 pixels or more: the warp refuses such sources. Outputs stay
// below it as well, which also bounds their memory.
inline constexpr int kMaxWarpSide = 32766;

// The warped photograph may be at most this many times its larger side.
inline constexpr int kMaxWarpGrowth = 8;

// Orders four points so the warp does not depend on the click order:
// top-left has the smallest x + y, bottom-right the largest, top-right the
// smallest y - x, bottom-left the largest; ties go to the point that comes
// first. One point may take two roles. Sums are formed in single precision.
// Meant for exactly four points; other counts take the roles among the
// points given (no points: four zero points).
OrderedCorners order_points(const PointList& pts);

// Where the line p1-p2 meets the line p3-p4; absent when they are parallel.
std::optional<cv::Point2d> _line_intersection(cv::Point2d p1, cv::Point2d p2, cv::Point2d p3,
                                              cv::Point2d p4);

// Width / height of the real rectangle, from the two vanishing points: with
// the principal point at the image centre, their perpendicular directions give
// the focal length; the corners lifted onto the plane spanned by those
// directions give the sides' true lengths. Exact for a pinhole camera with
// square pixels. Absent when a pair of sides is parallel in the photograph,
// the vanishing points give no real focal length, or the corners do not lie
// on one side of the vanishing line.
std::optional<double> _estimate_aspect_ratio(const OrderedCorners& corners, cv::Size image_size);

// Reference width and height in pixels. Without an image size, or without a
// usable estimate (absent, or not strictly between 1/3 and 3), the longer of
// each pair of opposite sides, truncated. Otherwise the plain area with the
// estimated ratio, rounded half to even and at least 10 pixels each way.
cv::Size compute_output_size(const OrderedCorners& corners,
                             std::optional<cv::Size> image_size = std::nullopt);

// The homography of a rectification and the size of the canvas that holds
// the whole warped photograph.
struct RectificationGeometry {
    Homography homography;
    cv::Size output_size;
};

// Everything of a rectification but the warp itself. The ordered corners go
// to (0, 0) ... (W_ref - 1, H_ref - 1), translated so that no part of the
// photograph lies left of or above the canvas. A canvas side larger than
// kMaxWarpGrowth times the photograph's larger side, or larger than
// kMaxWarpSide, shrinks the whole canvas and its content proportionally; the
// scale is part of the homography. Absent for fewer or more than four
// corners, non-finite coordinates, an empty image size or one with a side
// beyond kMaxWarpSide, a reference rectangle narrower or lower than 10
// pixels, or a degenerate corner set (no invertible homography onto the
// reference rectangle).
std::optional<RectificationGeometry> rectification_geometry(cv::Size image_size,
                                                            const PointList& corners);

// The homography that rectify_full_image returns for a photograph of this
// size, bit for bit, without warping.
std::optional<Homography> rectification_homography(cv::Size image_size, const PointList& corners);

struct Rectification {
    cv::Mat image;            // the whole warped photograph, light grey where no source pixel falls
    Homography homography;    // exactly the one used for the warp: source pixels -> output pixels
};

// Warps the whole photograph with Lanczos interpolation. Absent wherever
// rectification_geometry is absent, and when the warp cannot be done (the
// output cannot be allocated or OpenCV refuses it).
std::optional<Rectification> rectify_full_image(const cv::Mat& image, const PointList& corners);

// Maps points through a homography, in input order; results are doubles.
PointList transform_points(const PointList& pts, const Homography& h);

// A copy of columns x1 ... x2 - 1 and rows y1 ... y2 - 1, after limiting the
// coordinates to the image. Absent when the cut is narrower or lower than 10
// pixels (or the image is empty).
std::optional<cv::Mat> crop_image(const cv::Mat& image, int x1, int y1, int x2, int y2);

}  // namespace trevanox
