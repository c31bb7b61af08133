#pragma once
// The true width-to-height ratio of a rectangle seen in perspective, from its
// four corners in a photograph: the exact estimate (corners lifted onto the
// plane of the two vanishing directions), the angle-ratio estimate, lifting
// with a given focal length, how sensitive an estimate is to the clicks, and
// the guarded choice among them that the rectification uses.
//
// Every function takes the corners and the image size as plain values and
// never looks at pixels, so corners from an undistorted (pinhole) view can be
// passed as they are.

#include <array>
#include <functional>
#include <optional>

#include <opencv2/core.hpp>

namespace trevanox {

// Corners in the order top-left, top-right, bottom-right, bottom-left, in the
// single precision that getPerspectiveTransform takes.
using OrderedCorners = std::array<cv::Point2f, 4>;

// The rule by which a project's reference rectangle takes its shape.
enum class AspectMethod {
    Guarded,  // the exact estimate where the clicks decide it well, else a stable fallback
    Exact,    // the exact estimate without the guard (images made by earlier versions)
    Angles,   // the ratio of the angles the sides subtend (images of other programs)
};

// Which estimate shaped a reference rectangle.
enum class AspectSource {
    Plain,         // the longer of each pair of opposite sides
    Lifted,        // exact: focal length from the vanishing points
    Angles,        // ratio of the angles the sides subtend
    AssumedFocal,  // lifted with an assumed focal length
    GivenFocal,    // lifted with the camera's known focal length
    Known,         // the user's own width and height
};

struct AspectOptions {
    AspectMethod method = AspectMethod::Guarded;
    // The camera's focal length in pixels when known (EXIF); otherwise the
    // fallback assumes assumed_focal_px.
    std::optional<double> focal_px;
    // The real width and height of the rectangle (metres): the ratio is then
    // exactly theirs and nothing is estimated.
    std::optional<cv::Size2d> known_size_m;
    // The corners' uncertainty per coordinate, in pixels, that the estimate's
    // standard deviation (and so the guard) is computed for: 1 for clicked
    // corners; smaller for corners refined from the photograph's edges.
    double click_px = 1.0;
    // The camera's principal point, in pixels of the image the corners are
    // in, where the photograph determined it (the centre of a lens fitted
    // from its edges); otherwise the image centre is taken.
    std::optional<cv::Point2d> principal_point;
};

struct AspectEstimate {
    // Width / height that shapes the reference rectangle; for Plain the ratio
    // of the plain sides.
    double ratio = 1.0;
    // Standard deviation of that ratio for the corners' uncertainty
    // (AspectOptions::click_px: 1 pixel per coordinate for clicks); absent
    // when a slightly moved corner gives no estimate at all. Zero for a known
    // size.
    std::optional<double> sigma;
    AspectSource source = AspectSource::Plain;
    // The exact estimate was asked for but distrusted or absent.
    bool fell_back = false;

    // Whether the shape should be called a guess: a fallback, or an estimate
    // whose relative uncertainty is above the guard's threshold or undefined.
    bool uncertain() const;
};

// Relative click sensitivity (sigma / ratio) above which the guard no longer
// trusts the exact estimate. Tuned on synthetic views (bench_shape_accuracy):
// 3 % gives up too many good estimates, 20 % lets runaways through at 2 px
// of click noise.
inline constexpr double kAspectGuardThreshold = 0.10;

// Estimates outside 1/3 ... 3 (exclusive) are not used.
inline constexpr double kMinAspect = 0.3333333333333333;
inline constexpr double kMaxAspect = 3.0;

// Where the line p1-p2 meets the line p3-p4; absent when they are parallel.
std::optional<cv::Point2d> _line_intersection(cv::Point2d p1, cv::Point2d p2, cv::Point2d p3,
                                              cv::Point2d p4);

// The exact estimate: with the principal point at the image centre, the
// perpendicular vanishing directions give the focal length; the corners lifted
// onto the plane spanned by those directions give the sides' true lengths.
// Exact for a pinhole camera with square pixels. Absent when a pair of sides
// is parallel in the photograph, the vanishing points give no real focal
// length, or the corners do not lie on one side of the vanishing line.
std::optional<double> _estimate_aspect_ratio(const OrderedCorners& corners, cv::Size image_size);

// The focal length (pixels) at which the two vanishing directions are
// perpendicular, with the principal point at the image centre; absent when a
// pair of sides is parallel or no real focal length exists.
std::optional<double> _focal_from_vanishing_points(const OrderedCorners& corners, cv::Size image_size);

// The angle-ratio estimate: focal length as above, then the mean angle the
// horizontal sides subtend at the camera divided by the mean angle of the
// vertical sides. Absent where the focal length is, or for a zero vertical angle.
std::optional<double> _estimate_aspect_ratio_angles(const OrderedCorners& corners, cv::Size image_size);

// Lifting with a given focal length (pixels). The vanishing points are taken
// homogeneously, so parallel sides (one-point perspective, a frontal view)
// are handled as well. Absent for a non-positive focal length or corners on
// both sides of the vanishing line.
std::optional<double> _estimate_aspect_ratio_with_focal(const OrderedCorners& corners, cv::Size image_size,
                                                        double focal_px);

// The focal length assumed when none is known: 0.8 times the longer side
// (a normal lens of about 29 mm in 35 mm film terms).
double assumed_focal_px(cv::Size image_size);

using AspectEstimator = std::function<std::optional<double>(const OrderedCorners&)>;

// The estimator behind a source as estimate_aspect uses it (the options'
// focal length and principal point); absent where nothing is estimated
// (plain, known).
std::optional<AspectEstimator> aspect_estimator(AspectSource source, cv::Size image_size,
                                                const AspectOptions& options);

// Standard deviation of an estimate for independent click errors of
// `click_px` in each of the eight coordinates, from central differences of
// +-0.5 pixels. Absent when the estimate or one of the moved evaluations is absent.
std::optional<double> aspect_sensitivity(const AspectEstimator& estimate, const OrderedCorners& corners,
                                         double click_px = 1.0);

// The ratio that shapes the reference rectangle, by `options.method`. Guarded:
// with a known focal length, lifting with it (stable in every view, frontal
// and one-point included); otherwise the exact estimate when it lies within
// 1/3 ... 3 and its relative sensitivity is at most kAspectGuardThreshold,
// else lifting with the assumed focal length; otherwise the plain size. Exact and Angles
// use their estimate within 1/3 ... 3 and the plain size otherwise. A known
// size overrides every method.
AspectEstimate estimate_aspect(const OrderedCorners& corners, cv::Size image_size,
                               const AspectOptions& options = {});

}  // namespace trevanox
