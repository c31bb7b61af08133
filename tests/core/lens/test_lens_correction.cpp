// Lens distortion: the radial models, the fit from lines that are straight in
// reality, and rectification through the corrected frame, on synthetic
// photographs of a facade seen by a pinhole camera and then distorted with a
// known k1.

#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "core/lens/lens_correction.h"
#include "core/lens/lens_model.h"
#include "core/geometry/rectification.h"

using namespace trevanox;

namespace {

const cv::Size kPhoto(1200, 900);
constexpr double kFacadeAspect = 1.5;  // 600 x 400 texture

// Texture pixel -> pinhole photograph pixel: a 1.5 m x 1 m facade seen from
// the left and from below by a camera with f = 900 px, principal point at the
// photograph's centre.
cv::Matx33d facade_homography()
{
    // The angles turn the facade out of parallel with the sensor, so its edges converge in the
    // photograph and rectification has real perspective to undo.
    const double yaw = 22.0 * CV_PI / 180.0, pitch = -9.0 * CV_PI / 180.0;
    const cv::Matx33d ry(std::cos(yaw), 0, std::sin(yaw), 0, 1, 0, -std::sin(yaw), 0, std::cos(yaw));
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(pitch), -std::sin(pitch), 0, std::sin(pitch), std::cos(pitch));
    const cv::Matx33d r = ry * rx;
    const cv::Vec3d t(0.0, 0.0, 2.0);
    // The facade lies in the plane z = 0, so the third column of the rotation drops out and the
    // translation takes its place.
    const cv::Matx33d plane(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
    const cv::Matx33d k(900, 0, kPhoto.width / 2.0, 0, 900, kPhoto.height / 2.0, 0, 0, 1);
    // Turns texture pixels into metres with the origin at the facade's centre: x = 0 becomes -0.75
    // and x = 600 becomes 0.75, y = 400 becomes 0.5.
    const cv::Matx33d s(1.0 / 400, 0, -0.75, 0, 1.0 / 400, -0.5, 0, 0, 1);
    // Read from right to left: texture to metres, metres into the camera's frame, then onto the
    // sensor. The facade's centre is 2 m straight ahead and lands on (600, 450).
    return k * plane * s;
}

// Applies a homography with its perspective division, which needs a third coordinate other than
// zero. For the facade that holds: its points lie within 0.91 m of a centre 2 m away, so their
// depth stays above 1 m.
cv::Point2d apply(const cv::Matx33d& h, cv::Point2d p)
{
    const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1.0);
    return {q[0] / q[2], q[1] / q[2]};
}

// A smooth facade: wall, windows and a frame, blurred so that resampling
// differences stay small.
cv::Mat facade_texture()
{
    cv::Mat tex(400, 600, CV_8UC3, cv::Scalar(90, 140, 190));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
            cv::rectangle(tex, cv::Rect(30 + col * 115, 40 + row * 120, 70, 80), cv::Scalar(60, 50, 40), cv::FILLED);
    cv::rectangle(tex, cv::Rect(0, 0, 600, 400), cv::Scalar(250, 250, 250), 8);
    // With an empty kernel size OpenCV derives the kernel from the sigma of 2.0.
    cv::GaussianBlur(tex, tex, cv::Size(0, 0), 2.0);
    return tex;
}

cv::Mat pinhole_photo()
{
    cv::Mat photo;
    // The matrix maps source to destination; warpPerspective inverts it itself. The grey around
    // the facade is the one distorted_photo fills in, so the two backgrounds match.
    cv::warpPerspective(facade_texture(), photo, cv::Mat(facade_homography()), kPhoto, cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(120, 120, 120));
    return photo;
}

// The pinhole photograph as a lens with this k1 (division model) records it.
cv::Mat distorted_photo(const cv::Mat& pinhole, double k1)
{
    // remap asks, for each pixel of the result, where to read in the source. The result is the
    // distorted photograph, so the map needs undistort and not distort. undistort answers in
    // coordinates of the corrected canvas, and taking off the offset leads back to the pinhole
    // photograph.
    const LensCorrection lens = LensCorrection::division(kPhoto, k1);
    cv::Mat map_x(kPhoto, CV_32F), map_y(kPhoto, CV_32F);
    for (int y = 0; y < kPhoto.height; ++y)
        for (int x = 0; x < kPhoto.width; ++x) {
            const cv::Point2d u = lens.undistort({double(x), double(y)}) - lens.offset;
            map_x.at<float>(y, x) = static_cast<float>(u.x);
            map_y.at<float>(y, x) = static_cast<float>(u.y);
        }
    cv::Mat out;
    cv::remap(pinhole, out, map_x, map_y, cv::INTER_CUBIC, cv::BORDER_CONSTANT, cv::Scalar(120, 120, 120));
    return out;
}

