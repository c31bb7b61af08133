// Accuracy of the aspect-ratio estimate on synthetic pinhole views: a
// rectangle of known ratio seen from yaw and pitch 0 ... 45 degrees with focal
// lengths of 0.5 ... 3 times the photograph's width, its corners disturbed by
// seeded Gaussian click noise. Prints the relative error of the ratio
// (median, 90th percentile, maximum) for each estimate and for the guarded
// choice the rectification makes, by view angle and by noise. "guard T->F"
// keeps the exact estimate while its click sensitivity is at most T of the
// ratio and otherwise takes F; "fguard" distrusts instead a focal length
// outside 0.3 ... 5 times the width; "chosen" is estimate_aspect itself.
//
//   build/bench/bench_shape_accuracy [trials per view]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/geometry/shape_estimate.h"
#include "core/format.h"
#include "core/geometry/rectification.h"

using namespace trevanox;

namespace {

// Builds a grid of synthetic views once, then disturbs their corners at each noise level and hands
// the same disturbed corners to a table of estimators that share one signature. project supplies
// corners of a rectangle whose ratio is known, so the error of an estimate follows directly.
// or_plain and guarded wrap the raw estimators, so that a missing or out-of-range ratio is
// replaced by another estimate. The errors are kept by method, noise and view angle, and stats
// condenses them into the overall rows and the tables by angle.
const cv::Size kPhoto(3000, 2000);
const double kAngles[] = {0, 2, 5, 10, 20, 30, 45};
const double kFocalPerWidth[] = {0.5, 0.8, 1.2, 2.0, 3.0};
const double kRatios[] = {0.6, 1.0, 1.67, 2.5};
const double kNoise[] = {0.0, 0.5, 1.0, 2.0};
const double kFill[] = {0.25, 0.6};

// Angles are in degrees and the focal length in pixels; ratio is the true width over height that
// the estimates are measured against.
struct View {
    double yaw, pitch, focal, ratio;
    OrderedCorners corners;  // noise-free
};

// Corners of a ratio x 1 rectangle centred on the optical axis, rotated by
// yaw (about the vertical) and pitch (about the horizontal), at a distance
// that makes it fill the given share of the photograph.
OrderedCorners project(double yaw_deg, double pitch_deg, double focal, double ratio, double target)
{
    const double yaw = yaw_deg * CV_PI / 180.0;
    const double pitch = pitch_deg * CV_PI / 180.0;
    const cv::Matx33d ry(std::cos(yaw), 0, std::sin(yaw), 0, 1, 0, -std::sin(yaw), 0, std::cos(yaw));
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(pitch), -std::sin(pitch), 0, std::sin(pitch), std::cos(pitch));
    // The yaw acts first and the pitch second, so the pitch axis stays horizontal in the camera's
    // frame whatever the yaw.
    const cv::Matx33d r = rx * ry;
    const double cx = kPhoto.width / 2.0, cy = kPhoto.height / 2.0;
    // Image y grows downwards, so the order is top left, top right, bottom right, bottom left.
    const double plane[4][2] = {{-ratio / 2, -0.5}, {ratio / 2, -0.5}, {ratio / 2, 0.5}, {-ratio / 2, 0.5}};
    double distance = 3.0;
    OrderedCorners out{};
    // The extent in the image shrinks roughly in inverse proportion to the distance, so scaling
    // the distance by fill / target converges quickly. Seen head-on with focal 3000 and ratio 1,
    // distance 3 gives a height of 1000 of 2000 pixels, a fill of 0.5; for target 0.25 the
    // distance becomes 6 and the next pass hits the target. Tilted views need more passes, since
    // their corners lie at different depths.
    for (int iteration = 0; iteration < 6; ++iteration) {
        double x_lo = 1e300, x_hi = -1e300, y_lo = 1e300, y_hi = -1e300;
        for (int i = 0; i < 4; ++i) {
            const cv::Vec3d p = r * cv::Vec3d(plane[i][0], plane[i][1], 0.0) + cv::Vec3d(0, 0, distance);
            const double x = cx + focal * p[0] / p[2];
            const double y = cy + focal * p[1] / p[2];
            out[i] = cv::Point2f(static_cast<float>(x), static_cast<float>(y));
            x_lo = std::min(x_lo, x), x_hi = std::max(x_hi, x), y_lo = std::min(y_lo, y), y_hi = std::max(y_hi, y);
        }
        // The larger of the two shares counts, so neither width nor height exceeds the target once
        // the distance has settled.
        const double fill = std::max((x_hi - x_lo) / kPhoto.width, (y_hi - y_lo) / kPhoto.height);
        distance *= fill / target;
    }
    return out;
}

