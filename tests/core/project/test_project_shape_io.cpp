// The project file's optional members for the shape of the rectification.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "core/project/project.h"
#include "support/text_files.h"

using namespace trevanox;
using trevanox::testing::read_text;
using trevanox::testing::write_text;

// Saves a project without the optional members and then one with them to the same path, so the
// second save also has to replace what the first one wrote.
TEST(ProjectShapeFile, MethodKnownSizeAndFocalAreWrittenOnlyWhenSetAndReadBack)
{
    QTemporaryDir dir;
    const std::string png = dir.filePath("facade_rectified.png").toStdString();
    const std::string json = dir.filePath("facade_rectified.json").toStdString();

    Project plain;
    plain.rectified_full = cv::Mat(20, 30, CV_8UC3, cv::Scalar::all(50));
    ASSERT_TRUE(plain.save(png).ok());
    const std::string text = read_text(json);
    // Absence is checked in the raw text, because an empty or null member in the file could still
    // read back as unset.
    EXPECT_EQ(text.find("aspect_method"), std::string::npos);
    EXPECT_EQ(text.find("known_size_m"), std::string::npos);
    EXPECT_EQ(text.find("focal_px"), std::string::npos);
    const Project back = Project::load(json);
    EXPECT_EQ(back.aspect_method, "");
    EXPECT_FALSE(back.known_size_m);
    EXPECT_FALSE(back.focal_px);
    // With no method stored, the options fall back to Guarded.
    EXPECT_EQ(back.aspect_options().method, AspectMethod::Guarded);
    EXPECT_FALSE(back.aspect_options().focal_px);

    Project shaped;
    shaped.rectified_full = cv::Mat(20, 30, CV_8UC3, cv::Scalar::all(50));
    shaped.aspect_method = "angles";
    shaped.known_size_m = std::array<double, 2>{4.5, 3.0};
    shaped.focal_px = 3456.125;
    ASSERT_TRUE(shaped.save(png).ok());
    const std::string shaped_text = read_text(json);
    EXPECT_NE(shaped_text.find("\"aspect_method\": \"angles\""), std::string::npos);
    // This pins the layout as well as the values: a two-space indent, one element per line, and
    // 3.0 keeping its decimal.
    EXPECT_NE(shaped_text.find("\"known_size_m\": [\n    4.5,\n    3.0\n  ]"), std::string::npos);
    const Project loaded = Project::load(json);
    EXPECT_EQ(loaded.aspect_method, "angles");
    ASSERT_TRUE(loaded.known_size_m);
    EXPECT_EQ(*loaded.known_size_m, (std::array<double, 2>{4.5, 3.0}));
    const AspectOptions options = loaded.aspect_options();
    EXPECT_EQ(options.method, AspectMethod::Angles);
    ASSERT_TRUE(options.known_size_m);
    EXPECT_EQ(options.known_size_m->width, 4.5);
    // 3456.125 is exact in binary, so plain equality holds; an empty optional would compare
    // unequal.
    EXPECT_EQ(options.focal_px, 3456.125);
}

TEST(ProjectShapeFile, UnusableValuesAreRefusedWithTheMemberNamed)
{
    QTemporaryDir dir;
    const std::string json = dir.filePath("p.json").toStdString();
    // The cases cover an unknown word, a zero side, a missing side, wrong types and focal lengths
    // that are not positive. -1e308 is still a finite double.
    for (const std::string member : {R"("aspect_method": "guess")", R"("known_size_m": [4.5, 0])",
                                      R"("known_size_m": [4.5])", R"("known_size_m": "4.5x3")",
                                      R"("focal_px": 0)", R"("focal_px": "35mm")", R"("focal_px": -1e308)"}) {
        SCOPED_TRACE(member);
        write_text(json, "{" + member + "}");
        try {
            (void)Project::load(json);
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            // Cuts out the text between the first two quotes: for "focal_px": 0 the closing quote
            // is at index 9, so substr(1, 8) gives focal_px.
            const std::string key = member.substr(1, member.find('"', 1) - 1);
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
    }
}
