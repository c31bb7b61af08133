#include "core/geometry/rectification.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/geometry/corner_roles.h"

namespace trevanox {

namespace {

constexpr int kMinReferenceSide = 10;
constexpr int kMinCropSide = 10;

cv::Point2d as_double(cv::Point2f p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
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

    const std::array<std::size_t, 4> roles = corner_role_indices(p);
    for (int r = 0; r < 4; ++r)
        ordered[r] = p[roles[r]];
    return ordered;
}

namespace {

// The reference size for an estimate: the plain size, or the plain area in
// the estimated shape.
cv::Size shaped_size(const OrderedCorners& corners, const std::optional<AspectEstimate>& aspect)
{
    const auto& [tl, tr, br, bl] = corners;
    const auto length = [](cv::Point2f a, cv::Point2f b) { return cv::norm(as_double(b) - as_double(a)); };
    const int width = truncate_length(std::max(length(tl, tr), length(bl, br)));
    const int height = truncate_length(std::max(length(tl, bl), length(tr, br)));
    if (!aspect || aspect->source == AspectSource::Plain)
        return {width, height};

    // Keep the plain area, take the shape from the estimate.
    const double area = static_cast<double>(width) * static_cast<double>(height);
    const double h = std::sqrt(area / aspect->ratio);
    const double w = aspect->ratio * h;
    return {std::max(kMinReferenceSide, round_length(w)), std::max(kMinReferenceSide, round_length(h))};
}

// One axis of a canvas: the pixels [low, low + length).
struct Span {
    double low;
    double length;
};

// A span of at most `limit` pixels inside [low, high] that holds the
// reference [0, reference_length - 1], centred on it where the extent allows.
Span clipped_span(double low, double high, double reference_length, double limit)
{
    const double length = std::min(high - low, std::max(limit, reference_length + 2.0));
    const double centre = (reference_length - 1.0) / 2.0;
    const double start = std::clamp(std::floor(centre - length / 2.0), low, high - length);
    return {start, length};
}

}  // namespace

cv::Size compute_output_size(const OrderedCorners& corners, std::optional<cv::Size> image_size,
                             const AspectOptions& options)
{
    if (!image_size)
        return shaped_size(corners, std::nullopt);
    return shaped_size(corners, estimate_aspect(corners, *image_size, options));
}

std::optional<RectificationGeometry> rectification_geometry(cv::Size image_size, const PointList& corners,
                                                            const AspectOptions& options)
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

    // Corners closer together than the minimum are refused whatever shape
    // an estimate would give them.
    const cv::Size plain = shaped_size(ordered, std::nullopt);
    if (plain.width < kMinReferenceSide || plain.height < kMinReferenceSide)
        return std::nullopt;
    const AspectEstimate aspect = estimate_aspect(ordered, image_size, options);
    const cv::Size ref = shaped_size(ordered, aspect);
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
        // The canvas holds the photograph and the reference rectangle, its
        // last column and row included. For corners inside the photograph
        // the rectangle lies within the warped photograph anyway; corners
        // outside it (or a vanishing line crossing it) must cut off neither.
        x_min = std::floor(std::min(x_min, 0.0));
        y_min = std::floor(std::min(y_min, 0.0));
        x_max = std::ceil(std::max(x_max, static_cast<double>(ref.width)));
        y_max = std::ceil(std::max(y_max, static_cast<double>(ref.height)));
        Span x_span{x_min, x_max - x_min};
        Span y_span{y_min, y_max - y_min};

        // Bound the canvas. Near a vanishing line the warped photograph grows
        // without limit while holding ever less detail: keep a region around
        // the reference rectangle at full resolution.
        const double bound =
            std::min(static_cast<double>(kMaxWarpGrowth) * std::max(w, h), static_cast<double>(kMaxWarpSide));
        double scale = 1.0;
        if (std::max(x_span.length, y_span.length) > bound) {
            if (ref.width <= bound && ref.height <= bound) {
                x_span = clipped_span(x_min, x_max, ref.width, bound);
                y_span = clipped_span(y_min, y_max, ref.height, bound);
                const double max_area = static_cast<double>(kMaxWarpGrowth) * w * h;
                const double area = x_span.length * y_span.length;
                if (area > max_area) {
                    const double s = std::sqrt(max_area / area);
                    x_span = clipped_span(x_min, x_max, ref.width, std::floor(x_span.length * s));
                    y_span = clipped_span(y_min, y_max, ref.height, std::floor(y_span.length * s));
                }
            } else {
                // A reference rectangle beyond the bound (corners far outside
                // a photograph): shrink canvas and content together.
                scale = bound / std::max(x_span.length, y_span.length);
            }
        }
        const double offset_x = 0.0 - x_span.low;  // never -0
        const double offset_y = 0.0 - y_span.low;
        const Homography t(1.0, 0.0, offset_x, 0.0, 1.0, offset_y, 0.0, 0.0, 1.0);
        Homography homography = t * m;