using Method = std::function<double(const OrderedCorners&, const View&)>;

double plain(const OrderedCorners& c)
{
    const cv::Size s = compute_output_size(c);
    // The conversion comes before the division, which would otherwise cut the ratio to a whole
    // number.
    return double(s.width) / s.height;
}

// An estimate as the rectification would use it: outside 1/3 ... 3, or
// absent, the plain size.
double or_plain(std::optional<double> ratio, const OrderedCorners& c)
{
    // Both limits are exclusive: a ratio exactly on one of them also gives way to the plain size.
    return ratio && *ratio > kMinAspect && *ratio < kMaxAspect ? *ratio : plain(c);
}

// The guard with a given threshold and fallback.
double guarded(const OrderedCorners& c, double threshold, const std::function<double()>& fallback)
{
    const auto exact = _estimate_aspect_ratio(c, kPhoto);
    if (exact && *exact > kMinAspect && *exact < kMaxAspect) {
        // The whole estimator is passed in, so the sensitivity belongs to the same function that
        // produced the exact ratio. The threshold is relative: for a ratio of 1.67 and a threshold
        // of 0.10, a sigma up to 0.167 keeps it. Without a sigma the fallback decides.
        const auto sigma = aspect_sensitivity([](const OrderedCorners& q) { return _estimate_aspect_ratio(q, kPhoto); }, c);
        if (sigma && *sigma <= threshold * *exact)
            return *exact;
    }
    // The fallback is a function rather than a value, so its estimate is computed only when the
    // exact one is rejected.
    return fallback();
}

struct Stats {
    double median, p90, max;
};

