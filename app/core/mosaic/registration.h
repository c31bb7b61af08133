#pragma once
// Finding where a further photograph of the facade plane lies in the plane.
//
// Automatically: features (AKAZE) on reduced copies of the photograph and of
// the current rectified image, matched with the ratio test; a homography
// fitted to the matches with RANSAC; then refined at full resolution: around
// the inliers, the photograph warped through that homography is aligned to
// the rectified image by normalised cross-correlation, and the homography is
// fitted again to the aligned points.
//
// By hand: four or more point pairs (photograph <-> plane) give the
// homography by least squares.
//
// Photograph points are working pixels (lens-corrected when a correction is
// in force); plane points are pixels of the first photograph's rectified
// frame (see mosaic_photo.h).

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/geometry/rectification.h"
#include "core/lens/lens_model.h"
#include "core/number.h"

namespace trevanox {

struct RegistrationOptions {
    double feature_megapixels = 0.7;  // size of the photograph's reduced copy for the features
    int min_matches = 25;             // fewer consistent matches are no registration
};

struct PhotoRegistration {
    Homography homography;     // working pixels -> plane pixels
    int matches = 0;           // the consistent matches that carried it
    double residual_px = 0.0;  // their root-mean-square residual, plane pixels
};

// A registration, or a German sentence saying why there is none.
struct RegistrationResult {
    std::optional<PhotoRegistration> registration;
    std::string refusal;
};

// Registers `photo` (original pixels, 3-channel BGR) against `mosaic`, the
// current rectified image (uncropped), whose pixel p + offset shows plane
// pixel p. Refuses a photograph that shows another plane or nothing that
// the rectified image shows. Safe to call off the GUI thread: it reads its
// arguments only.
RegistrationResult register_photo(const cv::Mat& photo, const std::optional<LensCorrection>& correction,
                                  const cv::Mat& mosaic, cv::Point offset, const RegistrationOptions& options = {});

// The homography from point pairs and how well each pair fits it.
struct PairFit {
    Homography homography;              // working pixels -> plane pixels
    std::vector<double> residuals_px;   // per pair: distance of the mapped photograph point from its partner
    double rms_px = 0.0;
};

struct PairFitResult {
    std::optional<PairFit> fit;
    std::string refusal;
};

// Least squares over all pairs (photo_points[i] <-> plane_points[i]); the
// photograph's working frame has `working_size`. Refuses fewer than four
// pairs, pairs that determine no homography (points on one line) and a
// homography that mirrors the photograph or sends part of it beyond the
// vanishing line.
PairFitResult fit_point_pairs(const PointList& photo_points, const PointList& plane_points, cv::Size working_size);

}  // namespace trevanox
