// A project refined from the photograph's edges: the refined corners and the
// fitted lens go into the usual members, the refinement's own member records
// the edges and the corners' uncertainty, and the project reopens with the
// same homography and the same ± of its shape, the optical centre the edges
// placed included.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>
#include <random>
#include <string>

#include "core/geometry/auto_refine.h"
#include "core/geometry/rectification.h"
#include "core/lens/lens_correction.h"
#include "core/project/project.h"
#include "support/synthetic_facade.h"
#include "support/text_files.h"

using namespace trevanox;
using trevanox::testing::read_text;
using trevanox::testing::write_text;

// Runs the whole round trip: render a facade, refine its corners, rectify, save, load, then
// recompute the geometry from the loaded members and compare it exactly with the geometry from
// before the save.
TEST(ProjectRefinement, RefinedProjectReopensWithTheSameHomographyBitForBit)
{
    QTemporaryDir dir;
    synthetic::FacadeView view;
    view.k1 = -0.15;
    view.optical_center_shift = {40, -28};  // the edges place the optical centre off the middle
    const synthetic::FacadePhoto truth = synthetic::render_facade(view);
    const std::string photo_path = dir.filePath("facade.png").toStdString();
    ASSERT_TRUE(cv::imwrite(photo_path, truth.photo));

    auto opened = Project::from_image(photo_path);
    ASSERT_TRUE(opened);
    Project project = std::move(*opened);
    // The fixed seed gives the same clicked corners on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    project.corners = synthetic::click_corners(truth, 1.0, rng);
    AutoRefineOptions options;
    // The refinement gets the project's own aspect options, because its ratio and ± are compared
    // exactly below with those of a rectification that uses the project's options.
    options.aspect = project.aspect_options();
    const AutoRefineResult r = auto_refine(project.source_image, project.corners, {}, nullptr, options);
    ASSERT_EQ(r.status, AutoRefineStatus::Refined) << r.message;
    ASSERT_TRUE(r.lens);
    ASSERT_TRUE(r.lens->optical_center);

    // What the window does with the result.
    project.corners = r.corners;
    project.lens_correction = r.lens;
    // Lens and refinement must both be in the project before aspect_options() is called for the
    // rectification: the principal point comes from the lens, and without this member the ± falls
    // back to that of clicked corners.
    project.auto_refinement = AutoRefinement{r.edges_used, r.corner_sigma_px};
    auto rectified = rectify_photo(project.source_image, project.lens_correction, project.corners,
                                   project.aspect_options());
    ASSERT_TRUE(rectified);
    // The shape and its ± are the refinement's.
    EXPECT_EQ(rectified->geometry.aspect.ratio, r.aspect.ratio);
    ASSERT_TRUE(rectified->geometry.aspect.sigma);
    EXPECT_EQ(*rectified->geometry.aspect.sigma, *r.aspect.sigma);
    // Homography and ± are taken out here because the result is moved into the project two lines
    // on.
    const Homography homography = rectified->homography;
    const double sigma = *rectified->geometry.aspect.sigma;
    project.take_rectification(std::move(*rectified));

    const std::string png = dir.filePath("facade_rectified.png").toStdString();
    ASSERT_TRUE(project.save(png).ok());
    const std::string text = read_text(dir.filePath("facade_rectified.json").toStdString());
    // The search text includes the line break and the indentation, so it also fixes the JSON
    // layout, with "edges" as the first entry of the member.
    EXPECT_NE(text.find("\"auto_refinement\": {\n    \"edges\": " + std::to_string(r.edges_used)), std::string::npos);
    EXPECT_NE(text.find("\"optical_center\": true"), std::string::npos);

    const Project back = Project::load(dir.filePath("facade_rectified.json").toStdString());
    ASSERT_TRUE(back.auto_refinement);
    EXPECT_EQ(back.auto_refinement->corner_sigma_px, r.corner_sigma_px);
    EXPECT_TRUE(same_points(back.corners, r.corners));
    ASSERT_TRUE(back.lens_correction);
    EXPECT_EQ(back.aspect_options().principal_point, r.lens->principal_point());
    // The geometry is computed anew from the loaded corners, lens and options, so any value
    // rounded on its way through the JSON would show up in the comparisons below.
    const auto geometry = rectification_geometry(working_size(back.source_image.size(), back.lens_correction),
                                                 back.corners, back.aspect_options());
    ASSERT_TRUE(geometry);
    // NORM_INF is the largest absolute difference of any entry, so 0.0 leaves no tolerance at all.
    EXPECT_EQ(cv::norm(geometry->homography - homography, cv::NORM_INF), 0.0);
    ASSERT_TRUE(geometry->aspect.sigma);
    EXPECT_EQ(*geometry->aspect.sigma, sigma);

    // Without the member the shape's ± is the one of clicked corners again.
    Project plain;
    plain.rectified_full = cv::Mat(20, 30, CV_8UC3, cv::Scalar::all(50));
    // Saving under the same name replaces the refined project's JSON, so the member must be gone
    // from the text read next.
    ASSERT_TRUE(plain.save(png).ok());
    EXPECT_EQ(read_text(dir.filePath("facade_rectified.json").toStdString()).find("auto_refinement"),
              std::string::npos);
    const Project older = Project::load(dir.filePath("facade_rectified.json").toStdString());
    EXPECT_FALSE(older.auto_refinement);
    EXPECT_EQ(older.aspect_options().click_px, 1.0);
}

TEST(ProjectRefinement, UnusableRefinementMemberIsRefused)
{
    QTemporaryDir dir;
    const std::string json = dir.filePath("p.json").toStdString();
    // In turn: a number instead of an object, a negative count, a fractional count, a sigma of
    // zero and a text as sigma.
    for (const std::string member :
         {R"("auto_refinement": 3)", R"("auto_refinement": {"edges": -1})", R"("auto_refinement": {"edges": 2.5})",
          R"("auto_refinement": {"corner_sigma_px": 0})", R"("auto_refinement": {"corner_sigma_px": "klein"})"}) {
        SCOPED_TRACE(member);
        write_text(json, "{" + member + "}");
        try {
            (void)Project::load(json);
            // Reached only when the load did not throw; the loop still goes on to the remaining
            // members.
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            // Any exception is caught, so only the member's name in the message shows that the
            // load failed for the intended reason.
            EXPECT_NE(std::string(e.what()).find("auto_refinement"), std::string::npos) << e.what();
        }
    }
}
