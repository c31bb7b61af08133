// The mosaic image itself, with the photographs' true homographies: built
// step by step or at once it is the same image, the first photograph alone
// is its rectification, without blending the earlier photograph lies on
// top, and a darker photograph meets the others without a visible step.

#include <gtest/gtest.h>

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

MosaicBase base_of(const Scenario& s)
{
    return mosaic_snapshot(s.project)->base;
}

TEST(MosaicImage, StepByStepIsTheSameAsAtOnceAndStartsFromTheRectification)
{
    const Scenario s = rectified_first(facade(), three_cameras(-0.12));
    const MosaicBase base = base_of(s);

    const auto alone = build_mosaic(base, {});
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->offset, cv::Point(0, 0));
    EXPECT_EQ(cv::norm(alone->image, s.project.rectified_full, cv::NORM_INF), 0.0);

    const std::vector<MosaicPhoto> photos = {true_photo(s, 1), true_photo(s, 2)};
    std::string refusal;
    const auto two = extend_mosaic(*alone, base, {photos[0]}, {}, &refusal);
    ASSERT_TRUE(two) << refusal;
    const auto three = extend_mosaic(*two, base, photos, {}, &refusal);
    ASSERT_TRUE(three) << refusal;
    const auto at_once = build_mosaic(base, photos);
    ASSERT_TRUE(at_once);
    EXPECT_EQ(three->offset, at_once->offset);
    ASSERT_EQ(three->image.size(), at_once->image.size());
    EXPECT_EQ(cv::norm(three->image, at_once->image, cv::NORM_INF), 0.0);

    // A canvas beyond the memory limit is refused before it is made.
    MosaicOptions limited;
    limited.max_pixels = 1000000;
    EXPECT_FALSE(build_mosaic(base, photos, limited, &refusal));
    EXPECT_EQ(refusal.rfind("Das Mosaik wäre zu groß für den Arbeitsspeicher: ", 0), 0u) << refusal;

    // The canvas holds every photograph's part and the facade's ends.
    const MosaicLayout layout = *mosaic_layout(base.canvas, photos);
    EXPECT_EQ(layout.canvas, at_once->image.size());
    for (const cv::Rect& part : layout.parts)
        EXPECT_EQ((part + layout.offset) & cv::Rect(cv::Point(), layout.canvas), part + layout.offset);
    for (const cv::Point2d m : {cv::Point2d(0, 0), cv::Point2d(30, 8)}) {
        const cv::Point2d q = apply(s.metres_to_plane, m) + cv::Point2d(at_once->offset);
        EXPECT_TRUE(cv::Rect(cv::Point(), at_once->image.size()).contains(cv::Point(q)));
    }
}

TEST(MosaicImage, WithoutBlendingTheEarlierPhotographLiesOnTop)
{
    const Scenario s = rectified_first(facade(), three_cameras(0.0));
    const MosaicBase base = base_of(s);
    MosaicOptions order_only;
    order_only.blend = false;
    const auto mosaic = build_mosaic(base, {true_photo(s, 1)}, order_only);
    ASSERT_TRUE(mosaic);
    int compared = 0;
    for (double y = 0.3; y < 7.8; y += 0.1)
        for (double x = 0.3; x < 29.8; x += 0.1) {
            const cv::Point2d m(x, y);
            if (!sees(s, 0, m, 12.0))
                continue;
            const cv::Point q(apply(s.metres_to_plane, m));
            ASSERT_EQ(mosaic->image.at<cv::Vec3b>(q + mosaic->offset), s.project.rectified_full.at<cv::Vec3b>(q));
            compared += sees(s, 1, m) ? 1 : 0;
        }
    EXPECT_GT(compared, 1000);
}

// The steepest change, in grey levels per pixel, of a mosaic's difference
// from the same mosaic of unchanged photographs, smoothed beyond the
// texture's detail, over the wall around the right edge of the first
// photograph; and the mean difference at either side of that region.
struct Transition {
    double steepest = 0.0;
    double left = 0.0;
    double right = 0.0;
};

Transition transition(const Scenario& s, const MosaicImage& mosaic, const MosaicImage& reference)
{
    cv::Mat a, b;
    cv::cvtColor(mosaic.image, a, cv::COLOR_BGR2GRAY);
    cv::cvtColor(reference.image, b, cv::COLOR_BGR2GRAY);
    a.convertTo(a, CV_32F);
    b.convertTo(b, CV_32F);
    const cv::Point from = cv::Point(apply(s.metres_to_plane, {8.9, 0.6})) + mosaic.offset;
    const cv::Point to = cv::Point(apply(s.metres_to_plane, {16.0, 7.4})) + mosaic.offset;
    const cv::Rect region(from, to);
    cv::Mat difference = a(region) - b(region), smooth, slope;
    cv::GaussianBlur(difference, smooth, cv::Size(0, 0), 4.0);
    cv::Sobel(smooth, slope, CV_32F, 1, 0, 1, 0.5);
    const cv::Rect inner(12, 12, region.width - 24, region.height - 24);
    double steepest = 0.0;
    cv::minMaxLoc(cv::abs(slope(inner)), nullptr, &steepest);
    const int edge = region.width / 10;
    return {steepest, cv::mean(difference.colRange(0, edge))[0],
            cv::mean(difference.colRange(region.width - edge, region.width))[0]};
}

TEST(MosaicImage, ADarkerPhotographMeetsTheOthersWithoutAStep)
{
    Scenario s = rectified_first(facade(), three_cameras(0.0));
    const MosaicBase base = base_of(s);
    MosaicPhoto darker = true_photo(s, 1);
    cv::Mat dark;  // a new image: the photograph's own pixels stay as taken
    cv::subtract(darker.image, cv::Scalar::all(24), dark);
    darker.image = dark;
    MosaicOptions order_only;
    order_only.blend = false;
    const auto blended = build_mosaic(base, {darker});
    const auto stacked = build_mosaic(base, {darker}, order_only);
    const auto blended_as_taken = build_mosaic(base, {true_photo(s, 1)});
    const auto stacked_as_taken = build_mosaic(base, {true_photo(s, 1)}, order_only);
    ASSERT_TRUE(blended && stacked && blended_as_taken && stacked_as_taken);
    const Transition smooth = transition(s, *blended, *blended_as_taken);
    const Transition hard = transition(s, *stacked, *stacked_as_taken);
    std::printf("steepest change of brightness: blended %s, stacked %s grey levels per pixel\n",
                fixed(smooth.steepest, 2).c_str(), fixed(hard.steepest, 2).c_str());
    // Both go from the first photograph's brightness to the darker one's.
    for (const Transition& t : {smooth, hard}) {
        EXPECT_NEAR(t.left, 0.0, 2.0);
        EXPECT_NEAR(t.right, -24.0, 2.0);
    }
    EXPECT_GT(hard.steepest, 2.0);
    EXPECT_LT(smooth.steepest, 1.0);
}

}  // namespace
