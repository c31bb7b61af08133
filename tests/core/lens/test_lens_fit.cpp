// When a lens fit from lines may be applied: only when the lines show a bend
// beyond their own noise. Clicks are whole screen pixels; at 57 % zoom one
// screen pixel is 1.75 photograph pixels, so clicked points lie up to about a
// pixel off the edge they follow.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/lens/lens_fit.h"
#include "core/lens/lens_model.h"

using namespace trevanox;

namespace {

const cv::Size kPhoto(868, 600);
constexpr double kZoom = 0.57;

// A click on the photograph point p: the screen pixel nearest to it, give or
// take a little hand tremor, back in photograph pixels.
Point click(cv::Point2d p, std::mt19937& rng)
{
    std::normal_distribution<double> tremor(0.0, 0.3);
    const auto on_screen = [&](double v) { return std::round(v * kZoom + tremor(rng)) / kZoom; };
    return {Num(on_screen(p.x)), Num(on_screen(p.y))};
}

// Lines of `per_line` clicks along edges that are straight in reality, seen
// through `truth` (absent: a pinhole lens): a horizontal edge near the top, one
// near the bottom and a vertical one near the left, each a little tilted.
std::vector<PointList> clicked_lines(const LensCorrection* truth, int per_line, std::mt19937& rng)
{
    std::uniform_real_distribution<double> jitter(-20.0, 20.0);
    const double w = kPhoto.width, h = kPhoto.height;
    const cv::Point2d ends[3][2] = {{{60 + jitter(rng), 70 + jitter(rng)}, {w - 60 + jitter(rng), 80 + jitter(rng)}},
                                    {{80 + jitter(rng), h - 60 + jitter(rng)}, {w - 70, h - 75 + jitter(rng)}},
                                    {{70 + jitter(rng), 120 + jitter(rng)}, {60 + jitter(rng), h - 120}}};
    std::vector<PointList> lines;
    for (const auto& [a, b] : ends) {
        PointList line;
        for (int i = 0; i < per_line; ++i) {
            cv::Point2d p = a + (b - a) * (i / (per_line - 1.0));
            if (truth)
                p = *truth->distort(p + truth->offset);
            line.push_back(click(p, rng));
        }
        lines.push_back(line);
    }
    return lines;
}

// Three lines of four clicks along edges that are straight in the
// photograph, 150 to 400 pixels long, anywhere in it.
std::vector<PointList> clicked_straight_lines(std::mt19937& rng)
{
    std::uniform_real_distribution<double> x(60.0, kPhoto.width - 60.0), y(60.0, kPhoto.height - 60.0);
    std::uniform_real_distribution<double> length(150.0, 400.0), angle(0.0, CV_PI);
    std::vector<PointList> lines;
    while (lines.size() < 3) {
        const cv::Point2d a(x(rng), y(rng));
        const double phi = angle(rng);
        const cv::Point2d b = a + cv::Point2d(std::cos(phi), std::sin(phi)) * length(rng);
        if (b.x < 20 || b.y < 20 || b.x > kPhoto.width - 20 || b.y > kPhoto.height - 20)
            continue;
        PointList line;
        for (int i = 0; i < 4; ++i)
            line.push_back(click(a + (b - a) * (i / 3.0), rng));
        lines.push_back(line);
    }
    return lines;
}

// The acceptance rule before the significance test: the residual merely fell
// below 0.8 times and by 0.05 pixels.
bool old_rule(const StraightnessFit& fit)
{
    return fit.rms_after < 0.8 * fit.rms_before && fit.rms_before - fit.rms_after > 0.05;
}

}  // namespace

TEST(LensFitSignificance, FDistributionTail)
{
    struct Case {
        double f, d1, d2, tail;
    };
    for (const Case& c : {Case{6.6079, 1, 5, 0.05}, Case{16.258, 1, 5, 0.01}, Case{3.4928, 2, 20, 0.05},
                          Case{1.0, 10, 10, 0.5}, Case{6.6349, 1, 1e6, 0.01}}) {
        SCOPED_TRACE(c.f);
        EXPECT_NEAR(f_distribution_tail(c.f, c.d1, c.d2), c.tail, 2e-4);
    }
    EXPECT_EQ(f_distribution_tail(0.0, 1, 5), 1.0);
}

