#include "core/mosaic/mosaic_image.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/blenders.hpp>
#include <opencv2/stitching/detail/seam_finders.hpp>

#include "core/lens/lens_correction.h"
#include "core/mosaic/layer_sampling.h"
#include "core/text.h"

namespace trevanox {

namespace {

// Rows of the new photograph's part handled at a time: the warp and its
// masks never exist for the whole part at once.
constexpr int kBandRows = 256;
// Blend tiles, in plane pixels; their corners lie on multiples of the tile
// size, so a tile's blend does not depend on the canvas around it.
constexpr int kTile = 512;
// Pixels of the reduced copies the overlap is looked for and the seam found on.
constexpr double kOverlapSearchPixels = 0.25e6;
constexpr double kSeamPixels = 0.08e6;
// How far beyond the overlap the seam's copy reaches, so that it holds
// pixels of only one photograph on either side to anchor the cut.
constexpr int kSeamMargin = 64;

const cv::Scalar kBackground(200, 200, 200);

// Where the new photograph wins the overlap, on a reduced grid over `region`.
struct Seam {
    cv::Rect region;  // plane pixels
    cv::Mat new_wins;  // CV_8U on the reduced grid
    double sx = 1.0;   // reduced pixels per plane pixel
    double sy = 1.0;
};

// The earlier layers' footprints on a grid: the best class any of them holds.
cv::Mat coverage(const std::vector<MosaicLayer>& earlier, const Homography& grid_to_plane, cv::Size grid,
                 const cv::Rect& plane_box)
{
    cv::Mat cover(grid, CV_8U, cv::Scalar(kNoSource));
    for (const MosaicLayer& layer : earlier)
        if (!(layer.part & plane_box).empty())
            cv::max(cover, layer_footprint(layer, grid_to_plane, grid), cover);
    return cover;
}

// The same on a piece of the plane at full resolution, each layer worked
// out on the piece's part it covers only.
cv::Mat coverage(const std::vector<MosaicLayer>& earlier, const cv::Rect& piece)
{
    cv::Mat cover(piece.size(), CV_8U, cv::Scalar(kNoSource));
    for (const MosaicLayer& layer : earlier) {
        const cv::Rect shared = layer.part & piece;
        if (shared.empty())
            continue;
        cv::Mat target = cover(shared - piece.tl());
        cv::max(target, layer_footprint(layer, piece_grid(shared), shared.size()), target);
    }
    return cover;
}

// Which pixels of `piece` (plane pixels) take the new layer's pixel:
// - where it holds its photograph's content throughout and no earlier layer
//   does, or both do and the seam gives it the pixel;
// - where it reaches with its photograph's edge and no earlier layer reaches.
cv::Mat new_layer_wins(const cv::Mat& cover, const cv::Mat& fresh, const Seam& seam, const cv::Rect& piece)
{
    cv::Mat wins = (fresh == kSolid) & (cover != kSolid);
    cv::Mat edge = (fresh == kEdge) & (cover == kNoSource);
    cv::bitwise_or(wins, edge, wins);
    const cv::Rect shared = seam.region & piece;
    if (seam.new_wins.empty() || shared.empty())
        return wins;
    // Where both hold their content, the seam decides.
    std::vector<int> column(static_cast<std::size_t>(shared.width));
    for (int x = 0; x < shared.width; ++x)
        column[x] = static_cast<int>(std::floor((shared.x + x - seam.region.x + 0.5) * seam.sx));
    for (int y = 0; y < shared.height; ++y) {
        const int v = static_cast<int>(std::floor((shared.y + y - seam.region.y + 0.5) * seam.sy));
        if (v < 0 || v >= seam.new_wins.rows)
            continue;
        const uchar* decided = seam.new_wins.ptr<uchar>(v);
        const int row = shared.y - piece.y + y;
        const uchar* c = cover.ptr<uchar>(row);
        const uchar* f = fresh.ptr<uchar>(row);
        uchar* out = wins.ptr<uchar>(row);
        for (int x = 0; x < shared.width; ++x) {
            const int at = shared.x - piece.x + x;
            const int u = column[x];
            if (f[at] == kSolid && c[at] == kSolid && u >= 0 && u < seam.new_wins.cols && decided[u] != 0)
                out[at] = 255;
        }
    }
    return wins;
}

cv::Rect box_of(const cv::Mat& mask)
{
    return cv::countNonZero(mask) > 0 ? cv::boundingRect(mask) : cv::Rect();
}

// The seam between the earlier layers (in `canvas`) and the new one, or an
// empty seam when they do not overlap.
Seam find_seam(const cv::Mat& canvas, cv::Point offset, const std::vector<MosaicLayer>& earlier,
               const MosaicLayer& fresh)
{
    Seam seam;
    const cv::Rect part = fresh.part;
    // The overlap on a coarse grid of whole plane pixels.
    const int step = std::max(1, static_cast<int>(std::ceil(std::sqrt(part.area() / kOverlapSearchPixels))));
    const cv::Size coarse((part.width + step - 1) / step, (part.height + step - 1) / step);
    const Homography coarse_grid(step, 0.0, part.x, 0.0, step, part.y, 0.0, 0.0, 1.0);
    const cv::Mat overlap = (coverage(earlier, coarse_grid, coarse, part) == kSolid) &
                            (layer_footprint(fresh, coarse_grid, coarse) == kSolid);
    const cv::Rect found = box_of(overlap);
    if (found.empty())
        return seam;
    const cv::Rect region = cv::Rect(part.x + (found.x - 1) * step - kSeamMargin,
                                     part.y + (found.y - 1) * step - kSeamMargin,
                                     (found.width + 2) * step + 2 * kSeamMargin,
                                     (found.height + 2) * step + 2 * kSeamMargin) &
                            part;

    // A reduced copy of both over the region, on the grid of an area resize.
    const double s = std::min(1.0, std::sqrt(kSeamPixels / region.area()));
    const cv::Size grid(std::max(1, static_cast<int>(std::lround(region.width * s))),
                        std::max(1, static_cast<int>(std::lround(region.height * s))));
    seam.region = region;
    seam.sx = static_cast<double>(grid.width) / region.width;
    seam.sy = static_cast<double>(grid.height) / region.height;
    const Homography reduced_grid(1.0 / seam.sx, 0.0, region.x + 0.5 / seam.sx - 0.5, 0.0, 1.0 / seam.sy,
                                  region.y + 0.5 / seam.sy - 0.5, 0.0, 0.0, 1.0);
    cv::Mat earlier_copy, new_copy;
    cv::resize(canvas(region + offset), earlier_copy, grid, 0.0, 0.0, cv::INTER_AREA);
    new_copy = warp_layer_reduced(fresh, reduced_grid, grid);
    std::vector<cv::UMat> images(2), masks(2);
    earlier_copy.convertTo(images[0], CV_32F);
    new_copy.convertTo(images[1], CV_32F);
    cv::Mat(coverage(earlier, reduced_grid, grid, region) == kSolid).copyTo(masks[0]);
    cv::Mat(layer_footprint(fresh, reduced_grid, grid) == kSolid).copyTo(masks[1]);
    cv::detail::GraphCutSeamFinder finder(cv::detail::GraphCutSeamFinderBase::COST_COLOR_GRAD);
    finder.find(images, {cv::Point(0, 0), cv::Point(0, 0)}, masks);
    masks[1].copyTo(seam.new_wins);
    return seam;
}

// A blended tile: its pixels near the seam, to be put in after the new
// layer's own pixels.
struct BlendedTile {
    cv::Rect tile;  // plane pixels
    cv::Mat pixels;
    cv::Mat near_seam;
};

// Multi-band blends of the tiles the seam passes through. Each tile is
// blended with a margin around it wide enough that the low bands see the
// same neighbourhood as a blend of the whole overlap would.
std::vector<BlendedTile> blend_tiles(const cv::Mat& canvas, cv::Point offset, const std::vector<MosaicLayer>& earlier,
                                     const MosaicLayer& fresh, const Seam& seam, int bands)
{
    const int reach = 4 << bands;   // how far the blend changes pixels from the seam
    const int margin = 4 << bands;  // context of each tile
    const cv::Rect area = seam.region & fresh.part;
    const auto floor_to = [](int v) { return static_cast<int>(std::floor(static_cast<double>(v) / kTile)) * kTile; };
    std::vector<cv::Rect> tiles;
    for (int ty = floor_to(area.y); ty < area.y + area.height; ty += kTile)
        for (int tx = floor_to(area.x); tx < area.x + area.width; tx += kTile)
            tiles.push_back(cv::Rect(tx, ty, kTile, kTile) & fresh.part);

    std::vector<BlendedTile> blended(tiles.size());
    cv::parallel_for_(cv::Range(0, static_cast<int>(tiles.size())), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            const cv::Rect& tile = tiles[i];
            const cv::Rect context(tile.x - margin, tile.y - margin, tile.width + 2 * margin,
                                   tile.height + 2 * margin);
            const cv::Rect piece = context & fresh.part;
            const Homography grid = piece_grid(piece);
            const cv::Mat cover = coverage(earlier, piece);
            const cv::Mat fresh_classes = layer_footprint(fresh, grid, piece.size());
            const cv::Mat wins = new_layer_wins(cover, fresh_classes, seam, piece);
            const cv::Mat mask_earlier = ~wins & (cover == kSolid);
            const cv::Mat mask_new = wins & (fresh_classes == kSolid);
            if (cv::countNonZero(mask_earlier) == 0 || cv::countNonZero(mask_new) == 0)
                continue;
            // Pixels within `reach` (chessboard distance) of both sides.
            cv::Mat to_earlier, to_new;
            cv::distanceTransform(~mask_earlier, to_earlier, cv::DIST_C, 3);
            cv::distanceTransform(~mask_new, to_new, cv::DIST_C, 3);
            const cv::Rect inner = tile - piece.tl();
            const cv::Mat near_seam =
                ((to_earlier <= reach) & (to_new <= reach) & (mask_earlier | mask_new))(inner);
            const cv::Rect used = box_of(near_seam);
            if (used.empty())
                continue;
            // Blended around the pixels it changes, with the context the low
            // bands need (piece pixels).
            const cv::Rect changed = used + inner.tl();
            const cv::Rect around = cv::Rect(changed.x - margin, changed.y - margin, changed.width + 2 * margin,
                                             changed.height + 2 * margin) &
                                    cv::Rect(cv::Point(0, 0), piece.size());
            const cv::Rect plane_around = around + piece.tl();

            // Each side is fed with the other's pixels where it holds none of
            // its own: the low bands reach beyond a photograph's edge, and
            // must find the facade there, not the background.
            const cv::Mat new_pixels = warp_layer(fresh, piece_grid(plane_around), around.size());
            const cv::Mat earlier_pixels = canvas(plane_around + offset);
            cv::Mat earlier_side = earlier_pixels.clone();
            new_pixels.copyTo(earlier_side, cover(around) != kSolid);
            cv::Mat new_side = new_pixels;
            earlier_pixels.copyTo(new_side, fresh_classes(around) != kSolid);
            cv::detail::MultiBandBlender blender(false, bands);
            blender.prepare(plane_around);
            blender.feed(earlier_side, mask_earlier(around), plane_around.tl());
            blender.feed(new_side, mask_new(around), plane_around.tl());
            cv::Mat result, result_mask;
            blender.blend(result, result_mask);
            cv::Mat pixels;
            result(changed - around.tl()).convertTo(pixels, CV_8U);
            blended[i] = BlendedTile{changed + piece.tl(), pixels, near_seam(used).clone()};
        }
    });
    return blended;
}

