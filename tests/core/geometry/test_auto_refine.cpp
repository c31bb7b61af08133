// Automatic refinement on synthetic photographs with ground truth: a facade
// seen by a known pinhole camera through a known lens, with conflicting
// planes beside and in front of it, its corners clicked with 1 pixel of
// Gaussian error.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/geometry/auto_refine.h"
#include "core/geometry/rectification.h"
#include "core/lens/lens_model.h"
#include "support/synthetic_facade.h"

using namespace trevanox;
using namespace trevanox::synthetic;

namespace {

// Angle (radians) between the viewing directions of two homogeneous
// vanishing points (pixels), each in its own frame with the principal point
// at the centre: meaningful for points near infinity too.
double direction_error(const cv::Vec3d& a, cv::Size frame_a, const cv::Vec3d& b, cv::Size frame_b, double focal)
{
    const auto direction = [focal](const cv::Vec3d& v, cv::Size f) {
        const cv::Vec3d d(v[0] - f.width / 2.0 * v[2], v[1] - f.height / 2.0 * v[2], focal * v[2]);
        return d / cv::norm(d);
    };
    return std::acos(std::min(1.0, std::abs(direction(a, frame_a).dot(direction(b, frame_b)))));
}

bool inside(const std::vector<cv::Point2d>& polygon, cv::Point2d p)
{
    std::vector<cv::Point2f> c;
    for (const cv::Point2d& q : polygon)
        c.emplace_back(static_cast<float>(q.x), static_cast<float>(q.y));
    return cv::pointPolygonTest(c, cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y)), false) >= 0;
}

}  // namespace

TEST(AutoRefine, SyntheticFacadesToTheirTrueShape)
{
    // The last facade's base shows no edge: its bottom side follows the
    // clicks, through the refined vanishing point.
    struct Case {
        double yaw, pitch, k1;
        unsigned seed;
        bool base = true;
        double tolerance = 0.003;
    };
    for (const Case& c : {Case{25, -8, -0.15, 1}, Case{-30, 6, 0.08, 2}, Case{15, -14, -0.25, 3},
                          Case{-35, 3, 0.0, 4}, Case{20, 10, -0.1, 5, false, 0.006}}) {
        SCOPED_TRACE("yaw " + std::to_string(c.yaw) + " pitch " + std::to_string(c.pitch) + " k1 " +
                     std::to_string(c.k1));
        FacadeView view;
        view.yaw_deg = c.yaw, view.pitch_deg = c.pitch, view.k1 = c.k1, view.seed = c.seed;
        view.visible_base = c.base;
        const FacadePhoto truth = render_facade(view);
        std::mt19937 rng(c.seed);
        const PointList clicks = click_corners(truth, 1.0, rng);

        const AutoRefineResult r = auto_refine(truth.photo, clicks, {}, nullptr);
        ASSERT_EQ(r.status, AutoRefineStatus::Refined) << r.message;
        if (c.k1 != 0.0) {
            ASSERT_TRUE(r.lens);
            EXPECT_NEAR(r.lens->k1, c.k1, 0.05 * std::abs(c.k1));
        } else {
            EXPECT_FALSE(r.lens) << r.lens->k1;
        }
        const cv::Size frame = r.lens ? r.lens->corrected_size : truth.photo.size();
        EXPECT_LT(direction_error(r.vanishing_horizontal, frame, truth.vanishing_h, truth.lens.corrected_size, truth.focal),
                  0.003);
        EXPECT_LT(direction_error(r.vanishing_vertical, frame, truth.vanishing_v, truth.lens.corrected_size, truth.focal),
                  0.003);
        EXPECT_NEAR(r.aspect.ratio, truth.aspect, c.tolerance * truth.aspect);
        EXPECT_EQ(r.sides_supported, c.base ? 4 : 3);
        EXPECT_TRUE(r.warning.empty()) << r.warning;
        // The sign board's stripes run to a vanishing point of their own.
        for (const RefinementEdge& e : r.edges) {
            if (e.role == EdgeRole::Horizontal) {
                EXPECT_FALSE(inside(truth.board, (e.a + e.b) * 0.5));
            }
        }
    }
}

