// The automatic refinement on real photographs of a planar pattern with a
// known shape: OpenCV's chessboard photographs left01 ... left14 and right01
// ... right14 (left10 and right10 are not in the set: 26 photographs, 640 x
// 480, two webcams with strong barrel distortion). The board has 9 x 6 inner
// corners; the rectangle of its outermost inner corners is 8 x 5 squares, so
// its true aspect ratio is 1.6 (or 1 / 1.6 when the board stands upright in
// the photograph).
//
// Ground truth: the inner corners found by cv::findChessboardCorners and
// cornerSubPix. The user's four clicks: the four outermost inner corners
// rounded to whole pixels (row "whole-pixel clicks"), and the same with
// seeded Gaussian click noise of 1 px per coordinate, then rounded (row "1 px
// click noise", several draws per photograph). For each the rectified
// shape's aspect error |a / truth - 1| of
//
//   (a) four clicks alone: rectification_geometry with the project's default
//       AspectOptions (no EXIF focal length in these files), as the window
//       rectifies four clicks;
//   (b) four clicks + auto_refine, as "Automatisch verfeinern" and the
//       command line's --auto-refine call it: the refined corners in the
//       working frame of the refined lens, AspectOptions::click_px set to the
//       refinement's corner_sigma_px. A refused refinement leaves the project
//       as the four clicks made it: that result is counted, and the refusals
//       are reported;
//   (c) the physical limit: the true lens model and optical centre from a
//       calibration of each camera (cv::calibrateCamera over its 13 board
//       views, k1 k2 p1 p2 k3, square pixels), the sub-pixel corners
//       undistorted, moved so that the optical centre lies at the photograph's
//       centre, and lifted with the calibrated focal length.
//
// Rows between (b) and (c) take the limit apart: the refined corners with
// the optical centre put at the fitted lens centre (what the refinement would
// give if the rectification took the lens centre for the optical centre; the
// program does not), and the calibrated lens with the optical centre assumed
// in the middle (as the program assumes) or known, the focal length estimated
// from the vanishing points (as the program does) or known.
//
// "Shapes lost": no rectification at all, or an aspect error above 25 %.
// "worse than the clicks without a warning": the refinement's error exceeds
// that of the four clicks by more than 0.5 percentage points and the
// refinement gave no warning. "error within 2σ of the shown ±": the refined
// shape lies within twice the ± the program shows of the truth.
//
// Results: bench/README.md.
//
//   build/bench/bench_real_patterns [draws per photograph] [--detail]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_stats.h"
#include "core/geometry/auto_refine.h"
#include "core/geometry/rectification.h"
#include "core/lens/lens_correction.h"
#include "core/project/project.h"

using namespace trevanox;
using namespace trevanox::bench;

namespace {

const std::string kDataDir = "/usr/share/doc/opencv-doc/examples/data/";
const cv::Size kBoard(9, 6);         // inner corners
constexpr double kTrueAspect = 1.6;  // 8 x 5 squares
constexpr double kLostError = 0.25;
constexpr double kWorseMargin = 0.005;
// Half the side of cornerSubPix's search window. It must stay well inside a
// square: the boards' far squares are 15 px wide in some views, and a window
// of 23 x 23 px (OpenCV's usual 11) reaches the next corners there and pulls
// the found corners up to 5 px off the board's plane.
const cv::Size kSubPixelWindow(5, 5);

struct Photo {
    std::string name;
    bool left = true;
    cv::Mat image;
    std::vector<cv::Point2f> corners;  // sub-pixel, row by row
};

std::vector<Photo> load_photos()
{
    std::vector<Photo> photos;
    for (const bool left : {true, false})
        for (int i = 1; i <= 14; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%02d.jpg", left ? "left" : "right", i);
            if (!std::filesystem::exists(kDataDir + name))
                continue;
            Photo p{name, left, cv::imread(kDataDir + name), {}};
            if (p.image.empty())
                continue;
            cv::Mat gray;
            cv::cvtColor(p.image, gray, cv::COLOR_BGR2GRAY);
            if (!cv::findChessboardCorners(gray, kBoard, p.corners,
                                           cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE)) {
                std::printf("%s: no board found, left out\n", name);
                continue;
            }
            cv::cornerSubPix(gray, p.corners, kSubPixelWindow, cv::Size(-1, -1),
                             cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 50, 0.001));
            photos.push_back(std::move(p));
        }
    return photos;
}

