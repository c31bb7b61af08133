/*
 * Estimates the width-to-height ratio of a photographed rectangle from its four ordered corners,
 * and how far that ratio moves when the corners do. Opposite sides give two vanishing points,
 * which fix the rectangle's plane and, unless a focal length is supplied, the camera's focal
 * length; the corners are then measured on that plane or by the angles between their rays. The
 * entry point tries these estimates by method, falls back when a ratio is absent or out of range,
 * and records source and uncertainty. Estimators are wrapped as functions of the corners alone, so
 * the sensitivity measurement can rerun them on nudged corners.
 */
#include "core/geometry/shape_estimate.h"

#include <algorithm>
#include <cmath>

namespace trevanox {

namespace {

cv::Point2d as_double(cv::Point2f p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// Cross product of two homogeneous 3-vectors.
cv::Vec3d cross(const cv::Vec3d& a, const cv::Vec3d& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Direction of the viewing ray through an image point, for a camera with
// focal length f (pixels) and principal point (cx, cy).
cv::Vec3d viewing_ray(cv::Point2d p, double cx, double cy, double f)
{
    return {(p.x - cx) / f, (p.y - cy) / f, 1.0};
}

// Both vanishing points, finite; absent when a pair of sides is parallel.
struct VanishingPoints {
    cv::Point2d horizontal;
    cv::Point2d vertical;
};

std::optional<VanishingPoints> vanishing_points(const OrderedCorners& corners)
{
    // The corners run clockwise from the top-left, so bottom-right comes before bottom-left; every
    // unpacking and index below relies on this order.
    const auto& [tl, tr, br, bl] = corners;
    const auto vh = _line_intersection(as_double(tl), as_double(tr), as_double(bl), as_double(br));
    const auto vv = _line_intersection(as_double(tl), as_double(bl), as_double(tr), as_double(br));
    if (!vh || !vv)
        return std::nullopt;
    return VanishingPoints{*vh, *vv};
}

// The focal length at which the two vanishing directions are perpendicular,
// with the principal point at (cx, cy); absent when no real one exists.
std::optional<double> focal_from(const VanishingPoints& v, double cx, double cy)
{
    // With offsets from the centre of (3000, 0) and (-3000, 5000) the dot product is -9000000, so
    // f is 3000. A dot product of zero or more, or NaN, has no real focal length and is refused.
    const double f2 = -((v.horizontal.x - cx) * (v.vertical.x - cx) + (v.horizontal.y - cy) * (v.vertical.y - cy));
    if (!(f2 > 0.0))
        return std::nullopt;
    return std::sqrt(f2);
}

// The camera the vanishing points imply: principal point at the image centre,
// focal length from the perpendicular vanishing directions.
struct ImpliedCamera {
    VanishingPoints vanishing;
    double cx = 0.0;
    double cy = 0.0;
    double f = 0.0;
};

std::optional<ImpliedCamera> implied_camera(const OrderedCorners& corners, cv::Size image_size)
{
    const auto v = vanishing_points(corners);
    if (!v)
        return std::nullopt;
    // Dividing by 2.0 keeps the half pixel of odd sizes: a width of 4001 gives 2000.5. The focal
    // length stays 0 until it has been found below.
    ImpliedCamera camera{*v, image_size.width / 2.0, image_size.height / 2.0};
    const auto f = focal_from(*v, camera.cx, camera.cy);
    if (!f)
        return std::nullopt;
    camera.f = *f;
    return camera;
}

// The rectangle's plane holds both vanishing directions (camera coordinates).
// Lift the corners along their viewing rays onto that plane (at an arbitrary
// distance) and measure the sides there.
std::optional<double> lifted_ratio(const OrderedCorners& corners, double cx, double cy, double f,
                                   const cv::Vec3d& dir_h, const cv::Vec3d& dir_v)
{
    // Only the direction of the normal matters: its length scales all lifted corners alike and
    // cancels in the ratio. If the two directions coincide the normal is zero and the first corner
    // is refused in the loop.
    const cv::Vec3d normal = cross(dir_h, dir_v);
    std::array<cv::Vec3d, 4> lifted;
    double first_side = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const cv::Vec3d ray = viewing_ray(as_double(corners[i]), cx, cy, f);
        const double along = normal.dot(ray);
        // A corner on the vanishing line, or corners on both sides of it, is
        // no view of a rectangle.
        if (!(std::abs(along) > 0.0) || (i > 0 && (along > 0.0) != (first_side > 0.0)))
            return std::nullopt;
        if (i == 0)
            first_side = along;
        // Puts the corner on the plane where normal · X = 1. When all four values are negative the
        // whole figure is mirrored through the camera, which leaves its side lengths unchanged.
        lifted[i] = ray / along;
    }
    // Opposite lifted sides are parallel because the plane holds both vanishing directions, so
    // each pair differs by rounding only. With a focal length that does not fit the view, the
    // figure is a parallelogram without right angles, and still yields a ratio.
    const double width = (cv::norm(lifted[1] - lifted[0]) + cv::norm(lifted[2] - lifted[3])) / 2.0;
    const double height = (cv::norm(lifted[3] - lifted[0]) + cv::norm(lifted[2] - lifted[1])) / 2.0;
    const double ratio = width / height;
    // The division comes first, so a zero height shows up here as infinity or NaN and is refused
    // along with a zero width.
    if (!(height > 0.0) || !std::isfinite(ratio) || !(ratio > 0.0))
        return std::nullopt;
    return ratio;
}

// Line through two points, scaled so that its normal has unit length.
cv::Vec3d line_through(cv::Point2f a, cv::Point2f b)
{
    const cv::Vec3d l = cross({a.x, a.y, 1.0}, {b.x, b.y, 1.0});
    const double n = std::hypot(l[0], l[1]);
    // Coincident points give a zero normal; the line is then returned unscaled rather than divided
    // by zero.
    return n > 0.0 ? l / n : l;
}

// The vanishing point of two lines, homogeneous and of unit length: a point
// at infinity (third coordinate 0) for parallel lines.
cv::Vec3d homogeneous_meet(const cv::Vec3d& l1, const cv::Vec3d& l2)
{
    const cv::Vec3d p = cross(l1, l2);
    const double n = cv::norm(p);
    return n > 0.0 ? p / n : p;
}

// Camera direction of a homogeneous image point.
cv::Vec3d direction_of(const cv::Vec3d& p, double cx, double cy, double f)
{
    // For a point at infinity p[2] is 0, the principal point drops out, and the result is a
    // direction parallel to the image plane.
    return {(p[0] - cx * p[2]) / f, (p[1] - cy * p[2]) / f, p[2]};
}

double angle_between(const cv::Vec3d& a, const cv::Vec3d& b)
{
    const double c = a.dot(b) / (cv::norm(a) * cv::norm(b));
    // Rounding can push the cosine of nearly equal rays slightly above 1, where acos would return
    // NaN.
    return std::acos(std::clamp(c, -1.0, 1.0));
}

bool usable(std::optional<double> ratio)
{
    // Both bounds are exclusive, and a NaN ratio fails the comparisons too.
    return ratio && *ratio > kMinAspect && *ratio < kMaxAspect;
}

double plain_ratio(const OrderedCorners& corners)
{
    const auto& [tl, tr, br, bl] = corners;
    const auto length = [](cv::Point2f a, cv::Point2f b) { return cv::norm(as_double(b) - as_double(a)); };
    const double width = std::max(length(tl, tr), length(bl, br));
    const double height = std::max(length(tl, bl), length(tr, br));
    // Sides of 400 and 500 across and 300 and 250 down give 500 / 300, about 1.67. A zero height
    // gives 1.0, so this last resort has an answer even for collapsed corners.
    return height > 0.0 ? width / height : 1.0;
}

}  // namespace

// A known size is certain, whereas any fallback is uncertain however small its sigma. Otherwise
// sigma is judged relative to the ratio, and the negated comparison makes a NaN count as
// uncertain.
bool AspectEstimate::uncertain() const
{
    if (source == AspectSource::Known)
        return false;
    if (fell_back || !sigma)
        return true;
    return !(*sigma <= kAspectGuardThreshold * ratio);
}

std::optional<cv::Point2d> _line_intersection(cv::Point2d p1, cv::Point2d p2, cv::Point2d p3,
                                              cv::Point2d p4)
{
    const cv::Vec3d line1 = cross({p1.x, p1.y, 1.0}, {p2.x, p2.y, 1.0});
    const cv::Vec3d line2 = cross({p3.x, p3.y, 1.0}, {p4.x, p4.y, 1.0});
    const cv::Vec3d meet = cross(line1, line2);
    // This coordinate is the product of both segment lengths and the sine of their angle, so it
    // also vanishes when two points coincide. Directions (100, 0) and (100, 1) give 100: nearly
    // parallel sides still meet, only far away.
    if (std::abs(meet[2]) < 1e-10)
        return std::nullopt;
    return cv::Point2d(meet[0] / meet[2], meet[1] / meet[2]);
}

std::optional<double> _estimate_aspect_ratio(const OrderedCorners& corners, cv::Size image_size)
{
    const auto c = implied_camera(corners, image_size);
    if (!c)
        return std::nullopt;
    return lifted_ratio(corners, c->cx, c->cy, c->f, viewing_ray(c->vanishing.horizontal, c->cx, c->cy, c->f),
                        viewing_ray(c->vanishing.vertical, c->cx, c->cy, c->f));
}

std::optional<double> _focal_from_vanishing_points(const OrderedCorners& corners, cv::Size image_size)
{
    const auto c = implied_camera(corners, image_size);
    return c ? std::optional<double>(c->f) : std::nullopt;
}

// Divides the mean angles that opposite sides subtend at the camera instead of lengths on the
// plane, so it only approximates the side ratio. It needs the implied camera, hence finite
// vanishing points, but does not test the corners against the vanishing line.
std::optional<double> _estimate_aspect_ratio_angles(const OrderedCorners& corners, cv::Size image_size)
{
    const auto c = implied_camera(corners, image_size);
    if (!c)
        return std::nullopt;
    std::array<cv::Vec3d, 4> ray;
    for (std::size_t i = 0; i < corners.size(); ++i)
        ray[i] = viewing_ray(as_double(corners[i]), c->cx, c->cy, c->f);
    const auto& [tl, tr, br, bl] = ray;
    const double a_h = (angle_between(tl, tr) + angle_between(bl, br)) / 2.0;
    const double a_v = (angle_between(tl, bl) + angle_between(tr, br)) / 2.0;
    if (a_v < 1e-10)
        return std::nullopt;
    return a_h / a_v;
}

std::optional<double> _estimate_aspect_ratio_with_focal(const OrderedCorners& corners, cv::Size image_size,
                                                        double focal_px)
{
    if (!(focal_px > 0.0) || !std::isfinite(focal_px))
        return std::nullopt;
    const auto& [tl, tr, br, bl] = corners;
    // Homogeneous points let parallel sides through, which the implied camera cannot handle. An
    // upright 100 x 50 rectangle has horizontal vanishing point (-1, 0, 0) and gets the ratio 2 at
    // any focal length.
    const cv::Vec3d vh = homogeneous_meet(line_through(tl, tr), line_through(bl, br));
    const cv::Vec3d vv = homogeneous_meet(line_through(tl, bl), line_through(tr, br));
    const double cx = image_size.width / 2.0;
    const double cy = image_size.height / 2.0;
    return lifted_ratio(corners, cx, cy, focal_px, direction_of(vh, cx, cy, focal_px),
                        direction_of(vv, cx, cy, focal_px));
}

double assumed_focal_px(cv::Size image_size)
{
    // A 4000 x 3000 photograph gets 3200 pixels; orientation makes no difference.
    return 0.8 * std::max(image_size.width, image_size.height);
}

std::optional<double> aspect_sensitivity(const AspectEstimator& estimate, const OrderedCorners& corners,
                                         double click_px)
{
    // The unmoved corners must have an estimate too; below, a single nudge without one leaves the
    // whole sensitivity absent.
    if (!estimate(corners))
        return std::nullopt;
    double sum = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        for (int axis = 0; axis < 2; ++axis) {
            OrderedCorners lo = corners, hi = corners;
            (axis == 0 ? lo[i].x : lo[i].y) -= 0.5f;
            (axis == 0 ? hi[i].x : hi[i].y) += 0.5f;
            const auto a = estimate(lo);
            const auto b = estimate(hi);
            if (!a || !b)
                return std::nullopt;
            const double derivative = *b - *a;  // per pixel: the two lie one pixel apart
            sum += derivative * derivative;
        }
    }
    // The eight coordinates count as independent errors of click_px each. If every derivative were
    // 0.01, the root would be about 0.028 per pixel of click error.
    return std::sqrt(sum) * click_px;
}

std::optional<AspectEstimator> aspect_estimator(AspectSource source, cv::Size image_size,
                                                const AspectOptions& options)
{
    AspectEstimator estimator;
    switch (source) {
    case AspectSource::Lifted:
        estimator = [image_size](const OrderedCorners& c) { return _estimate_aspect_ratio(c, image_size); };
        break;
    case AspectSource::Angles:
        estimator = [image_size](const OrderedCorners& c) { return _estimate_aspect_ratio_angles(c, image_size); };
        break;
    case AspectSource::AssumedFocal:
    case AspectSource::GivenFocal: {
        // Both sources share this branch: a focal length in the options wins under either name,
        // and the assumed one applies only without it.
        const double focal = options.focal_px.value_or(assumed_focal_px(image_size));
        estimator = [image_size, focal](const OrderedCorners& c) {
            return _estimate_aspect_ratio_with_focal(c, image_size, focal);
        };
        break;
    }
    case AspectSource::Plain:
    case AspectSource::Known:
        // These two have no camera estimate to wrap, so callers must check for absence before
        // dereferencing.
        return std::nullopt;
    }
    if (!options.principal_point)
        return estimator;
    // The estimates take the principal point at the image centre: move the
    // corners so that the given one lands there.
    const cv::Point2d shift = cv::Point2d(image_size.width / 2.0, image_size.height / 2.0) - *options.principal_point;
    // Captured by value, so the estimator stays usable after the options are gone. With the centre
    // at (2000, 1500) and a principal point of (2010, 1490), the shift is (-10, 10) and corner
    // (500, 600) becomes (490, 610).
    return [estimator, shift](const OrderedCorners& c) {
        OrderedCorners moved;
        for (std::size_t i = 0; i < c.size(); ++i)
            moved[i] = cv::Point2f(static_cast<float>(c[i].x + shift.x), static_cast<float>(c[i].y + shift.y));
        return estimator(moved);
    };
}

AspectEstimate estimate_aspect(const OrderedCorners& corners, cv::Size image_size, const AspectOptions& options)
{
    AspectEstimate result;
    if (options.known_size_m) {
        const double w = options.known_size_m->width;
        const double h = options.known_size_m->height;
        // A size with a zero, negative or NaN side is ignored, and the ratio is estimated as if
        // none had been given.
        if (w > 0.0 && h > 0.0 && std::isfinite(w / h)) {
            result.ratio = w / h;
            result.sigma = 0.0;
            result.source = AspectSource::Known;
            return result;
        }
    }

    // Writes to the result only when the ratio is usable, so a failed attempt leaves the earlier
    // values in place for the next step to replace.
    const auto with_source = [&](const AspectEstimator& estimator, AspectSource source) {
        const auto ratio = estimator(corners);
        if (!usable(ratio))
            return false;
        result.ratio = *ratio;
        result.sigma = aspect_sensitivity(estimator, corners, options.click_px);
        result.source = source;
        return true;
    };
    // Dereferencing is sound here because these three sources always yield an estimator.
    const AspectEstimator exact = *aspect_estimator(AspectSource::Lifted, image_size, options);
    const AspectEstimator angles = *aspect_estimator(AspectSource::Angles, image_size, options);
    const AspectEstimator assumed = *aspect_estimator(AspectSource::AssumedFocal, image_size, options);

    switch (options.method) {
    case AspectMethod::Exact:
        if (with_source(exact, AspectSource::Lifted))
            return result;
        break;
    case AspectMethod::Angles:
        if (with_source(angles, AspectSource::Angles))
            return result;
        break;
    case AspectMethod::Guarded:
        // A given focal length replaces the exact estimate altogether, and its sigma is not held
        // against the threshold. If it fails, the plain ratio follows directly.
        if (options.focal_px) {
            if (with_source(assumed, AspectSource::GivenFocal))
                return result;
            result.fell_back = true;
            break;
        }
        if (with_source(exact, AspectSource::Lifted)) {
            // An exact ratio that is too sensitive, or has no sigma, is not returned; its values
            // are overwritten by the assumed-focal estimate or, failing that, by the plain ratio.
            if (result.sigma && *result.sigma <= kAspectGuardThreshold * result.ratio)
                return result;
        }
        result.fell_back = true;
        if (with_source(assumed, AspectSource::AssumedFocal))
            return result;
        break;
    }
    // Reached from every method once its estimates have failed. Ratio, source and sigma must all
    // be replaced here, since a rejected exact estimate may still be stored in them.
    result.fell_back = true;
    result.ratio = plain_ratio(corners);
    result.source = AspectSource::Plain;
    result.sigma = aspect_sensitivity([](const OrderedCorners& c) { return std::optional<double>(plain_ratio(c)); },
                                      corners, options.click_px);
    return result;
}

}  // namespace trevanox
