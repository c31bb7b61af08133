/*
 * Finds where the pixels of a plane grid come from in a layer's photograph, and samples or
 * classifies them there. grid_to_working joins the grid and the layer's homography into one
 * matrix, and row_sources applies it and the lens model to a stretch of one row. layer_source_maps
 * turns these sources into float maps, layer_footprint into classes limited to the layer's part.
 * warp_layer goes to the full-size photograph without them, while warp_layer_reduced uses the maps
 * on a shrunken copy. Parallel loops keep their row buffers to themselves and write separate rows.
 */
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

// Original coordinates of the points x0 ... x1 - 1 of grid row y, written
// to sx[0 ...], sy[0 ...] (NaN where none). `g` maps grid pixels to working
// pixels of the layer.
void row_sources(const MosaicLayer& layer, const Homography& g, int y, int x0, int x1, double* sx, double* sy)
{
    const double a = g(0, 1) * y + g(0, 2);
    const double b = g(1, 1) * y + g(1, 2);
    const double c = g(2, 1) * y + g(2, 2);
    const int n = x1 - x0;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + i;
        const double w = c + g(2, 0) * x;
        // Points behind the camera have no source.
        if (!(w > 0.0)) {
            // The negated test also brings w = 0 and NaN here, so the divisions below see only
            // positive values.
            sx[i] = sy[i] = kNaN;
            continue;
        }
        sx[i] = (a + g(0, 0) * x) / w;
        sy[i] = (b + g(1, 0) * x) / w;
    }
    const LensCorrection* lens = layer.correction;
    if (!lens)
        return;
    // The lens model as remap_through applies it.
    const double cx = lens->center.x, cy = lens->center.y;
    const double ox = lens->offset.x + cx, oy = lens->offset.y + cy;
    const double inv_r2 = 1.0 / (lens->radius * lens->radius);
    if (lens->model == LENS_MODEL_DIVISION) {
        const double k4 = 4.0 * lens->k1;
        for (int i = 0; i < n; ++i) {
            const double ux = sx[i] - ox, uy = sy[i] - oy;
            const double disc = 1.0 - k4 * (ux * ux + uy * uy) * inv_r2;
            // A NaN source from the loop above makes disc NaN, fails the comparison and stays NaN.
            // Where disc is not negative the factor is positive, so the test for f > 0 in the
            // other branch is not needed here.
            const double f = disc >= 0.0 ? 2.0 / (1.0 + std::sqrt(disc)) : kNaN;
            sx[i] = cx + ux * f;
            sy[i] = cy + uy * f;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const double ux = sx[i] - ox, uy = sy[i] - oy;
            const double f = lens->distortion_factor(std::sqrt((ux * ux + uy * uy) * inv_r2));
            sx[i] = f > 0.0 ? cx + ux * f : kNaN;
            sy[i] = f > 0.0 ? cy + uy * f : kNaN;
        }
    }
}

// The FootprintClass of a source point in a photograph of w x h pixels.
// Lanczos reads floor(s) - 3 ... floor(s) + 4 of each axis.
uchar classify(double px, double py, double w, double h)
{
    // With w = 100 the largest solid px is 95, which reads pixels 92 to 99. NaN fails both tests
    // and ends as kNoSource.
    if (px >= 3.0 && px <= w - 5.0 && py >= 3.0 && py <= h - 5.0)
        return kSolid;
    if (px >= -0.5 && px < w - 0.5 && py >= -0.5 && py < h - 0.5)
        return kEdge;
    return kNoSource;
}

Homography grid_to_working(const MosaicLayer& layer, const Homography& grid_to_plane)
{
    // The right factor acts first: grid to plane, then plane to working pixels.
    return layer.to_plane.inv() * grid_to_plane;
}

}  // namespace