// Where a pinhole photograph point shows in the distorted photograph.
cv::Point2d distorted(const LensCorrection& truth, cv::Point2d pinhole)
{
    // The opposite way to the map in distorted_photo: the offset is added first because distort
    // expects canvas coordinates. It returns an optional, so the dereference needs a point that
    // the model can map back.
    return *truth.distort(pinhole + truth.offset);
}

// Runs around the facade from the top left, so entries e and (e + 1) % 4 always bound one edge.
// clicked_corners keeps this order, and the rectification test relies on entry 0 being the top
// left.
const cv::Point2d kTexCorners[4] = {{0, 0}, {600, 0}, {600, 400}, {0, 400}};

// The facade's four edges as clicked in the distorted photograph: `per_edge`
// points each, whole pixels, the ends a little inside the corners.
std::vector<PointList> clicked_edges(const LensCorrection& truth, int per_edge)
{
    const cv::Matx33d h = facade_homography();
    std::vector<PointList> lines;
    for (int e = 0; e < 4; ++e) {
        PointList line;
        for (int i = 0; i < per_edge; ++i) {
            // Six points lie at 0.03, 0.218 and so on up to 0.97 of the edge. per_edge must be at
            // least 2, or the division has a zero below it.
            const double t = 0.03 + 0.94 * i / (per_edge - 1);
            const cv::Point2d tex = kTexCorners[e] + (kTexCorners[(e + 1) % 4] - kTexCorners[e]) * t;
            const cv::Point2d p = distorted(truth, apply(h, tex));
            // Rounding to whole pixels moves a point by up to half a pixel in each direction, as a
            // real click would, so a fit to these lines cannot be exact.
            line.push_back({Num(static_cast<int>(std::lround(p.x))), Num(static_cast<int>(std::lround(p.y)))});
        }
        lines.push_back(line);
    }
    return lines;
}

// The corners are rounded like the edge points, so the shapes computed from them carry the same
// click error.
PointList clicked_corners(const LensCorrection& truth)
{
    PointList corners;
    for (const cv::Point2d& tex : kTexCorners) {
        const cv::Point2d p = distorted(truth, apply(facade_homography(), tex));
        corners.push_back({Num(static_cast<int>(std::lround(p.x))), Num(static_cast<int>(std::lround(p.y)))});
    }
    return corners;
}

// Measures straightness as the largest perpendicular distance from the best-fitting line.
double worst_line_distance(const std::vector<cv::Point2d>& pts)
{
    cv::Vec4d line;
    cv::fitLine(pts, line, cv::DIST_L2, 0, 1e-9, 1e-9);
    double worst = 0.0;
    // fitLine returns a unit direction followed by a point on the line, so this cross product is
    // already the distance in pixels.
    for (const cv::Point2d& p : pts)
        worst = std::max(worst, std::abs((p.x - line[2]) * line[1] - (p.y - line[3]) * line[0]));
    return worst;
}

}  // namespace

