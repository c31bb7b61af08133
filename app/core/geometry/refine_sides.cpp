#include "core/geometry/refine_sides.h"

#include <algorithm>
#include <cmath>

namespace trevanox {

namespace {

// Corners of each side (by role) and the side's vanishing point.
struct SideDef {
    int a, b, direction;
};
constexpr SideDef kSides[4] = {{0, 1, 0}, {3, 2, 0}, {0, 3, 1}, {1, 2, 1}};
// Each corner as the meeting of two sides: top-left = top and left, ...
constexpr int kCornerSides[4][2] = {{0, 2}, {0, 3}, {1, 3}, {1, 2}};

// Uncertainty of a clicked corner per coordinate, pixels.
constexpr double kClickSigma = 1.0;
// Least noise assumed for points measured along an edge, pixels.
constexpr double kMinEdgeNoise = 0.05;
// Least uncertainty of a side's position along edges, pixels: an edge's
// place in the photograph may differ from the real border by this much.
constexpr double kMinSideSigma = 0.1;
// Largest angle between a supporting edge and its vanishing point's direction.
constexpr double kSideAngle = 0.5 * CV_PI / 180.0;

cv::Vec3d point_of(cv::Point2d p, const ImageFrame& frame)
{
    const cv::Point2d n = frame.normalised(p);
    return {n.x, n.y, 1.0};
}

// The line through the vanishing point v and the pixel p (normalised frame).
cv::Vec3d line_through(const cv::Vec3d& v, cv::Point2d p, const ImageFrame& frame)
{
    return v.cross(point_of(p, frame));
}

// Signed distance in pixels of p from the line l (normalised frame).
double distance_px(const cv::Vec3d& l, cv::Point2d p, const ImageFrame& frame)
{
    const cv::Point2d n = frame.normalised(p);
    return (l[0] * n.x + l[1] * n.y + l[2]) / std::hypot(l[0], l[1]) * frame.scale;
}

std::optional<cv::Point2d> meet(const cv::Vec3d& l1, const cv::Vec3d& l2, const ImageFrame& frame)
{
    const cv::Vec3d m = l1.cross(l2);
    if (std::abs(m[2]) < 1e-12 * cv::norm(m))
        return std::nullopt;
    return frame.center + cv::Point2d(m[0] / m[2], m[1] / m[2]) * frame.scale;
}

// The side through v that fits `pts` best, given by its point nearest their
// centroid; its position's standard deviation for points of noise `noise`
// (estimated from the fit when negative).
RefinedSide fit_side(const cv::Vec3d& v, const std::vector<cv::Point2d>& pts, double noise, const ImageFrame& frame)
{
    RefinedSide side;
    cv::Point2d q(0, 0);
    for (const cv::Point2d& p : pts)
        q += p;
    q *= 1.0 / static_cast<double>(pts.size());
    const cv::Vec3d l = line_through(v, q, frame);
    side.normal = cv::Point2d(l[0], l[1]) * (1.0 / std::hypot(l[0], l[1]));
    const auto residuals = [&](double t) {
        const cv::Vec3d line = line_through(v, q + side.normal * t, frame);
        std::vector<double> r;
        for (const cv::Point2d& p : pts)
            r.push_back(distance_px(line, p, frame));
        return r;
    };
    double t = 0.0;
    double slope_squares = 0.0;
    for (int iteration = 0; iteration < 6; ++iteration) {
        constexpr double h = 0.01;
        const std::vector<double> r = residuals(t), hi = residuals(t + h), lo = residuals(t - h);
        double jr = 0.0, jj = 0.0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const double j = (hi[i] - lo[i]) / (2.0 * h);
            jr += j * r[i], jj += j * j;
        }
        slope_squares = jj;
        if (!(jj > 0.0))
            break;
        const double step = -jr / jj;
        t += step;
        if (std::abs(step) < 1e-9)
            break;
    }
    side.pivot = q + side.normal * t;
    if (noise < 0.0) {
        double squares = 0.0;
        for (double r : residuals(t))
            squares += r * r;
        noise = std::max(kMinEdgeNoise, std::sqrt(squares / std::max<double>(1.0, pts.size() - 1.0)));
    }
    side.sigma = slope_squares > 0.0 ? noise / std::sqrt(slope_squares) : noise;
    return side;
}

struct Candidate {
    int edge;
    double offset;  // signed distance of its centroid from the clicked side
    double length;
};

// The supporting edges of the side a-b: the nearest group of parallel edges
// (offsets within a pixel of each other) with enough length.
std::vector<int> supporting_edges(cv::Point2d a, cv::Point2d b, const std::vector<int>& pool,
                                  const std::vector<EdgeLine>& lines, double tolerance)
{
    const double side_length = cv::norm(b - a);
    if (!(side_length > 0.0))
        return {};
    const cv::Point2d u = (b - a) * (1.0 / side_length);
    const cv::Point2d n(-u.y, u.x);
    std::vector<Candidate> near;
    for (int i : pool) {
        const EdgeLine& e = lines[i];
        const cv::Point2d half = e.direction * (e.length / 2.0);
        const double d1 = (e.centroid - half - a).dot(n), d2 = (e.centroid + half - a).dot(n);
        const double along = (e.centroid - a).dot(u) / side_length;
        if (std::abs(d1) <= tolerance && std::abs(d2) <= tolerance && along >= 0.0 && along <= 1.0)
            near.push_back({i, (e.centroid - a).dot(n), e.length});
    }
    std::sort(near.begin(), near.end(), [](const Candidate& x, const Candidate& y) { return x.offset < y.offset; });
    std::vector<int> best;
    double best_offset = 1e300;
    for (std::size_t start = 0; start < near.size();) {
        std::size_t end = start + 1;
        while (end < near.size() && near[end].offset - near[end - 1].offset <= 1.0)
            ++end;
        double length = 0.0, weighted = 0.0;
        for (std::size_t k = start; k < end; ++k)
            length += near[k].length, weighted += near[k].length * near[k].offset;
        const double offset = std::abs(weighted / length);
        if (length >= 0.1 * side_length && offset < best_offset) {
            best_offset = offset;
            best.clear();
            for (std::size_t k = start; k < end; ++k)
                best.push_back(near[k].edge);
        }
        start = end;
    }
    return best;
}

std::optional<std::array<cv::Point2d, 4>> corners_of(const std::array<cv::Vec3d, 4>& sides, const ImageFrame& frame)
{
    std::array<cv::Point2d, 4> out;
    for (int c = 0; c < 4; ++c) {
        const auto p = meet(sides[kCornerSides[c][0]], sides[kCornerSides[c][1]], frame);
        if (!p)
            return std::nullopt;
        out[c] = *p;
    }
    return out;
}

}  // namespace