TEST(AutoRefine, PhotoWithoutStraightEdgesIsRefused)
{
    cv::Mat photo(480, 640, CV_8UC3, cv::Scalar(120, 130, 140));
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(0, 639), y(0, 479), radius(10, 60), shade(40, 220);
    for (int i = 0; i < 40; ++i)
        cv::circle(photo, {x(rng), y(rng)}, radius(rng), cv::Scalar(shade(rng), shade(rng), shade(rng)), cv::FILLED,
                   cv::LINE_AA);
    cv::GaussianBlur(photo, photo, cv::Size(0, 0), 1.5);
    const PointList clicks = {{Num(100), Num(80)}, {Num(540), Num(90)}, {Num(530), Num(400)}, {Num(110), Num(390)}};
    const AutoRefineResult r = auto_refine(photo, clicks, {}, nullptr);
    EXPECT_EQ(r.status, AutoRefineStatus::Refused);
    EXPECT_EQ(r.message, kTooFewEdgesMessage);
    EXPECT_TRUE(r.corners.empty());
}

TEST(AutoRefine, CornersComeBackInTheFrameOfTheLensInForceAfterwards)
{
    FacadeView view;
    view.k1 = -0.2;
    view.yaw_deg = -22;
    view.pitch_deg = 9;
    const FacadePhoto truth = render_facade(view);
    std::mt19937 rng(21);
    const PointList clicked = click_corners(truth, 1.0, rng);

    // The user had straightened the photograph by hand, too weakly: the
    // corners are in that correction's frame, and the refinement replaces it.
    const LensCorrection weak = LensCorrection::division(truth.photo.size(), -0.08);
    std::vector<double> progress;
    AutoRefineOptions options;
    options.progress = [&](double share) {
        progress.push_back(share);
        return true;
    };
    const AutoRefineResult r = auto_refine(truth.photo, convert_points(clicked, nullptr, &weak), {}, &weak, options);
    ASSERT_EQ(r.status, AutoRefineStatus::Refined) << r.message;
    ASSERT_TRUE(r.lens);
    EXPECT_TRUE(r.lens_changed);
    EXPECT_NEAR(r.lens->k1, -0.2, 0.01);
    const PointList original = convert_points(r.corners, &*r.lens, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(original[i].x, truth.corners[i].x, 0.5) << i;
        EXPECT_NEAR(original[i].y, truth.corners[i].y, 0.5) << i;
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);

    // A lens profile from the database stays as it is.
    const LensCorrection profile =
        LensCorrection::profile(truth.photo.size(), {1.0, 0.0, 0.0, 0.0, 0.0}, "Kamera", "Objektiv", 24.0);
    const AutoRefineResult kept = auto_refine(truth.photo, convert_points(clicked, nullptr, &profile), {}, &profile);
    ASSERT_EQ(kept.status, AutoRefineStatus::Refined) << kept.message;
    ASSERT_TRUE(kept.lens);
    EXPECT_EQ(kept.lens->model, LENS_MODEL_PROFILE);
    EXPECT_FALSE(kept.lens_changed);
    EXPECT_FALSE(kept.lens_fit);

    // Cancelled at the start or after the edges: nothing comes back.
    for (const double stop_at : {0.0, 0.6}) {
        AutoRefineOptions cancel;
        cancel.progress = [stop_at](double share) { return share < stop_at; };
        const AutoRefineResult stopped = auto_refine(truth.photo, clicked, {}, nullptr, cancel);
        EXPECT_EQ(stopped.status, AutoRefineStatus::Cancelled);
        EXPECT_TRUE(stopped.corners.empty());
    }
}

