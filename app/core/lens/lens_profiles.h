#pragma once
// Lens profiles from a photograph's metadata: the EXIF tags name camera, lens
// and focal length, and the lens database may hold that lens's measured
// distortion. The profile is turned into the radial polynomial of
// LensCorrection, so a project keeps working without the database.

#include <array>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace trevanox {

// What the EXIF tags say about the lens. Empty texts and 0 where a tag is missing.
struct PhotoLensInfo {
    std::string camera_maker;
    std::string camera_model;
    std::string lens_model;
    double focal_mm = 0.0;
    double focal_35mm = 0.0;              // the focal length in 35 mm film terms
    double focal_plane_px_per_mm = 0.0;   // the sensor's pixels per millimetre (horizontal)
    cv::Size exif_pixels;                 // the size the camera wrote, when it says so
};

// Reads the EXIF tags of a photograph; absent for a file without EXIF data
// or one that cannot be read.
std::optional<PhotoLensInfo> read_lens_exif(const std::string& path);

// A lens database entry for the photograph, as a distortion polynomial
// (distorted radius = r_u (c0 + c1 r_u + ... + c4 r_u⁴), radii normalised to
// the half-diagonal, about the photograph's centre).
struct LensProfile {
    std::string camera;  // as the database names them
    std::string lens;
    double focal_mm = 0.0;
    std::array<double, 5> coefficients{1.0, 0.0, 0.0, 0.0, 0.0};
};

// The profile for this camera, lens and focal length on a photograph of this
// size; absent when the database does not know them or has no distortion
// data for the lens, or when the focal length is unknown.
std::optional<LensProfile> find_lens_profile(const PhotoLensInfo& info, cv::Size image_size);

// The camera's focal length in pixels of a photograph of this size, from
// its EXIF tags: the 35 mm equivalent (over the diagonal), else the focal
// length times the camera's crop factor from the lens database, else the
// focal length over the sensor's pixel pitch. Absent when the tags do not
// say, when the photograph was cropped after it was taken (its proportions
// differ from the size the camera wrote), or when the result is implausible.
std::optional<double> focal_px_from_exif(const PhotoLensInfo& info, cv::Size image_size);

// Both steps for a photograph file.
std::optional<double> focal_px_for_photo(const std::string& path, cv::Size image_size);

// The profile as the program names it: "Canon EOS 5D Mark II / Canon EF
// 24-105mm f/4L IS USM @ 24 mm" (the focal length with one decimal, a whole
// number without it).
std::string lens_profile_text(const LensProfile& profile);

// What tells the camera, lens and zoom that took a photograph: maker, model,
// lens and focal length from its EXIF tags (empty without them).
std::string camera_identity(const std::string& path);

// A photograph's camera, lens and zoom with its size: photographs with equal
// keys share one lens correction.
struct CameraKey {
    std::string identity;  // camera_identity
    cv::Size size;
    bool operator==(const CameraKey& other) const { return identity == other.identity && size == other.size; }
};
inline CameraKey camera_key(const std::string& path, cv::Size size)
{
    return {camera_identity(path), size};
}

// Both steps for a photograph file.
std::optional<LensProfile> lens_profile_for_photo(const std::string& path, cv::Size image_size);

}  // namespace trevanox