// The four outermost inner corners.
std::array<cv::Point2d, 4> outer_corners(const Photo& p)
{
    const int w = kBoard.width, h = kBoard.height;
    const auto at = [&](int k) { return cv::Point2d(p.corners[k].x, p.corners[k].y); };
    return {at(0), at(w - 1), at(w * h - 1), at(w * (h - 1))};
}

// The true width / height of the rectangle as the rectification orders the
// corners: 1.6 when its top side runs along the board's long side.
double true_aspect(const std::array<cv::Point2d, 4>& outer, const PointList& clicks)
{
    const OrderedCorners o = order_points(clicks);
    const auto index_of = [&](cv::Point2f q) {
        int best = 0;
        for (int k = 1; k < 4; ++k)
            if (cv::norm(outer[k] - cv::Point2d(q)) < cv::norm(outer[best] - cv::Point2d(q)))
                best = k;
        return best;
    };
    // outer[0]-outer[1] and outer[2]-outer[3] are the long sides.
    const int a = index_of(o[0]), b = index_of(o[1]);
    const bool long_top = (std::min(a, b) == 0 && std::max(a, b) == 1) || (std::min(a, b) == 2 && std::max(a, b) == 3);
    return long_top ? kTrueAspect : 1.0 / kTrueAspect;
}

PointList as_points(const std::array<cv::Point2d, 4>& c)
{
    PointList out;
    for (const cv::Point2d& p : c)
        out.push_back({Num(p.x), Num(p.y)});
    return out;
}

// One run of the four clicks and of the refinement.
struct Trial {
    std::optional<double> clicks_error;   // absent: no rectification
    std::optional<double> refined_error;  // the project's result after U (the clicks' when refused)
    bool refused = false;
    bool warned = false;
    std::string message;
    std::string warning;
    double k1 = 0.0;
    bool lens = false;
    int edges = 0, edges_h = 0, edges_v = 0, sides = 0;
    double shift = 0.0;
    std::string lens_fit;  // the edges' lens fit, for the detail
    std::optional<double> centred_error;
    bool within_two_sigma = false;  // the refined shape's error within twice the ± it shows
    bool optical_center = false;    // the fitted lens centre was taken as the optical centre
};

std::optional<double> error_of(cv::Size size, const PointList& corners, const AspectOptions& options, double truth)
{
    const auto geometry = rectification_geometry(size, corners, options);
    if (!geometry)
        return std::nullopt;
    return std::abs(geometry->aspect.ratio / truth - 1.0);
}

Trial run(const Photo& photo, const PointList& clicks, double truth, const std::vector<PhotoEdges>& same_camera = {})
{
    Trial t;
    const AspectOptions defaults;  // a new project: guarded method, no focal length, no known size
    t.clicks_error = error_of(photo.image.size(), clicks, defaults, truth);
    AutoRefineOptions options;
    options.aspect = defaults;
    options.same_camera = same_camera;
    const AutoRefineResult r = auto_refine(photo.image, clicks, {}, nullptr, options);
    t.message = r.message;
    t.warning = r.warning;
    if (r.lens_fit) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "fit k1 %+.3f ± %.3f, centre (%.0f, %.0f) ± %.1f%s, %d lines, rms %.2f -> %.2f, verdict %d",
                      r.lens_fit->k1, r.lens_fit->k1_sigma, r.lens_fit->center.x, r.lens_fit->center.y,
                      r.lens_fit->center_sigma, r.lens_fit->center_fitted ? " fitted" : "", r.lens_fit->lines, r.lens_fit->rms_before,
                      r.lens_fit->rms_after, static_cast<int>(r.lens_fit->verdict));
        t.lens_fit = text;
    }
    if (r.status != AutoRefineStatus::Refined) {
        t.refused = true;
        t.refined_error = t.clicks_error;
        return t;
    }
    t.warned = !r.warning.empty();
    // The options the project then gives its rectification.
    Project project;
    project.lens_correction = r.lens;
    project.auto_refinement = AutoRefinement{r.edges_used, r.corner_sigma_px};
    const AspectOptions refined = project.aspect_options();
    t.optical_center = refined.principal_point.has_value();
    const cv::Size working = r.lens ? r.lens->corrected_size : photo.image.size();
    t.refined_error = error_of(working, r.corners, refined, truth);
    if (const auto geometry = rectification_geometry(working, r.corners, refined); geometry && geometry->aspect.sigma)
        t.within_two_sigma = std::abs(geometry->aspect.ratio - truth) <= 2.0 * *geometry->aspect.sigma;
    if (!t.refined_error) {
        // The window keeps the four clicks when the refined corners give no
        // rectification ("Entzerrung fehlgeschlagen").
        t.refused = true;
        t.refined_error = t.clicks_error;
    }
    t.centred_error = t.refined_error;
    if (r.lens) {
        const cv::Point2d shift =
            cv::Point2d(working.width / 2.0, working.height / 2.0) - (r.lens->center + r.lens->offset);
        PointList moved = r.corners;
        for (Point& q : moved)
            q = {Num(q.x.value() + shift.x), Num(q.y.value() + shift.y)};
        AspectOptions centred = refined;
        centred.principal_point.reset();
        t.centred_error = error_of(working, moved, centred, truth);
    }
    t.lens = r.lens.has_value();
    t.k1 = r.lens ? r.lens->k1 : 0.0;
    t.edges = r.edges_used;
    t.edges_h = r.edges_horizontal;
    t.edges_v = r.edges_vertical;
    t.sides = r.sides_supported;
    t.shift = r.max_corner_shift_px;
    return t;
}

