// Automatic refinement: accuracy on synthetic facades with ground truth, time
// at 6 and 24 MP beside one full-resolution warp, and what it does on the
// real photographs of OpenCV's sample data.
//
// Accuracy: facades seen from yaw 8 ... 35 degrees either way, pitch 3 ... 15
// degrees up or down, focal length 0.7 ... 1.4 times the width, lenses of
// k1 -0.25 ... +0.1 (division model), with a side wall, a sign board and a
// striped ground, one facade in four without an edge along its bottom;
// corners clicked with Gaussian error; the last set with the optical centre
// off the photograph's middle. The aspect ratio's
// relative error: four clicks alone (no lens correction) against four
// clicks and the refinement; the vanishing directions' angular error and
// k1's relative error of the refinement.
//
//   build/bench/bench_auto_refine [scenes per noise level] [--no-time] [--detail]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "bench_stats.h"
#include "core/geometry/auto_refine.h"
#include "core/geometry/rectification.h"
#include "core/lens/lens_correction.h"
#include "support/synthetic_facade.h"

using namespace trevanox;
using namespace trevanox::bench;
using namespace trevanox::synthetic;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Angle between the viewing directions of two homogeneous vanishing points
// (pixels), each in its own frame with its own principal point.
double direction_error(const cv::Vec3d& a, cv::Point2d principal_a, const cv::Vec3d& b, cv::Point2d principal_b,
                       double focal)
{
    const auto direction = [focal](const cv::Vec3d& v, cv::Point2d c) {
        const cv::Vec3d d(v[0] - c.x * v[2], v[1] - c.y * v[2], focal * v[2]);
        return d / cv::norm(d);
    };
    return std::acos(std::min(1.0, std::abs(direction(a, principal_a).dot(direction(b, principal_b)))));
}

cv::Point2d middle(cv::Size frame)
{
    return {frame.width / 2.0, frame.height / 2.0};
}

FacadeView random_view(std::mt19937& rng, unsigned seed)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto sign = [&] { return unit(rng) < 0.5 ? -1.0 : 1.0; };
    FacadeView v;
    v.yaw_deg = sign() * (8.0 + 27.0 * unit(rng));
    v.pitch_deg = sign() * (3.0 + 12.0 * unit(rng));
    v.focal_per_width = 0.7 + 0.7 * unit(rng);
    v.k1 = -0.25 + 0.35 * unit(rng);
    v.fill = 0.55 + 0.25 * unit(rng);
    v.off_axis = {0.1 * (unit(rng) - 0.5), 0.1 * (unit(rng) - 0.5)};
    v.visible_base = unit(rng) >= 0.25;  // one facade in four shows no edge along its bottom
    v.seed = seed;
    return v;
}

bool g_detail = false;  // one line per scene

