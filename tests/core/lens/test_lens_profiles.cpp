// Lens profiles: EXIF tags written into a test photograph name a camera and
// lens that the lens database knows, and the profile turns into a correction.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>

#include "core/lens/lens_model.h"
#include "core/lens/lens_profiles.h"
#include "core/project/project.h"

using namespace trevanox;

namespace {

class LensProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("trevanox_lens_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A JPEG with the given EXIF tags (key, value); an empty list writes none.
    std::string photo(const std::string& name, const std::vector<std::pair<std::string, std::string>>& tags)
    {
        const std::string path = (folder / name).string();
        cv::imwrite(path, cv::Mat(300, 450, CV_8UC3, cv::Scalar(90, 120, 150)));
        if (!tags.empty()) {
            auto image = Exiv2::ImageFactory::open(path);
            Exiv2::ExifData exif;
            for (const auto& [key, value] : tags)
                exif[key] = value;
            image->setExifData(exif);
            image->writeMetadata();
        }
        return path;
    }

    std::filesystem::path folder;
};

const std::vector<std::pair<std::string, std::string>> kKnownLens = {
    {"Exif.Image.Make", "Canon"},
    {"Exif.Image.Model", "Canon EOS 5D Mark II"},
    {"Exif.Photo.LensModel", "Canon EF 24-105mm f/4L IS USM"},
};

}  // namespace

TEST_F(LensProfiles, KnownCameraAndLensGiveTheProfile)
{
    auto tags = kKnownLens;
    tags.push_back({"Exif.Photo.FocalLength", "24/1"});
    const std::string path = photo("known.jpg", tags);

    const auto info = read_lens_exif(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->camera_model, "Canon EOS 5D Mark II");
    EXPECT_EQ(info->lens_model, "Canon EF 24-105mm f/4L IS USM");
    EXPECT_DOUBLE_EQ(info->focal_mm, 24.0);

    const cv::Size size(5616, 3744);
    const auto profile = lens_profile_for_photo(path, size);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->camera, "Canon EOS 5D Mark II");
    EXPECT_EQ(profile->lens, "Canon EF 24-105mm f/4L IS USM");
    EXPECT_DOUBLE_EQ(profile->focal_mm, 24.0);

    // At 24 mm this zoom shows barrel distortion: the photograph's corners
    // move outwards when corrected, by a few per cent at most.
    const LensCorrection lens = LensCorrection::profile(size, profile->coefficients, profile->camera, profile->lens,
                                                        profile->focal_mm);
    ASSERT_TRUE(lens.is_prepared());
    const cv::Point2d corner = lens.undistort({0.0, 0.0}) - lens.offset;
    EXPECT_LT(corner.x, 0.0);
    EXPECT_GT(corner.x, -0.05 * size.width);

    // At 105 mm the same lens has a different (pincushion) profile.
    PhotoLensInfo tele = *info;
    tele.focal_mm = 105.0;
    const auto long_end = find_lens_profile(tele, size);
    ASSERT_TRUE(long_end);
    EXPECT_NE(long_end->coefficients, profile->coefficients);
}

TEST_F(LensProfiles, NothingIsOfferedWithoutUsableTags)
{
    const cv::Size size(450, 300);
    EXPECT_FALSE(read_lens_exif(photo("bare.jpg", {})));
    EXPECT_FALSE(lens_profile_for_photo(photo("bare2.jpg", {}), size));
    EXPECT_FALSE(read_lens_exif((folder / "missing.jpg").string()));

    // No focal length.
    EXPECT_FALSE(lens_profile_for_photo(photo("nofocal.jpg", kKnownLens), size));
    // A lens the database does not know.
    EXPECT_FALSE(lens_profile_for_photo(photo("unknown.jpg", {{"Exif.Image.Make", "Canon"},
                                                              {"Exif.Image.Model", "Canon EOS 5D Mark II"},
                                                              {"Exif.Photo.LensModel", "Nonexistent 13mm f/9"},
                                                              {"Exif.Photo.FocalLength", "13/1"}}),
                                        size));
    // A camera the database does not know.
    EXPECT_FALSE(lens_profile_for_photo(photo("camera.jpg", {{"Exif.Image.Make", "Nobody"},
                                                             {"Exif.Image.Model", "Nothing 1"},
                                                             {"Exif.Photo.LensModel", "Canon EF 24-105mm f/4L IS USM"},
                                                             {"Exif.Photo.FocalLength", "24/1"}}),
                                        size));
}