struct Row {
    std::vector<double> errors;
    int lost = 0;
    int runs = 0;
    void add(const std::optional<double>& e)
    {
        ++runs;
        if (!e || *e > kLostError)
            ++lost;
        errors.push_back(e ? *e : 1.0);
    }
};

// Four clicks against four clicks + U over many trials: the two rows and
// what the refinement said about itself.
struct Comparison {
    Row clicks, refined;
    int refused = 0, warned = 0, worse_silent = 0, honest = 0, optical = 0;
    void add(const Trial& t)
    {
        clicks.add(t.clicks_error);
        refined.add(t.refined_error);
        refused += t.refused;
        warned += t.warned;
        honest += t.within_two_sigma;
        optical += t.optical_center;
        const bool worse = t.clicks_error && t.refined_error && *t.refined_error > *t.clicks_error + kWorseMargin;
        worse_silent += worse && !t.warned && !t.refused;
    }
    std::string counts() const
    {
        return " refused " + std::to_string(refused) + ", warned " + std::to_string(warned) +
               ", worse than the clicks without a warning " + std::to_string(worse_silent) +
               ", error within 2σ of the shown ± " + std::to_string(honest) + ", optical centre fitted " +
               std::to_string(optical);
    }
};

void print_row(const char* name, const Row& row, const std::string& extra = {})
{
    const Stats s = stats(row.errors);
    std::printf("| %-48s | %6.2f %% | %6.2f %% | %6.2f %% | %3d of %-3d |%s\n", name, 100 * s.median, 100 * s.p90,
                100 * s.worst, row.lost, row.runs, extra.c_str());
}

// Per camera: K and the distortion from its board views.
struct Calibration {
    cv::Mat camera, distortion;
    double rms = 0.0;
};

Calibration calibrate(const std::vector<Photo>& photos, bool left)
{
    std::vector<cv::Point3f> board;
    for (int y = 0; y < kBoard.height; ++y)
        for (int x = 0; x < kBoard.width; ++x)
            board.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
    std::vector<std::vector<cv::Point3f>> object;
    std::vector<std::vector<cv::Point2f>> image;
    cv::Size size;
    for (const Photo& p : photos)
        if (p.left == left) {
            object.push_back(board);
            image.push_back(p.corners);
            size = p.image.size();
        }
    Calibration c;
    if (image.size() < 3)
        return c;
    c.camera = cv::Mat::eye(3, 3, CV_64F);
    std::vector<cv::Mat> rvecs, tvecs;
    c.rms = cv::calibrateCamera(object, image, size, c.camera, c.distortion, rvecs, tvecs, cv::CALIB_FIX_ASPECT_RATIO);
    return c;
}