TEST(LensModel, UndistortAndDistortAreInverseOverThePhotograph)
{
    // Both signs of k1 and two sets of profile coefficients are covered, since correction may push
    // points outwards or pull them inwards.
    const std::vector<LensCorrection> models = {
        LensCorrection::division(kPhoto, -0.3),
        LensCorrection::division(kPhoto, 0.25),
        LensCorrection::profile(kPhoto, {1.0, 0.0, -0.08, 0.0, 0.01}, "Cam", "Lens", 24.0),
        LensCorrection::profile(kPhoto, {1.02, -0.01, 0.03, -0.04, 0.0}, "Cam", "Lens", 24.0),
    };
    for (const LensCorrection& lens : models) {
        SCOPED_TRACE(lens.model + " k1=" + std::to_string(lens.k1));
        ASSERT_TRUE(lens.is_prepared());
        // The step of 150 divides both 1200 and 900, so the grid includes the borders and corners,
        // where the distortion is strongest.
        for (int y = 0; y <= kPhoto.height; y += 150)
            for (int x = 0; x <= kPhoto.width; x += 150) {
                const cv::Point2d p(x, y);
                const cv::Point2d corrected = lens.undistort(p);
                // The whole photograph lies on the corrected canvas.
                EXPECT_GE(corrected.x, -1e-6);
                EXPECT_GE(corrected.y, -1e-6);
                EXPECT_LE(corrected.x, lens.corrected_size.width + 1e-6);
                EXPECT_LE(corrected.y, lens.corrected_size.height + 1e-6);
                // distort starts from the canvas point, offset included, and must come back to the
                // original photograph pixel.
                const auto back = lens.distort(corrected);
                ASSERT_TRUE(back);
                EXPECT_NEAR(back->x, x, 1e-6);
                EXPECT_NEAR(back->y, y, 1e-6);
            }
        // The principal point stays at the canvas centre.
        EXPECT_EQ(lens.undistort(lens.center), cv::Point2d(lens.corrected_size.width / 2.0,
                                                           lens.corrected_size.height / 2.0));
    }
}

TEST(LensModel, BarrelCorrectionGrowsTheCanvasPincushionKeepsIt)
{
    // In the division model a point is divided by 1 + k1 r². A negative k1 makes that less than
    // one and moves the corners outwards, so the canvas has to grow to hold them. A positive k1
    // moves them inwards, and the canvas then stays at the photograph's size.
    const LensCorrection barrel = LensCorrection::division(kPhoto, -0.2);
    EXPECT_GT(barrel.corrected_size.width, kPhoto.width);
    EXPECT_GT(barrel.corrected_size.height, kPhoto.height);
    EXPECT_EQ(LensCorrection::division(kPhoto, 0.2).corrected_size, kPhoto);
    EXPECT_EQ(LensCorrection::division(kPhoto, 0.0).corrected_size, kPhoto);
}

TEST(LensModel, ModelsThatFoldOverThePhotographAreRefused)
{
    // r / (1 + k1 r²) stops growing at r = 1/√k1, about 0.91 for 1.2; beyond that two radii would
    // share one corrected place. With -1.0 the denominator reaches zero at r = 1. Refusal shows in
    // is_prepared(), not as an exception.
    EXPECT_FALSE(LensCorrection::division(kPhoto, 1.2).is_prepared());
    EXPECT_FALSE(LensCorrection::division(kPhoto, -1.0).is_prepared());
    // Distorted radius turns back before the corners: r (1 - 0.6 r²) peaks at r = 0.75.
    EXPECT_FALSE(LensCorrection::profile(kPhoto, {1.0, 0.0, -0.6, 0.0, 0.0}, "", "", 0).is_prepared());
    EXPECT_FALSE(LensCorrection::division(cv::Size(), -0.1).is_prepared());
}

