#include "core/rectification.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace trevanox {

namespace {

// Lower bound of a usable aspect estimate; the double nearest to 1/3.
constexpr double kMinAspect = 0.3333333333333333;
constexpr double kMaxAspect = 3.0;
constexpr int kMinReferenceSide = 10;
constexpr int kMinCropSide = 10;

cv::Point2d as_double(cv::Point2f p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// Cross product of two homogeneous 3-vectors.
cv::Vec3d cross(const cv::Vec3d& a, const cv::Vec3d& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Truncates a non-negative length to an int without overflow (NaN gives 0).
int truncate_length(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// Rounds half to even (the default rounding mode) into an int without overflow.
int round_length(double value)
{
    return truncate_length(std::nearbyint(value));
}

// Direction of the viewing ray through an image point, for a camera with
// focal length f (pixels) and principal point (cx, cy).
cv::Vec3d viewing_ray(cv::Point2d p, double cx, double cy, double f)
{
    return {(p.x - cx) / f, (p.y - cy) / f, 1.0};
}

bool is_finite(const Homography& h)
{
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(h.val[i]))
            return false;
    return true;
}

// Whether h is a usable homography that takes the corners onto the targets.
// getPerspectiveTransform answers a degenerate corner set (a point in two
// roles, three points on one line) with a singular matrix instead of failing.
bool maps_onto(const Homography& h, const OrderedCorners& corners, const cv::Point2f (&targets)[4])
{
    if (!is_finite(h) || !(std::abs(cv::determinant(h)) > 0.0))
        return false;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const cv::Vec3d q = h * cv::Vec3d(corners[i].x, corners[i].y, 1.0);
        if (!(std::abs(q[2]) > 0.0))
            return false;
        const cv::Point2d mapped(q[0] / q[2], q[1] / q[2]);
        if (!(cv::norm(mapped - as_double(targets[i])) < 0.5))
            return false;
    }
    return true;
}

}  // namespace

OrderedCorners order_points(const PointList& pts)
{
    OrderedCorners ordered{};
    if (pts.empty())
        return ordered;
    std::vector<cv::Point2f> p;
    p.reserve(pts.size());
    for (const Point& q : pts)
        p.emplace_back(static_cast<float>(q.x.value()), static_cast<float>(q.y.value()));

    std::size_t tl = 0, br = 0, tr = 0, bl = 0;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const float s = p[i].x + p[i].y;
        const float d = p[i].y - p[i].x;
        // Strict comparisons: on a tie the earlier point keeps the role.
        if (s < p[tl].x + p[tl].y)
            tl = i;
        if (s > p[br].x + p[br].y)
            br = i;
        if (d < p[tr].y - p[tr].x)
            tr = i;
        if (d > p[bl].y - p[bl].x)
            bl = i;
    }
    ordered[0] = p[tl];
    ordered[1] = p[tr];
    ordered[2] = p[br];
    ordered[3] = p[bl];
    return ordered;
}

std::optional<cv::Point2d> _line_intersection(cv::Point2d p1, cv::Point2d p2, cv::Point2d p3,
                                              cv::Point2d p4)
{
    const cv::Vec3d line1 = cross({p1.x, p1.y, 1.0}, {p2.x, p2.y, 1.0});
    const cv::Vec3d line2 = cross({p3.x, p3.y, 1.0}, {p4.x, p4.y, 1.0});
    const cv::Vec3d meet = cross(line1, line2);
    if (std::abs(meet[2]) < 1e-10)
        return std::nullopt;
    return cv::Point2d(meet[0] / meet[2], meet[1] / meet[2]);
}