// Aspect error with the true lens (sub-pixel corners undistorted). With
// `centre_known` the optical centre is moved to the photograph's centre and
// the calibrated focal length is used (the physical limit); otherwise the
// corners go through the program's own estimate as they are (its optical
// centre assumed at the photograph's centre, its focal length estimated).
std::optional<double> with_true_lens(const Photo& p, const Calibration& c, bool centre_known, bool focal_known)
{
    if (c.camera.empty())
        return std::nullopt;
    const std::array<cv::Point2d, 4> outer = outer_corners(p);
    std::vector<cv::Point2d> in(outer.begin(), outer.end()), out;
    cv::undistortPoints(in, out, c.camera, c.distortion, cv::noArray(), c.camera);
    cv::Point2d shift(0.0, 0.0);
    AspectOptions options;
    if (centre_known)
        shift = {p.image.cols / 2.0 - c.camera.at<double>(0, 2), p.image.rows / 2.0 - c.camera.at<double>(1, 2)};
    if (focal_known)
        options.focal_px = c.camera.at<double>(0, 0);
    std::array<cv::Point2d, 4> moved;
    for (int k = 0; k < 4; ++k)
        moved[k] = out[k] + shift;
    const PointList corners = as_points(moved);
    return error_of(p.image.size(), corners, options, true_aspect(moved, corners));
}

// How far the photograph's corners, undistorted with the calibrated lens,
// lie from one plane: the largest distance (pixels) from the homography that
// fits all of them best. A check of the ground truth itself.
double off_plane_px(const Photo& p, const Calibration& c)
{
    std::vector<cv::Point2d> in(p.corners.begin(), p.corners.end()), out;
    cv::undistortPoints(in, out, c.camera, c.distortion, cv::noArray(), c.camera);
    std::vector<cv::Point2d> board;
    for (int y = 0; y < kBoard.height; ++y)
        for (int x = 0; x < kBoard.width; ++x)
            board.emplace_back(x, y);
    const cv::Mat h = cv::findHomography(board, out, 0);
    std::vector<cv::Point2d> mapped;
    cv::perspectiveTransform(board, mapped, h);
    double worst = 0.0;
    for (std::size_t k = 0; k < mapped.size(); ++k)
        worst = std::max(worst, cv::norm(mapped[k] - out[k]));
    return worst;
}

}  // namespace