TEST(LensModel, ProjectMemberReadsBackToTheSameMapping)
{
    std::vector<PointList> lines = {{{Num(1), Num(2)}, {Num(3.5), Num(4)}, {Num(5), Num(6)}}};
    LensCorrection optical = LensCorrection::division(kPhoto, -0.2, lines);
    // The factory worked out offset and canvas for the old centre, so prepare has to run again
    // after the centre moves.
    optical.center += cv::Point2d(31.5, -17.25);
    optical.optical_center = true;
    ASSERT_TRUE(optical.prepare(kPhoto));
    LensCorrection pooled = optical;  // from the edges of several photographs
    pooled.photos = 7;
    pooled.center_sigma_px = 2.125;
    pooled.residual_px = 0.3125;
    for (const LensCorrection& lens :
         {LensCorrection::division(kPhoto, -0.123456789, lines), optical, pooled,
          LensCorrection::profile(kPhoto, {1.0, 0.001, -0.05, 0.002, 0.003}, "Kamera X", "Objektiv Y", 18.5)}) {
        const Json d = lens.to_dict();
        EXPECT_EQ(d["model"], lens.model);
        // Going through the dumped text shows whether digits get lost on the way. The dictionary
        // restores the parameters only; prepare must be given the photograph's size before the
        // mapping can be used.
        LensCorrection back = LensCorrection::from_dict(Json::parse(d.dump()));
        ASSERT_TRUE(back.prepare(kPhoto));
        EXPECT_EQ(back.to_dict(), d);
        EXPECT_EQ(back.corrected_size, lens.corrected_size);
        const cv::Point2d p(77.25, 801.5);
        EXPECT_EQ(back.undistort(p), lens.undistort(p));  // bit for bit
        // Only a centre that is the optical one is said to be.
        EXPECT_EQ(d.contains("optical_center"), lens.optical_center);
        EXPECT_EQ(back.principal_point(), lens.principal_point());
        // A count is written only from two photographs on, which is why a stored count of 1 is
        // refused below.
        EXPECT_EQ(d.contains("photos"), lens.photos >= 2);
        EXPECT_EQ(back.photos, lens.photos);
        EXPECT_EQ(back.center_sigma_px, lens.center_sigma_px);
        EXPECT_EQ(back.residual_px, lens.residual_px);
    }
    // The principal point is given in canvas coordinates, hence the centre plus the offset.
    EXPECT_EQ(*optical.principal_point(), optical.center + optical.offset);
    // Each entry has one bad member: a number for a flag, a count below two, a fractional count, a
    // negative sigma, and text where a number belongs.
    for (const char* broken : {R"({"model": "division", "optical_center": 1})", R"({"model": "division", "photos": 1})",
                               R"({"model": "division", "photos": 2.5})", R"({"model": "division", "center_sigma_px": -1})",
                               R"({"model": "division", "residual_px": "0.3"})"})
        EXPECT_THROW(LensCorrection::from_dict(Json::parse(broken)), FormatError) << broken;
    EXPECT_THROW(LensCorrection::from_dict(Json::parse(R"({"model": "fisheye"})")), FormatError);
    EXPECT_THROW(LensCorrection::from_dict(Json::parse(R"({"model": "division", "center": 3})")), FormatError);
}

TEST(LensModel, PointsMoveBetweenWorkingFrames)
{
    const LensCorrection a = LensCorrection::division(kPhoto, -0.2);
    const LensCorrection b = LensCorrection::division(kPhoto, 0.1);
    const PointList original = {{Num(100), Num(50)}, {Num(1100), Num(800)}};
    // A null pointer stands for the uncorrected photograph. The points go from there into the
    // frame of a, then from a to b, and finally from b back to the photograph, so errors in either
    // direction would add up.
    const PointList in_b = convert_points(convert_points(original, nullptr, &a), &a, &b);
    const PointList back = convert_points(in_b, &b, nullptr);
    for (std::size_t i = 0; i < original.size(); ++i) {
        EXPECT_NEAR(back[i].x, original[i].x, 1e-6);
        EXPECT_NEAR(back[i].y, original[i].y, 1e-6);
    }
    // Without a correction on either side, points stay exactly as they are.
    EXPECT_TRUE(same_kind_and_value(convert_points(original, nullptr, nullptr)[0].x, original[0].x));
}

TEST(LensFit, RecoversK1FromFourClickedEdges)
{
    // Both directions of distortion, weak and strong. The tolerance is relative: 0.015 for k1 =
    // -0.3, but only 0.006 for 0.12.
    for (const double k_true : {-0.3, -0.15, 0.12, 0.3}) {
        SCOPED_TRACE("k1 = " + std::to_string(k_true));
        const LensCorrection truth = LensCorrection::division(kPhoto, k_true);
        const std::vector<PointList> lines = clicked_edges(truth, 6);
        const auto fit = fit_division_model(kPhoto, lines);
        ASSERT_TRUE(fit);
        // The lines carry rounding to whole pixels, so k1 can only be met within a margin.
        EXPECT_NEAR(fit->k1, k_true, 0.05 * std::abs(k_true));
        EXPECT_TRUE(fit->improves());
        EXPECT_LT(fit->rms_after, 0.5);

        // The real edges, densely sampled, are straight after the correction.
        const LensCorrection lens = LensCorrection::division(kPhoto, fit->k1, lines);
        for (int e = 0; e < 4; ++e) {
            std::vector<cv::Point2d> edge;
            // These points are not rounded and include the corners themselves, which the clicked
            // lines stop short of.
            for (int i = 0; i <= 50; ++i) {
                const cv::Point2d tex = kTexCorners[e] + (kTexCorners[(e + 1) % 4] - kTexCorners[e]) * (i / 50.0);
                edge.push_back(lens.undistort(distorted(truth, apply(facade_homography(), tex))));
            }
            EXPECT_LE(worst_line_distance(edge), 0.5) << "edge " << e;
        }

        // The facade's true shape from the corrected corners.
        const cv::Size ref = compute_output_size(order_points(convert_points(clicked_corners(truth), nullptr, &lens)),
                                                 lens.corrected_size);
        // Half a percent of 1.5 allows the ratio to be off by 0.0075; the cast avoids an integer
        // division.
        EXPECT_NEAR(static_cast<double>(ref.width) / ref.height, kFacadeAspect, 0.005 * kFacadeAspect);
    }
}

