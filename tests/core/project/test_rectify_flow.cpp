// The window-free steps from corners to a saved project: a known size given
// after work was done carries that work into the new frame, and the names
// Save gives its files.

#include <gtest/gtest.h>

#include <QDir>

#include "core/geometry/rectification.h"
#include "core/io/paths.h"
#include "core/project/rectify_flow.h"

using namespace trevanox;

namespace {

Project photo_project()
{
    Project project;
    project.source_image = cv::Mat(300, 400, CV_8UC3, cv::Scalar(90, 120, 150));
    project.source_image_path = "/nirgends/haus.png";
    return project;
}

const PointList kCorners = {{62, 48}, {338, 71}, {326, 251}, {70, 236}};

TEST(RectifyFlow, KnownSizeCarriesTheWorkAndCalibratesFromTheRectangle)
{
    Project project = photo_project();
    ASSERT_EQ(rectify_corners(project, kCorners), "");
    ASSERT_TRUE(calibrate_isotropic(project, {10, 20}, {210, 24}, 4.5).empty());
    // A measurement between two photo points, drawn on the first rectification.
    const PointList photo_points = {{100, 100}, {250, 150}};
    project.add_measurement("Tür", transform_points(photo_points, *project.transform_matrix),
                            project.pixels_per_meter);

    ASSERT_EQ(rectify_with_known_size(project, 4.5, 3.0), "");
    ASSERT_TRUE(project.aspect_estimate);
    EXPECT_EQ(project.aspect_estimate->source, AspectSource::Known);
    // The measurement still joins the same photo points, now in the new frame.
    const PointList expected = transform_points(photo_points, *project.transform_matrix);
    ASSERT_EQ(project.measurements.size(), 1u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(project.measurements[0].points[i].x, expected[i].x, 1e-6);
        EXPECT_NEAR(project.measurements[0].points[i].y, expected[i].y, 1e-6);
    }
    // The rectangle's edges are the references: it measures exactly its size.
    EXPECT_EQ(project.calibration_mode, CALIBRATION_ANISOTROPIC);
    const PointList mapped = transform_points(kCorners, *project.transform_matrix);
    EXPECT_NEAR(project.distance_m(mapped[0], mapped[1]), 4.5, 1e-6);
    EXPECT_NEAR(project.distance_m(mapped[0], mapped[3]), 3.0, 1e-6);

    // A size the canvas cannot take leaves the project as it was.
    const auto before = project.known_size_m;
    EXPECT_NE(rectify_with_known_size(project, 4.5, 3.0, 1000), "");
    EXPECT_EQ(project.known_size_m, before);
}

TEST(RectifyFlow, NamesOfTheSavedFiles)
{
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(default_output_path("/a/b/haus.ost.jpg"))).toStdString(),
              "/a/b/haus.ost_rectified.png");
    for (const auto& [typed, image] : {std::pair{"Fassade", "Fassade.png"}, {"Haus.Ost", "Haus.Ost.png"},
                                       {"x.TIF", "x.TIF"}, {"a/b.jpeg", "a/b.jpeg"}, {"", ""}, {"ordner/", ""}})
        EXPECT_EQ(with_image_extension(typed), image) << typed;

    const std::string out = absolute_path("/tmp/v/f.png");
    EXPECT_EQ(files_of_save(out, false, true, true), (std::vector<std::string>{out, with_extension(out, ".json")}));
    EXPECT_EQ(files_of_save(out, true, true, true),
              (std::vector<std::string>{out, with_extension(out, ".json"), with_extension(out, ".svg"),
                                        with_extension(out, ".dxf"), with_extension(out, "") + "_zeichnung.svg"}));
}

}  // namespace