TEST(LensFitSignificance, ClickedStraightLinesAreStraightEnough)
{
    // Three lines of four clicks, straight in the photograph: the old rule took
    // a strong correction from the click noise now and then; a correction from
    // noise must pass the test at most about once in a hundred.
    std::mt19937 rng(29);
    int old_accepted = 0, accepted = 0;
    std::optional<StraightnessFit> worst;
    for (int trial = 0; trial < 300; ++trial) {
        const auto fit = fit_division_model(kPhoto, clicked_straight_lines(rng));
        ASSERT_TRUE(fit);
        if (old_rule(*fit)) {
            ++old_accepted;
            if (!worst || fit->corner_shift_px > worst->corner_shift_px)
                worst = fit;
        }
        accepted += fit->improves();
        EXPECT_EQ(fit->improves(), fit->verdict == LensFitVerdict::Accepted);
    }
    EXPECT_GT(old_accepted, 30);
    EXPECT_LE(accepted, 3);
    // The worst the old rule took: a correction that moves the corners by
    // tens of pixels, from lines that are straight within a pixel.
    ASSERT_TRUE(worst);
    EXPECT_GT(worst->corner_shift_px, 30.0);
    EXPECT_LT(worst->rms_before, 0.8);
    EXPECT_FALSE(worst->improves());
    EXPECT_EQ(lens_fit_reason(*worst).rfind("Die markierten Linien sind gerade genug", 0), 0u);
}

TEST(LensFitSignificance, RealDistortionIsAcceptedFromTheSameClicks)
{
    std::mt19937 rng(7);
    for (const double k_true : {-0.2, -0.1, 0.1}) {
        SCOPED_TRACE("k1 = " + std::to_string(k_true));
        const LensCorrection truth = LensCorrection::division(kPhoto, k_true);
        int accepted = 0;
        for (int trial = 0; trial < 40; ++trial) {
            const auto fit = fit_division_model(kPhoto, clicked_lines(&truth, 4, rng));
            ASSERT_TRUE(fit);
            if (fit->improves()) {
                ++accepted;
                EXPECT_NEAR(fit->k1, k_true, 4.0 * fit->k1_sigma + 0.01);
                EXPECT_GT(std::abs(fit->k1), 2.0 * fit->k1_sigma);
            }
        }
        EXPECT_GE(accepted, 38);
    }
}

TEST(LensFitSignificance, CentreIsFittedOnlyWhereTheLinesDetermineIt)
{
    // Many long lines, measured to a tenth of a pixel, over the whole photograph.
    const cv::Size size(1200, 900);
    for (const cv::Point2d shift : {cv::Point2d(0, 0), cv::Point2d(45, -30)}) {
        SCOPED_TRACE(shift);
        LensCorrection truth = LensCorrection::division(size, -0.25);
        truth.center += shift;
        ASSERT_TRUE(truth.prepare(size));
        std::mt19937 rng(3);
        std::normal_distribution<double> noise(0.0, 0.1);
        std::vector<std::vector<cv::Point2d>> lines;
        for (int i = 0; i < 12; ++i) {
            const double t = 40 + i * 75.0;
            for (const auto& [a, b] : {std::pair{cv::Point2d(40, t), cv::Point2d(1160, t + 20)},
                                       std::pair{cv::Point2d(t, 40), cv::Point2d(t - 15, 860)}}) {
                std::vector<cv::Point2d> line;
                for (int j = 0; j < 20; ++j) {
                    const cv::Point2d p = *truth.distort(a + (b - a) * (j / 19.0) + truth.offset);
                    line.push_back(p + cv::Point2d(noise(rng), noise(rng)));
                }
                lines.push_back(line);
            }
        }
        LensFitOptions options;
        options.fit_center = true;
        const auto fit = fit_division_lines(size, lines, options);
        ASSERT_TRUE(fit);
        EXPECT_TRUE(fit->improves());
        EXPECT_NEAR(fit->k1, -0.25, 0.0125);
        if (shift != cv::Point2d(0, 0)) {
            EXPECT_TRUE(fit->center_fitted);
        }
        if (fit->center_fitted) {
            EXPECT_NEAR(fit->center.x, truth.center.x, 3.0);
            EXPECT_NEAR(fit->center.y, truth.center.y, 3.0);
        }
        // How well the lines place the centre is known whether it moved or not.
        EXPECT_GT(fit->center_sigma, 0.0);
        EXPECT_LT(fit->center_sigma, 3.0);
        // Without fitting the centre, the fit about the photograph's centre.
        const auto fixed_centre = fit_division_lines(size, lines);
        ASSERT_TRUE(fixed_centre);
        EXPECT_FALSE(fixed_centre->center_fitted);
        EXPECT_EQ(fixed_centre->center, cv::Point2d(600, 450));
        EXPECT_EQ(fixed_centre->center_sigma, 0.0);
    }
}