void accuracy(int scenes)
{
    std::printf("Accuracy on %d synthetic facades per noise level (960 x 640), aspect ratio's relative error:\n", scenes);
    std::printf("%-7s %-28s %8s %8s %8s %6s\n", "noise", "method", "median", "p90", "worst", "lost");
    // The same scenes at each noise level; the last set moves the optical
    // centre (and the lens's) off the middle by up to 5 % of the half-diagonal.
    struct Set {
        double noise;
        bool off_centre;
    };
    for (const auto [noise, off_centre] : {Set{0.5, false}, Set{1.0, false}, Set{2.0, false}, Set{1.0, true}}) {
        if (g_detail && (noise != 1.0 || off_centre))
            continue;
        std::mt19937 rng(1234);
        std::mt19937 centre_rng(4321);
        std::vector<double> clicks_err, refined_err, vp_err, k_err, times, refined_seen_base, refined_hidden_base,
            refined_middle;
        int within_two_sigma = 0;
        int refused = 0, warned = 0, lost_clicks = 0, lost_refined = 0, lens_applied = 0, sides = 0, optical = 0;
        for (int i = 0; i < scenes; ++i) {
            FacadeView view = random_view(rng, 100 + i);
            if (off_centre) {
                std::uniform_real_distribution<double> unit(0.0, 1.0);
                const double r = 0.05 * std::hypot(view.size.width, view.size.height) / 2.0 * std::sqrt(unit(centre_rng));
                const double angle = 2.0 * CV_PI * unit(centre_rng);
                view.optical_center_shift = {r * std::cos(angle), r * std::sin(angle)};
            }
            const FacadePhoto truth = render_facade(view);
            const cv::Point2d true_principal = truth.lens.center + truth.lens.offset;
            const PointList clicks = click_corners(truth, noise, rng);
            const double e_clicks =
                std::abs(estimate_aspect(order_points(clicks), truth.photo.size()).ratio / truth.aspect - 1.0);
            const auto start = Clock::now();
            const AutoRefineResult r = auto_refine(truth.photo, clicks, {}, nullptr);
            times.push_back(seconds_since(start));
            double e_refined = e_clicks;  // a refusal leaves the clicks as they are
            if (r.status == AutoRefineStatus::Refined) {
                e_refined = std::abs(r.aspect.ratio / truth.aspect - 1.0);
                const cv::Size frame = r.lens ? r.lens->corrected_size : truth.photo.size();
                const cv::Point2d principal =
                    r.lens && r.lens->principal_point() ? *r.lens->principal_point() : middle(frame);
                vp_err.push_back(
                    direction_error(r.vanishing_horizontal, principal, truth.vanishing_h, true_principal, truth.focal));
                vp_err.push_back(
                    direction_error(r.vanishing_vertical, principal, truth.vanishing_v, true_principal, truth.focal));
                optical += r.lens && r.lens->optical_center;
                // The same refined corners with the optical centre assumed in the middle.
                refined_middle.push_back(
                    std::abs(estimate_aspect(order_points(r.corners), frame).ratio / truth.aspect - 1.0));
                if (r.lens) {
                    ++lens_applied;
                    if (std::abs(view.k1) >= 0.05)
                        k_err.push_back(std::abs(r.lens->k1 / view.k1 - 1.0));
                }
                warned += !r.warning.empty();
                within_two_sigma += r.aspect.sigma && std::abs(r.aspect.ratio - truth.aspect) <= 2.0 * *r.aspect.sigma;
                sides += r.sides_supported;
            } else {
                ++refused;
            }
            if (g_detail)
                std::printf("  scene %2d: yaw %6.1f pitch %6.1f f/w %.2f k1 %+.3f base %d: clicks %.3f%%, refined "
                            "%.3f%% ± %.3f%%, k1 %+.4f, sides %d, vp %.4f %.4f %s%s\n",
                            i, view.yaw_deg, view.pitch_deg, view.focal_per_width, view.k1, view.visible_base,
                            100 * e_clicks, 100 * e_refined, 100 * r.aspect.sigma.value_or(0) / truth.aspect,
                            r.lens ? r.lens->k1 : 0.0, r.sides_supported,
                            vp_err.size() >= 2 ? vp_err[vp_err.size() - 2] : -1.0, vp_err.empty() ? -1.0 : vp_err.back(),
                            r.status == AutoRefineStatus::Refined ? "" : r.message.c_str(), r.warning.c_str());
            (view.visible_base ? refined_seen_base : refined_hidden_base).push_back(e_refined);
            clicks_err.push_back(e_clicks);
            refined_err.push_back(e_refined);
            lost_clicks += e_clicks > 0.1;
            lost_refined += e_refined > 0.1;
        }
        const Stats a = stats(clicks_err), b = stats(refined_err);
        if (off_centre)
            std::printf("optical centre off the middle (up to 5 %% of the half-diagonal):\n");
        std::printf("%4.1f px  %-28s %7.2f%% %7.2f%% %7.2f%% %6d\n", noise, "four clicks", 100 * a.median,
                    100 * a.p90, 100 * a.worst, lost_clicks);
        std::printf("%4.1f px  %-28s %7.2f%% %7.2f%% %7.2f%% %6d\n", noise, "four clicks + refinement",
                    100 * b.median, 100 * b.p90, 100 * b.worst, lost_refined);
        if (off_centre) {
            const Stats m = stats(refined_middle);
            std::printf("%4.1f px  %-28s %7.2f%% %7.2f%% %7.2f%%\n", noise, "refined, centre in the middle", 100 * m.median,
                        100 * m.p90, 100 * m.worst);
        }
        const Stats seen = stats(refined_seen_base), hidden = stats(refined_hidden_base);
        std::printf("         refined, base with an edge (%zu): %.2f%% / %.2f%% / %.2f%%; without (%zu): %.2f%% / %.2f%% / "
                    "%.2f%%; error within 2σ of the shown ± in %d of %d; lens centre taken as the optical "
                    "centre in %d\n",
                    refined_seen_base.size(), 100 * seen.median, 100 * seen.p90, 100 * seen.worst,
                    refined_hidden_base.size(), 100 * hidden.median, 100 * hidden.p90, 100 * hidden.worst,
                    within_two_sigma, scenes - refused, optical);
        const Stats v = stats(vp_err), k = stats(k_err), t = stats(times);
        std::printf("         vanishing directions %.4f / %.4f / %.4f rad; k1 %.2f%% / %.2f%% / %.2f%% (lens applied "
                    "%d of %d; error for |k1| >= 0.05); refused %d, warned %d, sides along edges %.2f of 4; %.2f s median\n",
                    v.median, v.p90, v.worst, 100 * k.median, 100 * k.p90, 100 * k.worst, lens_applied, scenes, refused,
                    warned, scenes - refused > 0 ? double(sides) / (scenes - refused) : 0.0, t.median);
    }
}