        cv::Size size;
        if (scale < 1.0) {
            const Homography shrink(scale, 0.0, 0.0, 0.0, scale, 0.0, 0.0, 0.0, 1.0);
            homography = shrink * homography;
            // The longer side takes the bound exactly; the shorter side is
            // rounded up so that the shrunken photograph stays whole.
            const auto shorter = [&](double side) {
                return static_cast<int>(std::clamp(std::ceil(side * scale - 1e-9), 1.0, bound));
            };
            const int bound_side = static_cast<int>(bound);
            size = x_span.length >= y_span.length ? cv::Size(bound_side, shorter(y_span.length))
                                                  : cv::Size(shorter(x_span.length), bound_side);
        } else {
            size = cv::Size(static_cast<int>(x_span.length), static_cast<int>(y_span.length));
        }
        if (size.width < 1 || size.height < 1 || !is_finite(homography))
            return std::nullopt;
        const cv::Vec3d o = homography * cv::Vec3d(ordered[0].x, ordered[0].y, 1.0);
        const cv::Point origin(cvRound(o[0] / o[2]), cvRound(o[1] / o[2]));
        return RectificationGeometry{homography, size, origin, ref, aspect};
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

std::optional<Homography> rectification_homography(cv::Size image_size, const PointList& corners,
                                                   const AspectOptions& options)
{
    const auto geometry = rectification_geometry(image_size, corners, options);
    if (!geometry)
        return std::nullopt;
    return geometry->homography;
}

std::optional<AspectMethod> method_for_canvas(cv::Size image_size, const PointList& corners, cv::Size canvas,
                                              const AspectOptions& options)
{
    for (const AspectMethod method : {options.method, AspectMethod::Guarded, AspectMethod::Exact, AspectMethod::Angles}) {
        AspectOptions tried = options;
        tried.method = method;
        const auto geometry = rectification_geometry(image_size, corners, tried);
        if (geometry && geometry->output_size == canvas)
            return method;
    }
    return std::nullopt;
}

cv::Mat warp_photo(const cv::Mat& image, const Homography& homography, cv::Size size, const CancelCheck& cancelled)
{
    const cv::Scalar grey(200, 200, 200);
    cv::Mat out;
    if (!cancelled) {
        cv::warpPerspective(image, out, cv::Mat(homography), size, cv::INTER_LANCZOS4, cv::BORDER_CONSTANT, grey);
        return out;
    }
    // Output rows y0 ... take their pixels through the inverse shifted down by
    // y0; about a million pixels a band keep the checks a fraction of a
    // second apart.
    cv::Matx33d inverse;
    cv::invert(homography, inverse, cv::DECOMP_LU);  // as warpPerspective inverts it
    out.create(size, image.type());
    const int band_rows = std::max(16, int(1000000 / std::max(1, size.width)));
    for (int y0 = 0; y0 < size.height; y0 += band_rows) {
        throw_if_cancelled(cancelled);
        const int rows = std::min(band_rows, size.height - y0);
        const cv::Matx33d shifted = inverse * cv::Matx33d(1, 0, 0, 0, 1, y0, 0, 0, 1);
        cv::Mat band = out.rowRange(y0, y0 + rows);
        cv::warpPerspective(image, band, cv::Mat(shifted), band.size(), cv::INTER_LANCZOS4 | cv::WARP_INVERSE_MAP,
                            cv::BORDER_CONSTANT, grey);
    }
    throw_if_cancelled(cancelled);
    return out;
}

std::optional<Rectification> rectify_full_image(const cv::Mat& image, const PointList& corners,
                                                const AspectOptions& options, const CancelCheck& cancelled)
{
    if (image.empty())
        return std::nullopt;
    const auto geometry = rectification_geometry(image.size(), corners, options);
    if (!geometry)
        return std::nullopt;
    try {
        return Rectification{warp_photo(image, geometry->homography, geometry->output_size, cancelled),
                             geometry->homography, *geometry};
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
