#include "core/mosaic/layer_sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/lens/lens_correction.h"

namespace trevanox {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Where a grid pixel without a source points to: far outside any photograph,
// still exact as a float.
constexpr float kNowhere = -1e6f;

// Original coordinates of the points of grid row y (NaN where none). `g`
// maps grid pixels to working pixels of the layer.
void row_sources(const MosaicLayer& layer, const Homography& g, int y, int width, double* sx, double* sy)
{
    const double x0 = g(0, 1) * y + g(0, 2);
    const double y0 = g(1, 1) * y + g(1, 2);
    const double w0 = g(2, 1) * y + g(2, 2);
    for (int x = 0; x < width; ++x) {
        const double w = w0 + g(2, 0) * x;
        // Points behind the camera have no source.
        if (!(w > 0.0)) {
            sx[x] = sy[x] = kNaN;
            continue;
        }
        sx[x] = (x0 + g(0, 0) * x) / w;
        sy[x] = (y0 + g(1, 0) * x) / w;
    }
    const LensCorrection* c = layer.correction;
    if (!c)
        return;
    // The lens model as remap_through applies it.
    const double cx = c->center.x, cy = c->center.y;
    const double ox = c->offset.x + cx, oy = c->offset.y + cy;
    const double inv_r2 = 1.0 / (c->radius * c->radius);
    if (c->model == LENS_MODEL_DIVISION) {
        const double k4 = 4.0 * c->k1;
        for (int x = 0; x < width; ++x) {
            const double ux = sx[x] - ox, uy = sy[x] - oy;
            const double disc = 1.0 - k4 * (ux * ux + uy * uy) * inv_r2;
            const double f = disc >= 0.0 ? 2.0 / (1.0 + std::sqrt(disc)) : kNaN;
            sx[x] = cx + ux * f;
            sy[x] = cy + uy * f;
        }
    } else {
        for (int x = 0; x < width; ++x) {
            const double ux = sx[x] - ox, uy = sy[x] - oy;
            const double f = c->distortion_factor(std::sqrt((ux * ux + uy * uy) * inv_r2));
            sx[x] = f > 0.0 ? cx + ux * f : kNaN;
            sy[x] = f > 0.0 ? cy + uy * f : kNaN;
        }
    }
}

Homography grid_to_working(const MosaicLayer& layer, const Homography& grid_to_plane)
{
    return layer.to_plane.inv() * grid_to_plane;
}

}  // namespace

Homography piece_grid(const cv::Rect& rect)
{
    return Homography(1.0, 0.0, rect.x, 0.0, 1.0, rect.y, 0.0, 0.0, 1.0);
}

void layer_source_maps(const MosaicLayer& layer, const Homography& grid_to_plane, cv::Size grid, cv::Mat& map_x,
                       cv::Mat& map_y)
{
    map_x.create(grid, CV_32F);
    map_y.create(grid, CV_32F);
    const Homography g = grid_to_working(layer, grid_to_plane);
    cv::parallel_for_(cv::Range(0, grid.height), [&](const cv::Range& rows) {
        std::vector<double> sx(grid.width), sy(grid.width);
        for (int y = rows.start; y < rows.end; ++y) {
            row_sources(layer, g, y, grid.width, sx.data(), sy.data());
            float* mx = map_x.ptr<float>(y);
            float* my = map_y.ptr<float>(y);
            for (int x = 0; x < grid.width; ++x) {
                const bool known = std::isfinite(sx[x]) && std::isfinite(sy[x]) && std::abs(sx[x]) < 1e6 &&
                                   std::abs(sy[x]) < 1e6;
                mx[x] = known ? static_cast<float>(sx[x]) : kNowhere;
                my[x] = known ? static_cast<float>(sy[x]) : kNowhere;
            }
        }
    });
}