TEST_F(LensProfiles, FocalLengthInPixelsFromTheTags)
{
    // 6000 x 4000 pixels: the diagonal is 7211.1 px, a 35 mm frame's 43.27 mm.
    const cv::Size size(6000, 4000);
    const double px_per_equivalent_mm = std::hypot(6000.0, 4000.0) / std::hypot(36.0, 24.0);
    PhotoLensInfo equivalent;
    equivalent.focal_35mm = 28;
    PhotoLensInfo full_frame_body;  // the database knows its crop factor (1)
    full_frame_body.camera_maker = "Canon";
    full_frame_body.camera_model = "Canon EOS 5D Mark II";
    full_frame_body.focal_mm = 50;
    PhotoLensInfo sensor_pitch;  // 6000 px over a 23.5 mm wide sensor
    sensor_pitch.focal_mm = 18;
    sensor_pitch.focal_plane_px_per_mm = 6000 / 23.5;
    sensor_pitch.exif_pixels = cv::Size(6000, 4000);
    PhotoLensInfo resized = sensor_pitch;  // the same photo saved at half size
    PhotoLensInfo turned = equivalent;     // turned upright by its orientation tag
    turned.exif_pixels = cv::Size(6000, 4000);
    PhotoLensInfo cropped = equivalent;  // cut to 3:2 from 4:3: the frame is not the camera's
    cropped.exif_pixels = cv::Size(4000, 3000);
    PhotoLensInfo absurd;
    absurd.focal_35mm = 1;
    PhotoLensInfo unknown_body;  // a focal length alone says nothing without the sensor
    unknown_body.focal_mm = 50;

    const struct {
        const char* name;
        PhotoLensInfo info;
        cv::Size size;
        std::optional<double> focal;
    } cases[] = {
        {"35 mm equivalent", equivalent, size, 28 * px_per_equivalent_mm},
        {"crop factor from the database", full_frame_body, size, 50 * px_per_equivalent_mm},
        {"sensor pixel pitch", sensor_pitch, size, 18 * 6000 / 23.5},
        {"resized photo", resized, cv::Size(3000, 2000), 18 * 3000 / 23.5},
        {"turned upright", turned, cv::Size(4000, 6000), 28 * px_per_equivalent_mm},
        {"cropped photo", cropped, size, std::nullopt},
        {"implausible tag", absurd, size, std::nullopt},
        {"unknown sensor", unknown_body, size, std::nullopt},
        {"no tags", PhotoLensInfo{}, size, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto focal = focal_px_from_exif(c.info, c.size);
        ASSERT_EQ(focal.has_value(), c.focal.has_value());
        if (focal) {
            EXPECT_NEAR(*focal, *c.focal, 1e-6 * *c.focal);
        }
    }

    // And from a file: the tags as a camera writes them.
    const std::string path = photo("phone.jpg", {{"Exif.Photo.FocalLengthIn35mmFilm", "26"},
                                                 {"Exif.Photo.PixelXDimension", "450"},
                                                 {"Exif.Photo.PixelYDimension", "300"}});
    const auto from_file = focal_px_for_photo(path, cv::Size(450, 300));
    ASSERT_TRUE(from_file);
    EXPECT_NEAR(*from_file, 26 * std::hypot(450.0, 300.0) / std::hypot(36.0, 24.0), 1e-9);
}

TEST_F(LensProfiles, APhotographOpensWithItsFocalLength)
{
    const auto tagged = Project::from_image(photo("tagged.jpg", {{"Exif.Photo.FocalLengthIn35mmFilm", "50"}}));
    ASSERT_TRUE(tagged);
    ASSERT_TRUE(tagged->focal_px);
    EXPECT_NEAR(*tagged->focal_px, 50 * std::hypot(450.0, 300.0) / std::hypot(36.0, 24.0), 1e-9);
    EXPECT_EQ(tagged->aspect_options().focal_px, tagged->focal_px);

    const auto bare = Project::from_image(photo("bare.jpg", {}));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->focal_px);
}
