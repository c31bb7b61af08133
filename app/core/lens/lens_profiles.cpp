/*
 * Reads camera, lens and focal length from a photograph's EXIF tags and derives a distortion
 * polynomial, a focal length in pixels or an identity text from them. read_lens_exif feeds these
 * paths, and the functions taking a file path simply chain it with the step that follows. The
 * profile lookup and the crop factor share one lens database, loaded on first use and kept for the
 * life of the process. Missing tags, unknown lenses and unusable values end as an absent result or
 * 0 rather than an exception from these checks.
 */
#include "core/lens/lens_profiles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <lensfun/lensfun.h>

#include "core/format.h"

namespace trevanox {

namespace {

std::string trimmed(std::string text)
{
    // NUL counts as blank because EXIF texts can carry terminators or padding. A text of nothing
    // but blanks becomes empty, which callers treat like a missing tag.
    const auto blank = [](char c) { return c == ' ' || c == '\0' || c == '\t' || c == '\n'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

std::string exif_text(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : trimmed(it->toString());
}

// A positive finite number from a tag; 0 when missing or unusable.
double exif_number(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0)
        return 0.0;
    const double value = it->toFloat();
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

// The database, loaded once on first use.
const lfDatabase* lens_database()
{
    // A failed load is not tried again: the flag is spent and the pointer stays null, so later
    // calls report no database. The static keeps ownership; callers must not free the result.
    static std::once_flag once;
    static std::unique_ptr<lfDatabase> database;
    std::call_once(once, [] {
        auto db = std::make_unique<lfDatabase>();
        if (db->Load() == LF_NO_ERROR)
            database = std::move(db);
    });
    return database.get();
}

// Owns the null-terminated array a database search allocates, but not the entries, which belong to
// the database. Do not copy it, since both copies would free the same array.
template <typename T>
struct LfList {
    const T** items = nullptr;
    ~LfList() { lf_free(items); }
};

}  // namespace

std::optional<PhotoLensInfo> read_lens_exif(const std::string& path)
{
    try {
        // This level applies to Exiv2 as a whole, so it stays muted after the function returns.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        auto image = Exiv2::ImageFactory::open(path);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        if (exif.empty())
            return std::nullopt;
        PhotoLensInfo info;
        info.camera_maker = exif_text(exif, "Exif.Image.Make");
        info.camera_model = exif_text(exif, "Exif.Image.Model");
        info.lens_model = exif_text(exif, "Exif.Photo.LensModel");
        if (info.lens_model.empty()) {
            // Makers' own lens tags, as exiv2 names them.
            const auto it = Exiv2::lensName(exif);
            // The full metadata is passed along because the text for a maker's lens number may
            // depend on other tags.
            if (it != exif.end())
                info.lens_model = trimmed(it->print(&exif));
        }
        info.focal_mm = exif_number(exif, "Exif.Photo.FocalLength");
        info.focal_35mm = exif_number(exif, "Exif.Photo.FocalLengthIn35mmFilm");
        // For example, 1600 pixels per centimetre become 160 per millimetre. A missing unit reads
        // as 0 and so falls to inches.
        if (const double resolution = exif_number(exif, "Exif.Photo.FocalPlaneXResolution"); resolution > 0) {
            // Resolution units: 2 inch (also the default), 3 centimetre, 4 millimetre.
            const double unit = exif_number(exif, "Exif.Photo.FocalPlaneResolutionUnit");
            const double mm_per_unit = unit == 3 ? 10.0 : unit == 4 ? 1.0 : 25.4;
            info.focal_plane_px_per_mm = resolution / mm_per_unit;
        }
        const double width = exif_number(exif, "Exif.Photo.PixelXDimension");
        const double height = exif_number(exif, "Exif.Photo.PixelYDimension");
        // Both sides are needed, and the upper bound keeps the casts to int in range. Otherwise
        // the size stays empty, which focal_px_from_exif takes as unknown.
        if (width >= 1 && height >= 1 && width < 1e6 && height < 1e6)
            info.exif_pixels = cv::Size(static_cast<int>(width), static_cast<int>(height));
        return info;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<LensProfile> find_lens_profile(const PhotoLensInfo& info, cv::Size image_size)
{
    if (info.camera_model.empty() || info.lens_model.empty() || !(info.focal_mm > 0.0) || image_size.width <= 0 ||
        image_size.height <= 0)
        return std::nullopt;
    const lfDatabase* db = lens_database();
    if (!db)
        return std::nullopt;
    // The pointers taken from these lists stay valid through the function, as the entries live in
    // the database.
    LfList<lfCamera> cameras{db->FindCameras(info.camera_maker.c_str(), info.camera_model.c_str())};
    if (!cameras.items || !cameras.items[0])
        return std::nullopt;
    const lfCamera* camera = cameras.items[0];
    LfList<lfLens> lenses{db->FindLenses(camera, nullptr, info.lens_model.c_str())};
    if (!lenses.items || !lenses.items[0])
        return std::nullopt;
    const lfLens* lens = lenses.items[0];
    lfLensCalibDistortion calibration;
    if (!lens->InterpolateDistortion(static_cast<float>(info.focal_mm), calibration) ||
        calibration.Model == LF_DIST_MODEL_NONE)
        return std::nullopt;

    // Sample the database's correction along the diagonal: for corrected
    // points it gives where they lie in the photograph.
    lfModifier modifier(lens, camera->CropFactor, image_size.width, image_size.height);
    // Asks for distortion alone: scale 1 and the lens's own projection as target add no other
    // geometry change. The returned flags tell what was really enabled, hence the test that
    // follows.
    const int flags = modifier.Initialize(lens, LF_PF_U8, static_cast<float>(info.focal_mm), 8.0f, 1000.0f, 1.0f,
                                          lens->Type, LF_MODIFY_DISTORTION, false);
    if (!(flags & LF_MODIFY_DISTORTION))
        return std::nullopt;
    const double cx = image_size.width / 2.0, cy = image_size.height / 2.0;
    const double radius = std::hypot(image_size.width, image_size.height) / 2.0;
    // Unit vector from the centre towards the lower right corner; for 6000 x 4000 it is about
    // (0.832, 0.555). Radius 1 along it is the corner itself.
    const double ux = image_size.width / (2.0 * radius), uy = image_size.height / (2.0 * radius);
    constexpr int samples = 48;
    cv::Mat a(samples, 5, CV_64F), b(samples, 1, CV_64F);
    for (int i = 0; i < samples; ++i) {
        // Runs from 0.025 to 1.2, a little past the corner, so that the fit also holds just
        // outside the photograph. Radius 0 is left out, since it would only add the equation 0 =
        // 0.
        const double r_u = 1.2 * (i + 1) / samples;
        float res[2];
        if (!modifier.ApplyGeometryDistortion(static_cast<float>(cx + r_u * radius * ux),
                                              static_cast<float>(cy + r_u * radius * uy), 1, 1, res))
            return std::nullopt;
        const double r_d = std::hypot(res[0] - cx, res[1] - cy) / radius;
        // The powers start at 1 because the distorted radius is r_u P(r_u); with no constant term,
        // the centre maps to itself.
        for (int j = 0; j < 5; ++j)
            a.at<double>(i, j) = std::pow(r_u, j + 1);
        b.at<double>(i) = r_d;
    }
    cv::Mat c;
    // 48 equations for 5 unknowns, so SVD gives the least-squares solution.
    if (!cv::solve(a, b, c, cv::DECOMP_SVD))
        return std::nullopt;
    // The database models are polynomials of this kind: the fit is exact but
    // for the single precision the database computes in.
    cv::Mat fitted = a * c - b;
    // The largest error, turned into pixels. With a half-diagonal of 3606 pixels an error of
    // 0.00005 is 0.18 pixels and passes, while 0.0001 is 0.36 and fails.
    if (cv::norm(fitted, cv::NORM_INF) * radius > 0.25)
        return std::nullopt;

    LensProfile profile;
    profile.camera = trimmed(lf_mlstr_get(camera->Maker) ? std::string(lf_mlstr_get(camera->Maker)) : "");
    const std::string model = lf_mlstr_get(camera->Model) ? lf_mlstr_get(camera->Model) : "";
    // Avoids naming the maker twice: "Maker" and "Maker X1" give "Maker X1", while "Maker" and
    // "X1" are joined to the same text.
    if (model.rfind(profile.camera, 0) == 0)
        profile.camera = model;
    else
        profile.camera = trimmed(profile.camera + " " + model);
    // Falls back to the name from the EXIF tags when the entry has none.
    profile.lens = lf_mlstr_get(lens->Model) ? lf_mlstr_get(lens->Model) : info.lens_model;
    profile.focal_mm = info.focal_mm;
    for (int j = 0; j < 5; ++j)
        profile.coefficients[j] = c.at<double>(j);
    return profile;
}

namespace {

// The camera's crop factor as the lens database knows it; 0 when unknown.
double crop_factor(const PhotoLensInfo& info)
{
    if (info.camera_model.empty())
        return 0.0;
    const lfDatabase* db = lens_database();
    if (!db)
        return 0.0;
    LfList<lfCamera> cameras{db->FindCameras(info.camera_maker.c_str(), info.camera_model.c_str())};
    if (!cameras.items || !cameras.items[0])
        return 0.0;
    const double crop = cameras.items[0]->CropFactor;
    return std::isfinite(crop) && crop > 0 ? crop : 0.0;
}

}  // namespace

std::optional<double> focal_px_from_exif(const PhotoLensInfo& info, cv::Size image_size)
{
    if (image_size.width <= 0 || image_size.height <= 0)
        return std::nullopt;
    const double long_side = std::max(image_size.width, image_size.height);
    const double short_side = std::min(image_size.width, image_size.height);
    // The camera's size, in either orientation (the photograph may have been
    // turned upright by its orientation tag).
    double scale = 1.0;
    // Without a recorded size the cropping test is skipped and the scale stays 1.
    if (info.exif_pixels.area() > 0) {
        const double exif_long = std::max(info.exif_pixels.width, info.exif_pixels.height);
        const double exif_short = std::min(info.exif_pixels.width, info.exif_pixels.height);
        // The tolerance is one percent of the photograph's own ratio. Against a recorded 6000 x
        // 4000, 3000 x 2000 passes with scale 0.5, while 3000 x 1900 has ratio 1.579 instead of
        // 1.5 and is refused.
        if (std::abs(long_side / short_side - exif_long / exif_short) > 0.01 * long_side / short_side)
            return std::nullopt;  // cropped: the centre and the frame are no longer the camera's
        scale = long_side / exif_long;
    }

    // A 35 mm frame is 36 x 24 mm; equivalents compare diagonals.
    const double full_frame_diagonal_mm = std::hypot(36.0, 24.0);
    // Stays 0 when no source below applies, and the plausibility range then turns it into an
    // absent result. The first source with data decides; an implausible value does not lead on to
    // the next one.
    double focal = 0.0;
    // An equivalent of 50 mm on 6000 x 4000 pixels gives 50 * 7211.1 / 43.27, about 8333 pixels.
    // The crop factor branch first forms the equivalent itself: 50 mm at crop 1.5 counts as 75 mm.
    // Only the pixel pitch branch needs the scale, because its pitch refers to the size the camera
    // wrote.
    if (info.focal_35mm > 0)
        focal = info.focal_35mm * std::hypot(image_size.width, image_size.height) / full_frame_diagonal_mm;
    else if (const double crop = info.focal_mm > 0 ? crop_factor(info) : 0.0; crop > 0)
        focal = info.focal_mm * crop * std::hypot(image_size.width, image_size.height) / full_frame_diagonal_mm;
    else if (info.focal_mm > 0 && info.focal_plane_px_per_mm > 0 && info.exif_pixels.area() > 0)
        focal = info.focal_mm * info.focal_plane_px_per_mm * scale;

    // From a fisheye to a long telephoto; anything else is a wrong tag.
    if (!(focal >= 0.1 * long_side && focal <= 30.0 * long_side))
        return std::nullopt;
    return focal;
}

std::optional<double> focal_px_for_photo(const std::string& path, cv::Size image_size)
{
    const auto info = read_lens_exif(path);
    if (!info)
        return std::nullopt;
    return focal_px_from_exif(*info, image_size);
}

std::optional<LensProfile> lens_profile_for_photo(const std::string& path, cv::Size image_size)
{
    const auto info = read_lens_exif(path);
    if (!info)
        return std::nullopt;
    return find_lens_profile(*info, image_size);
}

std::string lens_profile_text(const LensProfile& profile)
{
    // "24.0" is shortened to "24", while "10.5" stays as it is.
    std::string focal = fixed(profile.focal_mm, 1);
    if (focal.size() > 2 && focal.compare(focal.size() - 2, 2, ".0") == 0)
        focal.resize(focal.size() - 2);
    return profile.camera + " / " + profile.lens + " @ " + focal + " mm";
}

std::string camera_identity(const std::string& path)
{
    const auto info = read_lens_exif(path);
    if (!info)
        return {};
    // Line breaks keep the fields apart, so that text moving from one field to its neighbour
    // cannot yield the same identity. Files without readable EXIF data all share the empty
    // identity, and camera_key then tells them apart by size alone.
    return info->camera_maker + '\n' + info->camera_model + '\n' + info->lens_model + '\n' + fixed(info->focal_mm, 1);
}

}  // namespace trevanox
