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

// One end of a segment: its point and the direction pointing out of the
// segment there.
struct SegmentEnd {
    cv::Point2d point;
    cv::Point2d outward;
};

SegmentEnd end_of(const Segment& s, int end)
{
    return end == 1 ? SegmentEnd{s.b, s.u} : SegmentEnd{s.a, -s.u};
}

// Whether segment j, entered at its end `ej`, continues segment i beyond its
// end `ei`, and how well (lower is better; negative when it does not). The
// detector orients each segment by the side its darker neighbour lies on;
// a straight line whose contrast changes sign along it (a row of a
// chessboard, a frame in front of a changing background) comes as pieces of
// both orientations, which join as well.
double continuation(const Segment& i, int ei, const Segment& j, int ej)
{
    const SegmentEnd from = end_of(i, ei), to = end_of(j, ej);
    const cv::Point2d onward = -to.outward;  // j's direction away from the joint
    // Pieces of opposite contrast meet where the line crosses a change of
    // the shades beside it; they join only when they nearly touch and run
    // on almost exactly, since an edge of another object may end where one
    // of this line begins.
    const bool same_contrast = (ei == 1) != (ej == 1);
    const double max_turn_cos = same_contrast ? 0.9975 : 0.9997;  // about 4 and 1.4 degrees
    if (from.outward.dot(onward) < max_turn_cos)
        return -1.0;
    const cv::Point2d step = to.point - from.point;
    const double along = step.dot(from.outward);
    const double shorter = std::min(i.length, j.length);
    const double max_gap = same_contrast ? shorter : std::min(0.25 * shorter, 6.0);
    if (along < -2.0 || along > max_gap)
        return -1.0;
    const double tolerance = same_contrast ? 1.5 + 0.02 * std::max(along, 0.0) : 1.0;
    const double lateral = std::max(std::abs(cross(from.outward, step)), std::abs(cross(onward, step)));
    if (lateral > tolerance)
        return -1.0;
    return std::max(along, 0.0) + 5.0 * lateral;
}

// A segment in a chain and whether it is walked from b to a.
struct ChainPiece {
    int segment;
    bool reversed;
};

// Chains of segments that continue each other: each end takes its best
// partner when that partner takes it back.
std::vector<std::vector<ChainPiece>> join_segments(const std::vector<Segment>& segments)
{
    const int n = static_cast<int>(segments.size());
    // Per end (2 i + end): the best partner end, and the link once mutual.
    std::vector<int> best(2 * n, -1), link(2 * n, -1);
    std::vector<double> best_score(2 * n, 1e300);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int ei = 0; ei < 2; ++ei)
                for (int ej = 0; ej < 2; ++ej) {
                    const double score = continuation(segments[i], ei, segments[j], ej);
                    if (score < 0.0)
                        continue;
                    const int a = 2 * i + ei, b = 2 * j + ej;
                    if (score < best_score[a])
                        best_score[a] = score, best[a] = b;
                    if (score < best_score[b])
                        best_score[b] = score, best[b] = a;
                }
    for (int e = 0; e < 2 * n; ++e)
        if (best[e] >= 0 && best[best[e]] == e)
            link[e] = best[e];
    std::vector<std::vector<ChainPiece>> chains;
    std::vector<bool> used(n, false);
    // Walks from segment `start`, entered at its end `entry`, out of its other end.
    const auto follow = [&](int start, int entry) {
        std::vector<ChainPiece> chain;
        for (int k = start, in = entry; k >= 0 && !used[k];) {
            used[k] = true;
            chain.push_back({k, in == 1});
            const int out = link[2 * k + (1 - in)];
            k = out < 0 ? -1 : out / 2;
            in = out < 0 ? 0 : out % 2;
        }
        chains.push_back(std::move(chain));
    };
    // Chains start where a piece's first end is free, so that a chain of
    // pieces of one contrast runs in the pieces' own direction.
    for (int i = 0; i < n; ++i)
        if (!used[i] && link[2 * i] < 0)
            follow(i, 0);
    for (int i = 0; i < n; ++i)
        if (!used[i] && link[2 * i + 1] < 0)
            follow(i, 1);
    for (int i = 0; i < n; ++i)  // closed loops, which straight pieces should not form
        if (!used[i])
            follow(i, 0);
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

PhotoEdges find_photo_edges(const cv::Mat& photo, const std::function<bool()>& cancelled)
{
    PhotoEdges out;
    out.size = photo.size();
    for (PhotoEdge& e : detect_edges(photo, {}, cancelled))
        out.edges.push_back(std::move(e.points));
    return out;
}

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
    const std::vector<std::vector<ChainPiece>> chains = join_segments(segments);
    if (cancelled && cancelled())
        return {};

    // Reduced pixel centres to original pixel centres.
    const auto full = [scale](cv::Point2d p) { return (p + cv::Point2d(0.5, 0.5)) * (1.0 / scale) - cv::Point2d(0.5, 0.5); };
    const double reach = std::max(2.5, 1.5 / scale + 1.0);
    const double spread = std::max(1.0, 0.5 / scale);
    std::vector<PhotoEdge> edges;
    for (const std::vector<ChainPiece>& chain : chains) {
        double total = 0.0;
        for (const ChainPiece& piece : chain)
            total += segments[piece.segment].length;
        const double spacing = std::max(options.point_spacing, total / options.max_points);
        // The brightness step is measured across each piece's own direction,
        // whose darker side the detector keeps on the same hand for every
        // piece: one sign for all of them.
        std::vector<EdgeHit> hits;
        for (const ChainPiece& piece : chain) {
            const Segment& s = segments[piece.segment];
            const int count = std::max(1, static_cast<int>(s.length / spacing));
            const cv::Point2d normal(-s.u.y, s.u.x);
            for (int i = 0; i < count; ++i) {
                const double t = piece.reversed ? 1.0 - (i + 0.5) / count : (i + 0.5) / count;
                if (const auto hit = locate_edge(gray, full(s.a + (s.b - s.a) * t), normal, reach, spread))
                    hits.push_back(*hit);
            }
        }
        // A clear step, on each piece's same hand.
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