Homography piece_grid(const cv::Rect& rect)
{
    // Only the corner of `rect` enters; its size has to be passed separately as the grid. For a
    // corner at (512, 256), grid pixel (3, 2) is plane pixel (515, 258).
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
            row_sources(layer, g, y, 0, grid.width, sx.data(), sy.data());
            float* mx = map_x.ptr<float>(y);
            float* my = map_y.ptr<float>(y);
            for (int x = 0; x < grid.width; ++x) {
                // Both axes must be usable, or the pixel goes nowhere as a whole. Below 1e6 a
                // float still resolves 1/16 pixel.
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
    // Blocks of the grid: sources at the corners decide a block whose
    // source lies wholly within or wholly beyond the photograph (a
    // photograph's inside and outside are large); the others, along its
    // edges, are decided pixel by pixel.
    constexpr int kBlock = 8;
    const int columns = (grid.width + kBlock - 1) / kBlock;
    const int rows = (grid.height + kBlock - 1) / kBlock;
    // Neighbouring blocks share their corners, so there is one more of them than blocks each way.
    // A grid 20 wide has 3 columns with corners at 0, 8, 16 and 24; the last lies beyond the grid,
    // which does not matter to the formulas in row_sources. All corners must be filled before the
    // second loop reads them.
    std::vector<double> cx((columns + 1) * (rows + 1)), cy(cx.size());
    cv::parallel_for_(cv::Range(0, rows + 1), [&](const cv::Range& range) {
        std::vector<double> sx(columns * kBlock + 1), sy(sx.size());
        for (int r = range.start; r < range.end; ++r) {
            row_sources(layer, g, r * kBlock, 0, columns * kBlock + 1, sx.data(), sy.data());
            for (int c = 0; c <= columns; ++c) {
                cx[r * (columns + 1) + c] = sx[c * kBlock];
                cy[r * (columns + 1) + c] = sy[c * kBlock];
            }
        }
    });
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& range) {
        std::vector<double> sx(kBlock), sy(kBlock);
        for (int r = range.start; r < range.end; ++r) {
            const int y0 = r * kBlock, y1 = std::min(grid.height, y0 + kBlock);
            for (int c = 0; c < columns; ++c) {
                const int x0 = c * kBlock, x1 = std::min(grid.width, x0 + kBlock);
                const std::size_t i = static_cast<std::size_t>(r * (columns + 1) + c);
                const double qx[4] = {cx[i], cx[i + 1], cx[i + columns + 1], cx[i + columns + 2]};
                const double qy[4] = {cy[i], cy[i + 1], cy[i + columns + 1], cy[i + columns + 2]};
                bool finite = true;
                double extent = 0.0;
                for (int k = 0; k < 4; ++k) {
                    finite = finite && std::isfinite(qx[k]) && std::isfinite(qy[k]);
                    for (int l = 0; l < k; ++l)
                        extent = std::max(extent, std::hypot(qx[k] - qx[l], qy[k] - qy[l]));
                }
                // Blocks with a corner that has no source, or with widely spread corners, go to
                // the pixel-by-pixel test.
                if (finite && extent < 1e3) {
                    // Every source of the block lies within `reach` of its
                    // corners' (one pixel more for the curvature).
                    const double reach = extent + 1.0;
                    const double px = qx[0], py = qy[0];
                    // The kSolid bounds of classify, drawn in by `reach` so that one corner can
                    // answer for the block. With w = 4000 and an extent of 12, px must lie from 16
                    // to 3982.
                    if (px >= 3.0 + reach && px <= w - 5.0 - reach && py >= 3.0 + reach && py <= h - 5.0 - reach) {
                        classes(cv::Range(y0, y1), cv::Range(x0, x1)).setTo(kSolid);
                        continue;
                    }
                    if (px < -0.5 - reach || px >= w - 0.5 + reach || py < -0.5 - reach || py >= h - 0.5 + reach)
                        continue;
                }
                for (int y = y0; y < y1; ++y) {
                    row_sources(layer, g, y, x0, x1, sx.data(), sy.data());
                    uchar* out = classes.ptr<uchar>(y);
                    for (int x = x0; x < x1; ++x)
                        out[x] = classify(sx[x - x0], sy[x - x0], w, h);
                }
            }
        }
    });
    // Only the part belongs to the layer; grids are axis-parallel, so the
    // part is a box of grid pixels.
    const cv::Vec3d a = grid_to_plane * cv::Vec3d(0.0, 0.0, 1.0);
    const double step_x = grid_to_plane(0, 0), step_y = grid_to_plane(1, 1);
    const cv::Rect& part = layer.part;
    // The first grid index at or past `low`, which makes gx1 and gy1 exclusive ends; the steps
    // must be positive. With start 100, step 4 and a part from 110 up to 130, indices 3 to 7
    // remain, plane pixels 112 to 128.
    const auto first_inside = [](double start, double step, double low) {
        return static_cast<int>(std::max(0.0, std::ceil((low - start) / step)));
    };
    const int gx0 = first_inside(a[0], step_x, part.x), gx1 = first_inside(a[0], step_x, part.x + part.width);
    const int gy0 = first_inside(a[1], step_y, part.y), gy1 = first_inside(a[1], step_y, part.y + part.height);
    const cv::Rect inside = cv::Rect(cv::Point(gx0, gy0), cv::Point(gx1, gy1)) & cv::Rect(cv::Point(0, 0), grid);
    cv::Mat limited(grid, CV_8U, cv::Scalar(kNoSource));
    if (!inside.empty())
        classes(inside).copyTo(limited(inside));
    return limited;
}

