// The three-photo mosaic of a 30 m x 8 m facade against its ground truth:
// lengths over the whole facade after calibrating on a distance in the
// first photograph, the added photographs' registration over their whole
// frames, points in overlaps, and the mosaic image itself against a
// rendering of the facade straight into the plane.

#include <gtest/gtest.h>

#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "core/format.h"
#include "mosaic_scenario.h"

using namespace facade_scene;

namespace {

const Facade& facade()
{
    static const Facade f = make_facade(120.0, 7);
    return f;
}

void print(const char* what, const Stats& s, const char* unit)
{
    std::printf("%-44s median %s  p90 %s  worst %s %s  (%zu)\n", what, fixed(s.median, 4).c_str(),
                fixed(s.p90, 4).c_str(), fixed(s.worst, 4).c_str(), unit, s.count);
}

// Facade points on a grid over the whole wall.
std::vector<cv::Point2d> wall_grid(double step)
{
    std::vector<cv::Point2d> points;
    for (double y = 0.25; y <= 7.75; y += step)
        for (double x = 0.25; x <= 29.75; x += step)
            points.emplace_back(x, y);
    return points;
}

class ThreePhotoMosaic : public ::testing::TestWithParam<double> {};

TEST_P(ThreePhotoMosaic, LengthsAlignmentAndImageMatchTheTruth)
{
    Scenario s = rectified_first(facade(), three_cameras(GetParam()));
    ASSERT_EQ(add_the_others(s), "");
    ASSERT_EQ(s.project.added_photos.size(), 2u);
    std::printf("k1 = %s: mosaic %d x %d, offset (%d, %d)\n", fixed(GetParam(), 2).c_str(),
                s.project.rectified_full.cols, s.project.rectified_full.rows, s.project.mosaic_offset.x,
                s.project.mosaic_offset.y);
    for (std::size_t i = 0; i < 2; ++i)
        std::printf("  %s\n", added_photo_status(s.project.added_photos[i], i + 2).c_str());

    // Each added photograph's homography over its whole frame, in plane pixels.
    for (std::size_t i = 1; i < 3; ++i) {
        std::vector<double> errors;
        for (const cv::Point2d& m : wall_grid(0.25))
            if (sees(s, i, m))
                errors.push_back(cv::norm(apply(project_homography(s, i), apply(s.photos[i].to_working, m)) -
                                          apply(s.metres_to_plane, m)));
        const Stats e = stats_of(errors);
        print(i == 1 ? "photo 2 against the truth" : "photo 3 against the truth", e, "px");
        EXPECT_LT(e.worst, 1.0);
    }

    // A facade point seen in two photographs lands on the same mosaic pixel.
    std::vector<double> apart;
    for (const cv::Point2d& m : wall_grid(0.1))
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = i + 1; j < 3; ++j)
                if (sees(s, i, m) && sees(s, j, m))
                    apart.push_back(cv::norm(apply(project_homography(s, i), apply(s.photos[i].to_working, m)) -
                                             apply(project_homography(s, j), apply(s.photos[j].to_working, m))));
    const Stats overlap = stats_of(apart);
    print("points in overlaps apart", overlap, "px");
    ASSERT_GT(overlap.count, 1000u);
    EXPECT_LT(overlap.worst, 1.0);

