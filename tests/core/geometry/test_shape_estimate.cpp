#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/shape_estimate.h"
#include "core/geometry/rectification.h"

using namespace trevanox;

namespace {

OrderedCorners corners_of(std::initializer_list<cv::Point2f> p)
{
    OrderedCorners out{};
    std::copy(p.begin(), p.end(), out.begin());
    return out;
}

// A ratio x 1 rectangle centred on the optical axis of a pinhole camera
// (principal point at the centre), turned by yaw and pitch, at `distance`.
OrderedCorners view(cv::Size photo, double focal, double yaw_deg, double pitch_deg, double ratio, double distance)
{
    const double yaw = yaw_deg * CV_PI / 180.0, pitch = pitch_deg * CV_PI / 180.0;
    const cv::Matx33d ry(std::cos(yaw), 0, std::sin(yaw), 0, 1, 0, -std::sin(yaw), 0, std::cos(yaw));
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(pitch), -std::sin(pitch), 0, std::sin(pitch), std::cos(pitch));
    const double plane[4][2] = {{-ratio / 2, -0.5}, {ratio / 2, -0.5}, {ratio / 2, 0.5}, {-ratio / 2, 0.5}};
    OrderedCorners out{};
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = rx * ry * cv::Vec3d(plane[i][0], plane[i][1], 0) + cv::Vec3d(0, 0, distance);
        out[i] = cv::Point2f(float(photo.width / 2.0 + focal * p[0] / p[2]), float(photo.height / 2.0 + focal * p[1] / p[2]));
    }
    return out;
}

const cv::Size kPhoto(3000, 2000);

}  // namespace