cv::Mat layer_footprint(const MosaicLayer& layer, const Homography& grid_to_plane, cv::Size grid)
{
    cv::Mat classes(grid, CV_8U, cv::Scalar(kNoSource));
    const Homography g = grid_to_working(layer, grid_to_plane);
    const double w = layer.size.width;
    const double h = layer.size.height;
    const cv::Rect& part = layer.part;
    cv::parallel_for_(cv::Range(0, grid.height), [&](const cv::Range& rows) {
        std::vector<double> sx(grid.width), sy(grid.width);
        for (int y = rows.start; y < rows.end; ++y) {
            row_sources(layer, g, y, grid.width, sx.data(), sy.data());
            uchar* out = classes.ptr<uchar>(y);
            for (int x = 0; x < grid.width; ++x) {
                // Lanczos reads floor(s) - 3 ... floor(s) + 4 of each axis.
                const double px = sx[x], py = sy[x];
                if (px >= 3.0 && px <= w - 5.0 && py >= 3.0 && py <= h - 5.0)
                    out[x] = kSolid;
                else if (px >= -0.5 && px < w - 0.5 && py >= -0.5 && py < h - 0.5)
                    out[x] = kEdge;
            }
            // Only the part belongs to the layer.
            const cv::Vec3d a = grid_to_plane * cv::Vec3d(0.0, y, 1.0);
            const cv::Vec3d b = grid_to_plane * cv::Vec3d(1.0, y, 1.0);
            const double qy = a[1] / a[2];
            if (!(qy >= part.y && qy < part.y + part.height)) {
                std::fill(out, out + grid.width, static_cast<uchar>(kNoSource));
                continue;
            }
            // Grids are axis-parallel: x of the plane grows linearly along the row.
            const double q0 = a[0] / a[2];
            const double step = b[0] / b[2] - q0;
            for (int x = 0; x < grid.width; ++x) {
                const double qx = q0 + step * x;
                if (!(qx >= part.x && qx < part.x + part.width))
                    out[x] = kNoSource;
            }
        }
    });
    return classes;
}

cv::Mat warp_layer(const MosaicLayer& layer, const Homography& grid_to_plane, cv::Size grid)
{
    const Homography g = grid_to_working(layer, grid_to_plane);
    if (layer.correction)
        return remap_through(*layer.image, *layer.correction, g, grid);
    cv::Mat out;
    cv::warpPerspective(*layer.image, out, cv::Mat(g), grid, cv::INTER_LANCZOS4 | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(200, 200, 200));
    return out;
}

cv::Mat warp_layer_reduced(const MosaicLayer& layer, const Homography& grid_to_plane, cv::Size grid)
{
    cv::Mat map_x, map_y;
    layer_source_maps(layer, grid_to_plane, grid, map_x, map_y);
    // Source pixels per grid pixel, from the middle of the grid.
    double step = 1.0;
    const int cx = grid.width / 2, cy = grid.height / 2;
    if (grid.width > 1 && grid.height > 1 && cx + 1 < grid.width && cy + 1 < grid.height) {
        const auto at = [&](int x, int y) { return cv::Point2d(map_x.at<float>(y, x), map_y.at<float>(y, x)); };
        const double along_x = cv::norm(at(cx + 1, cy) - at(cx, cy));
        const double along_y = cv::norm(at(cx, cy + 1) - at(cx, cy));
        if (std::isfinite(along_x) && std::isfinite(along_y) && along_x < 1e3 && along_y < 1e3)
            step = std::sqrt(along_x * along_y);
    }
    cv::Mat source = *layer.image;
    if (step > 1.5) {
        const double r = 1.0 / step;
        cv::resize(*layer.image, source, cv::Size(), r, r, cv::INTER_AREA);
        const double rx = static_cast<double>(source.cols) / layer.image->cols;
        const double ry = static_cast<double>(source.rows) / layer.image->rows;
        map_x.convertTo(map_x, CV_32F, rx, 0.5 * rx - 0.5);
        map_y.convertTo(map_y, CV_32F, ry, 0.5 * ry - 0.5);
    }
    cv::Mat out;
    cv::remap(source, out, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(200, 200, 200));
    return out;
}

}  // namespace trevanox
