// Adding a 24-megapixel photograph to a mosaic of the synthetic 30 m facade
// (three views, 6000 x 4000 each, barrel distortion corrected), each figure
// beside the kernel it cannot beat, measured in the same run:
//   add_vs_warp      adding the third photograph (features, matching, full-resolution alignment,
//                    warp, seam and blend) vs one warp of it into its part      target <= 3
//   peak_ratio       the process's peak memory while adding it, above the process before any
//                    image existed, over the bytes of the images the mosaic holds (its three
//                    photographs and the mosaic)                                   target <= 1.5
// A second memory figure also counts the previous mosaic, which the caller
// keeps while the new one is made (and the window's undo history keeps after).
// Times are medians of the repetitions, wall clock and processor time (all
// threads); a shared machine disturbs the second less. The last line of the
// output is one JSON object with the figures.
//
//   build/bench/bench_mosaic [repetitions]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

#include "../tests/core/mosaic/mosaic_scenario.h"
#include "core/format.h"
#include "core/mosaic/layer_sampling.h"

using namespace facade_scene;

namespace {

using Clock = std::chrono::steady_clock;

struct Runs {
    std::vector<double> wall_ms;
    std::vector<double> cpu_ms;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename F>
void timed(Runs& runs, F&& work)
{
    const auto start = Clock::now();
    const std::clock_t cpu_start = std::clock();
    if (!work()) {
        std::fprintf(stderr, "step failed\n");
        std::exit(1);
    }
    runs.cpu_ms.push_back(1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC);
    runs.wall_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
}

void report(const char* what, const Runs& runs)
{
    std::printf("%-46s median %9s ms wall, %9s ms processor  (%zu runs)\n", what, fixed(median(runs.wall_ms), 0).c_str(),
                fixed(median(runs.cpu_ms), 0).c_str(), runs.wall_ms.size());
}

long status_kb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size());
    return 0;
}

// Starts a new peak: the kernel sets the high-water mark to the current size.
void reset_peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double bytes(const cv::Mat& m)
{
    return static_cast<double>(m.total() * m.elemSize());
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const long start_kb = status_kb("VmRSS:");

    // Three 24-megapixel views of the wall with the same field of view as the tests'.
    const std::vector<Camera> cams = three_cameras(-0.08, cv::Size(6000, 4000), 5625.0);
    Scenario s;
    {
        const Facade wall = make_facade(150.0, 7);
        s = rectified_first(wall, cams);
    }
    // The renderer's freed buffers go back to the system: only the
    // photographs stay, as after opening them.
    malloc_trim(0);
    {
        MosaicChangeResult second = add_photo(*mosaic_snapshot(s.project), as_mosaic_photo(s.photos[1], "foto2.png"));
        if (!second.change) {
            std::fprintf(stderr, "%s\n", second.refusal.c_str());
            return 1;
        }
        take_mosaic_change(s.project, std::move(*second.change));
    }
    const MosaicSnapshot before = *mosaic_snapshot(s.project);
    const MosaicPhoto third = as_mosaic_photo(s.photos[2], "foto3.png");
    std::printf("photos %d x %d; mosaic of two %d x %d\n", third.size.width, third.size.height,
                before.current.image.cols, before.current.image.rows);

    // Adding the third photograph, with the peak memory of the first run.
    Runs add, registration, extension, warp;
    MosaicChange added;
    long before_add_kb = 0, peak_kb = 0;
    for (int i = 0; i < repetitions; ++i) {
        if (i == 0) {
            before_add_kb = status_kb("VmRSS:");
            reset_peak();
        }
        timed(add, [&] {
            MosaicChangeResult r = add_photo(before, third);
            if (r.change)
                added = std::move(*r.change);
            return r.change.has_value();
        });
        if (i == 0)
            peak_kb = status_kb("VmHWM:");
    }
    // Its parts, and one warp of the photograph into its part.
    PhotoRegistration found;
    for (int i = 0; i < repetitions; ++i)
        timed(registration, [&] {
            const RegistrationResult r =
                register_photo(third.image, third.lens_correction, before.current.image, before.current.offset);
            if (r.registration)
                found = *r.registration;
            return r.registration.has_value();
        });
    MosaicPhoto registered = third;
    registered.homography = found.homography;
    std::vector<MosaicPhoto> photos = before.photos;
    photos.push_back(registered);
    for (int i = 0; i < repetitions; ++i)
        timed(extension, [&] { return extend_mosaic(before.current, before.base, photos).has_value(); });
    const MosaicLayout layout = *mosaic_layout(before.base.canvas, photos);
    const MosaicLayer layer = mosaic_layers(before.base, photos, layout).back();
    for (int i = 0; i < repetitions; ++i)
        timed(warp, [&] { return !warp_layer(layer, piece_grid(layer.part), layer.part.size()).empty(); });

    // The whole mosaic at once, as after new corners of the first photograph.
    Runs rebuild;
    for (int i = 0; i < repetitions; ++i)
        timed(rebuild, [&] { return build_mosaic(before.base, added.photos).has_value(); });

    std::printf("third photograph's part %d x %d; mosaic of three %d x %d\n", layer.part.width, layer.part.height,
                added.mosaic.image.cols, added.mosaic.image.rows);
    std::printf("%s\n", added_photo_status(added.photos.back(), 3).c_str());
    report("one warp of the photograph into its part", warp);
    report("adding it (register + extend)", add);
    report("  register_photo", registration);
    report("  extend_mosaic (warp, seam, blend)", extension);
    report("build_mosaic of all three", rebuild);
    const double add_ratio = median(add.cpu_ms) / median(warp.cpu_ms);
    std::printf("adding / one warp: %s wall, %s processor time (target <= 3)\n",
                fixed(median(add.wall_ms) / median(warp.wall_ms), 2).c_str(), fixed(add_ratio, 2).c_str());

    double images = bytes(before.base.image) + bytes(added.mosaic.image);
    for (const MosaicPhoto& p : added.photos)
        images += bytes(p.image);
    const double previous = bytes(before.current.image);
    const double peak_ratio = (peak_kb - start_kb) * 1024.0 / images;
    std::printf("peak RSS while adding %ld MB (process before any image %ld MB, before adding %ld MB); images of the "
                "mosaic %s MB: ratio %s (target <= 1.5)\n",
                peak_kb / 1024, start_kb / 1024, before_add_kb / 1024, fixed(images / 1048576, 0).c_str(),
                fixed(peak_ratio, 2).c_str());
    std::printf("with the previous mosaic (%s MB) counted as held: ratio %s; working memory of the add above what "
                "was held before it: %s MB\n",
                fixed(previous / 1048576, 0).c_str(), fixed((peak_kb - start_kb) * 1024.0 / (images + previous), 2).c_str(),
                fixed((peak_kb - before_add_kb) / 1024.0 - bytes(added.mosaic.image) / 1048576, 0).c_str());
    std::printf("{\"add_vs_warp\": %s, \"peak_ratio\": %s}\n", fixed(add_ratio, 3).c_str(), fixed(peak_ratio, 3).c_str());
    return 0;
}