RefinedQuad refine_sides(const std::array<cv::Point2d, 4>& clicked, std::array<const VanishingFit*, 2> vanishing,
                         const std::vector<EdgeLine>& lines, const std::vector<std::vector<cv::Point2d>>& points,
                         const ImageFrame& frame, double tolerance)
{
    RefinedQuad quad;
    quad.vanishing = {*vanishing[0], *vanishing[1]};
    std::array<cv::Vec3d, 4> side_lines;
    for (int s = 0; s < 4; ++s) {
        const SideDef& def = kSides[s];
        const cv::Vec3d& v = quad.vanishing[def.direction].point;
        // Edges along a side are the longest and lie near the photograph's
        // border, where what is left of the lens bends them most: any edge
        // close to the side's vanishing direction may support it.
        std::vector<int> pool;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            if (vanishing_angle(lines[i], v, frame) < kSideAngle)
                pool.push_back(i);
        const std::vector<int> support = supporting_edges(clicked[def.a], clicked[def.b], pool, lines, tolerance);
        RefinedSide side;
        if (support.empty()) {
            side = fit_side(v, {clicked[def.a], clicked[def.b]}, kClickSigma, frame);
        } else {
            std::vector<cv::Point2d> pts;
            for (int i : support)
                pts.insert(pts.end(), points[i].begin(), points[i].end());
            side = fit_side(v, pts, -1.0, frame);
            side.sigma = std::max(side.sigma, kMinSideSigma);
            side.supported = true;
            side.edges = support;
            ++quad.sides_supported;
        }
        side.direction = def.direction;
        side_lines[s] = line_through(v, side.pivot, frame);
        quad.sides[s] = std::move(side);
    }
    const auto corners = corners_of(side_lines, frame);
    if (!corners)
        return quad;
    quad.corners = *corners;
    quad.valid = true;
    return quad;
}

std::optional<double> quad_ratio_sigma(const RefinedQuad& quad, const AspectEstimator& estimator,
                                       const ImageFrame& frame)
{
    // The ratio for vanishing points and side positions moved from the fit.
    const auto ratio = [&](const std::array<cv::Vec3d, 2>& v, const std::array<double, 4>& t) -> std::optional<double> {
        std::array<cv::Vec3d, 4> sides;
        for (int s = 0; s < 4; ++s) {
            const RefinedSide& side = quad.sides[s];
            sides[s] = line_through(v[side.direction], side.pivot + side.normal * t[s], frame);
        }
        const auto c = corners_of(sides, frame);
        if (!c)
            return std::nullopt;
        OrderedCorners o;
        for (int i = 0; i < 4; ++i)
            o[i] = cv::Point2f(static_cast<float>((*c)[i].x), static_cast<float>((*c)[i].y));
        return estimator(o);
    };
    const std::array<cv::Vec3d, 2> v{quad.vanishing[0].point, quad.vanishing[1].point};
    const std::array<double, 4> zero{};
    double variance = 0.0;
    // The sides' positions.
    for (int s = 0; s < 4; ++s) {
        std::array<double, 4> lo = zero, hi = zero;
        lo[s] = -0.5 * quad.sides[s].sigma;
        hi[s] = 0.5 * quad.sides[s].sigma;
        const auto a = ratio(v, lo), b = ratio(v, hi);
        if (!a || !b)
            return std::nullopt;
        variance += (*b - *a) * (*b - *a);
    }
    // The vanishing points, along the principal axes of their uncertainty.
    for (int d = 0; d < 2; ++d) {
        const VanishingFit& fit = quad.vanishing[d];
        cv::Mat values, vectors;
        cv::eigen(cv::Mat(fit.covariance), values, vectors);
        for (int k = 0; k < 2; ++k) {
            const double s = std::sqrt(std::max(0.0, values.at<double>(k)));
            const double a = 0.5 * s * vectors.at<double>(k, 0), b = 0.5 * s * vectors.at<double>(k, 1);
            std::array<cv::Vec3d, 2> lo = v, hi = v;
            lo[d] = fit.moved(-a, -b);
            hi[d] = fit.moved(a, b);
            const auto r_lo = ratio(lo, zero), r_hi = ratio(hi, zero);
            if (!r_lo || !r_hi)
                return std::nullopt;
            variance += (*r_hi - *r_lo) * (*r_hi - *r_lo);
        }
    }
    return std::sqrt(variance);
}

}  // namespace trevanox
