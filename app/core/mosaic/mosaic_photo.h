#pragma once
// The photographs of one facade plane that make up a mosaic.
//
// The plane is the frame of the first photograph's rectified image as its
// four corners make it: the project's transform_matrix maps the first
// photograph's working pixels into it, and its single-photo canvas covers
// [0, width) x [0, height) of it. Every further photograph carries its own
// homography from its working pixels (lens-corrected when a correction is
// in force) into the same plane. The mosaic image is the plane shifted by
// the mosaic offset: plane pixel p lies at mosaic pixel p + offset.

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/geometry/rectification.h"
#include "core/io/json_values.h"
#include "core/lens/lens_model.h"
#include "core/number.h"

namespace trevanox {

// A photograph added to the plane after the first one.
struct MosaicPhoto {
    std::string path;  // as stored in the project file
    cv::Mat image;     // original pixels (BGR); empty when the file was not found
    cv::Size size;     // the original's size in pixels
    // The lens correction in force for this photograph, prepared for `size`.
    std::optional<LensCorrection> lens_correction;
    Homography homography = Homography::eye();  // working pixels -> plane pixels
    // What found the homography: the feature matches that carried it (0 when
    // it comes from point pairs) and their root-mean-square residual in
    // plane pixels.
    int matches = 0;
    double residual_px = 0.0;
    // The point pairs it was fitted to, when the user set them: working
    // pixels of this photograph and plane pixels, pair by pair.
    PointList photo_points;
    PointList plane_points;

    // Reads a photograph to add (3-channel BGR, path made absolute); absent
    // when it cannot be read, with a German sentence in `reason` when there
    // is more to say than that.
    static std::optional<MosaicPhoto> from_image(const std::string& path, std::string* reason = nullptr);

    // The size of the photograph as the program works on it.
    cv::Size working_size() const;

    // One entry of the project file's "mosaic" member.
    Json to_dict() const;
    // Reads to_dict's form without reading the image; the lens correction is
    // prepared for the stored size. FormatError for a broken value.
    static MosaicPhoto from_dict(const Json& d);
};

// The first photograph as the mosaic sees it: its pixels, its lens
// correction, its homography into the plane and its single-photo canvas.
struct MosaicBase {
    cv::Mat image;
    std::optional<LensCorrection> lens_correction;
    Homography homography = Homography::eye();
    cv::Size canvas;
};

// Points between a photograph's working pixels and the plane.
PointList photo_to_plane(const PointList& points, const Homography& photo_homography);
PointList plane_to_photo(const PointList& points, const Homography& photo_homography);

// The project file's "mosaic" member: the offset and the added photographs.
Json mosaic_to_json(cv::Point offset, const std::vector<MosaicPhoto>& photos);
// Reads it back; FormatError for a broken value.
void mosaic_from_json(const Json& value, cv::Point& offset, std::vector<MosaicPhoto>& photos);

}  // namespace trevanox
