#pragma once
// The mosaic image: every photograph of the plane warped onto one canvas.
//
// The photographs go in one after the other. The first photograph's part
// holds its single rectification as rectify_photo makes it; each further
// photograph is sampled once from its original (lens model and homography
// in one remap) within its part. Where it meets pixels of earlier photographs that
// hold their own photograph's content throughout, a seam is found where the
// two agree best (graph cut on a reduced copy of the overlap) and the two
// are blended across it in several frequency bands, so that neither the seam
// nor a difference in exposure shows. Without blending, the earlier
// photograph lies on top. Elsewhere a photograph fills what no earlier one
// holds.
//
// Adding the photographs one by one gives exactly the image that building
// them all at once gives: each step is defined in plane pixels, whatever the
// canvas around it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/mosaic/mosaic_layout.h"
#include "core/mosaic/mosaic_photo.h"

namespace trevanox {

struct MosaicOptions {
    bool blend = true;  // seam and multi-band blend; otherwise earlier photographs lie on top
    int bands = 5;      // frequency bands of the blend: low frequencies blend over about 2^bands pixels
    // The most pixels the canvas may have (memory); 0: no limit beyond kMaxWarpSide.
    std::int64_t max_pixels = 0;
};

struct MosaicImage {
    cv::Mat image;     // 3-channel BGR, light grey where no photograph lands
    cv::Point offset;  // plane pixel p lies at image pixel p + offset
};

// The mosaic of the first photograph and `photos`. Absent, with a German
// sentence in `refusal`, when a photograph is missing, the layout is refused
// (mosaic_layout), the canvas exceeds options.max_pixels or the image cannot
// be computed.
std::optional<MosaicImage> build_mosaic(const MosaicBase& base, const std::vector<MosaicPhoto>& photos,
                                        const MosaicOptions& options = {}, std::string* refusal = nullptr);

// The mosaic with the last of `photos` added to `current`, the mosaic of
// the first photograph and all others of `photos`. Equal to build_mosaic of
// the same photographs; touches only the new photograph's part.
std::optional<MosaicImage> extend_mosaic(const MosaicImage& current, const MosaicBase& base,
                                         const std::vector<MosaicPhoto>& photos, const MosaicOptions& options = {},
                                         std::string* refusal = nullptr);

}  // namespace trevanox