cv::Mat warp_layer(const MosaicLayer& layer, const Homography& grid_to_plane, cv::Size grid)
{
    const Homography g = grid_to_working(layer, grid_to_plane);
    if (layer.correction)
        return remap_through(*layer.image, *layer.correction, g, grid);
    cv::Mat out;
    // `g` already leads from output to source; without WARP_INVERSE_MAP OpenCV would invert it
    // first. The grey matches the one remap_through paints.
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
    // The middle needs a right and a lower neighbour, so a grid under 3 pixels either way keeps
    // step 1.
    if (grid.width > 1 && grid.height > 1 && cx + 1 < grid.width && cy + 1 < grid.height) {
        const auto at = [&](int x, int y) { return cv::Point2d(map_x.at<float>(y, x), map_y.at<float>(y, x)); };
        const double along_x = cv::norm(at(cx + 1, cy) - at(cx, cy));
        const double along_y = cv::norm(at(cx, cy + 1) - at(cx, cy));
        // A jump between a real source and kNowhere fails the limit and leaves step at 1; if all
        // three points are nowhere, step becomes 0 and nothing is reduced. Otherwise the geometric
        // mean counts: 4 and 9 give 6.
        if (std::isfinite(along_x) && std::isfinite(along_y) && along_x < 1e3 && along_y < 1e3)
            step = std::sqrt(along_x * along_y);
    }
    cv::Mat source = *layer.image;
    if (step > 1.5) {
        const double r = 1.0 / step;
        // The new size makes resize allocate its own pixels, so the layer's photograph, shared by
        // `source` until now, stays unchanged.
        cv::resize(*layer.image, source, cv::Size(), r, r, cv::INTER_AREA);
        // Taken from the real sizes, because resize rounds them: 1000 columns at step 3 become
        // 333.
        const double rx = static_cast<double>(source.cols) / layer.image->cols;
        const double ry = static_cast<double>(source.rows) / layer.image->rows;
        // Computes (s + 0.5) * rx - 0.5, since pixel centres lie on whole numbers in both images.
        // At rx = 0.5 the source 0.5, midway between pixels 0 and 1, becomes 0. kNowhere is scaled
        // too but stays outside.
        map_x.convertTo(map_x, CV_32F, rx, 0.5 * rx - 0.5);
        map_y.convertTo(map_y, CV_32F, ry, 0.5 * ry - 0.5);
    }
    cv::Mat out;
    cv::remap(source, out, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(200, 200, 200));
    return out;
}

}  // namespace trevanox
