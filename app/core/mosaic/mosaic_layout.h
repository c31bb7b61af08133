#pragma once
// Where each photograph of a mosaic lands in the plane, and the canvas that
// holds them all.
//
// A photograph's part is the box around its warped outline, clipped as a
// single rectification's canvas is: at most kMaxWarpGrowth times the
// photograph's larger side and kMaxWarpSide each way, and at most
// kMaxWarpGrowth times its area, centred on the image of its centre. Near a
// vanishing line the warped photograph grows without limit while holding
// ever less detail; the clip keeps the part that holds it. The first
// photograph's part is its single-photo canvas.

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/mosaic/mosaic_photo.h"

namespace trevanox {

// One photograph as a layer of the mosaic.
struct MosaicLayer {
    const cv::Mat* image = nullptr;              // original pixels
    cv::Size size;                               // the original's size
    const LensCorrection* correction = nullptr;  // prepared for `size`, or none
    Homography to_plane = Homography::eye();     // working pixels -> plane pixels
    cv::Rect part;                               // plane pixels
};

// The part of the plane a photograph of this size covers through
// `to_plane`. Absent when its centre does not map to a finite plane point
// in front of the camera, or the size is empty.
std::optional<cv::Rect> photo_part(cv::Size original_size, const std::optional<LensCorrection>& correction,
                                   const Homography& to_plane);

struct MosaicLayout {
    cv::Size canvas;
    cv::Point offset;             // plane pixel p lies at canvas pixel p + offset
    std::vector<cv::Rect> parts;  // plane pixels; the first photograph's first
};

// The canvas around every photograph's part. Absent, with a German sentence
// in `refusal`, when a photograph has no part or the canvas would exceed
// kMaxWarpSide on a side.
std::optional<MosaicLayout> mosaic_layout(cv::Size first_canvas, const std::vector<MosaicPhoto>& photos,
                                          std::string* refusal = nullptr);

// The layers of a mosaic in order, the first photograph's first. The
// pointers refer into `base` and `photos`, which must outlive them.
std::vector<MosaicLayer> mosaic_layers(const MosaicBase& base, const std::vector<MosaicPhoto>& photos,
                                       const MosaicLayout& layout);

}  // namespace trevanox