void timing()
{
    std::printf("\nTime (s), best of 2, against one full-resolution warp through the same lens:\n");
    for (const cv::Size size : {cv::Size(3000, 2000), cv::Size(6000, 4000)}) {
        FacadeView view;
        view.size = size;
        view.k1 = -0.12;
        view.yaw_deg = 22;
        view.pitch_deg = -7;
        const FacadePhoto truth = render_facade(view);
        std::mt19937 rng(9);
        const PointList clicks = click_corners(truth, 2.0, rng);
        double refine_s = 1e300, warp_s = 1e300;
        AutoRefineResult r;
        for (int run = 0; run < 2; ++run) {
            const auto start = Clock::now();
            r = auto_refine(truth.photo, clicks, {}, nullptr);
            refine_s = std::min(refine_s, seconds_since(start));
        }
        if (r.status != AutoRefineStatus::Refined) {
            std::printf("%5.1f MP: refused: %s\n", size.area() / 1e6, r.message.c_str());
            continue;
        }
        for (int run = 0; run < 2; ++run) {
            const auto start = Clock::now();
            const auto rect = rectify_photo(truth.photo, r.lens, r.corners);
            warp_s = std::min(warp_s, seconds_since(start));
            if (!rect)
                std::printf("warp failed\n");
        }
        std::printf("%5.1f MP: refinement %.2f s, warp %.2f s, ratio %.2f; %s; aspect error %.3f%%\n",
                    size.area() / 1e6, refine_s, warp_s, refine_s / warp_s, r.message.c_str(),
                    100 * std::abs(r.aspect.ratio / truth.aspect - 1.0));
    }
}

PointList points(std::initializer_list<std::pair<double, double>> list)
{
    PointList out;
    for (const auto& [x, y] : list)
        out.push_back({Num(x), Num(y)});
    return out;
}

void report(const char* name, const cv::Mat& photo, const PointList& clicks, const AutoRefineResult& r)
{
    std::printf("%s: %s%s%s\n", name, r.message.c_str(), r.warning.empty() ? "" : " | ", r.warning.c_str());
    if (r.status != AutoRefineStatus::Refined)
        return;
    const PointList moved = convert_points(clicks, nullptr, r.lens ? &*r.lens : nullptr);
    double shift = 0.0;
    for (int i = 0; i < 4; ++i)
        shift = std::max(shift, distance(moved[i], r.corners[i]));
    std::printf("    edges found %d, used %d (h %d, v %d), sides along edges %d, corners moved up to %.2f px; "
                "aspect %.4f ± %.4f, from the clicks %.4f ± %.4f; photo %d x %d\n",
                r.edges_found, r.edges_used, r.edges_horizontal, r.edges_vertical, r.sides_supported, shift,
                r.aspect.ratio, r.aspect.sigma.value_or(-1), r.clicks_aspect.ratio, r.clicks_aspect.sigma.value_or(-1),
                photo.cols, photo.rows);
    if (r.lens_fit)
        std::printf("    lens fit: k1 %.4f ± %.4f, %d lines, residual %.3f -> %.3f px, verdict %d\n", r.lens_fit->k1,
                    r.lens_fit->k1_sigma, r.lens_fit->lines, r.lens_fit->rms_before, r.lens_fit->rms_after,
                    static_cast<int>(r.lens_fit->verdict));
}

