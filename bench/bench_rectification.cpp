// Times the rectification of a synthetic 4000 x 3000 photograph: the whole
// warp, and the homography alone (what opening a saved project needs).
//
//   build/bench/bench_rectification [repetitions]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/format.h"
#include "core/geometry/rectification.h"

using namespace trevanox;

namespace {

using Clock = std::chrono::steady_clock;

// Runs two calls on the same random image and the same four corners, and collects one duration per
// call. The image is filled before any clock starts, so its cost stays out of the figures. report
// then condenses each list of durations into median, minimum and maximum. The first warp that
// yields no result ends the program with exit code 1.
double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values, such as the third of four.
    // The list must not be empty.
    return values[values.size() / 2];
}

void report(const std::string& what, const std::vector<double>& ms)
{
    const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
    std::printf("%-44s median %10s ms   min %10s ms   max %10s ms   (%zu runs)\n", what.c_str(),
                fixed(median(ms), 3).c_str(), fixed(*lo, 3).c_str(), fixed(*hi, 3).c_str(), ms.size());
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, so the median has a value to pick.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    // A textured photograph and a facade seen from below and to the left.
    cv::Mat photo(3000, 4000, CV_8UC3);
    cv::randu(photo, cv::Scalar::all(0), cv::Scalar::all(256));
    const PointList corners = {{Num(900), Num(700)}, {Num(3100), Num(450)}, {Num(3250), Num(2500)},
                               {Num(800), Num(2350)}};

    std::vector<double> warp_ms;
    cv::Size output;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        const auto r = rectify_full_image(photo, corners);
        warp_ms.push_back(milliseconds_since(start));
        if (!r) {
            std::fprintf(stderr, "rectification failed\n");
            return 1;
        }
        output = r->image.size();
    }

    const int homography_runs = 1000;
    std::vector<double> homography_ms;
    double checksum = 0.0;
    for (int i = 0; i < homography_runs; ++i) {
        const auto start = Clock::now();
        const auto h = rectification_homography(photo.size(), corners);
        homography_ms.push_back(milliseconds_since(start));
        // Adding up one entry of each result, printed later, keeps the optimiser from dropping the
        // timed calls; an absent homography adds 0.
        checksum += h ? (*h)(0, 0) : 0.0;
    }

    std::printf("photo %d x %d, rectified %d x %d (checksum %s)\n", photo.cols, photo.rows, output.width,
                output.height, shortest(checksum).c_str());
    report("rectify_full_image", warp_ms);
    report("rectification_homography", homography_ms);
    return 0;
}