// Puts the new layer into the canvas: `earlier` are the layers already in.
void add_layer(cv::Mat& canvas, cv::Point offset, const std::vector<MosaicLayer>& earlier, const MosaicLayer& fresh,
               const MosaicOptions& options)
{
    const cv::Rect part = fresh.part;
    Seam seam;
    std::vector<BlendedTile> tiles;
    if (options.blend && !earlier.empty()) {
        seam = find_seam(canvas, offset, earlier, fresh);
        // Blended from the earlier pixels, which the new ones replace next.
        if (!seam.new_wins.empty())
            tiles = blend_tiles(canvas, offset, earlier, fresh, seam, std::max(1, options.bands));
    }
    for (int y = part.y; y < part.y + part.height; y += kBandRows) {
        const cv::Rect band(part.x, y, part.width, std::min(kBandRows, part.y + part.height - y));
        const cv::Mat wins = new_layer_wins(coverage(earlier, band), layer_footprint(fresh, piece_grid(band), band.size()),
                                            seam, band);
        const cv::Rect used = box_of(wins);
        if (used.empty())
            continue;
        const cv::Rect piece = used + band.tl();
        const cv::Mat pixels = warp_layer(fresh, piece_grid(piece), piece.size());
        pixels.copyTo(canvas(piece + offset), wins(used));
    }
    for (const BlendedTile& t : tiles)
        if (!t.pixels.empty())
            t.pixels.copyTo(canvas(t.tile + offset), t.near_seam);
}

