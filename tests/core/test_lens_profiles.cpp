// Lens profiles: EXIF tags written into a test photograph name a camera and
// lens that the lens database knows, and the profile turns into a correction.

#include <gtest/gtest.h>

#include <filesystem>

#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>

#include "core/lens_model.h"
#include "core/lens_profiles.h"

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