TEST(AspectEstimate, GuardKeepsWellConditionedViewsAndFallsBackWhereTheClicksDecide)
{
    const struct {
        const char* what;
        cv::Size photo;
        OrderedCorners corners;
        double true_ratio;
        double tolerance;  // relative
        AspectSource source;
        bool uncertain;
    } cases[] = {
        {"well-conditioned oblique view", kPhoto, view(kPhoto, 2400, 30, 20, 1.6, 4.0), 1.6, 0.003,
         AspectSource::Lifted, false},
        {"steep view from below", kPhoto, view(kPhoto, 1500, 10, 40, 0.8, 3.0), 0.8, 0.003, AspectSource::Lifted,
         false},
        // A 10 x 6 m facade clicked within a pixel of its true corners: the
        // exact estimate says 2.96.
        {"near-frontal facade", kPhoto, corners_of({{1148, 761}, {1899, 758}, {1898, 1209}, {1147, 1210}}),
         10.0 / 6.0, 0.02, AspectSource::AssumedFocal, true},
        // One-point perspective: the horizontal sides are parallel.
        {"one-point view", kPhoto, view(kPhoto, 2400, 0, 5, 1.5, 4.0), 1.5, 0.01, AspectSource::AssumedFocal, true},
        {"frontal view", kPhoto, view(kPhoto, 2400, 0, 0, 1.2, 4.0), 1.2, 1e-6, AspectSource::AssumedFocal, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AspectEstimate e = estimate_aspect(c.corners, c.photo);
        EXPECT_NEAR(e.ratio, c.true_ratio, c.tolerance * c.true_ratio);
        EXPECT_EQ(e.source, c.source);
        EXPECT_EQ(e.uncertain(), c.uncertain);
        EXPECT_EQ(e.fell_back, c.source != AspectSource::Lifted);
        if (c.source == AspectSource::Lifted) {
            ASSERT_TRUE(e.sigma);
            EXPECT_GT(*e.sigma, 0.0);
            EXPECT_LE(*e.sigma, kAspectGuardThreshold * e.ratio);
        }
    }
}

TEST(AspectEstimate, WorkedExampleKeepsTheExactEstimate)
{
    const OrderedCorners o = corners_of({{250, 200}, {750, 150}, {760, 650}, {240, 600}});
    const AspectEstimate e = estimate_aspect(o, {1000, 800});
    EXPECT_EQ(e.source, AspectSource::Lifted);
    EXPECT_FALSE(e.uncertain());
    EXPECT_NEAR(e.ratio, 1.159, 0.001);
    EXPECT_EQ(compute_output_size(o, cv::Size(1000, 800)), cv::Size(550, 475));

    // The angle-ratio estimate, kept for images made with it.
    const auto angles = _estimate_aspect_ratio_angles(o, {1000, 800});
    ASSERT_TRUE(angles);
    EXPECT_NEAR(*angles, 1.154, 0.001);
    AspectOptions by_angles;
    by_angles.method = AspectMethod::Angles;
    EXPECT_EQ(estimate_aspect(o, {1000, 800}, by_angles).source, AspectSource::Angles);
    EXPECT_EQ(compute_output_size(o, cv::Size(1000, 800), by_angles), cv::Size(549, 476));
}

TEST(AspectEstimate, KnownFocalLengthOrKnownSizeDecide)
{
    // A one-point view with a long lens: the photograph alone cannot tell
    // the focal length, the camera can.
    const OrderedCorners o = view(kPhoto, 9000, 0, 30, 1.5, 12.0);
    EXPECT_FALSE(_estimate_aspect_ratio(o, kPhoto));
    AspectOptions options;
    options.focal_px = 9000;
    const AspectEstimate e = estimate_aspect(o, kPhoto, options);
    EXPECT_EQ(e.source, AspectSource::GivenFocal);
    EXPECT_NEAR(e.ratio, 1.5, 1.5e-3);
    EXPECT_FALSE(e.uncertain());

    options.known_size_m = cv::Size2d(4.5, 1.5);
    const AspectEstimate known = estimate_aspect(o, kPhoto, options);
    EXPECT_EQ(known.source, AspectSource::Known);
    EXPECT_EQ(known.ratio, 3.0);  // beyond the 1/3 ... 3 limit of estimates, still taken
    EXPECT_EQ(known.sigma, 0.0);
    EXPECT_FALSE(known.uncertain());
}

TEST(AspectEstimate, PrincipalPointOffTheMiddleIsTakenWhereGiven)
{
    // A camera whose optical centre lies 150 px right of and 90 px above the
    // photograph's middle: the view moves with it.
    const cv::Point2f off(150.0f, -90.0f);
    OrderedCorners o = view(kPhoto, 2800, 35, -12, 1.5, 6.0);
    for (cv::Point2f& p : o)
        p += off;
    const AspectEstimate middle = estimate_aspect(o, kPhoto);
    EXPECT_GT(std::abs(middle.ratio / 1.5 - 1.0), 0.01);  // the middle assumed: a plainly wrong shape

    AspectOptions options;
    options.principal_point = cv::Point2d(kPhoto.width / 2.0 + off.x, kPhoto.height / 2.0 + off.y);
    const AspectEstimate e = estimate_aspect(o, kPhoto, options);
    EXPECT_EQ(e.source, AspectSource::Lifted);
    EXPECT_NEAR(e.ratio, 1.5, 1.5e-4);
    // The ± and the estimator behind it see the same principal point.
    const auto estimator = aspect_estimator(AspectSource::Lifted, kPhoto, options);
    ASSERT_TRUE(estimator);
    EXPECT_EQ(*(*estimator)(o), e.ratio);
    EXPECT_EQ(*e.sigma, *aspect_sensitivity(*estimator, o));
    // At the middle the option changes nothing, bit for bit.
    options.principal_point = cv::Point2d(kPhoto.width / 2.0, kPhoto.height / 2.0);
    const OrderedCorners centred = view(kPhoto, 2800, 35, -12, 1.5, 6.0);
    EXPECT_EQ(estimate_aspect(centred, kPhoto, options).ratio, estimate_aspect(centred, kPhoto).ratio);
}

TEST(AspectEstimate, SensitivityIsUndefinedWhereAMovedClickGivesNoEstimate)
{
    const AspectEstimator exact = [](const OrderedCorners& c) { return _estimate_aspect_ratio(c, {800, 600}); };
    // Both pairs of sides parallel: no estimate at all.
    const OrderedCorners axis_aligned = corners_of({{100, 100}, {500, 100}, {500, 300}, {100, 300}});
    EXPECT_FALSE(aspect_sensitivity(exact, axis_aligned));
    // A linear estimator has exactly its gradient as sensitivity.
    const AspectEstimator width_over_100 = [](const OrderedCorners& c) {
        return std::optional<double>((c[1].x - c[0].x) / 100.0);
    };
    EXPECT_NEAR(*aspect_sensitivity(width_over_100, axis_aligned, 2.0), 2.0 * std::sqrt(2.0) / 100.0, 1e-12);
}

TEST(AspectEstimate, StoredCanvasSelectsTheEstimateThatMadeIt)
{
    const PointList corners = {{Num(250), Num(200)}, {Num(750), Num(150)}, {Num(760), Num(650)}, {Num(240), Num(600)}};
    const cv::Size photo(1000, 800);
    AspectOptions by_angles;
    by_angles.method = AspectMethod::Angles;
    const auto guarded = rectification_geometry(photo, corners);
    const auto angles = rectification_geometry(photo, corners, by_angles);
    ASSERT_TRUE(guarded && angles);
    ASSERT_NE(guarded->output_size, angles->output_size);
    EXPECT_EQ(method_for_canvas(photo, corners, guarded->output_size), AspectMethod::Guarded);
    EXPECT_EQ(method_for_canvas(photo, corners, angles->output_size), AspectMethod::Angles);
    EXPECT_EQ(method_for_canvas(photo, corners, cv::Size(123, 456)), std::nullopt);
}