    // Lengths over the whole facade, calibrated on the rectangle's top edge
    // (11 m) in the first photograph; each end as any photograph showing it
    // puts it into the mosaic.
    const Homography h0 = project_homography(s, 0);
    const auto first_view = [&](cv::Point2d m) { return apply(h0, apply(s.photos[0].to_working, m)); };
    const double ppm = cv::norm(first_view({1.0, 0.5}) - first_view({12.0, 0.5})) / 11.0;
    const std::vector<cv::Point2d> ends = wall_grid(1.5);
    std::vector<double> length_errors;
    double longest = 0.0;
    for (std::size_t a = 0; a < ends.size(); ++a) {
        for (std::size_t b = a + 1; b < ends.size(); ++b) {
            const double truth = cv::norm(ends[a] - ends[b]);
            if (truth < 3.0)
                continue;
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t j = 0; j < 3; ++j)
                    if (sees(s, i, ends[a]) && sees(s, j, ends[b])) {
                        const cv::Point2d qa = apply(project_homography(s, i), apply(s.photos[i].to_working, ends[a]));
                        const cv::Point2d qb = apply(project_homography(s, j), apply(s.photos[j].to_working, ends[b]));
                        length_errors.push_back(std::abs(cv::norm(qa - qb) / ppm - truth) / truth * 100.0);
                        longest = std::max(longest, truth);
                    }
        }
    }
    const Stats lengths = stats_of(length_errors);
    print("length errors", lengths, "%");
    EXPECT_GT(longest, 28.0);
    EXPECT_LT(lengths.worst, 0.3);

    // The image: patches of the mosaic against the facade rendered straight
    // into the plane, aligned by phase correlation.
    const cv::Mat truth = truth_mosaic(facade(), s.metres_to_plane, s.project.rectified_full.size(),
                                       s.project.mosaic_offset);
    cv::Mat grey_truth, grey_mosaic;
    cv::cvtColor(truth, grey_truth, cv::COLOR_BGR2GRAY);
    cv::cvtColor(s.project.rectified_full, grey_mosaic, cv::COLOR_BGR2GRAY);
    grey_truth.convertTo(grey_truth, CV_32F);
    grey_mosaic.convertTo(grey_mosaic, CV_32F);
    const cv::Rect wall(cv::Point(apply(s.metres_to_plane, {0.3, 0.3})) + s.project.mosaic_offset,
                        cv::Point(apply(s.metres_to_plane, {29.7, 7.7})) + s.project.mosaic_offset);
    const Homography to_metres = s.metres_to_plane.inv();
    std::vector<double> shifts, overlap_shifts;
    double worst_difference = 0.0;
    const int side = 64;
    for (int y = wall.y; y + side <= wall.y + wall.height; y += side / 2)
        for (int x = wall.x; x + side <= wall.x + wall.width; x += side / 2) {
            const cv::Rect patch(x, y, side, side);
            double response = 0.0;
            const cv::Point2d shift = cv::phaseCorrelate(grey_truth(patch), grey_mosaic(patch), cv::noArray(), &response);
            worst_difference = std::max(worst_difference, std::abs(cv::mean(grey_truth(patch))[0] -
                                                                   cv::mean(grey_mosaic(patch))[0]));
            cv::Scalar mean, deviation;
            cv::meanStdDev(grey_truth(patch), mean, deviation);
            if (response < 0.2 || deviation[0] < 8.0)
                continue;  // too plain to be aligned (the door)
            shifts.push_back(cv::norm(shift));
            const cv::Point2d centre = apply(to_metres, cv::Point2d(x + side / 2 - s.project.mosaic_offset.x,
                                                                    y + side / 2 - s.project.mosaic_offset.y));
            int seen = 0;
            for (std::size_t i = 0; i < 3; ++i)
                seen += sees(s, i, centre) ? 1 : 0;
            if (seen > 1)
                overlap_shifts.push_back(cv::norm(shift));
        }
    const Stats image = stats_of(shifts);
    const Stats overlap_image = stats_of(overlap_shifts);
    print("mosaic patches against the truth", image, "px");
    print("  of them in overlaps", overlap_image, "px");
    std::printf("worst patch brightness difference %s\n", fixed(worst_difference, 2).c_str());
    EXPECT_GT(image.count, 200u);
    EXPECT_GT(overlap_image.count, 50u);
    EXPECT_LT(overlap_image.worst, 1.0);
    EXPECT_LT(image.worst, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Lens, ThreePhotoMosaic, ::testing::Values(0.0, -0.12));

}  // namespace
