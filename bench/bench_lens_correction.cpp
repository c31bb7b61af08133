// Times the lens correction on a synthetic 24-megapixel photograph (6000 x
// 4000): the corrected photograph shown in the source view, the fused warp
// (inverse homography and lens model in one remap) against the plain warp of
// the same corners, and the fit from four lines. Target: fused ≤ 1.15 × plain.
//
//   build/bench/bench_lens_correction [repetitions]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/format.h"
#include "core/lens/lens_correction.h"

using namespace trevanox;

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const std::string& what, const std::vector<double>& ms)
{
    const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
    std::printf("%-44s median %10s ms   min %10s ms   max %10s ms   (%zu runs)\n", what.c_str(),
                fixed(median(ms), 3).c_str(), fixed(*lo, 3).c_str(), fixed(*hi, 3).c_str(), ms.size());
}

// Wall-clock milliseconds of each run, and the process's processor time of
// each run (all threads), which other work on a shared machine disturbs less.
struct Runs {
    std::vector<double> wall_ms;
    std::vector<double> cpu_ms;
};

template <typename F>
Runs time_runs(int repetitions, F&& work)
{
    Runs runs;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        const std::clock_t cpu_start = std::clock();
        if (!work()) {
            std::fprintf(stderr, "step failed\n");
            std::exit(1);
        }
        runs.cpu_ms.push_back(1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC);
        runs.wall_ms.push_back(milliseconds_since(start));
    }
    return runs;
}

void report(const std::string& what, const Runs& runs)
{
    report(what, runs.wall_ms);
    report("  processor time", runs.cpu_ms);
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    cv::Mat photo(4000, 6000, CV_8UC3);
    cv::randu(photo, cv::Scalar::all(0), cv::Scalar::all(256));
    const PointList clicked = {{Num(1350), Num(950)}, {Num(4650), Num(600)}, {Num(4870), Num(3350)},
                               {Num(1200), Num(3150)}};
    const std::optional<LensCorrection> lens = LensCorrection::division(photo.size(), -0.12);
    const PointList corners = convert_points(clicked, nullptr, &*lens);

    // Four lines along the facade's edges, a few points each.
    std::vector<PointList> lines;
    for (int e = 0; e < 4; ++e) {
        PointList line;
        for (int i = 0; i <= 5; ++i) {
            const double t = i / 5.0;
            const Point& a = clicked[e];
            const Point& b = clicked[(e + 1) % 4];
            line.push_back({Num(a.x + (b.x - a.x) * t), Num(a.y + (b.y - a.y) * t)});
        }
        lines.push_back(line);
    }

    cv::Size plain_size, fused_size;
    const auto plain = time_runs(repetitions, [&] {
        const auto r = rectify_full_image(photo, clicked);
        plain_size = r ? r->image.size() : cv::Size();
        return r.has_value();
    });
    const auto fused = time_runs(repetitions, [&] {
        const auto r = rectify_photo(photo, lens, corners);
        fused_size = r ? r->image.size() : cv::Size();
        return r.has_value();
    });
    // The plain warp with the fused warp's homography and canvas: what the
    // lens model adds to the same resampling.
    const auto geometry = rectification_geometry(lens->corrected_size, corners);
    const auto same_canvas = time_runs(repetitions, [&] {
        cv::Mat out;
        cv::warpPerspective(photo, out, cv::Mat(geometry->homography), geometry->output_size, cv::INTER_LANCZOS4,
                            cv::BORDER_CONSTANT, cv::Scalar(200, 200, 200));
        return !out.empty();
    });
    const auto shown = time_runs(repetitions, [&] { return !corrected_photo(photo, *lens).empty(); });
    const auto fit = time_runs(repetitions, [&] { return fit_division_model(photo.size(), lines).has_value(); });

    std::printf("photo %d x %d; plain warp %d x %d, fused warp %d x %d\n", photo.cols, photo.rows, plain_size.width,
                plain_size.height, fused_size.width, fused_size.height);
    report("rectify_full_image (plain warp)", plain);
    report("rectify_photo (fused warp)", fused);
    report("plain warp, fused warp's canvas", same_canvas);
    report("corrected_photo (source view)", shown);
    report("fit_division_model (4 lines)", fit);
    // Per output pixel, since the two canvases differ in size.
    std::printf("fused / plain on the same canvas: %s wall, %s processor time (target <= 1.15)\n",
                fixed(median(fused.wall_ms) / median(same_canvas.wall_ms), 3).c_str(),
                fixed(median(fused.cpu_ms) / median(same_canvas.cpu_ms), 3).c_str());
    return 0;
}
