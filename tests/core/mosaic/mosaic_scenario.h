#pragma once
// A rectified three-photo mosaic of the synthetic facade with its ground
// truth: the first photograph rectified on a known 11 m x 7 m rectangle of
// the wall, the other two added by feature registration.

#include <algorithm>
#include <vector>

#include "core/lens/lens_correction.h"
#include "core/mosaic/mosaic_project.h"
#include "core/project/project.h"
#include "facade_scene.h"

namespace facade_scene {

using namespace trevanox;

// Three views along the 30 m wall with 30-40 % overlap: nearly frontal from
// the left, from eye level looking up and slightly rolled in the middle, and
// from the right at about 16 degrees.
inline std::vector<Camera> three_cameras(double k1, cv::Size size = {960, 640}, double focal_px = 900.0)
{
    std::vector<Camera> cams(3);
    cams[0].position = {6.0, 3.0, -13.0}, cams[0].target = {6.5, 4.0, 0.0};
    cams[1].position = {13.0, 1.6, -12.5}, cams[1].target = {15.0, 4.0, 0.0}, cams[1].roll_deg = 2.0;
    cams[2].position = {27.0, 2.5, -12.5}, cams[2].target = {23.5, 4.0, 0.0};
    for (Camera& c : cams) {
        c.size = size;
        c.focal_px = focal_px;
        c.k1 = k1;
    }
    return cams;
}

// The reference rectangle's corners in the first photograph (facade metres).
inline const std::vector<cv::Point2d>& reference_rectangle()
{
    static const std::vector<cv::Point2d> corners = {{1.0, 0.5}, {12.0, 0.5}, {12.0, 7.5}, {1.0, 7.5}};
    return corners;
}

struct Scenario {
    std::vector<Photo> photos;
    Project project;
    Homography metres_to_plane;  // the truth: facade metres -> plane pixels
};

// The project with the first photograph rectified; no photographs added yet.
inline Scenario rectified_first(const Facade& facade, const std::vector<Camera>& cams)
{
    Scenario s;
    for (const Camera& c : cams)
        s.photos.push_back(render(facade, c));
    const Photo& first = s.photos[0];
    s.project.source_image = first.image;
    s.project.lens_correction = first.correction;
    for (const cv::Point2d& m : reference_rectangle()) {
        const cv::Point2d p = apply(first.to_working, m);
        s.project.corners.push_back({Num(p.x), Num(p.y)});
    }
    s.project.known_size_m = std::array<double, 2>{11.0, 7.0};
    auto r = rectify_photo(first.image, first.correction, s.project.corners, s.project.aspect_options());
    s.project.take_rectification(std::move(*r));
    s.metres_to_plane = *s.project.transform_matrix * first.to_working;
    return s;
}

inline MosaicPhoto as_mosaic_photo(const Photo& photo, const std::string& path)
{
    MosaicPhoto p;
    p.path = path;
    p.image = photo.image;
    p.size = photo.image.size();
    p.lens_correction = photo.correction;
    return p;
}

// Adds photographs 2 ... n of the scenario by registration; the refusal
// text of the first that fails, empty when all went in.
inline std::string add_the_others(Scenario& s, const MosaicOptions& options = {})
{
    for (std::size_t i = 1; i < s.photos.size(); ++i) {
        const auto snapshot = mosaic_snapshot(s.project);
        if (!snapshot)
            return "kein Schnappschuss";
        MosaicChangeResult added =
            add_photo(*snapshot, as_mosaic_photo(s.photos[i], "foto" + std::to_string(i + 1) + ".png"), options);
        if (!added.change)
            return added.refusal;
        take_mosaic_change(s.project, std::move(*added.change));
    }
    return {};
}

// The homography of photograph i (0: the first) into the plane, as the project holds it.
inline Homography project_homography(const Scenario& s, std::size_t i)
{
    return i == 0 ? *s.project.transform_matrix : s.project.added_photos[i - 1].homography;
}

// Whether photograph i shows facade point m well inside its frame.
inline bool sees(const Scenario& s, std::size_t i, cv::Point2d m, double margin = 12.0)
{
    const Photo& photo = s.photos[i];
    const cv::Point2d w = apply(photo.to_working, m);
    cv::Point2d o = w;
    if (photo.correction) {
        const auto d = photo.correction->distort(w);
        if (!d)
            return false;
        o = *d;
    }
    return o.x >= margin && o.y >= margin && o.x <= photo.image.cols - 1 - margin &&
           o.y <= photo.image.rows - 1 - margin;
}

// Photograph i (1 or more) with its true homography into the plane.
inline MosaicPhoto true_photo(const Scenario& s, std::size_t i)
{
    MosaicPhoto p = as_mosaic_photo(s.photos[i], "foto" + std::to_string(i + 1) + ".png");
    p.homography = s.metres_to_plane * s.photos[i].to_working.inv();
    return p;
}

// The facade rendered straight into a mosaic's frame: what a perfect mosaic
// of this size and offset shows.
inline cv::Mat truth_mosaic(const Facade& f, const Homography& metres_to_plane, cv::Size size, cv::Point offset)
{
    const Homography back = metres_to_plane.inv();
    cv::Mat map_x(size, CV_32F), map_y(size, CV_32F);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const cv::Point2d m = apply(back, cv::Point2d(x - offset.x, y - offset.y));
            map_x.at<float>(y, x) = static_cast<float>((m.x + f.margin_m) * f.ppm);
            map_y.at<float>(y, x) = static_cast<float>((m.y + f.margin_m) * f.ppm);
        }
    cv::Mat smooth, out;
    cv::GaussianBlur(f.texture, smooth, cv::Size(0, 0), 0.7);
    cv::remap(smooth, out, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

struct Stats {
    double median = 0, p90 = 0, worst = 0;
    std::size_t count = 0;
};

inline Stats stats_of(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.count = v.size();
    s.median = v[v.size() / 2];
    s.p90 = v[std::min(v.size() - 1, static_cast<std::size_t>(0.9 * v.size()))];
    s.worst = v.back();
    return s;
}

}  // namespace facade_scene