// The first photograph: its single rectification exactly as rectify_photo
// makes it (halo at its edges included), so that a project's rectified
// image and the mosaic of its first photograph alone are the same.
void put_first(cv::Mat& canvas, cv::Point offset, const MosaicLayer& first)
{
    cv::Mat target = canvas(first.part + offset);
    if (first.correction) {
        bool invertible = false;
        const Homography inverse = first.to_plane.inv(cv::DECOMP_LU, &invertible);
        if (invertible)
            remap_through(*first.image, *first.correction, inverse, target.size()).copyTo(target);
        return;
    }
    // Warps straight into the canvas: the target already has the size and type.
    cv::warpPerspective(*first.image, target, cv::Mat(first.to_plane), target.size(), cv::INTER_LANCZOS4,
                        cv::BORDER_CONSTANT, kBackground);
}

// The layout of the first photograph and the added ones, unless one of them
// is missing or the canvas is refused.
std::optional<MosaicLayout> checked_layout(const MosaicBase& base, const std::vector<MosaicPhoto>& photos,
                                           const MosaicOptions& options, std::string* refusal)
{
    if (base.image.empty()) {
        if (refusal)
            *refusal = CoreText::str(CoreText::tr("Das erste Foto fehlt."));
        return std::nullopt;
    }
    for (std::size_t i = 0; i < photos.size(); ++i) {
        if (photos[i].image.empty() || photos[i].image.size() != photos[i].size) {
            if (refusal)
                *refusal = CoreText::str(CoreText::tr("Foto %1 fehlt: %2")
                                             .arg(QString::number(i + 2), CoreText::q(photos[i].path)));
            return std::nullopt;
        }
    }
    auto layout = mosaic_layout(base.canvas, photos, refusal);
    if (layout && options.max_pixels > 0 &&
        static_cast<std::int64_t>(layout->canvas.width) * layout->canvas.height > options.max_pixels) {
        if (refusal)
            *refusal = CoreText::str(
                CoreText::tr("Das Mosaik wäre zu groß für den Arbeitsspeicher: %1 × %2 Pixel, höchstens %3 Millionen "
                             "Pixel sind möglich.")
                    .arg(layout->canvas.width)
                    .arg(layout->canvas.height)
                    .arg(options.max_pixels / 1000000));
        return std::nullopt;
    }
    return layout;
}