TEST(AutoRefine, OpticalCentreOffTheMiddleIsTakenFromTheLensFit)
{
    // Small cameras are seldom built on their sensor's middle: lens and
    // optical axis sit some pixels off it. Where the edges move the lens
    // centre clearly, it is the optical centre for the shape too, and the ±
    // counts how well they place it; a centred camera keeps the middle.
    struct Case {
        cv::Point2d shift;
        double yaw, pitch;
        bool optical;
    };
    for (const Case& c : {Case{{0, 0}, 25, -8, false}, Case{{45, -30}, 25, -8, true}, Case{{-40, 25}, -30, 6, true}}) {
        SCOPED_TRACE(c.shift);
        FacadeView view;
        view.yaw_deg = c.yaw, view.pitch_deg = c.pitch, view.k1 = -0.2, view.optical_center_shift = c.shift;
        const FacadePhoto truth = render_facade(view);
        std::mt19937 rng(7);
        const PointList clicks = click_corners(truth, 1.0, rng);
        const AutoRefineResult r = auto_refine(truth.photo, clicks, {}, nullptr);
        ASSERT_EQ(r.status, AutoRefineStatus::Refined) << r.message;
        ASSERT_TRUE(r.lens);
        EXPECT_EQ(r.lens->optical_center, c.optical);
        EXPECT_EQ(r.lens->principal_point().has_value(), c.optical);
        if (c.optical) {
            EXPECT_LT(cv::norm(r.lens->center - truth.lens.center), 6.0);
        }
        EXPECT_NEAR(r.aspect.ratio, truth.aspect, 0.003 * truth.aspect);
        ASSERT_TRUE(r.aspect.sigma);
        EXPECT_LT(std::abs(r.aspect.ratio - truth.aspect), 3.0 * *r.aspect.sigma);
        EXPECT_TRUE(r.warning.empty()) << r.warning;
    }
}

TEST(AutoRefine, TheSameCamerasPhotographsPlaceTheOpticalCentre)
{
    // A mild lens with its centre off the middle: one photograph's edges place
    // it to about ten pixels, those of four photographs of the camera to a
    // few. The pooled lens stays when a photograph is refined again alone.
    const cv::Point2d shift(25, -15);
    struct View {
        double yaw, pitch;
        unsigned seed;
    };
    std::vector<FacadePhoto> shots;
    std::vector<PhotoEdges> edges;
    for (const View v : {View{25, -8, 1}, View{-30, 6, 2}, View{15, -14, 3}, View{-20, 10, 4}}) {
        FacadeView view;
        view.yaw_deg = v.yaw, view.pitch_deg = v.pitch, view.seed = v.seed;
        view.k1 = -0.06, view.optical_center_shift = shift;
        shots.push_back(render_facade(view));
        edges.push_back(find_photo_edges(shots.back().photo));
    }
    double single_worst = 0.0, pooled_worst = 0.0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        const FacadePhoto& truth = shots[i];
        std::mt19937 rng(7 + static_cast<unsigned>(i));
        const PointList clicks = click_corners(truth, 1.0, rng);
        const AutoRefineResult single = auto_refine(truth.photo, clicks, {}, nullptr);
        ASSERT_EQ(single.status, AutoRefineStatus::Refined) << single.message;
        AutoRefineOptions options;
        for (std::size_t j = 0; j < shots.size(); ++j)
            if (j != i)
                options.same_camera.push_back(edges[j]);
        // Another size is another camera or a cropped photograph: left out.
        cv::Mat smaller;
        cv::resize(shots[(i + 1) % shots.size()].photo, smaller, {}, 0.75, 0.75, cv::INTER_AREA);
        options.same_camera.push_back(find_photo_edges(smaller));
        const AutoRefineResult pooled = auto_refine(truth.photo, clicks, {}, nullptr, options);
        ASSERT_EQ(pooled.status, AutoRefineStatus::Refined) << pooled.message;
        ASSERT_TRUE(single.lens && pooled.lens);
        EXPECT_EQ(pooled.lens->photos, 4);
        EXPECT_NE(pooled.message.find("aus 4 Fotos"), std::string::npos) << pooled.message;
        EXPECT_TRUE(pooled.lens->optical_center);
        single_worst = std::max(single_worst, cv::norm(single.lens->center - truth.lens.center));
        pooled_worst = std::max(pooled_worst, cv::norm(pooled.lens->center - truth.lens.center));
        EXPECT_NEAR(pooled.aspect.ratio, truth.aspect, 0.003 * truth.aspect);
        ASSERT_TRUE(pooled.aspect.sigma);
        EXPECT_LT(std::abs(pooled.aspect.ratio - truth.aspect), 3.0 * *pooled.aspect.sigma);

        const AutoRefineResult again = auto_refine(truth.photo, pooled.corners, {}, &*pooled.lens);
        ASSERT_EQ(again.status, AutoRefineStatus::Refined) << again.message;
        EXPECT_FALSE(again.lens_changed);
        EXPECT_EQ(again.lens->to_dict(), pooled.lens->to_dict());
        ASSERT_TRUE(again.aspect.sigma);
        EXPECT_NEAR(*again.aspect.sigma, *pooled.aspect.sigma, 0.2 * *pooled.aspect.sigma);
    }
    EXPECT_LT(pooled_worst, 5.0);
    EXPECT_GT(single_worst, 2.0 * pooled_worst);
}