TEST(LensFit, RefusesWhatDoesNotStraighten)
{
    // Edges of an undistorted photograph are straight already.
    const auto straight = fit_division_model(kPhoto, clicked_edges(LensCorrection::division(kPhoto, 0.0), 6));
    // A fit is still returned here. The answer that correction brings nothing comes from
    // improves(), unlike the cases at the end, where there is no fit at all.
    ASSERT_TRUE(straight);
    EXPECT_FALSE(straight->improves());
    // Lines through the centre stay straight under every radial model.
    const std::vector<PointList> radial = {
        {{Num(100), Num(75)}, {Num(600), Num(450)}, {Num(1100), Num(825)}},
        {{Num(600), Num(50)}, {Num(600), Num(450)}, {Num(600), Num(850)}}};
    EXPECT_FALSE(fit_division_model(kPhoto, radial)->improves());
    // Too little to fit: one line, or lines of two points.
    const auto lines = clicked_edges(LensCorrection::division(kPhoto, -0.2), 6);
    // One line is not enough to determine k1, so the result is an empty optional.
    EXPECT_FALSE(fit_division_model(kPhoto, {lines[0]}));
    // Two points always lie on a straight line and say nothing about bending, which leaves only
    // one usable line.
    EXPECT_FALSE(fit_division_model(kPhoto, {PointList(lines[0].begin(), lines[0].begin() + 2), lines[1]}));
}

TEST(LensRectification, StraightenedPhotoGivesTheTrueShapeAndTheReferenceImage)
{
    const double k_true = -0.25;
    const LensCorrection truth = LensCorrection::division(kPhoto, k_true);
    // The photograph is distorted with the true k1 but corrected with the fitted one, so the whole
    // path from the clicks to the image is tested, including the error of the fit.
    const cv::Mat photo = distorted_photo(pinhole_photo(), k_true);
    const PointList clicked = clicked_corners(truth);

    const auto fit = fit_division_model(kPhoto, clicked_edges(truth, 6));
    ASSERT_TRUE(fit);
    // Kept as an optional because rectify_photo takes the correction that way, with nullopt for
    // none.
    const std::optional<LensCorrection> lens = LensCorrection::division(kPhoto, fit->k1);
    // The clicks are in photograph pixels and have to move into the corrected frame first;
    // rectify_photo is given corners in that frame.
    const PointList corners = convert_points(clicked, nullptr, &*lens);

    // Aspect of the reference rectangle.
    const cv::Size ref = compute_output_size(order_points(corners), lens->corrected_size);
    EXPECT_NEAR(static_cast<double>(ref.width) / ref.height, kFacadeAspect, 0.005 * kFacadeAspect);
    // Without the correction the same clicks give a clearly worse shape.
    const cv::Size plain = compute_output_size(order_points(clicked), kPhoto);
    // Compares the two errors of the aspect ratio. The uncorrected clicks are paired with the
    // photograph's size, the corrected ones with the canvas size, since corners and size must
    // belong to one frame.
    EXPECT_GT(std::abs(static_cast<double>(plain.width) / plain.height - kFacadeAspect),
              std::abs(static_cast<double>(ref.width) / ref.height - kFacadeAspect));

    // The fused warp from the distorted photograph against the plain warp of
    // the pinhole photograph: the facades agree.
    const auto fused = rectify_photo(photo, lens, corners);
    // The reference uses exact corners, free of rounding and distortion, so it stands for the
    // ideal result.
    PointList pinhole_corners;
    for (const cv::Point2d& tex : kTexCorners) {
        const cv::Point2d p = apply(facade_homography(), tex);
        pinhole_corners.push_back({Num(p.x), Num(p.y)});
    }
    const auto reference = rectify_full_image(pinhole_photo(), pinhole_corners);
    ASSERT_TRUE(fused);
    ASSERT_TRUE(reference);
    // The two rectified images need not place the facade at the same pixel, so each is cut out
    // from where its own homography puts the top left corner.
    const auto facade_of = [](const Rectification& r, const PointList& c) {
        const PointList tl = transform_points({c[0]}, r.homography);
        return cv::Point(static_cast<int>(std::lround(tl[0].x)), static_cast<int>(std::lround(tl[0].y)));
    };
    const cv::Point a = facade_of(*fused, corners);
    const cv::Point b = facade_of(*reference, pinhole_corners);
    const cv::Size ref_size = compute_output_size(order_points(pinhole_corners), kPhoto);
    // The sizes may differ slightly, so the smaller of each side counts. Starting 10 pixels in and
    // taking 20 off leaves a rim of about 10 pixels uncompared, where the facade meets the
    // background.
    const cv::Size inner(std::min(ref.width, ref_size.width) - 20, std::min(ref.height, ref_size.height) - 20);
    cv::Mat diff;
    cv::absdiff(fused->image(cv::Rect(a + cv::Point(10, 10), inner)),
                reference->image(cv::Rect(b + cv::Point(10, 10), inner)), diff);
    // Only the first channel is averaged; less than one grey level of 255 is allowed for
    // resampling and the slightly different k1.
    EXPECT_LT(cv::mean(diff)[0], 1.0);
}

