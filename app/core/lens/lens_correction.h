#pragma once
// The rectification pipeline with a lens correction in force. The program then
// works on the corrected photograph: corners and clicks are in its pixels, and
// the homography maps its pixels to the rectified image. The rectified image
// itself is computed from the original photograph in one resampling, whose
// map composes the inverse homography with the lens model; undistorting first
// and warping the result would resample twice.
//
// Without a correction every function here is the plain rectification.

#include <optional>

#include <opencv2/core.hpp>

#include "core/cancel.h"
#include "core/lens/lens_model.h"
#include "core/geometry/rectification.h"

namespace trevanox {

// The size of the photograph as the program works on it.
cv::Size working_size(cv::Size original_size, const std::optional<LensCorrection>& correction);

// The corrected photograph (Lanczos, light grey where no photographed point
// lands). Empty when the correction is not prepared for this photograph.
cv::Mat corrected_photo(const cv::Mat& original, const LensCorrection& correction);

// Rectification from corners in the working frame: the aspect estimate and
// the homography see the corrected (pinhole) corners, the warp samples the
// original photograph once. Absent where rectify_full_image would be; throws
// Cancelled when `cancelled` says stop between bands of the warp.
std::optional<Rectification> rectify_photo(const cv::Mat& original, const std::optional<LensCorrection>& correction,
                                           const PointList& corners, const AspectOptions& options = {},
                                           const CancelCheck& cancelled = {});

// The homography rectify_photo returns, without warping.
std::optional<Homography> photo_homography(cv::Size original_size, const std::optional<LensCorrection>& correction,
                                           const PointList& corners, const AspectOptions& options = {});

// Resamples `original` onto a canvas of `size`: each output pixel q is taken
// from the original photograph at correction.distort(inverse(q)). `inverse`
// maps output pixels to corrected pixels. Light grey where nothing lands.
// `cancelled` is asked before each band; once it says stop, the remaining
// bands are skipped and Cancelled is thrown.
cv::Mat remap_through(const cv::Mat& original, const LensCorrection& correction, const Homography& inverse,
                      cv::Size size, const CancelCheck& cancelled = {});

}  // namespace trevanox
