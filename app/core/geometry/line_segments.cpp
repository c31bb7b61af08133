#include "core/geometry/line_segments.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include <opencv2/imgproc.hpp>

namespace trevanox {

namespace {

// A detected segment in pixels of the reduced copy, from a to b.
struct Segment {
    cv::Point2d a, b;
    cv::Point2d u;  // unit direction
    double length = 0.0;
};

double cross(cv::Point2d p, cv::Point2d q)
{
    return p.x * q.y - p.y * q.x;
}

// Whether segment j continues segment i beyond i's end, and how well (lower
// is better; negative when it does not).
double continuation(const Segment& i, const Segment& j)
{
    constexpr double max_turn_cos = 0.9975;  // about 4 degrees
    if (i.u.dot(j.u) < max_turn_cos)
        return -1.0;
    const cv::Point2d step = j.a - i.b;
    const double along = step.dot(i.u);
    if (along < -2.0 || along > std::min(i.length, j.length))
        return -1.0;
    const double tolerance = 1.5 + 0.02 * std::max(along, 0.0);
    const double lateral = std::max(std::abs(cross(i.u, step)), std::abs(cross(j.u, i.b - j.a)));
    if (lateral > tolerance)
        return -1.0;
    return std::max(along, 0.0) + 5.0 * lateral;
}

// Chains of segments that continue each other: each end takes its best
// partner when that partner takes it back.
std::vector<std::vector<int>> join_segments(const std::vector<Segment>& segments)
{
    const int n = static_cast<int>(segments.size());
    std::vector<int> next(n, -1), prev(n, -1);
    std::vector<double> next_score(n, 1e300), prev_score(n, 1e300);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i == j)
                continue;
            const double score = continuation(segments[i], segments[j]);
            if (score < 0.0)
                continue;
            if (score < next_score[i])
                next_score[i] = score, next[i] = j;
            if (score < prev_score[j])
                prev_score[j] = score, prev[j] = i;
        }
    std::vector<int> link(n, -1);
    std::vector<bool> has_prev(n, false);
    for (int i = 0; i < n; ++i)
        if (next[i] >= 0 && prev[next[i]] == i) {
            link[i] = next[i];
            has_prev[next[i]] = true;
        }
    std::vector<std::vector<int>> chains;
    std::vector<bool> used(n, false);
    const auto follow = [&](int start) {
        std::vector<int> chain;
        for (int k = start; k >= 0 && !used[k]; k = link[k]) {
            used[k] = true;
            chain.push_back(k);
        }
        chains.push_back(std::move(chain));
    };
    for (int i = 0; i < n; ++i)
        if (!has_prev[i])
            follow(i);
    for (int i = 0; i < n; ++i)  // closed loops, which straight pieces should not form
        if (!used[i])
            follow(i);
    return chains;
}

// Grey value at a sub-pixel position (bilinear), or -1 outside the image.
double sample(const cv::Mat& gray, double x, double y)
{
    if (!(x >= 0.0 && y >= 0.0 && x <= gray.cols - 1.0 && y <= gray.rows - 1.0))
        return -1.0;
    const int x0 = std::min(static_cast<int>(x), gray.cols - 2 < 0 ? 0 : gray.cols - 2);
    const int y0 = std::min(static_cast<int>(y), gray.rows - 2 < 0 ? 0 : gray.rows - 2);
    const double fx = x - x0, fy = y - y0;
    const uchar* r0 = gray.ptr<uchar>(y0);
    const uchar* r1 = gray.ptr<uchar>(std::min(y0 + 1, gray.rows - 1));
    const int x1 = std::min(x0 + 1, gray.cols - 1);
    return (1 - fy) * ((1 - fx) * r0[x0] + fx * r0[x1]) + fy * ((1 - fx) * r1[x0] + fx * r1[x1]);
}

struct EdgeHit {
    cv::Point2d point;
    double slope = 0.0;  // signed brightness step per pixel across the edge
};

