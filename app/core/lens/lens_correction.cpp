/*
 * Computes the rectified or corrected picture from the original photograph in a single resampling.
 * For each output pixel remap_through applies the inverse homography to reach the corrected
 * photograph, then the lens model to reach the original, and samples there. corrected_photo uses
 * it with the identity homography; rectify_photo first derives the geometry from the corners and
 * inverts its homography. A correction that is absent, unprepared or made for another image size
 * is left out by rectify_photo and photo_homography, which then do the plain rectification.
 */
#include "core/lens/lens_correction.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <new>

#include <opencv2/imgproc.hpp>

namespace trevanox {

namespace {

// Rows per band of the remap: each band computes its own map, so the map of
// a large output is never held whole.
constexpr int kBandRows = 32;
// A factor that sends a point far beyond the photograph (no source there),
// and the limit of source coordinates before the fixed-point conversion.
constexpr double kNoSource = 1e9;
constexpr double kFar = 1e6;
constexpr int kTab = static_cast<int>(cv::INTER_TAB_SIZE);
constexpr int kBits = static_cast<int>(cv::INTER_BITS);

// The size comparison keeps a correction prepared for one photograph from being applied to another
// of different dimensions.
bool usable(const std::optional<LensCorrection>& correction, cv::Size original_size)
{
    return correction && correction->is_prepared() && correction->original_size == original_size;
}

}  // namespace

cv::Size working_size(cv::Size original_size, const std::optional<LensCorrection>& correction)
{
    return usable(correction, original_size) ? correction->corrected_size : original_size;
}

cv::Mat remap_through(const cv::Mat& original, const LensCorrection& correction, const Homography& inverse,
                      cv::Size size, const CancelCheck& cancelled)
{
    cv::Mat out(size, original.type());
    const double cx = correction.center.x;
    const double cy = correction.center.y;
    // Subtracting offset and centre together takes a corrected pixel straight to its position
    // relative to the distortion centre.
    const double ox = correction.offset.x + cx;
    const double oy = correction.offset.y + cy;
    const double inv_r2 = 1.0 / (correction.radius * correction.radius);
    const bool division = correction.model == LENS_MODEL_DIVISION;
    const double k4 = 4.0 * correction.k1;
    const Homography& h = inverse;
    // Rounded up so that the last rows get a band too: a height of 70 gives 3 bands of 32, 32 and
    // 6 rows.
    const int bands = (size.height + kBandRows - 1) / kBandRows;
    // The maps are built in the fixed-point form that the remap takes
    // directly (whole pixel plus a 1/INTER_TAB_SIZE fraction), as the plain
    // perspective warp does, so the fused warp adds only the lens model.
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        // Allocated once per range and reused by its bands. Each range has its own buffers, so
        // parallel workers share none.
        cv::Mat map_xy(kBandRows, size.width, CV_16SC2), map_a(kBandRows, size.width, CV_16UC1);
        std::vector<double> fx(size.width), fy(size.width);
        for (int band = range.start; band < range.end; ++band) {
            if (is_cancelled(cancelled))
                return;
            const int y0 = band * kBandRows;
            const int rows = std::min(kBandRows, size.height - y0);
            for (int r = 0; r < rows; ++r) {
                const double y = y0 + r;
                // The parts of the homography that depend on the row alone are computed once here;
                // the inner loop adds just the x terms.
                const double x0 = h(0, 1) * y + h(0, 2);
                const double y0h = h(1, 1) * y + h(1, 2);
                const double w0 = h(2, 1) * y + h(2, 2);
                // Corrected pixels relative to the distortion centre; NaN
                // where the homography has no finite answer.
                for (int x = 0; x < size.width; ++x) {
                    const double iw = 1.0 / (w0 + h(2, 0) * x);
                    fx[x] = (x0 + h(0, 0) * x) * iw - ox;
                    fy[x] = (y0h + h(1, 0) * x) * iw - oy;
                }
                if (division) {
                    for (int x = 0; x < size.width; ++x) {
                        // The model gives the corrected radius as r / (1 + k1 r²). Solving for r
                        // yields the factor 2 / (1 + sqrt(1 - 4 k1 R²)), with R the corrected
                        // radius, a form that also holds for k1 = 0. With k1 = -0.2 and R = 1 the
                        // root is 1.342 and the factor 0.854. A negative discriminant means that
                        // no original point maps here.
                        const double disc = 1.0 - k4 * (fx[x] * fx[x] + fy[x] * fy[x]) * inv_r2;
                        const double f = disc >= 0.0 ? 2.0 / (1.0 + std::sqrt(disc)) : kNoSource;
                        fx[x] = cx + fx[x] * f;
                        fy[x] = cy + fy[x] * f;
                    }
                } else {
                    for (int x = 0; x < size.width; ++x) {
                        const double f =
                            correction.distortion_factor(std::sqrt((fx[x] * fx[x] + fy[x] * fy[x]) * inv_r2));
                        // A factor of zero or less would fold the point onto the centre or to its
                        // other side, so it counts as having no source.
                        fx[x] = cx + fx[x] * (f > 0.0 ? f : kNoSource);
                        fy[x] = cy + fy[x] * (f > 0.0 ? f : kNoSource);
                    }
                }
                short* xy = map_xy.ptr<short>(r);
                ushort* alpha = map_a.ptr<ushort>(r);
                for (int x = 0; x < size.width; ++x) {
                    // NaN and far-off points land beyond the border.
                    const double sx = std::isfinite(fx[x]) ? std::clamp(fx[x], -kFar, kFar) : -kFar;
                    // The clamp also keeps the next step in range: 1e6 times 32 fits an int,
                    // whereas a point thrown out by kNoSource would not.
                    const double sy = std::isfinite(fy[x]) ? std::clamp(fy[x], -kFar, kFar) : -kFar;
                    const int ix = cvRound(sx * kTab);
                    const int iy = cvRound(sy * kTab);
                    // The arithmetic shift rounds down, so whole part and fraction agree for
                    // negative values too: -0.5 becomes -16, which splits into pixel -1 and
                    // fraction 16/32.
                    xy[2 * x] = cv::saturate_cast<short>(ix >> kBits);
                    xy[2 * x + 1] = cv::saturate_cast<short>(iy >> kBits);
                    // Both fractions are packed into one table index, y first: 4/32 in y and 8/32
                    // in x give 4 * 32 + 8 = 136.
                    alpha[x] = static_cast<ushort>((iy & (kTab - 1)) * kTab + (ix & (kTab - 1)));
                }
            }
            // A view of this band's rows in `out`. It already has the size and type that the remap
            // needs, so the result is written in place, and bands never touch each other's rows.
            cv::Mat dst = out.rowRange(y0, y0 + rows);
            cv::remap(original, dst, map_xy.rowRange(0, rows), map_a.rowRange(0, rows), cv::INTER_LANCZOS4,
                      cv::BORDER_CONSTANT, cv::Scalar(200, 200, 200));
        }
    });
    // Cancelled bands just return and leave their rows unfilled, so this must come before `out` is
    // handed back.
    throw_if_cancelled(cancelled);
    return out;
}

