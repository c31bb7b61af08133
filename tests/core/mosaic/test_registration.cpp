// Registration of a further photograph: refusals for photographs that do
// not show the rectified plane, and the homography from point pairs.

#include <gtest/gtest.h>

#include <random>

#include <opencv2/imgproc.hpp>

#include "mosaic_scenario.h"

using namespace facade_scene;

namespace {

const Facade& facade()
{
    static const Facade f = make_facade(120.0, 7);
    return f;
}

struct RefusalCase {
    const char* name;
    cv::Mat (*photo)();
};

// The same camera as the second photograph, looking at another wall of the same style.
cv::Mat other_facade()
{
    static const Facade other = make_facade(120.0, 99);
    return render(other, three_cameras(0.0)[1]).image;
}

// The far end of the same wall, which the first photograph does not reach.
cv::Mat no_overlap()
{
    return render(facade(), three_cameras(0.0)[2]).image;
}

cv::Mat clouds()
{
    cv::Mat noise(40, 60, CV_8UC3);
    cv::theRNG().state = 5;
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::Mat image;
    cv::resize(noise, image, cv::Size(960, 640), 0, 0, cv::INTER_CUBIC);
    return image;
}

cv::Mat blank()
{
    return cv::Mat(640, 960, CV_8UC3, cv::Scalar(90, 140, 180));
}

class Refused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refused, PhotographWithoutThePlaneIsNotAdded)
{
    const Scenario s = rectified_first(facade(), {three_cameras(0.0)[0]});
    const auto snapshot = mosaic_snapshot(s.project);
    ASSERT_TRUE(snapshot);
    MosaicPhoto photo;
    photo.path = "fremd.png";
    photo.image = GetParam().photo();
    photo.size = photo.image.size();
    const MosaicChangeResult result = add_photo(*snapshot, photo);
    EXPECT_FALSE(result.change);
    EXPECT_NE(result.refusal.find("Passpunkte"), std::string::npos) << result.refusal;
    std::printf("%s: %s\n", GetParam().name, result.refusal.c_str());
}

INSTANTIATE_TEST_SUITE_P(Photos, Refused,
                         ::testing::Values(RefusalCase{"another wall", other_facade},
                                           RefusalCase{"no overlap", no_overlap}, RefusalCase{"clouds", clouds},
                                           RefusalCase{"blank", blank}),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 2) + std::to_string(info.index); });

// Pairs as the user clicks them: the second photograph's working pixels and
// the plane, each click off by seeded noise.
struct Pairs {
    PointList photo, plane;
};

Pairs clicked_pairs(const Scenario& s, const std::vector<cv::Point2d>& metres, double noise_px, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, noise_px);
    Pairs pairs;
    for (const cv::Point2d& m : metres) {
        const cv::Point2d p = apply(s.photos[1].to_working, m), q = apply(s.metres_to_plane, m);
        pairs.photo.push_back({Num(p.x + noise(rng)), Num(p.y + noise(rng))});
        pairs.plane.push_back({Num(q.x + noise(rng)), Num(q.y + noise(rng))});
    }
    return pairs;
}

TEST(PointPairs, SixClickedPairsGiveTheHomographyWithTheirResiduals)
{
    const Scenario s = rectified_first(facade(), three_cameras(-0.12));
    const std::vector<cv::Point2d> metres = {{9.0, 1.2}, {12.5, 1.0}, {12.8, 6.9}, {9.2, 7.2}, {11.0, 4.0}, {10.0, 3.0}};
    const cv::Size working = working_size(s.photos[1].image.size(), s.photos[1].correction);

    const Pairs exact = clicked_pairs(s, metres, 0.0, 1);
    const PairFitResult fitted = fit_point_pairs(exact.photo, exact.plane, working);
    ASSERT_TRUE(fitted.fit) << fitted.refusal;
    ASSERT_EQ(fitted.fit->residuals_px.size(), 6u);
    EXPECT_LT(fitted.fit->rms_px, 1e-3);  // OpenCV fits in single precision

    const Pairs noisy = clicked_pairs(s, metres, 0.5, 2);
    const PairFitResult rough = fit_point_pairs(noisy.photo, noisy.plane, working);
    ASSERT_TRUE(rough.fit) << rough.refusal;
    double sum = 0.0;
    for (std::size_t i = 0; i < 6; ++i) {
        const cv::Point2d p(noisy.photo[i].x, noisy.photo[i].y), q(noisy.plane[i].x, noisy.plane[i].y);
        EXPECT_NEAR(rough.fit->residuals_px[i], cv::norm(apply(rough.fit->homography, p) - q), 1e-9);
        sum += rough.fit->residuals_px[i] * rough.fit->residuals_px[i];
    }
    EXPECT_NEAR(rough.fit->rms_px, std::sqrt(sum / 6), 1e-9);
    EXPECT_GT(rough.fit->rms_px, 0.05);
    EXPECT_LT(rough.fit->rms_px, 1.5);
    // Within the pairs' hull the clicked homography stays near the truth.
    for (double x = 9.5; x <= 12.5; x += 0.5)
        for (double y = 1.5; y <= 6.5; y += 0.5) {
            const cv::Point2d m(x, y);
            EXPECT_LT(cv::norm(apply(rough.fit->homography, apply(s.photos[1].to_working, m)) -
                               apply(s.metres_to_plane, m)),
                      2.0);
        }
}

struct PairCase {
    const char* name;
    std::vector<cv::Point2d> metres;
    bool mirror;
    const char* says;
};

class PairsRefused : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairsRefused, WithAReason)
{
    const Scenario s = rectified_first(facade(), three_cameras(0.0));
    Pairs pairs = clicked_pairs(s, GetParam().metres, 0.0, 3);
    if (GetParam().mirror)
        for (Point& q : pairs.plane)
            q.x = Num(4000.0 - q.x);
    const PairFitResult result = fit_point_pairs(pairs.photo, pairs.plane, cv::Size(960, 640));
    EXPECT_FALSE(result.fit);
    EXPECT_NE(result.refusal.find(GetParam().says), std::string::npos) << result.refusal;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairsRefused,
    ::testing::Values(PairCase{"three", {{9, 1}, {12, 1}, {12, 7}}, false, "Mindestens 4"},
                      PairCase{"threeOnALine", {{9, 1}, {10, 1}, {12, 1}, {12, 7}}, false, "Linie"},
                      PairCase{"allOnALine", {{9, 1}, {10, 2}, {11, 3}, {12, 4}, {12.5, 4.5}}, false, "Linie"},
                      PairCase{"mirrored", {{9, 1}, {12, 1}, {12, 7}, {9, 7}, {10, 4}}, true, "vertauscht"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointPairs, UnequalListsAreRefused)
{
    const PairFitResult result = fit_point_pairs({{1, 1}, {2, 2}, {3, 1}, {1, 3}}, {{1, 1}, {2, 2}, {3, 1}},
                                                 cv::Size(100, 100));
    EXPECT_FALSE(result.fit);
    EXPECT_FALSE(result.refusal.empty());
}

}  // namespace
