#pragma once
// Sampling one layer of a mosaic on a grid of the plane. A grid is given by
// `grid_to_plane`, the map from grid pixels to plane pixels: a translation
// for a piece of the full-resolution plane, a scaling and translation for a
// reduced copy (axis-parallel, nothing else). Each grid pixel is followed
// back through the layer's homography and lens model into its original
// photograph.

#include <opencv2/core.hpp>

#include "core/mosaic/mosaic_layout.h"

namespace trevanox {

// What a layer holds at a grid pixel (values of a footprint).
enum FootprintClass : unsigned char {
    kNoSource = 0,  // beyond the photograph
    kEdge = 1,      // within the photograph's pixels, but the interpolation reaches beyond them
    kSolid = 2,     // every pixel the interpolation reads lies in the photograph
};

// Original-photograph coordinates of every grid pixel (two CV_32F maps for
// cv::remap); far outside the photograph where no point of it lands.
void layer_source_maps(const MosaicLayer& layer, const Homography& grid_to_plane, cv::Size grid, cv::Mat& map_x,
                       cv::Mat& map_y);

// The FootprintClass of every grid pixel (CV_8U), limited to the layer's
// part: outside it the layer holds nothing.
cv::Mat layer_footprint(const MosaicLayer& layer, const Homography& grid_to_plane, cv::Size grid);

// The layer's pixels on the grid, sampled once from the original with
// Lanczos interpolation (the lens model and the homography in one remap),
// light grey where nothing lands. Not limited to the part.
cv::Mat warp_layer(const MosaicLayer& layer, const Homography& grid_to_plane, cv::Size grid);

// A reduced copy of the layer on a coarse grid: sampled bilinearly from a
// copy of the original reduced to about the grid's resolution, so that fine
// detail averages instead of aliasing. Light grey where nothing lands.
cv::Mat warp_layer_reduced(const MosaicLayer& layer, const Homography& grid_to_plane, cv::Size grid);

// The grid of the plane piece `rect` at full resolution.
Homography piece_grid(const cv::Rect& rect);

}  // namespace trevanox