// Real photographs of a chessboard (OpenCV's sample data, when installed)
// through a webcam's strong barrel lens. The board's rows are edges whose
// contrast changes sign from square to square, and the photographs carry a
// dark frame along their top border that is straight without having passed
// the lens. The rows must come as long edges and the frame must not hide the
// bend: the lens is found and the rectangle of the outermost inner corners
// (8 x 5 squares) gets its true shape from four clicks. In left05 the clicks
// lie a pixel or two off the corners; the many short edges near the board's
// top then agree among themselves on a vanishing point that the long edges
// down the board contradict, and the long edges must decide it.
TEST(AutoRefine, ChessboardPhotographsThroughABarrelLens)
{
    const std::string folder = "/usr/share/doc/opencv-doc/examples/data/";
    struct Case {
        const char* name;
        std::vector<cv::Point2d> clicks;  // none: the outermost inner corners at whole pixels
        double truth;
    };
    const Case cases[] = {
        {"left01.jpg", {}, 1.6},
        {"left04.jpg", {}, 1.6},
        {"left05.jpg", {{438, 51}, {560, 366}, {289, 432}, {242, 98}}, 1.0 / 1.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat photo = cv::imread(folder + c.name);
        if (photo.empty())
            GTEST_SKIP() << "OpenCV's sample photographs are not installed (opencv-doc)";
        PointList clicks;
        for (const cv::Point2d& p : c.clicks)
            clicks.push_back({Num(p.x), Num(p.y)});
        if (clicks.empty()) {
            cv::Mat gray;
            cv::cvtColor(photo, gray, cv::COLOR_BGR2GRAY);
            std::vector<cv::Point2f> inner;
            ASSERT_TRUE(cv::findChessboardCorners(gray, cv::Size(9, 6), inner));
            cv::cornerSubPix(gray, inner, cv::Size(5, 5), cv::Size(-1, -1),
                             cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 50, 0.001));
            for (const int k : {0, 8, 53, 45})
                clicks.push_back({Num(std::round(inner[k].x)), Num(std::round(inner[k].y))});
        }

        const AutoRefineResult r = auto_refine(photo, clicks, {}, nullptr);
        ASSERT_EQ(r.status, AutoRefineStatus::Refined) << r.message;
        // All 26 photographs of both cameras agree on k1 of -0.16 ... -0.19.
        ASSERT_TRUE(r.lens);
        EXPECT_GT(r.lens->k1, -0.21);
        EXPECT_LT(r.lens->k1, -0.15);
        double longest = 0.0;
        for (const RefinementEdge& e : r.edges)
            if (e.role == EdgeRole::Horizontal)
                longest = std::max(longest, cv::norm(e.b - e.a));
        EXPECT_GT(longest, 0.8 * std::hypot(clicks[1].x - clicks[0].x, clicks[1].y - clicks[0].y));
        EXPECT_NEAR(r.aspect.ratio, c.truth, 0.015 * c.truth);
    }
}