cv::Mat corrected_photo(const cv::Mat& original, const LensCorrection& correction)
{
    if (original.empty() || !correction.is_prepared() || correction.original_size != original.size())
        return {};
    try {
        return remap_through(original, correction, Homography::eye(), correction.corrected_size);
    } catch (const cv::Exception&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::optional<Homography> photo_homography(cv::Size original_size, const std::optional<LensCorrection>& correction,
                                           const PointList& corners, const AspectOptions& options)
{
    return rectification_homography(working_size(original_size, correction), corners, options);
}

std::optional<Rectification> rectify_photo(const cv::Mat& original, const std::optional<LensCorrection>& correction,
                                           const PointList& corners, const AspectOptions& options,
                                           const CancelCheck& cancelled)
{
    if (!usable(correction, original.size()))
        return rectify_full_image(original, corners, options, cancelled);
    // The corners are in corrected pixels, so the geometry has to use the corrected size, not that
    // of the original.
    const auto geometry = rectification_geometry(correction->corrected_size, corners, options);
    if (!geometry)
        return std::nullopt;
    bool invertible = false;
    // The geometry maps corrected pixels to output pixels; the warp asks the opposite question for
    // each output pixel.
    const Homography inverse = geometry->homography.inv(cv::DECOMP_LU, &invertible);
    if (!invertible)
        return std::nullopt;
    // Failures of OpenCV and of memory allocation become an absent result; Cancelled still reaches
    // the caller.
    try {
        return Rectification{remap_through(original, *correction, inverse, geometry->output_size, cancelled),
                             geometry->homography, *geometry};
    } catch (const cv::Exception&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace trevanox
