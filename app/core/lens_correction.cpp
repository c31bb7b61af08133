/*
 * Undoes lens distortion, alone or together with the perspective rectification, by working out for
 * every output pixel where it lies in the original photograph. remap_through does the sampling for
 * both corrected_photo and rectify_photo, so a rectified photograph is interpolated once, not
 * twice. A correction counts only when it is prepared and made for the photograph's exact size.
 * working_size and photo_homography apply the same test as rectify_photo, which keeps their
 * coordinates in step with its result.
 */
#include "core/lens_correction.h"

#include <cmath>
#include <new>

#include <opencv2/imgproc.hpp>

namespace trevanox {

namespace {

// Rows per band of the remap: each band computes its own map, so the map of
// a large output is never held whole.
constexpr int kBandRows = 32;

bool usable(const std::optional<LensCorrection>& correction, cv::Size original_size)
{
    return correction && correction->is_prepared() && correction->original_size == original_size;
}

}  // namespace

cv::Size working_size(cv::Size original_size, const std::optional<LensCorrection>& correction)
{
    return usable(correction, original_size) ? correction->corrected_size : original_size;
}

// `inverse` leads from output pixels to corrected pixels, and the lens model from there to the
// original. Callers check beforehand that the correction is prepared: its radius is a divisor
// here.
cv::Mat remap_through(const cv::Mat& original, const LensCorrection& correction, const Homography& inverse,
                      cv::Size size)
{
    cv::Mat out(size, original.type());
    const double cx = correction.center.x;
    const double cy = correction.center.y;
    // Subtracting ox, oy takes off the offset and makes a corrected pixel relative to the
    // distortion centre in one step.
    const double ox = correction.offset.x + cx;
    const double oy = correction.offset.y + cy;
    const double inv_r2 = 1.0 / (correction.radius * correction.radius);
    const bool division = correction.model == LENS_MODEL_DIVISION;
    const double k4 = 4.0 * correction.k1;
    const Homography& h = inverse;
    // Rounded up so that a shorter last band takes the rest: 70 rows make 3 bands, the last with
    // 6.
    const int bands = (size.height + kBandRows - 1) / kBandRows;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        cv::Mat map_x(kBandRows, size.width, CV_32F), map_y(kBandRows, size.width, CV_32F);
        for (int band = range.start; band < range.end; ++band) {
            const int y0 = band * kBandRows;
            const int rows = std::min(kBandRows, size.height - y0);
            for (int r = 0; r < rows; ++r) {
                float* mx = map_x.ptr<float>(r);
                float* my = map_y.ptr<float>(r);
                const double y = y0 + r;
                for (int x = 0; x < size.width; ++x) {
                    const double w = h(2, 0) * x + h(2, 1) * y + h(2, 2);
                    double ux = -1.0, uy = -1.0;
                    if (w != 0.0) {
                        const double iw = 1.0 / w;
                        ux = (h(0, 0) * x + h(0, 1) * y + h(0, 2)) * iw - ox;
                        uy = (h(1, 0) * x + h(1, 1) * y + h(1, 2)) * iw - oy;
                        const double r2 = (ux * ux + uy * uy) * inv_r2;
                        double f;
                        if (division) {
                            // The distorted radius is a root of a quadratic, written so that k1 =
                            // 0 needs no special case and gives f = 1. With k1 = -0.75 and r2 = 1,
                            // disc is 4 and f is 2/3. A negative disc has no real root, marked by
                            // -1.
                            const double disc = 1.0 - k4 * r2;
                            f = disc >= 0.0 ? 2.0 / (1.0 + std::sqrt(disc)) : -1.0;
                        } else {
                            f = correction.distortion_factor(std::sqrt(r2));
                        }
                        if (f > 0.0) {
                            ux = cx + ux * f;
                            uy = cy + uy * f;
                        } else {
                            // Far outside the original, so that the remap paints its grey border
                            // colour here.
                            ux = uy = -1e6;
                        }
                    } else {
                        ux = uy = -1e6;
                    }
                    mx[x] = static_cast<float>(ux);
                    my[x] = static_cast<float>(uy);
                }
            }
            // A view into `out` with the size and type remap needs, so it writes in place; bands
            // cover separate rows and need no lock.
            cv::Mat dst = out.rowRange(y0, y0 + rows);
            cv::remap(original, dst, map_x.rowRange(0, rows), map_y.rowRange(0, rows), cv::INTER_LANCZOS4,
                      cv::BORDER_CONSTANT, cv::Scalar(200, 200, 200));
        }
    });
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
                                           const PointList& corners)
{
    return rectification_homography(working_size(original_size, correction), corners);
}

std::optional<Rectification> rectify_photo(const cv::Mat& original, const std::optional<LensCorrection>& correction,
                                           const PointList& corners)
{
    if (!usable(correction, original.size()))
        return rectify_full_image(original, corners);
    const auto geometry = rectification_geometry(correction->corrected_size, corners);
    if (!geometry)
        return std::nullopt;
    bool invertible = false;
    // Sampling runs from the output back to the photograph, so a homography without an inverse
    // gives no image.
    const Homography inverse = geometry->homography.inv(cv::DECOMP_LU, &invertible);
    if (!invertible)
        return std::nullopt;
    try {
        // The homography returned is the forward one, from corrected to output pixels, though the
        // sampling used its inverse.
        return Rectification{remap_through(original, *correction, inverse, geometry->output_size),
                             geometry->homography};
    } catch (const cv::Exception&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace trevanox