Stats stats(std::vector<double> e)
{
    std::sort(e.begin(), e.end());
    // Picks the nearest rank without interpolating. For ten sorted values, 0.9 * 9 + 0.5 = 8.6
    // gives index 8 and the median gives index 5. The list must hold at least one value, since
    // size() - 1 would wrap around on an empty one.
    const auto at = [&](double q) { return e[std::min(e.size() - 1, static_cast<std::size_t>(q * (e.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.9), e.back()};
}

std::string pct(double v)
{
    // Takes a fraction, so 0.034 prints as 3.4. Errors from 999.5 % upwards become a fixed text of
    // six characters, which keeps the columns aligned.
    return v >= 9.995 ? std::string("  >999") : fixed(100.0 * v, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    const auto assumed = [](const OrderedCorners& c, const View&) {
        return or_plain(_estimate_aspect_ratio_with_focal(c, kPhoto, assumed_focal_px(kPhoto)), c);
    };
    // Uses the very focal length the view was projected with, so it shows what an exactly known
    // focal length achieves.
    const auto exif = [](const OrderedCorners& c, const View& v) {
        return or_plain(_estimate_aspect_ratio_with_focal(c, kPhoto, v.focal), c);
    };
    // The position in this list is also the index into errors, and the name is the key by which
    // the tables by angle find their method.
    const std::vector<std::pair<std::string, Method>> methods = {
        {"exact", [](const OrderedCorners& c, const View&) { return or_plain(_estimate_aspect_ratio(c, kPhoto), c); }},
        {"angles", [](const OrderedCorners& c, const View&) { return or_plain(_estimate_aspect_ratio_angles(c, kPhoto), c); }},
        {"assumed-f", assumed},
        {"exif-f", exif},
        {"plain", [](const OrderedCorners& c, const View&) { return plain(c); }},
        {"guard 10%->angles", [](const OrderedCorners& c, const View&) {
             return guarded(c, kAspectGuardThreshold, [&] { return or_plain(_estimate_aspect_ratio_angles(c, kPhoto), c); });
         }},
        {"guard 10%->plain", [](const OrderedCorners& c, const View&) {
             return guarded(c, kAspectGuardThreshold, [&] { return plain(c); });
         }},
        {"guard 3%->assumed", [&](const OrderedCorners& c, const View& v) {
             return guarded(c, 0.03, [&] { return assumed(c, v); });
         }},
        {"guard 1%->assumed", [&](const OrderedCorners& c, const View& v) {
             return guarded(c, 0.01, [&] { return assumed(c, v); });
         }},
        {"guard 10%->assumed", [&](const OrderedCorners& c, const View& v) {
             return guarded(c, kAspectGuardThreshold, [&] { return assumed(c, v); });
         }},
        {"guard 5%->assumed", [&](const OrderedCorners& c, const View& v) {
             return guarded(c, 0.05, [&] { return assumed(c, v); });
         }},
        {"guard 20%->assumed", [&](const OrderedCorners& c, const View& v) {
             return guarded(c, 0.20, [&] { return assumed(c, v); });
         }},
        {"guard inf->assumed", [&](const OrderedCorners& c, const View& v) {
             // A threshold this large lets practically any sigma pass, so the fallback serves only
             // when the exact ratio is absent or out of range, or has no sigma.
             return guarded(c, 1e300, [&] { return assumed(c, v); });
         }},
        {"fguard->assumed", [&](const OrderedCorners& c, const View& v) {
             const auto f = _focal_from_vanishing_points(c, kPhoto);
             // For the 3000 pixel width the accepted band runs from 900 to 15000 pixels, both ends
             // included.
             const double lo = 0.3 * kPhoto.width, hi = 5.0 * kPhoto.width;
             if (f && *f >= lo && *f <= hi)
                 return or_plain(_estimate_aspect_ratio(c, kPhoto), c);
             return assumed(c, v);
         }},
        {"fguard+10%->assumed", [&](const OrderedCorners& c, const View& v) {
             const auto f = _focal_from_vanishing_points(c, kPhoto);
             const double lo = 0.3 * kPhoto.width, hi = 5.0 * kPhoto.width;
             // Both tests must pass here: a plausible focal length first, then a low click
             // sensitivity.
             if (f && *f >= lo && *f <= hi)
                 return guarded(c, 0.10, [&] { return assumed(c, v); });
             return assumed(c, v);
         }},
        {"fguard->clamped", [&](const OrderedCorners& c, const View& v) {
             const auto f = _focal_from_vanishing_points(c, kPhoto);
             const double lo = 0.3 * kPhoto.width, hi = 5.0 * kPhoto.width;
             if (f && *f >= lo && *f <= hi)
                 return or_plain(_estimate_aspect_ratio(c, kPhoto), c);
             // A focal length outside the band is moved to its nearer end instead of being
             // discarded, so 600 becomes 900. The assumed one is left for corners that yield no
             // focal length.
             if (f)
                 return or_plain(_estimate_aspect_ratio_with_focal(c, kPhoto, std::clamp(*f, lo, hi)), c);
             return assumed(c, v);
         }},
        {"guard 10%->exif", [&](const OrderedCorners& c, const View& v) {
             return guarded(c, kAspectGuardThreshold, [&] { return exif(c, v); });
         }},
        {"chosen", [](const OrderedCorners& c, const View&) { return estimate_aspect(c, kPhoto).ratio; }},
        {"chosen+exif", [](const OrderedCorners& c, const View& v) {
             AspectOptions o;
             o.focal_px = v.focal;
             return estimate_aspect(c, kPhoto, o).ratio;
         }},
    };

    std::vector<View> views;
    // Seven yaws, seven pitches, five focal lengths, four ratios and two fills make 1960 views, 40
    // for each pair of angles.
    for (double yaw : kAngles)
        for (double pitch : kAngles)
            for (double fw : kFocalPerWidth)
                for (double ratio : kRatios)
                    for (double fill : kFill)
                        views.push_back({yaw, pitch, fw * kPhoto.width, ratio,
                                         project(yaw, pitch, fw * kPhoto.width, ratio, fill)});

    // errors[method][noise][(yaw, pitch)]
    std::vector<std::map<double, std::map<std::pair<double, double>, std::vector<double>>>> errors(methods.size());
    // The fixed seed makes the clicks repeat from run to run with the same build and trial count.
    std::mt19937 rng(20261215);
    for (double noise : kNoise) {
        // A normal distribution requires a positive deviation; the 1.0 used for zero noise is
        // never drawn from.
        std::normal_distribution<double> click(0.0, noise > 0 ? noise : 1.0);
        for (const View& v : views) {
            // Without noise each trial would give the same corners, so one is enough.
            for (int t = 0; t < (noise > 0 ? trials : 1); ++t) {
                // Works on a copy, so noise does not build up over the trials. It is disturbed
                // once, before the loop over the methods, so that they are compared on identical
                // clicks.
                OrderedCorners c = v.corners;
                if (noise > 0)
                    for (cv::Point2f& p : c)
                        p += cv::Point2f(static_cast<float>(click(rng)), static_cast<float>(click(rng)));
                for (std::size_t m = 0; m < methods.size(); ++m) {
                    const double ratio = methods[m].second(c, v);
                    // Relative and unsigned: estimates of 3.0 and 2.0 for a true 2.5 both count as
                    // 0.2.
                    errors[m][noise][{v.yaw, v.pitch}].push_back(std::abs(ratio / v.ratio - 1.0));
                }
            }
        }
    }

    std::printf("Photo %dx%d, rectangle fills 25 or 60 %%, focal %s...%s x width, ratios %s...%s, %d trials per view.\n",
                kPhoto.width, kPhoto.height, fixed(kFocalPerWidth[0], 1).c_str(), fixed(kFocalPerWidth[4], 1).c_str(),
                fixed(kRatios[0], 2).c_str(), fixed(kRatios[3], 2).c_str(), trials);
    std::printf("Relative aspect error in %%: median / 90th percentile / maximum over all views.\n\n");
    std::printf("%-20s", "method");
    for (double noise : kNoise)
        std::printf(" | noise %s px          ", fixed(noise, 1).c_str());
    std::printf(" | worst p90 of a view angle at 1 px\n");
    for (std::size_t m = 0; m < methods.size(); ++m) {
        std::printf("%-20s", methods[m].first.c_str());
        for (double noise : kNoise) {
            // Pools the errors of all angles before ranking them, because percentiles of separate
            // angles cannot be combined afterwards. At the default ten trials a noisy level holds
            // 19600 values.
            std::vector<double> all;
            for (const auto& [angle, e] : errors[m][noise])
                all.insert(all.end(), e.begin(), e.end());
            const Stats s = stats(all);
            std::printf(" | %6s %6s %6s", pct(s.median).c_str(), pct(s.p90).c_str(), pct(s.max).c_str());
        }
        double worst = 0;
        std::pair<double, double> where{};
        for (const auto& [angle, e] : errors[m][1.0]) {
            const double p90 = stats(e).p90;
            // The strict comparison keeps the first angle pair on a tie, in order of yaw and then
            // pitch.
            if (p90 > worst)
                worst = p90, where = angle;
        }
        std::printf(" | %6s (yaw %s, pitch %s)\n", pct(worst).c_str(), fixed(where.first, 0).c_str(),
                    fixed(where.second, 0).c_str());
    }

    // The chosen estimate by view angle at 1 px of noise.
    std::vector<std::string> tables = {"chosen", "chosen+exif"};
    // The environment variable TABLES adds a third table, for the method with exactly that name,
    // such as plain.
    if (const char* extra = std::getenv("TABLES"))
        tables.push_back(extra);
    for (const std::string& name : tables) {
        const std::size_t m = std::find_if(methods.begin(), methods.end(), [&](const auto& p) { return p.first == name; }) -
                              methods.begin();
        std::printf("\n%s: 90th percentile of the error in %% at 1 px noise (rows yaw, columns pitch)\n", name.c_str());
        std::printf("%8s", "yaw");
        for (double pitch : kAngles)
            std::printf(" %7s", fixed(pitch, 0).c_str());
        std::printf("\n");
        for (double yaw : kAngles) {
            std::printf("%8s", fixed(yaw, 0).c_str());
            // The angles come from the same array that filled the map, so these floating-point
            // keys match exactly.
            for (double pitch : kAngles)
                std::printf(" %7s", pct(stats(errors[m][1.0][{yaw, pitch}]).p90).c_str());
            std::printf("\n");
        }
    }
    return 0;
}
