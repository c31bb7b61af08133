/*
 * Turns photograph sizes, lens corrections and homographies into whole-pixel boxes on a shared
 * plane and the canvas around them. photo_part maps a sampled outline through the homography and
 * clips the resulting box; mosaic_layout joins these boxes with the first photograph's canvas,
 * which fixes the plane's origin; mosaic_layers then pairs each photograph with its box. The
 * layout must come from the same photographs in the same order as the layers, since the two are
 * matched by index alone.
 */
#include "core/mosaic/mosaic_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/lens/lens_correction.h"
#include "core/text.h"

namespace trevanox {

namespace {

// Points along the outline of the photograph, in working pixels.
std::vector<cv::Point2d> working_outline(cv::Size size, const LensCorrection* correction)
{
    constexpr int kPerSide = 32;
    std::vector<cv::Point2d> outline;
    const double w = size.width;
    const double h = size.height;
    // Each pass adds one point per side, 128 in all. As t stops short of 1, every corner comes up
    // once, as the start of a side. Corners alone would miss how a lens correction bends the
    // edges.
    for (int i = 0; i < kPerSide; ++i) {
        const double t = static_cast<double>(i) / kPerSide;
        for (const cv::Point2d p : {cv::Point2d(t * w, 0.0), cv::Point2d(w, t * h), cv::Point2d(w - t * w, h),
                                    cv::Point2d(0.0, h - t * h)})
            outline.push_back(correction ? correction->undistort(p) : p);
    }
    return outline;
}

// A span of at most `limit` pixels inside [low, high] centred on `centre`
// where the extent allows.
std::pair<double, double> clipped_span(double low, double high, double centre, double limit)
{
    // With low 0, high 1000, centre 900 and limit 400 the start of 700 is clamped to 600, giving
    // 600 to 1000. Infinite ends work too: the length is then the limit and the clamp changes
    // nothing.
    const double length = std::min(high - low, limit);
    const double start = std::clamp(std::floor(centre - length / 2.0), low, high - length);
    return {start, start + length};
}

}  // namespace

std::optional<cv::Rect> photo_part(cv::Size original_size, const std::optional<LensCorrection>& correction,
                                   const Homography& to_plane)
{
    if (original_size.width <= 0 || original_size.height <= 0)
        return std::nullopt;
    const LensCorrection* lens =
        correction && correction->is_prepared() && correction->original_size == original_size ? &*correction : nullptr;
    const cv::Size working = working_size(original_size, correction);
    const cv::Vec3d c = to_plane * cv::Vec3d(working.width / 2.0, working.height / 2.0, 1.0);
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values.
    if (!(c[2] > 0.0))
        return std::nullopt;
    const cv::Point2d centre(c[0] / c[2], c[1] / c[2]);
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
        return std::nullopt;

    // The outline's box; a point beyond the vanishing line opens it up.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double x_min = centre.x, x_max = centre.x, y_min = centre.y, y_max = centre.y;
    for (const cv::Point2d& p : working_outline(original_size, lens)) {
        const cv::Vec3d q = to_plane * cv::Vec3d(p.x, p.y, 1.0);
        const double x = q[0] / q[2];
        const double y = q[1] / q[2];
        // One such point makes the box unbounded on every side, so the remaining points no longer
        // matter and the clipping around the centre alone sets the part.
        if (!(q[2] > 0.0) || !std::isfinite(x) || !std::isfinite(y)) {
            x_min = y_min = -kInf;
            x_max = y_max = kInf;
            break;
        }
        x_min = std::min(x_min, x), x_max = std::max(x_max, x);
        y_min = std::min(y_min, y), y_max = std::max(y_max, y);
    }
    x_min = std::floor(x_min), y_min = std::floor(y_min);
    x_max = std::ceil(x_max), y_max = std::ceil(y_max);

    const double w = original_size.width;
    const double h = original_size.height;
    const double bound = std::min(static_cast<double>(kMaxWarpGrowth) * std::max(w, h),
                                  static_cast<double>(kMaxWarpSide));
    auto [x0, x1] = clipped_span(x_min, x_max, centre.x, bound);
    auto [y0, y1] = clipped_span(y_min, y_max, centre.y, bound);
    const double max_area = static_cast<double>(kMaxWarpGrowth) * w * h;
    const double area = (x1 - x0) * (y1 - y0);
    // Shrinking both sides by the root keeps their ratio: 8000 x 6000 at four times the allowed
    // area gives s = 0.5 and 4000 x 3000. The spans are cut again from the unclipped box, so they
    // stay centred where the extent allows, and the floor keeps the area from rounding above the
    // limit.
    if (area > max_area) {
        const double s = std::sqrt(max_area / area);
        std::tie(x0, x1) = clipped_span(x_min, x_max, centre.x, std::floor((x1 - x0) * s));
        std::tie(y0, y1) = clipped_span(y_min, y_max, centre.y, std::floor((y1 - y0) * s));
    }
    // Parts far out of any canvas are refused by the layout's bound.
    constexpr double kFar = 1e8;
    // The bound also keeps the casts to int below in range.
    if (std::abs(x0) > kFar || std::abs(y0) > kFar || x1 - x0 < 1.0 || y1 - y0 < 1.0)
        return std::nullopt;
    return cv::Rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                    static_cast<int>(y1 - y0));
}

