// The lens from several photographs of one camera: which files count, and
// the pooled lens on synthetic photographs with a known lens.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/lens/lens_from_photos.h"
#include "support/synthetic_facade.h"

using namespace trevanox;
using namespace trevanox::synthetic;

// The open photograph goes in as pixels plus its path, the others only as paths, so each rendered
// view is first written to disk. Three calls follow: a pool that yields a lens, one with nothing
// to pool, and one whose fit is not good enough to become a lens.
TEST(LensFromPhotos, PoolsThePhotographsOfTheCameraAndNamesTheOthers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)).toStdString(); };
    std::vector<cv::Mat> photos;
    int seed = 1;
    for (const double yaw : {25.0, -30.0, 15.0}) {
        FacadeView view;
        view.yaw_deg = yaw, view.seed = static_cast<unsigned>(seed++);
        // All three views share k1 and the shift of the optical centre, as photographs of one
        // camera do; only yaw and seed differ.
        view.k1 = -0.15, view.optical_center_shift = {30, -20};
        photos.push_back(render_facade(view).photo);
    }
    ASSERT_TRUE(cv::imwrite(path("a.png"), photos[0]));
    ASSERT_TRUE(cv::imwrite(path("b.png"), photos[1]));
    ASSERT_TRUE(cv::imwrite(path("c.png"), photos[2]));
    cv::Mat smaller;
    // With an empty target size, the factors decide: 960×640 becomes 480×320.
    cv::resize(photos[1], smaller, {}, 0.5, 0.5, cv::INTER_AREA);
    ASSERT_TRUE(cv::imwrite(path("small.png"), smaller));

    // Only b.png and c.png may join the open photograph. The list also holds its own path, a
    // photograph of another size and a file that was never written.
    const LensFromPhotos r = lens_from_photos(photos[0], path("a.png"),
                                              {path("b.png"), path("a.png"), path("small.png"), path("gone.png"),
                                               path("c.png")});
    EXPECT_EQ(r.photos, 3);
    ASSERT_TRUE(r.lens) << r.message;
    EXPECT_EQ(r.lens->photos, 3);
    EXPECT_TRUE(r.lens->is_prepared());
    // Within 5 % of the true value, so k1 must lie between −0.1575 and −0.1425.
    EXPECT_NEAR(r.lens->k1, -0.15, 0.05 * 0.15);
    EXPECT_TRUE(r.lens->optical_center);
    // The middle of a 960×640 photograph is (480, 320); with the shift the true centre is (510,
    // 300).
    EXPECT_LT(cv::norm(r.lens->center - cv::Point2d(480 + 30, 320 - 20)), 4.0);
    EXPECT_GT(r.lens->center_sigma_px, 0.0);
    EXPECT_GT(r.lens->residual_px, 0.0);
    const std::vector<std::string> left_out = {"a.png (das Foto selbst)", "small.png (480×320 px statt 960×640 px)",
                                               "gone.png (nicht lesbar)"};
    // Comparing whole vectors also fixes the order, which is that of the paths passed in.
    EXPECT_EQ(r.left_out, left_out);
    // rfind from position 0 tests for a prefix. The minus is the typographic sign, not a hyphen,
    // so the message must use the same character.
    EXPECT_EQ(r.message.rfind("Objektiv aus 3 Fotos: k1 = −0.15, optische Mitte bei (", 0), 0u) << r.message;
    EXPECT_NE(r.message.find("– nicht verwendet: a.png (das Foto selbst), small.png"), std::string::npos) << r.message;

    // Nothing to pool: no lens, and the reason.
    const LensFromPhotos alone = lens_from_photos(photos[0], path("a.png"), {path("small.png")});
    EXPECT_FALSE(alone.lens);
    // The open photograph counts itself, even when no other joins it.
    EXPECT_EQ(alone.photos, 1);
    EXPECT_EQ(alone.message.rfind("Kein weiteres Foto derselben Kamera in derselben Größe.", 0), 0u) << alone.message;

    // Photographs of a straight lens: no correction is supported.
    std::vector<std::string> straight;
    for (const double yaw : {25.0, -30.0}) {
        FacadeView view;
        view.yaw_deg = yaw;
        const std::string name = path(yaw > 0 ? "s1.png" : "s2.png");
        ASSERT_TRUE(cv::imwrite(name, render_facade(view).photo));
        straight.push_back(name);
    }
    const LensFromPhotos none = lens_from_photos(cv::imread(straight[0]), straight[0], {straight[1]});
    // Both photographs count although no lens results, and the rejected fit stays available in the
    // result.
    EXPECT_EQ(none.photos, 2);
    EXPECT_FALSE(none.lens) << none.message;
    ASSERT_TRUE(none.fit);
    EXPECT_FALSE(none.fit->improves());
}
