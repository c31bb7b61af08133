#pragma once
// Radial lens distortion of a photograph and its removal. A homography is
// exact only for a pinhole camera; real lenses bend straight lines, most at
// the photograph's edges. The models here are radial about a centre (the
// photograph's centre), with radii normalised to the photograph's
// half-diagonal:
//
// - "division": undistorted = centre + (p - centre) / (1 + k1 r_d²), where r_d
//   is the normalised radius of the photographed point p. One parameter,
//   exactly invertible; k1 < 0 removes barrel distortion, k1 > 0 pincushion.
// - "profile": distorted radius = r_u (c0 + c1 r_u + c2 r_u² + c3 r_u³ + c4 r_u⁴),
//   a polynomial that holds the usual lens database models exactly.
//
// The corrected frame: the undistorted photograph grows (barrel) or shrinks
// (pincushion) about its centre. Its canvas is the original one with a margin
// of equal width on opposite sides, large enough that no part of the
// photograph is lost; the principal point thus stays at the canvas centre.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/io/json_values.h"
#include "core/lens/lens_fit.h"
#include "core/number.h"

namespace trevanox {

inline constexpr const char* LENS_MODEL_DIVISION = "division";
inline constexpr const char* LENS_MODEL_PROFILE = "profile";

struct LensCorrection {
    std::string model = LENS_MODEL_DIVISION;
    double k1 = 0.0;                                      // division model
    std::array<double, 5> coefficients{1.0, 0.0, 0.0, 0.0, 0.0};  // profile polynomial c0 ... c4
    cv::Point2d center;                                   // distortion centre, original pixels
    std::vector<PointList> lines;                         // the straightened lines, original pixels
    // The centre is the camera's optical centre as well: the photograph's
    // edges determined it beyond their noise. Otherwise the optical centre is
    // taken at the photograph's centre.
    bool optical_center = false;
    // Fitted from the straight edges of this many photographs of one camera
    // (0: not so; at least 2 otherwise), how well they placed the centre and
    // how straight it left them (pixels per point): a lens from several
    // photographs stays when one of them is refined again, which could only
    // place the centre worse, and its uncertainty stays with it.
    int photos = 0;
    double center_sigma_px = 0.0;
    double residual_px = 0.0;
    // A profile's names, as shown in the menu.
    std::string camera;
    std::string lens;
    double focal_mm = 0.0;

    // Frame, set by prepare() from the original photograph's size.
    cv::Size original_size;
    double radius = 0.0;      // half-diagonal of the original photograph, pixels
    cv::Size corrected_size;  // canvas of the corrected photograph
    cv::Point2d offset;       // corrected pixel = undistorted pixel + offset
    double max_undistorted_radius = 0.0;  // normalised; beyond it no photographed point lies

    static LensCorrection division(cv::Size original_size, double k1, std::vector<PointList> lines = {});
    static LensCorrection profile(cv::Size original_size, const std::array<double, 5>& coefficients,
                                  std::string camera, std::string lens, double focal_mm);

    // Computes the frame for a photograph of this size. False when the model
    // folds over the photograph (undistortion not monotonic out to its
    // corners) or the size is empty; the frame is then not usable.
    bool prepare(cv::Size original_size);
    bool is_prepared() const { return radius > 0.0 && !corrected_size.empty(); }

    // The optical centre in pixels of the corrected photograph, where the
    // centre is the optical one and the frame is prepared.
    std::optional<cv::Point2d> principal_point() const;

    // Original pixel -> corrected pixel.
    cv::Point2d undistort(cv::Point2d original) const;
    // Corrected pixel -> original pixel; absent where no photographed point
    // lands (beyond the model's reach).
    std::optional<cv::Point2d> distort(cv::Point2d corrected) const;

    // Ratio distorted radius / undistorted radius at the normalised undistorted
    // radius r_u, or a negative value where the model has no answer.
    double distortion_factor(double r_u) const;
    // Ratio undistorted radius / distorted radius at the normalised distorted radius r_d.
    double undistortion_factor(double r_d) const;

    // The project file member: model, parameters, centre (and whether it is
    // the optical centre: "optical_center", written only when it is), lines,
    // and for a lens from several photographs "photos", "center_sigma_px" and
    // "residual_px".
    Json to_dict() const;
    // Reads to_dict's form; FormatError for a broken value. Not yet prepared.
    static LensCorrection from_dict(const Json& d);
};

// Points between two working frames: `from` and `to` are the corrections in
// force (absent: the original photograph's pixels).
PointList convert_points(const PointList& points, const LensCorrection* from, const LensCorrection* to);

// Root-mean-square distance (pixels) of the lines' points, undistorted with
// `correction` (absent: as they are), from their best straight lines. Each
// line's residual is scaled back to the photograph's pixels by the ratio of
// its length before and after the correction, so that merely shrinking the
// picture does not count as straightening.
double straightness_rms(const std::vector<PointList>& lines, const LensCorrection* correction);

}  // namespace trevanox