const char* const kComputeFailure =
    QT_TRANSLATE_NOOP("CoreText", "Das Mosaik konnte nicht berechnet werden: zu wenig Arbeitsspeicher.");

}  // namespace

std::optional<MosaicImage> build_mosaic(const MosaicBase& base, const std::vector<MosaicPhoto>& photos,
                                        const MosaicOptions& options, std::string* refusal)
{
    const auto layout = checked_layout(base, photos, options, refusal);
    if (!layout)
        return std::nullopt;
    try {
        MosaicImage mosaic{cv::Mat(layout->canvas, CV_8UC3, kBackground), layout->offset};
        const std::vector<MosaicLayer> layers = mosaic_layers(base, photos, *layout);
        put_first(mosaic.image, mosaic.offset, layers.front());
        for (std::size_t k = 1; k < layers.size(); ++k)
            add_layer(mosaic.image, mosaic.offset, std::vector<MosaicLayer>(layers.begin(), layers.begin() + k),
                      layers[k], options);
        return mosaic;
    } catch (const cv::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    if (refusal)
        *refusal = CoreText::str(CoreText::tr(kComputeFailure));
    return std::nullopt;
}

std::optional<MosaicImage> extend_mosaic(const MosaicImage& current, const MosaicBase& base,
                                         const std::vector<MosaicPhoto>& photos, const MosaicOptions& options,
                                         std::string* refusal)
{
    if (photos.empty())
        return build_mosaic(base, photos, options, refusal);
    const auto layout = checked_layout(base, photos, options, refusal);
    if (!layout)
        return std::nullopt;
    // The current image, placed in the new canvas.
    const cv::Rect placed(layout->offset - current.offset, current.image.size());
    if (current.image.empty() || (placed & cv::Rect(cv::Point(0, 0), layout->canvas)) != placed) {
        if (refusal)
            *refusal = CoreText::str(CoreText::tr("Das bisherige Mosaik passt nicht zu seinen Fotos."));
        return std::nullopt;
    }
    try {
        MosaicImage mosaic{cv::Mat(layout->canvas, CV_8UC3, kBackground), layout->offset};
        current.image.copyTo(mosaic.image(placed));
        const std::vector<MosaicLayer> layers = mosaic_layers(base, photos, *layout);
        add_layer(mosaic.image, mosaic.offset, std::vector<MosaicLayer>(layers.begin(), layers.end() - 1),
                  layers.back(), options);
        return mosaic;
    } catch (const cv::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    if (refusal)
        *refusal = CoreText::str(CoreText::tr(kComputeFailure));
    return std::nullopt;
}

}  // namespace trevanox
