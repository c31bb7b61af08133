#pragma once
// Synthetic photographs of a facade with ground truth, for accuracy tests and
// benchmarks: a 12 m x 8 m facade (windows with frames and crosses, cornice
// bands, pilasters, a plinth, a diagonal railing in its plane) seen by a
// pinhole camera (principal point at the centre, or at a known place off it,
// square pixels, known focal length), optionally with other planes whose edges conflict (a side wall at
// right angles, a sign board standing out of the facade at 35 degrees, a
// paved ground with diagonal stripes), rendered at twice the size and
// reduced (anti-aliased), then recorded through a known division-model lens,
// with a little sensor noise.

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/lens/lens_model.h"
#include "core/number.h"

namespace trevanox::synthetic {

struct FacadeView {
    cv::Size size{960, 640};
    double focal_per_width = 1.0;
    double yaw_deg = 20.0;
    double pitch_deg = -6.0;
    double roll_deg = 0.0;
    double k1 = 0.0;             // the lens (division model about the centre)
    bool other_planes = true;
    bool visible_base = true;    // false: the plinth has about the ground's shade, the bottom side no edge
    double fill = 0.7;           // share of the photograph's width the facade spans
    cv::Point2d off_axis{0, 0};  // facade centre off the optical axis, share of the distance
    cv::Point2d optical_center_shift{0, 0};  // the optical centre (and the lens's), pixels off the middle
    unsigned seed = 1;
};

struct FacadePhoto {
    cv::Mat photo;                               // BGR, as the lens records it
    LensCorrection lens;                         // the true lens, prepared
    std::array<cv::Point2d, 4> corners;          // facade corners tl, tr, br, bl in the photograph
    std::array<cv::Point2d, 4> pinhole_corners;  // the same in the true lens's corrected frame
    cv::Vec3d vanishing_h, vanishing_v;          // homogeneous, corrected frame of the true lens
    double aspect = 1.5;
    double focal = 0.0;
    std::vector<cv::Point2d> board;             // outline of the sign board, corrected frame
};

inline constexpr double kFacadeWidth = 12.0, kFacadeHeight = 8.0;

namespace detail {

inline cv::Matx33d rotation(const FacadeView& v)
{
    const double y = v.yaw_deg * CV_PI / 180, p = v.pitch_deg * CV_PI / 180, r = v.roll_deg * CV_PI / 180;
    const cv::Matx33d ry(std::cos(y), 0, std::sin(y), 0, 1, 0, -std::sin(y), 0, std::cos(y));
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(p), -std::sin(p), 0, std::sin(p), std::cos(p));
    const cv::Matx33d rz(std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1);
    return rz * rx * ry;
}

struct Camera {
    cv::Matx33d k, r;
    cv::Vec3d c;  // centre, world (metres; x right, y down, z away from the camera)
    cv::Point2d project(const cv::Vec3d& x) const
    {
        const cv::Vec3d q = k * (r * (x - c));
        return {q[0] / q[2], q[1] / q[2]};
    }
    // (u, v) metres of the plane origin + u eu + v ev -> pixels.
    cv::Matx33d plane(const cv::Vec3d& origin, const cv::Vec3d& eu, const cv::Vec3d& ev) const
    {
        const cv::Vec3d a = r * eu, b = r * ev, t = r * (origin - c);
        return k * cv::Matx33d(a[0], b[0], t[0], a[1], b[1], t[1], a[2], b[2], t[2]);
    }
};

// Paints a texture (ppm pixels per metre) of a plane onto the canvas: the
// texture warped, cut to the plane's outline at the pixel centres, so that
// the outline lies where the camera puts it (the area reduction afterwards
// smooths it).
inline void paint(cv::Mat& canvas, const cv::Mat& texture, double ppm, const cv::Matx33d& plane)
{
    const cv::Matx33d s(1.0 / ppm, 0, 0.5 / ppm, 0, 1.0 / ppm, 0.5 / ppm, 0, 0, 1);
    cv::Mat warped;
    cv::warpPerspective(texture, warped, cv::Mat(plane * s), canvas.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    const double w = texture.cols / ppm, h = texture.rows / ppm;
    std::vector<cv::Point> outline;
    for (const cv::Vec3d& corner : {cv::Vec3d(0, 0, 1), cv::Vec3d(w, 0, 1), cv::Vec3d(w, h, 1), cv::Vec3d(0, h, 1)}) {
        const cv::Vec3d q = plane * corner;
        outline.emplace_back(static_cast<int>(std::lround(q[0] / q[2] * 256)),
                             static_cast<int>(std::lround(q[1] / q[2] * 256)));
    }
    cv::Mat mask(canvas.size(), CV_8U, cv::Scalar(0));
    cv::fillConvexPoly(mask, outline, cv::Scalar(255), cv::LINE_8, 8);
    warped.copyTo(canvas, mask);
}

inline cv::Mat facade_texture(double ppm, bool visible_base, std::mt19937& rng)
{
    std::uniform_int_distribution<int> shade(-12, 12);
    const auto m = [ppm](double metres) { return static_cast<int>(std::lround(metres * ppm)); };
    const cv::Scalar wall(150 + shade(rng), 180 + shade(rng), 205 + shade(rng));
    const cv::Scalar light(225, 230, 235), dark(70, 55, 45), frame(235, 240, 240);
    cv::Mat t(m(kFacadeHeight), m(kFacadeWidth), CV_8UC3, wall);
    const cv::Scalar plinth = visible_base ? cv::Scalar(85, 95, 105) : cv::Scalar(120, 125, 128);
    cv::rectangle(t, cv::Rect(0, m(7.3), t.cols, t.rows - m(7.3)), plinth, cv::FILLED);
    for (const double y : {0.0, 2.55, 5.25})
        cv::rectangle(t, cv::Rect(0, m(y), t.cols, m(y == 0.0 ? 0.3 : 0.15)), light, cv::FILLED);
    for (const double x : {0.0, kFacadeWidth - 0.3})
        cv::rectangle(t, cv::Rect(m(x), 0, m(0.3), m(7.3)), light, cv::FILLED);
    for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 3; ++row) {
            const double x = 0.8 + col * 2.3, y = 0.75 + row * 2.6, w = 1.2, h = row == 2 ? 1.2 : 1.4;
            cv::rectangle(t, cv::Rect(m(x), m(y), m(w), m(h)), frame, cv::FILLED);
            cv::rectangle(t, cv::Rect(m(x + 0.09), m(y + 0.09), m(w - 0.18), m(h - 0.18)), dark, cv::FILLED);
            cv::rectangle(t, cv::Rect(m(x + w / 2 - 0.04), m(y), m(0.08), m(h)), frame, cv::FILLED);
            cv::rectangle(t, cv::Rect(m(x), m(y + 0.45), m(w), m(0.08)), frame, cv::FILLED);
        }
    for (int i = 0; i < 3; ++i)  // a railing running diagonally up a stair
        cv::line(t, cv::Point(m(8.2), m(7.2 - 0.25 * i)), cv::Point(m(11.2), m(5.6 - 0.25 * i)), dark, m(0.06));
    return t;
}

inline cv::Mat plain_texture(double w, double h, double ppm, const cv::Scalar& colour)
{
    return cv::Mat(static_cast<int>(std::lround(h * ppm)), static_cast<int>(std::lround(w * ppm)), CV_8UC3, colour);
}

}  // namespace detail

