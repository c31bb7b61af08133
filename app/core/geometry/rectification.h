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

#include "core/cancel.h"
#include "core/geometry/shape_estimate.h"
#include "core/number.h"

namespace trevanox {

using Homography = cv::Matx33d;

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

// Reference width and height in pixels. Without an image size, or when the
// estimate (estimate_aspect) settles on the plain size, the longer of each
// pair of opposite sides, truncated. Otherwise the plain area with the
// estimated ratio, rounded half to even and at least 10 pixels each way.
cv::Size compute_output_size(const OrderedCorners& corners, std::optional<cv::Size> image_size = std::nullopt,
                             const AspectOptions& options = {});

// The homography of a rectification, the size of its canvas, and where the
// reference rectangle lies on it.
struct RectificationGeometry {
    Homography homography;
    cv::Size output_size;
    cv::Point reference_origin;  // canvas pixel of the top-left corner
    cv::Size reference_size;     // W_ref x H_ref: its last column and row at origin + size - 1
    AspectEstimate aspect;       // what shaped the reference rectangle
};

// Everything of a rectification but the warp itself. The ordered corners go
// to (0, 0) ... (W_ref - 1, H_ref - 1), translated so that no part of the
// photograph lies left of or above the canvas. When a canvas side would be
// larger than kMaxWarpGrowth times the photograph's larger side, or larger
// than kMaxWarpSide, the canvas is clipped to a region around the reference
// rectangle, which keeps its full resolution: each side at most that bound,
// and the area at most kMaxWarpGrowth times the photograph's. Only a
// reference rectangle that itself exceeds the side bound is shrunk with the
// canvas (the scale is part of the homography). Absent for fewer or more than
// four corners, non-finite coordinates, an empty image size or one with a
// side beyond kMaxWarpSide, corners or a reference rectangle narrower or
// lower than 10 pixels, or a degenerate corner set (no invertible homography onto the
// reference rectangle).
std::optional<RectificationGeometry> rectification_geometry(cv::Size image_size, const PointList& corners,
                                                            const AspectOptions& options = {});

// The homography that rectify_full_image returns for a photograph of this
// size, bit for bit, without warping.
std::optional<Homography> rectification_homography(cv::Size image_size, const PointList& corners,
                                                   const AspectOptions& options = {});

// Which estimate rebuilds a stored canvas: the first of the options' own
// method, the guarded, the exact and the angle-ratio estimate whose
// rectification has exactly the size `canvas`; absent when none has. A known
// size in the options holds for every method.
std::optional<AspectMethod> method_for_canvas(cv::Size image_size, const PointList& corners, cv::Size canvas,
                                              const AspectOptions& options = {});

struct Rectification {
    cv::Mat image;            // the warped photograph, light grey where no source pixel falls
    Homography homography;    // exactly the one used for the warp: source pixels -> output pixels
    RectificationGeometry geometry;
};

// Warps the photograph with Lanczos interpolation. Absent wherever
// rectification_geometry is absent, and when the warp cannot be done (the
// output cannot be allocated or OpenCV refuses it). With a `cancelled`
// check the warp runs in bands of rows, the check asked before each, and
// throws Cancelled once it says stop.
std::optional<Rectification> rectify_full_image(const cv::Mat& image, const PointList& corners,
                                                const AspectOptions& options = {}, const CancelCheck& cancelled = {});

// The perspective warp of rectify_full_image into `size` (Lanczos, light grey
// border). Without a check it is one OpenCV call; with one, bands of rows
// with the check asked before each band (throws Cancelled).
cv::Mat warp_photo(const cv::Mat& image, const Homography& homography, cv::Size size,
                   const CancelCheck& cancelled = {});

// Maps points through a homography, in input order; results are doubles.
PointList transform_points(const PointList& pts, const Homography& h);

// A copy of columns x1 ... x2 - 1 and rows y1 ... y2 - 1, after limiting the
// coordinates to the image. Absent when the cut is narrower or lower than 10
// pixels (or the image is empty).
std::optional<cv::Mat> crop_image(const cv::Mat& image, int x1, int y1, int x2, int y2);

}  // namespace trevanox