void real_photos()
{
    const std::string dir = "/usr/share/doc/opencv-doc/examples/data/";
    std::printf("\nReal photographs (%s):\n", dir.c_str());
    const cv::Mat building = cv::imread(dir + "building.jpg");
    if (!building.empty()) {
        // The tiled panel right of the entrance (small, blurred, half hidden by
        // plants), and a quad of the upper storeys between the building's
        // left end, a panel edge and two lines of the zig-zag panels (whose
        // edges run to several vanishing points: no rectangle).
        const PointList panel = points({{613, 428}, {711, 425}, {713, 531}, {614, 533}});
        report("building.jpg, tiled panel", building, panel, auto_refine(building, panel, {}, nullptr));
        const PointList storeys = points({{152, 160}, {300, 49}, {300, 258}, {152, 321}});
        report("building.jpg, upper storeys", building, storeys, auto_refine(building, storeys, {}, nullptr));
    }
    const cv::Mat graf1 = cv::imread(dir + "graf1.png"), graf3 = cv::imread(dir + "graf3.png");
    cv::FileStorage fs(dir + "H1to3p.xml", cv::FileStorage::READ);
    cv::Mat h13;
    if (fs.isOpened())
        fs["H13"] >> h13;
    if (graf1.empty() || graf3.empty() || h13.empty())
        return;
    // The same quadrilateral of the wall in both views (clicked in the first,
    // mapped by the true homography into the third), each clicked with 1 px
    // of error: refined in both, the corners of the third view should be the
    // first view's refined corners mapped by the true homography.
    const cv::Matx33d h(h13);
    const PointList quad1 = points({{40, 250}, {760, 250}, {760, 500}, {40, 500}});
    std::mt19937 rng(3);
    std::normal_distribution<double> error(0.0, 1.0);
    std::vector<double> clicks_gap, refined_gap;
    int refined_both = 0, refused = 0, warned = 0;
    for (int trial = 0; trial < 10; ++trial) {
        PointList c1, c3;
        for (const Point& p : quad1) {
            c1.push_back({Num(p.x + error(rng)), Num(p.y + error(rng))});
            const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1.0);
            c3.push_back({Num(q[0] / q[2] + error(rng)), Num(q[1] / q[2] + error(rng))});
        }
        const AutoRefineResult r1 = auto_refine(graf1, c1, {}, nullptr);
        const AutoRefineResult r3 = auto_refine(graf3, c3, {}, nullptr);
        if (trial == 0) {
            report("graf1.png", graf1, c1, r1);
            report("graf3.png", graf3, c3, r3);
        }
        const auto gap = [&](const PointList& a, const PointList& b) {
            double worst = 0.0;
            for (int i = 0; i < 4; ++i) {
                const cv::Vec3d q = h * cv::Vec3d(a[i].x, a[i].y, 1.0);
                worst = std::max(worst, std::hypot(q[0] / q[2] - b[i].x, q[1] / q[2] - b[i].y));
            }
            return worst;
        };
        clicks_gap.push_back(gap(c1, c3));
        for (const AutoRefineResult* r : {&r1, &r3}) {
            refused += r->status != AutoRefineStatus::Refined;
            warned += r->status == AutoRefineStatus::Refined && !r->warning.empty();
        }
        if (r1.status == AutoRefineStatus::Refined && r3.status == AutoRefineStatus::Refined && !r1.lens && !r3.lens &&
            r1.warning.empty() && r3.warning.empty()) {
            ++refined_both;
            refined_gap.push_back(gap(r1.corners, r3.corners));
        }
    }
    const Stats a = stats(clicks_gap), b = stats(refined_gap);
    std::printf("graf1 -> graf3 (a quad that is no rectangle on the wall), 10 clickings of both views: refused %d, "
                "refined with a warning %d of 20; worst corner off the true homography: clicks %.2f / %.2f / %.2f px, "
                "refined silently in both views %d times: %.2f / %.2f / %.2f px (median / p90 / worst)\n",
                refused, warned, a.median, a.p90, a.worst, refined_both, b.median, b.p90, b.worst);
}

}  // namespace

int main(int argc, char** argv)
{
    int scenes = 40;
    bool with_time = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-time") == 0)
            with_time = false;
        else if (std::strcmp(argv[i], "--detail") == 0)
            g_detail = true;
        else
            scenes = std::max(1, std::atoi(argv[i]));
    }
    accuracy(scenes);
    if (with_time)
        timing();
    real_photos();
    return 0;
}