std::optional<double> _estimate_aspect_ratio(const OrderedCorners& corners, cv::Size image_size)
{
    const auto& [tl, tr, br, bl] = corners;
    const auto vh = _line_intersection(as_double(tl), as_double(tr), as_double(bl), as_double(br));
    const auto vv = _line_intersection(as_double(tl), as_double(bl), as_double(tr), as_double(br));
    if (!vh || !vv)
        return std::nullopt;

    // The vanishing directions of a rectangle's sides are perpendicular.
    const double cx = image_size.width / 2.0;
    const double cy = image_size.height / 2.0;
    const double f2 = -((vh->x - cx) * (vv->x - cx) + (vh->y - cy) * (vv->y - cy));
    if (!(f2 > 0.0))
        return std::nullopt;
    const double f = std::sqrt(f2);

    // The rectangle's plane holds both vanishing directions. Lift the corners
    // along their viewing rays onto that plane (at an arbitrary distance) and
    // measure the sides there.
    const cv::Vec3d normal = cross(viewing_ray(*vh, cx, cy, f), viewing_ray(*vv, cx, cy, f));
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
        lifted[i] = ray / along;
    }
    const double width = (cv::norm(lifted[1] - lifted[0]) + cv::norm(lifted[2] - lifted[3])) / 2.0;
    const double height = (cv::norm(lifted[3] - lifted[0]) + cv::norm(lifted[2] - lifted[1])) / 2.0;
    const double ratio = width / height;
    if (!(height > 0.0) || !std::isfinite(ratio))
        return std::nullopt;
    return ratio;
}

cv::Size compute_output_size(const OrderedCorners& corners, std::optional<cv::Size> image_size)
{
    const auto& [tl, tr, br, bl] = corners;
    const auto length = [](cv::Point2f a, cv::Point2f b) { return cv::norm(as_double(b) - as_double(a)); };
    const int width = truncate_length(std::max(length(tl, tr), length(bl, br)));
    const int height = truncate_length(std::max(length(tl, bl), length(tr, br)));
    if (!image_size)
        return {width, height};

    const auto ratio = _estimate_aspect_ratio(corners, *image_size);
    if (!ratio || !(*ratio > kMinAspect && *ratio < kMaxAspect))
        return {width, height};

    // Keep the plain area, take the shape from the estimate.
    const double area = static_cast<double>(width) * static_cast<double>(height);
    const double h = std::sqrt(area / *ratio);
    const double w = *ratio * h;
    return {std::max(kMinReferenceSide, round_length(w)), std::max(kMinReferenceSide, round_length(h))};
}