// The steepest brightness step along the normal through `p` within
// `reach` pixels, to a fraction of a pixel; averaged over three profiles
// `spread` apart along the edge.
std::optional<EdgeHit> locate_edge(const cv::Mat& gray, cv::Point2d p, cv::Point2d normal, double reach,
                                   double spread)
{
    constexpr double step = 0.5;
    const cv::Point2d tangent(-normal.y, normal.x);
    const int count = static_cast<int>(std::ceil(reach / step));
    std::vector<double> slope(2 * count + 1, 0.0);
    for (int k = -count; k <= count; ++k) {
        double sum = 0.0;
        for (int o = -1; o <= 1; ++o) {
            const cv::Point2d q = p + normal * (k * step) + tangent * (o * spread);
            const double hi = sample(gray, q.x + normal.x * 0.5, q.y + normal.y * 0.5);
            const double lo = sample(gray, q.x - normal.x * 0.5, q.y - normal.y * 0.5);
            if (hi < 0.0 || lo < 0.0)
                return std::nullopt;
            sum += hi - lo;
        }
        slope[k + count] = sum / 3.0;
    }
    int best = 0;
    for (int k = 1; k < static_cast<int>(slope.size()); ++k)
        if (std::abs(slope[k]) > std::abs(slope[best]))
            best = k;
    if (best == 0 || best == static_cast<int>(slope.size()) - 1)
        return std::nullopt;  // the steepest step lies at the window's edge: not this edge
    const double a = std::abs(slope[best - 1]), b = std::abs(slope[best]), c = std::abs(slope[best + 1]);
    const double curvature = a - 2.0 * b + c;
    const double offset = curvature < 0.0 ? 0.5 * (a - c) / curvature : 0.0;
    return EdgeHit{p + normal * ((best - count + std::clamp(offset, -0.5, 0.5)) * step), slope[best]};
}

// Drops the points that lie off a smooth curve through the others (a
// parabola across the edge's direction), twice.
std::vector<cv::Point2d> without_strays(std::vector<cv::Point2d> pts, double floor_px)
{
    for (int round = 0; round < 2 && pts.size() >= 5; ++round) {
        const FittedLine line = fit_line(pts);
        const cv::Point2d normal(-line.direction.y, line.direction.x);
        const int n = static_cast<int>(pts.size());
        cv::Mat a(n, 3, CV_64F), b(n, 1, CV_64F);
        for (int i = 0; i < n; ++i) {
            const double s = (pts[i] - line.centroid).dot(line.direction) / std::max(line.length, 1.0);
            a.at<double>(i, 0) = 1.0, a.at<double>(i, 1) = s, a.at<double>(i, 2) = s * s;
            b.at<double>(i) = (pts[i] - line.centroid).dot(normal);
        }
        cv::Mat coeff;
        if (!cv::solve(a, b, coeff, cv::DECOMP_SVD))
            break;
        const cv::Mat res = cv::abs(a * coeff - b);
        std::vector<double> sorted(res.begin<double>(), res.end<double>());
        std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
        const double limit = std::max(floor_px, 4.0 * 1.4826 * sorted[n / 2]);
        std::vector<cv::Point2d> kept;
        for (int i = 0; i < n; ++i)
            if (res.at<double>(i) <= limit)
                kept.push_back(pts[i]);
        if (kept.size() == pts.size())
            break;
        pts = std::move(kept);
    }
    return pts;
}

}  // namespace

FittedLine fit_line(const std::vector<cv::Point2d>& points)
{
    FittedLine line;
    if (points.empty())
        return line;
    for (const cv::Point2d& p : points)
        line.centroid += p;
    line.centroid *= 1.0 / static_cast<double>(points.size());
    double a = 0, b = 0, c = 0;
    for (const cv::Point2d& p : points) {
        const cv::Point2d d = p - line.centroid;
        a += d.x * d.x, b += d.x * d.y, c += d.y * d.y;
    }
    const double angle = 0.5 * std::atan2(2.0 * b, a - c);
    line.direction = {std::cos(angle), std::sin(angle)};
    if (line.direction.dot(points.back() - points.front()) < 0.0)
        line.direction = -line.direction;
    const cv::Point2d normal(-line.direction.y, line.direction.x);
    double lo = 0.0, hi = 0.0, squares = 0.0;
    for (const cv::Point2d& p : points) {
        const cv::Point2d d = p - line.centroid;
        lo = std::min(lo, d.dot(line.direction));
        hi = std::max(hi, d.dot(line.direction));
        squares += d.dot(normal) * d.dot(normal);
    }
    line.length = hi - lo;
    line.rms = std::sqrt(squares / static_cast<double>(points.size()));
    return line;
}

