#include "core/lens/lens_fit_edges.h"

#include <algorithm>
#include <cmath>

namespace trevanox {

namespace {

// Points taken from one edge: enough to show a bend, few enough that an
// edge's own small waviness does not count as many independent measurements.
constexpr std::size_t kPointsPerEdge = 12;

std::vector<cv::Point2d> thinned(const std::vector<cv::Point2d>& pts)
{
    if (pts.size() <= kPointsPerEdge)
        return pts;
    std::vector<cv::Point2d> out;
    for (std::size_t i = 0; i < kPointsPerEdge; ++i)
        out.push_back(pts[i * (pts.size() - 1) / (kPointsPerEdge - 1)]);
    return out;
}

// Root-mean-square distance of the undistorted points from their best line.
double bend_after(const std::vector<cv::Point2d>& pts, double k, cv::Point2d c, double radius)
{
    std::vector<cv::Point2d> u;
    cv::Point2d mean(0, 0);
    for (const cv::Point2d& p : pts) {
        const cv::Point2d d = p - c;
        u.push_back(c + d * (1.0 / (1.0 + k * (d.x * d.x + d.y * d.y) / (radius * radius))));
        mean += u.back();
    }
    mean *= 1.0 / static_cast<double>(u.size());
    double a = 0, b = 0, e = 0;
    for (const cv::Point2d& p : u) {
        const cv::Point2d d = p - mean;
        a += d.x * d.x, b += d.x * d.y, e += d.y * d.y;
    }
    const double half = (a - e) / 2.0;
    return std::sqrt(std::max(0.0, (a + e) / 2.0 - std::sqrt(half * half + b * b)) / static_cast<double>(u.size()));
}

// Whether all of an edge's points lie in a band along one border of the
// photograph: a frame drawn or scanned around the picture, or the border of
// a letterbox, is straight in the photograph without having passed the lens.
// Long and far from the centre, one such edge outweighs many that tell the
// lens's bend.
bool along_border(const std::vector<cv::Point2d>& pts, cv::Size size)
{
    const double band = std::max(3.0, 0.02 * std::min(size.width, size.height));
    const auto all = [&](auto near) { return std::all_of(pts.begin(), pts.end(), near); };
    return all([&](cv::Point2d p) { return p.x < band; }) || all([&](cv::Point2d p) { return p.y < band; }) ||
           all([&](cv::Point2d p) { return p.x > size.width - 1 - band; }) ||
           all([&](cv::Point2d p) { return p.y > size.height - 1 - band; });
}

}  // namespace

EdgeLensFit fit_lens_from_edges(cv::Size original_size, const std::vector<std::vector<cv::Point2d>>& edges,
                                const std::vector<PointList>& manual_lines, int max_edges)
{
    EdgeLensFit result;
    if (original_size.width <= 0 || original_size.height <= 0)
        return result;
    const double radius = std::hypot(original_size.width, original_size.height) / 2.0;
    const double min_length = std::max(20.0, kMinLensEdgeShare * radius);

    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(edges.size()); ++i)
        if (edges[i].size() >= 5 && cv::norm(edges[i].back() - edges[i].front()) >= min_length &&
            !along_border(edges[i], original_size))
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return cv::norm(edges[a].back() - edges[a].front()) > cv::norm(edges[b].back() - edges[b].front());
    });
    if (static_cast<int>(order.size()) > max_edges)
        order.resize(max_edges);

    std::vector<std::vector<cv::Point2d>> manual;
    for (const PointList& line : manual_lines) {
        std::vector<cv::Point2d> pts;
        for (const Point& p : line)
            pts.emplace_back(p.x.value(), p.y.value());
        if (pts.size() >= 3)
            manual.push_back(std::move(pts));
    }

    std::vector<int> used = order;
    LensFitOptions options;
    options.require_clear_drop = false;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::vector<cv::Point2d>> lines = manual;
        for (int i : used)
            lines.push_back(thinned(edges[i]));
        options.fit_center = round > 0;  // the centre once the bent edges are out
        result.fit = fit_division_lines(original_size, lines, options);
        result.edges_used = used;
        if (!result.fit)
            return result;
        // Edges that stay bent under the fitted model are not straight in reality.
        std::vector<double> bends;
        for (int i : used)
            bends.push_back(bend_after(thinned(edges[i]), result.fit->k1, result.fit->center, radius));
        if (bends.empty())
            break;
        std::vector<double> sorted = bends;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double limit = std::max(0.3, 3.0 * 1.4826 * sorted[sorted.size() / 2]);
        std::vector<int> kept;
        for (std::size_t j = 0; j < used.size(); ++j)
            if (bends[j] <= limit)
                kept.push_back(used[j]);
        if (kept.size() == used.size() && round > 0)
            break;
        used = std::move(kept);
    }
    return result;
}

EdgeLensFit fit_lens_from_photos(cv::Size original_size,
                                 const std::vector<const std::vector<std::vector<cv::Point2d>>*>& photos,
                                 const std::vector<PointList>& manual_lines)
{
    std::vector<std::vector<cv::Point2d>> all;
    for (const auto* edges : photos)
        all.insert(all.end(), edges->begin(), edges->end());
    const int count = static_cast<int>(photos.size());
    EdgeLensFit pooled = fit_lens_from_edges(original_size, all, manual_lines, kMaxLensEdges * std::max(1, count));
    if (count < 2 || !pooled.fit || !(pooled.fit->center_sigma > 0.0))
        return pooled;

    // Birge's ratio of the photographs' own centres about the pooled one.
    const cv::Point2d center = pooled.fit->center_fitted ? pooled.fit->center : pooled.fit->free_center;
    double chi_square = 0.0;
    int dof = 0;
    for (const auto* edges : photos) {
        const EdgeLensFit own = fit_lens_from_edges(original_size, *edges, {});
        if (!own.fit || !(own.fit->center_sigma > 0.0))
            continue;
        const cv::Point2d d = own.fit->free_center - center;
        chi_square += (d.x * d.x + d.y * d.y) / (own.fit->center_sigma * own.fit->center_sigma);
        dof += 2;
    }
    if (dof > 2)
        pooled.fit->center_sigma *= std::max(1.0, std::sqrt(chi_square / (dof - 2)));
    return pooled;
}

std::optional<LensCorrection> lens_of_fit(cv::Size original_size, const StraightnessFit& fit, int photos,
                                          std::vector<PointList> lines)
{
    if (!fit.improves())
        return std::nullopt;
    LensCorrection lens = LensCorrection::division(original_size, fit.k1, std::move(lines));
    lens.center = fit.center;
    // A centre the edges moved clearly off the middle is the optical centre
    // too: small cameras are seldom built on their sensor's middle.
    lens.optical_center = fit.center_fitted;
    if (photos >= 2) {
        lens.photos = photos;
        lens.center_sigma_px = fit.center_sigma;
        lens.residual_px = fit.rms_after;
    }
    if (!lens.prepare(original_size))
        return std::nullopt;
    return lens;
}

}  // namespace trevanox
