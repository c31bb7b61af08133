#pragma once
// A synthetic facade for the mosaic tests and the benchmark: a long plane
// wall (brick courses with stains, two floors of irregular windows, a door,
// signs with lettering) seen by pinhole cameras with the principal point at
// the image centre and square pixels, optionally through a lens with barrel
// distortion (division model). Facade coordinates are metres, X to the
// right, Y downwards, the wall covering [0, width] x [0, height].

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/geometry/rectification.h"
#include "core/lens/lens_model.h"

namespace facade_scene {

using trevanox::Homography;
using trevanox::LensCorrection;

struct Facade {
    double width_m = 30.0;
    double height_m = 8.0;
    double margin_m = 4.0;  // plain surroundings drawn around the wall
    double ppm = 120.0;     // texture pixels per metre
    cv::Mat texture;        // texture pixel (u, v) shows facade point (u / ppm - margin, v / ppm - margin)
};

inline cv::Point texture_point(const Facade& f, double x_m, double y_m)
{
    return {static_cast<int>(std::lround((x_m + f.margin_m) * f.ppm)),
            static_cast<int>(std::lround((y_m + f.margin_m) * f.ppm))};
}

// The wall's texture; another seed gives another facade of the same style.
inline Facade make_facade(double ppm, unsigned seed, double width_m = 30.0, double height_m = 8.0)
{
    Facade f;
    f.width_m = width_m;
    f.height_m = height_m;
    f.ppm = ppm;
    std::mt19937 rng(seed);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const cv::Size size(static_cast<int>((width_m + 2 * f.margin_m) * ppm),
                        static_cast<int>((height_m + 2 * f.margin_m) * ppm));
    f.texture = cv::Mat(size, CV_8UC3, cv::Scalar(225, 205, 180));  // sky
    const cv::Point wall_tl = texture_point(f, 0, 0), wall_br = texture_point(f, width_m, height_m);
    cv::rectangle(f.texture, cv::Point(0, wall_br.y), cv::Point(size.width, size.height), cv::Scalar(110, 115, 118),
                  cv::FILLED);  // pavement
    const cv::Rect wall(wall_tl, wall_br);

    // Brick courses, each brick its own shade, mortar between.
    cv::Mat bricks(wall.size(), CV_8UC3, cv::Scalar(170, 180, 185));
    const double course = 0.075 * ppm, brick = 0.24 * ppm;
    for (int row = 0; row * course < wall.height; ++row) {
        const double shift = (row % 2) * brick / 2;
        for (int col = -1; col * brick < wall.width; ++col) {
            const int x0 = static_cast<int>(col * brick + shift), y0 = static_cast<int>(row * course);
            const int x1 = static_cast<int>((col + 1) * brick + shift) - 1, y1 = static_cast<int>((row + 1) * course) - 1;
            const double shade = uniform(-28, 28);
            cv::rectangle(bricks, cv::Point(x0, y0), cv::Point(x1 - 1, y1 - 1),
                          cv::Scalar(60 + shade, 80 + shade * 0.8, 150 + shade), cv::FILLED);
        }
    }
    // Stains: smooth noise of a few tens of centimetres.
    cv::Mat stains(cv::Size(std::max(2, wall.width / 24), std::max(2, wall.height / 24)), CV_32F);
    cv::theRNG().state = seed;
    cv::randn(stains, 0.0, 1.0);
    cv::GaussianBlur(stains, stains, cv::Size(0, 0), 1.5);
    cv::resize(stains, stains, wall.size(), 0, 0, cv::INTER_CUBIC);
    for (int y = 0; y < wall.height; ++y) {
        cv::Vec3b* row = bricks.ptr<cv::Vec3b>(y);
        const float* s = stains.ptr<float>(y);
        for (int x = 0; x < wall.width; ++x)
            for (int c = 0; c < 3; ++c)
                row[x][c] = cv::saturate_cast<uchar>(row[x][c] + 40.0f * s[x]);
    }
    bricks.copyTo(f.texture(wall));

    const auto box = [&](double x0, double y0, double x1, double y1, const cv::Scalar& colour) {
        cv::rectangle(f.texture, texture_point(f, x0, y0), texture_point(f, x1, y1), colour, cv::FILLED);
    };
    // Two floors of windows at irregular spacing, each its own.
    for (const double top : {1.0, 4.6}) {
        for (double x = uniform(0.6, 1.4); x < width_m - 1.6; x += uniform(2.1, 3.2)) {
            const double w = uniform(0.9, 1.5), h = uniform(1.5, 2.1), frame = 0.08;
            const double y = top + uniform(-0.15, 0.15);
            box(x - 0.05, y + h, x + w + 0.05, y + h + 0.1, cv::Scalar(200, 205, 210));  // sill
            box(x, y, x + w, y + h, cv::Scalar(235, 238, 240));                          // frame
            const cv::Scalar glass(uniform(70, 110), uniform(50, 80), uniform(30, 60));
            box(x + frame, y + frame, x + w - frame, y + h - frame, glass);
            for (int k = 0; k < 3; ++k) {  // reflections
                const double rx = uniform(x + frame, x + w - frame - 0.2), ry = uniform(y + frame, y + h - frame - 0.2);
                box(rx, ry, rx + uniform(0.05, 0.2), ry + uniform(0.05, 0.2), glass + cv::Scalar::all(uniform(30, 90)));
            }
            if (uniform(0, 1) < 0.7) {  // glazing bars
                box(x + w / 2 - 0.025, y + frame, x + w / 2 + 0.025, y + h - frame, cv::Scalar(235, 238, 240));
                const double bar = y + uniform(0.35, 0.6) * h;
                box(x + frame, bar - 0.025, x + w - frame, bar + 0.025, cv::Scalar(235, 238, 240));
            }
        }
    }
    // A door and signs with lettering.
    const double door = uniform(0.3, 0.6) * width_m;
    box(door, height_m - 2.4, door + 1.2, height_m, cv::Scalar(40, 60, 90));
    box(door + 0.9, height_m - 1.3, door + 1.0, height_m - 1.2, cv::Scalar(60, 200, 220));
    static const char* const words[] = {"BAECKEREI", "No 17", "APOTHEKE", "CAFE", "1896", "SCHUH", "Zimmer frei", "KIOSK"};
    for (int i = 0; i < static_cast<int>(width_m / 3); ++i) {
        const double x = uniform(0.3, width_m - 2.5), y = uniform(3.2, 4.3);
        box(x, y, x + 2.0, y + 0.5, cv::Scalar(uniform(20, 235), uniform(20, 235), uniform(20, 235)));
        cv::putText(f.texture, words[rng() % 8], texture_point(f, x + 0.1, y + 0.4), cv::FONT_HERSHEY_SIMPLEX,
                    0.004 * ppm, cv::Scalar(uniform(0, 255), uniform(0, 255), uniform(0, 255)),
                    std::max(1, static_cast<int>(0.004 * ppm)), cv::LINE_AA);
    }
    cv::line(f.texture, texture_point(f, 0, 7.5), texture_point(f, width_m, 7.5) - cv::Point(0, 0),
             cv::Scalar(220, 225, 230), std::max(1, static_cast<int>(0.12 * ppm)));  // cornice
    return f;
}

struct Camera {
    cv::Size size{960, 640};
    double focal_px = 900.0;
    cv::Point3d position;  // metres; the wall lies at Z = 0, the camera at Z < 0
    cv::Point3d target;    // where the optical axis meets the plane
    double roll_deg = 0.0;
    double k1 = 0.0;  // barrel distortion (division model) when negative
};

// Facade metres -> pinhole pixels (principal point at the centre).
inline Homography pinhole(const Camera& c)
{
    const cv::Vec3d forward = cv::normalize(cv::Vec3d(c.target - c.position));
    const cv::Vec3d down(0.0, 1.0, 0.0);
    cv::Vec3d x_axis = cv::normalize(down.cross(forward));
    cv::Vec3d y_axis = forward.cross(x_axis);
    const double roll = c.roll_deg * CV_PI / 180.0;
    const cv::Vec3d xr = std::cos(roll) * x_axis + std::sin(roll) * y_axis;
    const cv::Vec3d yr = -std::sin(roll) * x_axis + std::cos(roll) * y_axis;
    const cv::Matx33d r(xr[0], xr[1], xr[2], yr[0], yr[1], yr[2], forward[0], forward[1], forward[2]);
    const cv::Vec3d t = -(r * cv::Vec3d(c.position));
    const cv::Matx33d k(c.focal_px, 0, c.size.width / 2.0, 0, c.focal_px, c.size.height / 2.0, 0, 0, 1);
    return k * cv::Matx33d(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
}

struct Photo {
    cv::Mat image;
    std::optional<LensCorrection> correction;
    Homography to_working;  // facade metres -> working pixels (corrected when distorted)
};

// The photograph the camera takes of the facade.
inline Photo render(const Facade& f, const Camera& c)
{
    Photo photo;
    cv::Point2d offset(0, 0);
    if (c.k1 != 0.0) {
        photo.correction = LensCorrection::division(c.size, c.k1);
        offset = photo.correction->offset;
    }
    photo.to_working = Homography(1, 0, offset.x, 0, 1, offset.y, 0, 0, 1) * pinhole(c);
    const Homography back = photo.to_working.inv();
    cv::Mat map_x(c.size, CV_32F), map_y(c.size, CV_32F);
    for (int y = 0; y < c.size.height; ++y) {
        for (int x = 0; x < c.size.width; ++x) {
            const cv::Point2d p = photo.correction ? photo.correction->undistort(cv::Point2d(x, y)) : cv::Point2d(x, y);
            const cv::Vec3d m = back * cv::Vec3d(p.x, p.y, 1.0);
            map_x.at<float>(y, x) = static_cast<float>((m[0] / m[2] + f.margin_m) * f.ppm);
            map_y.at<float>(y, x) = static_cast<float>((m[1] / m[2] + f.margin_m) * f.ppm);
        }
    }
    cv::Mat smooth;
    cv::GaussianBlur(f.texture, smooth, cv::Size(0, 0), 0.7);
    cv::remap(smooth, photo.image, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return photo;
}

inline cv::Point2d apply(const Homography& h, cv::Point2d p)
{
    const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1.0);
    return {q[0] / q[2], q[1] / q[2]};
}

}  // namespace facade_scene