std::vector<PhotoEdge> detect_edges(const cv::Mat& photo, const EdgeDetectionOptions& options,
                                    const std::function<bool()>& cancelled)
{
    if (photo.empty())
        return {};
    cv::Mat gray;
    if (photo.channels() == 3)
        cv::cvtColor(photo, gray, cv::COLOR_BGR2GRAY);
    else if (photo.channels() == 4)
        cv::cvtColor(photo, gray, cv::COLOR_BGRA2GRAY);
    else
        gray = photo;
    if (gray.depth() != CV_8U)
        gray.convertTo(gray, CV_8U);
    const double scale =
        std::min(1.0, static_cast<double>(options.detection_side) / std::max(gray.cols, gray.rows));
    cv::Mat reduced = gray;
    if (scale < 1.0)
        cv::resize(gray, reduced, cv::Size(), scale, scale, cv::INTER_AREA);
    if (cancelled && cancelled())
        return {};

    std::vector<cv::Vec4f> raw;
    cv::createLineSegmentDetector(cv::LSD_REFINE_STD)->detect(reduced, raw);
    if (cancelled && cancelled())
        return {};
    std::vector<Segment> segments;
    for (const cv::Vec4f& v : raw) {
        Segment s{{v[0], v[1]}, {v[2], v[3]}, {}, 0.0};
        s.length = cv::norm(s.b - s.a);
        if (s.length < options.min_segment_px)
            continue;
        s.u = (s.b - s.a) * (1.0 / s.length);
        segments.push_back(s);
    }
    const std::vector<std::vector<int>> chains = join_segments(segments);
    if (cancelled && cancelled())
        return {};

    // Reduced pixel centres to original pixel centres.
    const auto full = [scale](cv::Point2d p) { return (p + cv::Point2d(0.5, 0.5)) * (1.0 / scale) - cv::Point2d(0.5, 0.5); };
    const double reach = std::max(2.5, 1.5 / scale + 1.0);
    const double spread = std::max(1.0, 0.5 / scale);
    std::vector<PhotoEdge> edges;
    for (const std::vector<int>& chain : chains) {
        double total = 0.0;
        for (int k : chain)
            total += segments[k].length;
        const double spacing = std::max(options.point_spacing, total / options.max_points);
        std::vector<EdgeHit> hits;
        for (int k : chain) {
            const Segment& s = segments[k];
            const int count = std::max(1, static_cast<int>(s.length / spacing));
            const cv::Point2d normal(-s.u.y, s.u.x);
            for (int i = 0; i < count; ++i) {
                const double t = (i + 0.5) / count;
                if (const auto hit = locate_edge(gray, full(s.a + (s.b - s.a) * t), normal, reach, spread))
                    hits.push_back(*hit);
            }
        }
        // One edge has one direction of brightness step, and a clear one.
        int positive = 0;
        std::vector<double> strength;
        for (const EdgeHit& h : hits) {
            positive += h.slope > 0.0;
            strength.push_back(std::abs(h.slope));
        }
        if (hits.size() < 3)
            continue;
        std::nth_element(strength.begin(), strength.begin() + strength.size() / 2, strength.end());
        const double typical = strength[strength.size() / 2];
        const bool rising = 2 * positive >= static_cast<int>(hits.size());
        std::vector<cv::Point2d> pts;
        for (const EdgeHit& h : hits)
            if ((h.slope > 0.0) == rising && std::abs(h.slope) >= std::max(2.0, 0.3 * typical))
                pts.push_back(h.point);
        pts = without_strays(std::move(pts), std::max(1.0, 0.5 / scale));
        if (pts.size() < 3)
            continue;
        edges.push_back(PhotoEdge{std::move(pts), static_cast<int>(chain.size())});
    }
    std::sort(edges.begin(), edges.end(), [](const PhotoEdge& a, const PhotoEdge& b) { return a.length() > b.length(); });
    return edges;
}

}  // namespace trevanox