std::optional<MosaicLayout> mosaic_layout(cv::Size first_canvas, const std::vector<MosaicPhoto>& photos,
                                          std::string* refusal)
{
    MosaicLayout layout;
    if (first_canvas.width <= 0 || first_canvas.height <= 0) {
        if (refusal)
            *refusal = CoreText::str(CoreText::tr("Das erste Foto ist nicht entzerrt."));
        return std::nullopt;
    }
    layout.parts.push_back(cv::Rect(cv::Point(0, 0), first_canvas));
    // In doubles: parts far apart would overflow an int rectangle.
    double x0 = 0.0, y0 = 0.0, x1 = first_canvas.width, y1 = first_canvas.height;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const auto part = photo_part(photos[i].size, photos[i].lens_correction, photos[i].homography);
        // photos[0] is reported as photograph 2, since the first photograph counts as 1.
        if (!part) {
            if (refusal)
                *refusal = CoreText::str(CoreText::tr("Foto %1 lässt sich nicht in die Ebene abbilden.").arg(i + 2));
            return std::nullopt;
        }
        layout.parts.push_back(*part);
        x0 = std::min<double>(x0, part->x), y0 = std::min<double>(y0, part->y);
        x1 = std::max<double>(x1, static_cast<double>(part->x) + part->width);
        y1 = std::max<double>(y1, static_cast<double>(part->y) + part->height);
    }
    // Tested while the extent is still in doubles; only a canvas that passes is cast to int.
    if (x1 - x0 > kMaxWarpSide || y1 - y0 > kMaxWarpSide) {
        if (refusal)
            *refusal = CoreText::str(
                CoreText::tr("Das Mosaik würde %1 × %2 Pixel groß; höchstens %3 Pixel je Seite sind möglich.")
                    .arg(static_cast<long long>(x1 - x0))
                    .arg(static_cast<long long>(y1 - y0))
                    .arg(kMaxWarpSide));
        return std::nullopt;
    }
    // x0 and y0 start at 0 and only fall, so the offset is never negative. A 1000 x 900 first
    // canvas and an 800 x 600 part at (-120, 40) give a canvas of 1120 x 900 and the offset (120,
    // 0).
    layout.offset = cv::Point(static_cast<int>(-x0), static_cast<int>(-y0));
    layout.canvas = cv::Size(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    return layout;
}

std::vector<MosaicLayer> mosaic_layers(const MosaicBase& base, const std::vector<MosaicPhoto>& photos,
                                       const MosaicLayout& layout)
{
    // The parameter must stay a reference: the returned pointer points into the caller's optional.
    // A correction not prepared for exactly this size counts as none.
    const auto lens = [](const std::optional<LensCorrection>& c, cv::Size size) -> const LensCorrection* {
        return c && c->is_prepared() && c->original_size == size ? &*c : nullptr;
    };
    std::vector<MosaicLayer> layers;
    layers.push_back(MosaicLayer{&base.image, base.image.size(), lens(base.lens_correction, base.image.size()),
                                 base.homography, layout.parts.at(0)});
    for (std::size_t i = 0; i < photos.size(); ++i)
        layers.push_back(MosaicLayer{&photos[i].image, photos[i].size, lens(photos[i].lens_correction, photos[i].size),
                                     photos[i].homography, layout.parts.at(i + 1)});
    return layers;
}

}  // namespace trevanox