inline FacadePhoto render_facade(const FacadeView& view)
{
    using namespace detail;
    std::mt19937 rng(view.seed);
    FacadePhoto out;
    out.lens = LensCorrection::division(view.size, view.k1);
    if (view.optical_center_shift != cv::Point2d(0, 0)) {
        out.lens.center += view.optical_center_shift;
        out.lens.prepare(view.size);
    }
    const cv::Size canvas = out.lens.corrected_size;
    out.focal = view.focal_per_width * view.size.width;
    const cv::Matx33d r = rotation(view);
    const cv::Vec3d centre(kFacadeWidth / 2, kFacadeHeight / 2, 0);
    const std::array<cv::Vec3d, 4> world = {cv::Vec3d(0, 0, 0), cv::Vec3d(kFacadeWidth, 0, 0),
                                            cv::Vec3d(kFacadeWidth, kFacadeHeight, 0),
                                            cv::Vec3d(0, kFacadeHeight, 0)};
    const cv::Point2d principal = out.lens.center + out.lens.offset;
    Camera cam{cv::Matx33d(out.focal, 0, principal.x, 0, out.focal, principal.y, 0, 0, 1), r, {}};
    // The distance at which the facade spans `fill` of the photograph's width.
    double distance = out.focal * kFacadeWidth / (view.fill * view.size.width);
    for (int i = 0; i < 5; ++i) {
        cam.c = centre - r.t() * cv::Vec3d(view.off_axis.x * distance, view.off_axis.y * distance, distance);
        double lo = 1e300, hi = -1e300;
        for (const cv::Vec3d& x : world) {
            lo = std::min(lo, cam.project(x).x);
            hi = std::max(hi, cam.project(x).x);
        }
        distance *= (hi - lo) / (view.fill * view.size.width);
    }
    cam.c = centre - r.t() * cv::Vec3d(view.off_axis.x * distance, view.off_axis.y * distance, distance);
    for (int i = 0; i < 4; ++i) {
        out.pinhole_corners[i] = cam.project(world[i]);
        out.corners[i] = *out.lens.distort(out.pinhole_corners[i]);
    }
    const cv::Vec3d vh = cam.k * (r * cv::Vec3d(1, 0, 0)), vv = cam.k * (r * cv::Vec3d(0, 1, 0));
    out.vanishing_h = vh / cv::norm(vh);
    out.vanishing_v = vv / cv::norm(vv);
    out.aspect = kFacadeWidth / kFacadeHeight;

    // Twice the size, pixel centres kept.
    Camera big = cam;
    big.k = cv::Matx33d(2, 0, 0.5, 0, 2, 0.5, 0, 0, 1) * cam.k;
    cv::Mat pinhole(canvas * 2, CV_8UC3);
    for (int y = 0; y < pinhole.rows; ++y)  // sky, lighter towards the top
        pinhole.row(y).setTo(cv::Scalar(235 - 40.0 * y / pinhole.rows, 215 - 30.0 * y / pinhole.rows, 190));
    const double ppm = 100.0;
    const double near_z = cam.c[2] + 1.0;  // nothing behind the camera
    if (view.other_planes) {
        if (cam.c[1] < kFacadeHeight - 0.5) {  // the ground, with diagonal stripes
            const double depth = std::min(12.0, -near_z);
            cv::Mat ground = plain_texture(32.0, depth, ppm / 4, cv::Scalar(120, 125, 128));
            for (int i = 0; i < 16; ++i)
                cv::line(ground, cv::Point(i * 50, 0), cv::Point(i * 50 + 150, ground.rows), cv::Scalar(215, 215, 215), 3);
            paint(pinhole, ground, ppm / 4, big.plane({-10, kFacadeHeight, 0}, {1, 0, 0}, {0, 0, -1}));
        }
        // A side wall at right angles, on the side away from the camera.
        const double x = cam.c[0] > kFacadeWidth / 2 ? 0.0 : kFacadeWidth;
        const double depth = std::min(4.0, -near_z);
        cv::Mat side = plain_texture(depth, kFacadeHeight, ppm, cv::Scalar(120, 140, 160));
        for (const double y : {1.0, 3.6, 6.2})
            cv::rectangle(side, cv::Rect(60, static_cast<int>(y * ppm), 180, 130), cv::Scalar(60, 50, 45), cv::FILLED);
        for (const double y : {2.7, 5.3})
            cv::rectangle(side, cv::Rect(0, static_cast<int>(y * ppm), side.cols, 12), cv::Scalar(210, 215, 220),
                          cv::FILLED);
        paint(pinhole, side, ppm, big.plane({x, 0, 0}, {0, 0, -1}, {0, 1, 0}));
    }
    paint(pinhole, facade_texture(ppm, view.visible_base, rng), ppm, big.plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    if (view.other_planes) {  // a sign board standing out of the facade
        const double a = 35.0 * CV_PI / 180;
        const cv::Vec3d origin(3.1, 1.2, 0), eu(std::cos(a), 0, -std::sin(a)), ev(0, 1, 0);
        cv::Mat board = plain_texture(3.0, 0.9, ppm, cv::Scalar(40, 40, 170));
        for (int i = 0; i < 3; ++i)
            cv::rectangle(board, cv::Rect(0, 15 + i * 28, board.cols, 10), cv::Scalar(230, 230, 230), cv::FILLED);
        paint(pinhole, board, ppm, big.plane(origin, eu, ev));
        for (const cv::Vec3d& c : {origin, origin + 3.0 * eu, origin + 3.0 * eu + 0.9 * ev, origin + 0.9 * ev})
            out.board.push_back(cam.project(c));
    }
    cv::Mat reduced;
    cv::resize(pinhole, reduced, canvas, 0, 0, cv::INTER_AREA);

    // Through the lens: each photographed pixel shows the pinhole image at its undistorted place.
    cv::Mat map_x(view.size, CV_32F), map_y(view.size, CV_32F);
    for (int y = 0; y < view.size.height; ++y)
        for (int x = 0; x < view.size.width; ++x) {
            const cv::Point2d u = out.lens.undistort({double(x), double(y)});
            map_x.at<float>(y, x) = static_cast<float>(u.x);
            map_y.at<float>(y, x) = static_cast<float>(u.y);
        }
    cv::remap(reduced, out.photo, map_x, map_y, cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    cv::Mat noise(out.photo.size(), CV_16SC3);
    cv::theRNG().state = view.seed;
    cv::randn(noise, 0, 2.0);
    out.photo.convertTo(out.photo, CV_16SC3);
    out.photo += noise;
    out.photo.convertTo(out.photo, CV_8UC3);
    return out;
}

// The facade's corners as clicked: Gaussian error of `sigma` pixels per coordinate.
inline PointList click_corners(const FacadePhoto& photo, double sigma, std::mt19937& rng)
{
    std::normal_distribution<double> error(0.0, sigma);
    PointList clicks;
    for (const cv::Point2d& c : photo.corners)
        clicks.push_back({Num(c.x + error(rng)), Num(c.y + error(rng))});
    return clicks;
}

}  // namespace trevanox::synthetic