int main(int argc, char** argv)
{
    int draws = 10;
    bool detail = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--detail") == 0)
            detail = true;
        else
            draws = std::max(1, std::atoi(argv[i]));
    }
    const std::vector<Photo> photos = load_photos();
    if (photos.empty()) {
        std::printf("No chessboard photographs in %s (Debian package opencv-doc).\n", kDataDir.c_str());
        return 1;
    }

    Comparison whole, noisy, pooled, pooled_noisy;
    // The edges of every photograph, for the lens from all photographs of its camera.
    std::vector<PhotoEdges> edges;
    for (const Photo& p : photos)
        edges.push_back(find_photo_edges(p.image));
    const auto same_camera = [&](std::size_t n) {
        std::vector<PhotoEdges> others;
        for (std::size_t m = 0; m < photos.size(); ++m)
            if (m != n && photos[m].left == photos[n].left)
                others.push_back(edges[m]);
        return others;
    };
    Row limit, lens_only, diag_cf, diag_f, centred;
    const Calibration cameras[2] = {calibrate(photos, true), calibrate(photos, false)};
    double off_plane = 0.0;
    for (const Photo& p : photos)
        off_plane = std::max(off_plane, off_plane_px(p, cameras[p.left ? 0 : 1]));
    if (detail)
        std::printf("%-11s %8s %8s %8s %8s  %s\n", "photo", "clicks", "refined", "lens", "limit", "refinement");
    for (std::size_t n = 0; n < photos.size(); ++n) {
        const Photo& p = photos[n];
        const std::array<cv::Point2d, 4> outer = outer_corners(p);
        std::array<cv::Point2d, 4> rounded;
        for (int k = 0; k < 4; ++k)
            rounded[k] = {std::round(outer[k].x), std::round(outer[k].y)};
        const PointList c = as_points(rounded);
        const double truth = true_aspect(outer, c);
        const Trial t = run(p, c, truth);
        whole.add(t);
        const std::vector<PhotoEdges> others = same_camera(n);
        const Trial tp = run(p, c, truth, others);
        pooled.add(tp);
        centred.add(t.centred_error);
        const std::optional<double> l = with_true_lens(p, cameras[p.left ? 0 : 1], true, true);
        diag_cf.add(with_true_lens(p, cameras[p.left ? 0 : 1], true, false));
        diag_f.add(with_true_lens(p, cameras[p.left ? 0 : 1], false, true));
        limit.add(l);
        const std::optional<double> lm = with_true_lens(p, cameras[p.left ? 0 : 1], false, false);
        lens_only.add(lm);

        std::mt19937 rng(1000 + static_cast<unsigned>(n));
        std::normal_distribution<double> noise(0.0, 1.0);
        for (int d = 0; d < draws; ++d) {
            std::array<cv::Point2d, 4> clicked;
            for (int k = 0; k < 4; ++k)
                clicked[k] = {std::round(outer[k].x + noise(rng)), std::round(outer[k].y + noise(rng))};
            const PointList nc = as_points(clicked);
            const Trial tn = run(p, nc, true_aspect(outer, nc));
            noisy.add(tn);
            if (detail && tn.refined_error && *tn.refined_error > 0.03)
                std::printf("%-11s draw %d: clicks %.2f%%, refined %.2f%%, %s (sides %d, moved %.1f px)%s%s\n",
                            p.name.c_str(), d, tn.clicks_error ? 100 * *tn.clicks_error : -1.0,
                            100 * *tn.refined_error, tn.message.c_str(), tn.sides, tn.shift,
                            tn.warning.empty() ? "" : " | ", tn.warning.c_str());
            pooled_noisy.add(run(p, nc, true_aspect(outer, nc), others));
        }
        if (detail)
            std::printf("%-11s %7.2f%% %7.2f%% %7.2f%% %7.2f%%  %s%s "
                        "(k1 %+.3f, edges h %d v %d, sides %d, moved %.1f px)%s%s\n",
                        p.name.c_str(), t.clicks_error ? 100 * *t.clicks_error : -1.0,
                        t.refined_error ? 100 * *t.refined_error : -1.0, lm ? 100 * *lm : -1.0, l ? 100 * *l : -1.0,
                        t.refused ? "REFUSED: " : "", t.message.c_str(), t.k1, t.edges_h, t.edges_v, t.sides, t.shift,
                        t.warning.empty() ? "" : " | ", t.warning.c_str());
        if (detail)
            std::printf("            %s; optical centre at the lens centre: %.2f%%\n"
                        "            lens from the camera's photographs: %.2f%%, %s\n",
                        t.lens_fit.c_str(), t.centred_error ? 100 * *t.centred_error : -1.0,
                        tp.refined_error ? 100 * *tp.refined_error : -1.0, tp.message.c_str());
    }

    std::printf("\n%zu chessboard photographs (%s), aspect error |a / 1.6 - 1| of the rectified 8 x 5 squares;\n"
                "lost: no rectification or error > 25 %%\n\n",
                photos.size(), kDataDir.c_str());
    std::printf("| %-48s | %8s | %8s | %8s | %-10s |\n", "how the user works", "median", "p90", "worst", "lost");
    std::printf("|%s|----------|----------|----------|------------|\n", std::string(50, '-').c_str());
    print_row("four clicks (whole pixels)", whole.clicks);
    print_row("four clicks + U", whole.refined, whole.counts());
    const std::string with_noise = " (1 px noise, " + std::to_string(draws) + " draws each)";
    print_row(("four clicks" + with_noise).c_str(), noisy.clicks);
    print_row(("four clicks + U" + with_noise).c_str(), noisy.refined, noisy.counts());
    print_row("four clicks + U, lens from the camera's photos", pooled.refined, pooled.counts());
    print_row(("four clicks + U, camera's photos" + with_noise).c_str(), pooled_noisy.refined, pooled_noisy.counts());
    print_row("U, optical centre at the lens centre", centred);
    print_row("calibrated lens, centre assumed in the middle", lens_only);
    print_row("calibrated lens and centre, focal estimated", diag_cf);
    print_row("calibrated lens and focal, centre in the middle", diag_f);
    print_row("physical limit (calibrated lens and centre)", limit);
    for (int cam = 0; cam < 2; ++cam)
        if (!cameras[cam].camera.empty())
            std::printf("calibration %s: f %.1f px, centre (%.1f, %.1f), k1 %+.3f k2 %+.3f k3 %+.3f, rms %.3f px\n",
                        cam == 0 ? "left " : "right", cameras[cam].camera.at<double>(0, 0),
                        cameras[cam].camera.at<double>(0, 2), cameras[cam].camera.at<double>(1, 2),
                        cameras[cam].distortion.at<double>(0), cameras[cam].distortion.at<double>(1),
                        cameras[cam].distortion.at<double>(4), cameras[cam].rms);
    std::printf("ground truth: the 54 corners of every view, undistorted, lie within %.2f px of one plane\n",
                off_plane);
    return 0;
}