std::optional<RectificationGeometry> rectification_geometry(cv::Size image_size, const PointList& corners)
{
    if (corners.size() != 4 || image_size.width <= 0 || image_size.height <= 0)
        return std::nullopt;
    // OpenCV's warp refuses sources with a side beyond this as well.
    if (image_size.width > kMaxWarpSide || image_size.height > kMaxWarpSide)
        return std::nullopt;
    const OrderedCorners ordered = order_points(corners);
    for (const cv::Point2f& p : ordered)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return std::nullopt;

    const cv::Size ref = compute_output_size(ordered, image_size);
    if (ref.width < kMinReferenceSide || ref.height < kMinReferenceSide)
        return std::nullopt;

    try {
        // Corners onto the reference rectangle, last column and row at W - 1, H - 1.
        const float right = static_cast<float>(ref.width - 1);
        const float bottom = static_cast<float>(ref.height - 1);
        const cv::Point2f target[4] = {{0.f, 0.f}, {right, 0.f}, {right, bottom}, {0.f, bottom}};
        const Homography m = cv::getPerspectiveTransform(ordered.data(), target);
        if (!maps_onto(m, ordered, target))
            return std::nullopt;

        // Where the photograph lands.
        const double w = image_size.width;
        const double h = image_size.height;
        const std::vector<cv::Point2d> photo = {{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}};
        std::vector<cv::Point2d> mapped;
        cv::perspectiveTransform(photo, mapped, m);
        double x_min = mapped[0].x, x_max = mapped[0].x, y_min = mapped[0].y, y_max = mapped[0].y;
        for (const cv::Point2d& p : mapped) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return std::nullopt;
            x_min = std::min(x_min, p.x);
            x_max = std::max(x_max, p.x);
            y_min = std::min(y_min, p.y);
            y_max = std::max(y_max, p.y);
        }
        // The canvas holds the photograph and the reference rectangle. For
        // corners inside the photograph the rectangle lies within the warped
        // photograph anyway; corners outside it (or a vanishing line crossing
        // it) must cut off neither.
        x_min = std::floor(std::min(x_min, 0.0));
        y_min = std::floor(std::min(y_min, 0.0));
        x_max = std::ceil(std::max(x_max, static_cast<double>(ref.width - 1)));
        y_max = std::ceil(std::max(y_max, static_cast<double>(ref.height - 1)));
        const double offset_x = 0.0 - x_min;  // never -0
        const double offset_y = 0.0 - y_min;
        const double out_w = x_max - x_min;
        const double out_h = y_max - y_min;
        const Homography t(1.0, 0.0, offset_x, 0.0, 1.0, offset_y, 0.0, 0.0, 1.0);
        Homography homography = t * m;

        // Bound the canvas: shrink it together with its content.
        const double bound =
            std::min(static_cast<double>(kMaxWarpGrowth) * std::max(w, h), static_cast<double>(kMaxWarpSide));
        const double longest = std::max(out_w, out_h);
        cv::Size size;
        if (longest > bound) {
            const double s = bound / longest;
            const Homography scale(s, 0.0, 0.0, 0.0, s, 0.0, 0.0, 0.0, 1.0);
            homography = scale * homography;
            // The longer side takes the bound exactly; the shorter side is
            // rounded up so that the shrunken photograph stays whole.
            const auto shorter = [&](double side) {
                return static_cast<int>(std::clamp(std::ceil(side * s - 1e-9), 1.0, bound));
            };
            const int bound_side = static_cast<int>(bound);
            size = out_w >= out_h ? cv::Size(bound_side, shorter(out_h)) : cv::Size(shorter(out_w), bound_side);
        } else {
            size = cv::Size(static_cast<int>(out_w), static_cast<int>(out_h));
        }
        if (size.width < 1 || size.height < 1 || !is_finite(homography))
            return std::nullopt;
        return RectificationGeometry{homography, size};
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

std::optional<Homography> rectification_homography(cv::Size image_size, const PointList& corners)
{
    const auto geometry = rectification_geometry(image_size, corners);
    if (!geometry)
        return std::nullopt;
    return geometry->homography;
}

std::optional<Rectification> rectify_full_image(const cv::Mat& image, const PointList& corners)
{
    if (image.empty())
        return std::nullopt;
    const auto geometry = rectification_geometry(image.size(), corners);
    if (!geometry)
        return std::nullopt;
    try {
        Rectification result{cv::Mat(), geometry->homography};
        cv::warpPerspective(image, result.image, cv::Mat(geometry->homography), geometry->output_size,
                            cv::INTER_LANCZOS4, cv::BORDER_CONSTANT, cv::Scalar(200, 200, 200));
        return result;
    } catch (const cv::Exception&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

PointList transform_points(const PointList& pts, const Homography& h)
{
    if (pts.empty())
        return {};
    std::vector<cv::Point2d> src;
    src.reserve(pts.size());
    for (const Point& p : pts)
        src.emplace_back(p.x.value(), p.y.value());
    std::vector<cv::Point2d> dst;
    cv::perspectiveTransform(src, dst, h);
    PointList out;
    out.reserve(dst.size());
    for (const cv::Point2d& p : dst)
        out.push_back({Num(p.x), Num(p.y)});
    return out;
}

std::optional<cv::Mat> crop_image(const cv::Mat& image, int x1, int y1, int x2, int y2)
{
    const int w = image.cols;
    const int h = image.rows;
    if (image.empty() || w <= 0 || h <= 0)
        return std::nullopt;
    x1 = std::clamp(x1, 0, w - 1);
    y1 = std::clamp(y1, 0, h - 1);
    x2 = std::clamp(x2, 0, w);
    y2 = std::clamp(y2, 0, h);
    if (x2 - x1 < kMinCropSide || y2 - y1 < kMinCropSide)
        return std::nullopt;
    return image(cv::Rect(x1, y1, x2 - x1, y2 - y1)).clone();
}

}  // namespace trevanox