TEST(LensRectification, WithoutCorrectionItIsThePlainRectification)
{
    const cv::Mat photo = pinhole_photo();
    // With k1 = 0 the distortion changes nothing, so these are simply the true corners rounded to
    // whole pixels.
    const PointList corners = clicked_corners(LensCorrection::division(kPhoto, 0.0));
    const auto plain = rectify_full_image(photo, corners);
    const auto same = rectify_photo(photo, std::nullopt, corners);
    ASSERT_TRUE(plain && same);
    // Without a correction there must be no extra resampling: the pixels have to match exactly,
    // not nearly.
    EXPECT_EQ(cv::norm(plain->image, same->image, cv::NORM_INF), 0.0);
    EXPECT_EQ(plain->homography, same->homography);
    // photo_homography must give the same matrix from the photograph's size alone, without any
    // pixels.
    const auto h = photo_homography(kPhoto, std::nullopt, corners);
    ASSERT_TRUE(h);
    EXPECT_EQ(*h, plain->homography);

    // A zero correction warps through the fused map to (nearly) the same image.
    const std::optional<LensCorrection> zero = LensCorrection::division(kPhoto, 0.0);
    const auto fused = rectify_photo(photo, zero, corners);
    ASSERT_TRUE(fused);
    // With k1 = 0 the canvas keeps the photograph's size and the corners do not move, so the
    // homography is compared exactly while the resampled pixels only have to be close.
    EXPECT_EQ(fused->homography, plain->homography);
    cv::Mat diff;
    cv::absdiff(fused->image, plain->image, diff);
    EXPECT_LT(cv::mean(diff)[0], 0.05);
}

TEST(LensRectification, CorrectedPhotoShowsStraightEdges)
{
    const double k_true = -0.25;
    const LensCorrection truth = LensCorrection::division(kPhoto, k_true);
    const cv::Mat photo = distorted_photo(pinhole_photo(), k_true);
    // Uses the true k1 instead of a fit, so any difference comes from the resampling and the
    // placement on the canvas.
    const cv::Mat corrected = corrected_photo(photo, truth);
    ASSERT_EQ(corrected.size(), truth.corrected_size);
    // The corrected photograph is the pinhole one, shifted by the margin.
    const cv::Mat pinhole = pinhole_photo();
    // The middle 800 × 600 pixels, from 200 to 1000 across and 150 to 750 down, stay clear of the
    // borders, where filled-in background could enter.
    const cv::Rect inner(200, 150, 800, 600);
    cv::Mat diff;
    // cv::Point rounds the offset to whole pixels, so the two cut-outs can remain up to half a
    // pixel apart; the blurred texture keeps the effect of that small.
    cv::absdiff(corrected(inner + cv::Point(truth.offset)), pinhole(inner), diff);
    EXPECT_LT(cv::mean(diff)[0], 1.0);
}
