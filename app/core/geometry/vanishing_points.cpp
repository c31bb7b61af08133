/*
 * Fits the image point through which a set of edges runs, working on homogeneous unit vectors so
 * that a point at infinity needs no special case. A fit starts from the caller's point and from
 * the meeting points of the longest edges. Each start goes through reweighted rounds that mute
 * outliers, then a plain least-squares fit over the inliers, which also yields noise and
 * covariance. The result supported by the greatest edge length wins. Both stages share one damped
 * solver, which moves the point along two tangents of the unit sphere and differentiates the
 * residuals numerically.
 */
#include "core/geometry/vanishing_points.h"

#include <algorithm>
#include <cmath>

namespace trevanox {

namespace {

// A zero vector comes back unchanged instead of being divided by zero, so the result has unit
// length only for non-zero input.
cv::Vec3d unit(const cv::Vec3d& v)
{
    const double n = cv::norm(v);
    return n > 0.0 ? v / n : v;
}

// Two unit vectors perpendicular to v and to each other.
void tangent_basis(const cv::Vec3d& v, cv::Vec3d& e1, cv::Vec3d& e2)
{
    // The axis must not be parallel to v, or the cross product vanishes. For a unit v with |v[0]|
    // of 0.6 or more, |v[1]| is at most 0.8, so the y axis is far enough away.
    const cv::Vec3d axis = std::abs(v[0]) < 0.6 ? cv::Vec3d(1, 0, 0) : cv::Vec3d(0, 1, 0);
    e1 = unit(v.cross(axis));
    e2 = v.cross(e1);
}

// Takes the upper of the two middle values for an even count: 1, -2, 3, -4 gives 3. Works on a
// copy because nth_element reorders its range.
double median_abs(const std::vector<double>& values)
{
    std::vector<double> a;
    a.reserve(values.size());
    for (double v : values)
        a.push_back(std::abs(v));
    if (a.empty())
        return 0.0;
    std::nth_element(a.begin(), a.begin() + a.size() / 2, a.end());
    return a[a.size() / 2];
}

// Holds references, so the edges, index list and frame must outlive it. Residuals, weights and
// Jacobian rows all follow the order of `used`, not that of `edges`.
struct Solver {
    const std::vector<EdgeLine>& edges;
    const std::vector<int>& used;
    const ImageFrame& frame;

    std::vector<double> residuals(const cv::Vec3d& v) const
    {
        std::vector<double> r;
        r.reserve(used.size());
        for (int i : used)
            r.push_back(vanishing_residual(edges[i], v, frame));
        return r;
    }

    static double cost(const std::vector<double>& r, const std::vector<double>& w)
    {
        double s = 0.0;
        for (std::size_t i = 0; i < r.size(); ++i)
            s += w[i] * r[i] * r[i];
        return s;
    }

    // Jacobian of the residuals along the tangents of v (numeric).
    cv::Mat jacobian(const cv::Vec3d& v) const
    {
        cv::Vec3d e[2];
        tangent_basis(v, e[0], e[1]);
        constexpr double h = 1e-7;
        cv::Mat j(static_cast<int>(used.size()), 2, CV_64F);
        for (int c = 0; c < 2; ++c) {
            // Both shifted points are brought back to unit length, so the difference is taken on
            // the sphere, where the solver's own steps also end.
            const std::vector<double> hi = residuals(unit(v + h * e[c]));
            const std::vector<double> lo = residuals(unit(v - h * e[c]));
            for (int row = 0; row < j.rows; ++row)
                j.at<double>(row, c) = (hi[row] - lo[row]) / (2.0 * h);
        }
        return j;
    }

    // Damped Gauss-Newton steps on the weighted cost; returns the new point.
    cv::Vec3d minimise(cv::Vec3d v, const std::vector<double>& w, int steps) const
    {
        double lambda = 1e-6;
        std::vector<double> r = residuals(v);
        double current = cost(r, w);
        for (int s = 0; s < steps; ++s) {
            const cv::Mat j = jacobian(v);
            cv::Matx22d a = cv::Matx22d::zeros();
            cv::Vec2d g(0, 0);
            for (int row = 0; row < j.rows; ++row) {
                const double j0 = j.at<double>(row, 0), j1 = j.at<double>(row, 1);
                // The normal matrix is symmetric, so the loop sums its upper triangle and the
                // lower entry is copied afterwards.
                a(0, 0) += w[row] * j0 * j0, a(0, 1) += w[row] * j0 * j1, a(1, 1) += w[row] * j1 * j1;
                g[0] += w[row] * j0 * r[row], g[1] += w[row] * j1 * r[row];
            }
            a(1, 0) = a(0, 1);
            cv::Vec3d e[2];
            tangent_basis(v, e[0], e[1]);
            bool improved = false;
            for (int tries = 0; tries < 12 && !improved; ++tries) {
                cv::Matx22d damped = a;
                // A larger lambda shortens the step and turns it towards the downhill direction of
                // the cost; a small one leaves nearly a pure Gauss-Newton step.
                damped(0, 0) *= 1.0 + lambda, damped(1, 1) *= 1.0 + lambda;
                cv::Vec2d delta;
                if (!cv::solve(damped, -g, delta, cv::DECOMP_SVD))
                    return v;
                const cv::Vec3d next = unit(v + delta[0] * e[0] + delta[1] * e[1]);
                std::vector<double> rn = residuals(next);
                const double c = cost(rn, w);
                // An equal cost is accepted too, so a point already at the minimum counts as
                // settled instead of using up all the tries.
                if (c <= current) {
                    const bool settled = current - c <= 1e-14 * std::max(current, 1e-300);
                    v = next, r = std::move(rn), current = c;
                    lambda = std::max(1e-9, lambda / 10.0);
                    improved = true;
                    if (settled)
                        return v;
                } else {
                    // A rejected step leaves v and r as they were; only the damping grows before
                    // the next try. After 12 rejections the outer loop ends with the last accepted
                    // point.
                    lambda *= 10.0;
                }
            }
            if (!improved)
                break;
        }
        return v;
    }
};

}  // namespace

std::optional<cv::Point2d> ImageFrame::pixels(const cv::Vec3d& v) const
{
    if (std::abs(v[2]) < 1e-12)
        return std::nullopt;
    return center + cv::Point2d(v[0] / v[2], v[1] / v[2]) * scale;
}

cv::Vec3d ImageFrame::homogeneous(cv::Point2d p) const
{
    const cv::Point2d n = normalised(p);
    return unit(cv::Vec3d(n.x, n.y, 1.0));
}

cv::Vec3d VanishingFit::moved(double a, double b) const
{
    return unit(point + a * tangent[0] + b * tangent[1]);
}

double vanishing_residual(const EdgeLine& edge, const cv::Vec3d& v, const ImageFrame& frame)
{
    const cv::Point2d m = frame.normalised(edge.centroid);
    // This is the direction from the centroid to v, multiplied by v[2]. Nothing is divided by
    // v[2], so for a point at infinity it is simply (v[0], v[1]).
    const cv::Point2d w(v[0] - m.x * v[2], v[1] - m.y * v[2]);
    const double length = std::hypot(w.x, w.y);
    if (!(length > 0.0))
        return 0.0;
    double s = (edge.direction.x * w.y - edge.direction.y * w.x) / length;
    // Negating v or reversing the edge flips both the sine and this dot product, so the residual
    // does not depend on either arbitrary sign.
    if (edge.direction.dot(w) < 0.0)
        s = -s;
    // With a sine of 0.01, a length of 60 and 48 points, the residual is 0.01 × 60 × 2 = 1.2
    // pixels.
    return s * edge.length * std::sqrt(edge.points / 12.0);
}

double vanishing_angle(const EdgeLine& edge, const cv::Vec3d& v, const ImageFrame& frame)
{
    const cv::Point2d m = frame.normalised(edge.centroid);
    const cv::Point2d w(v[0] - m.x * v[2], v[1] - m.y * v[2]);
    const double length = std::hypot(w.x, w.y);
    if (!(length > 0.0))
        return 0.0;
    // Rounding can push the quotient just above 1, where asin would return NaN.
    return std::asin(std::min(1.0, std::abs(edge.direction.x * w.y - edge.direction.y * w.x) / length));
}

namespace {

// Longest candidate edges whose meeting points start further fits.
constexpr std::size_t kStartEdges = 5;

// The robust fit from one starting point.
std::optional<VanishingFit> fit_from(const std::vector<EdgeLine>& edges, const std::vector<int>& candidates,
                                     const cv::Vec3d& start, const ImageFrame& frame)
{
    cv::Vec3d v = unit(start);
    // Tukey's biweight, its scale from the median residual.
    std::vector<double> w(candidates.size(), 1.0);
    {
        const Solver robust{edges, candidates, frame};
        for (int round = 0; round < 12; ++round) {
            const std::vector<double> r = robust.residuals(v);
            // The factor 1.4826 turns a median absolute residual into a standard deviation for
            // normal noise. The floor keeps c above zero when the edges fit perfectly.
            const double sigma = std::max(1.4826 * median_abs(r), 1e-3);
            const double c = 4.685 * sigma;
            for (std::size_t i = 0; i < r.size(); ++i) {
                const double u = r[i] / c;
                // An edge at half the cutoff gets 0.75² = 0.5625; from the cutoff outwards it has
                // no influence in this round, though it may regain some later.
                w[i] = std::abs(u) < 1.0 ? (1.0 - u * u) * (1.0 - u * u) : 0.0;
            }
            // A few steps are enough here, since the weights are recomputed from the new point in
            // the next round.
            const cv::Vec3d next = robust.minimise(v, w, 5);
            const double change = cv::norm(next - v);
            v = next;
            if (change < 1e-12)
                break;
        }
    }
    // Plain least squares over the edges within 2.5 σ.
    const Solver all{edges, candidates, frame};
    const std::vector<double> r = all.residuals(v);
    const double sigma = std::max(1.4826 * median_abs(r), 1e-3);
    VanishingFit fit;
    for (std::size_t i = 0; i < r.size(); ++i)
        if (std::abs(r[i]) <= 2.5 * sigma)
            fit.inliers.push_back(candidates[i]);
    // The point has two degrees of freedom, so three edges are the least that leave one for the
    // noise, which is divided by the count minus two.
    if (fit.inliers.size() < 3)
        return std::nullopt;
    const Solver inliers{edges, fit.inliers, frame};
    const std::vector<double> ones(fit.inliers.size(), 1.0);
    v = inliers.minimise(v, ones, 30);
    const std::vector<double> rf = inliers.residuals(v);
    double squares = 0.0;
    for (double x : rf)
        squares += x * x;
    fit.noise_px = std::sqrt(squares / static_cast<double>(rf.size() - 2));
    fit.point = v;
    tangent_basis(v, fit.tangent[0], fit.tangent[1]);
    const cv::Mat j = inliers.jacobian(v);
    cv::Matx22d jtj = cv::Matx22d::zeros();
    for (int row = 0; row < j.rows; ++row) {
        const double j0 = j.at<double>(row, 0), j1 = j.at<double>(row, 1);
        jtj(0, 0) += j0 * j0, jtj(0, 1) += j0 * j1, jtj(1, 1) += j1 * j1;
    }
    jtj(1, 0) = jtj(0, 1);
    const double det = jtj(0, 0) * jtj(1, 1) - jtj(0, 1) * jtj(1, 0);
    // A singular matrix means the edges leave the point undetermined in some direction, so no
    // covariance exists. The negated comparison also rejects NaN.
    if (!(det > 0.0) || !std::isfinite(det))
        return std::nullopt;
    // The Jacobian builds its tangents from the same v, so this covariance refers to exactly the
    // basis stored in the fit.
    fit.covariance = jtj.inv() * (fit.noise_px * fit.noise_px);
    return fit;
}

// How much of the candidates' length runs through the fitted point.
double support_length(const std::vector<EdgeLine>& edges, const VanishingFit& fit)
{
    double length = 0.0;
    for (int i : fit.inliers)
        length += edges[i].length;
    return length;
}

}  // namespace

std::optional<VanishingFit> fit_vanishing_point(const std::vector<EdgeLine>& edges, const std::vector<int>& candidates,
                                                const cv::Vec3d& start, const ImageFrame& frame)
{
    if (candidates.size() < 3)
        return std::nullopt;
    // The robust fit keeps the edges that agree with its start. Starting from
    // the clicked sides alone, a click or two off can make the many short
    // edges agree among themselves and drop the long ones, which tell the
    // most; so the meeting points of the longest edges start fits too, and
    // the point that the greatest length of edges runs through is taken.
    std::vector<cv::Vec3d> starts{unit(start)};
    std::vector<int> longest = candidates;
    // Five edges give at most ten pairs, so no more than eleven fits are run.
    const std::size_t k = std::min(kStartEdges, longest.size());
    std::partial_sort(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(k), longest.end(),
                      [&](int a, int b) { return edges[a].length > edges[b].length; });
    const auto line_of = [&](const EdgeLine& e) {
        // The cross product of two homogeneous points is the line through them; crossing two such
        // lines gives their meeting point, even when they are parallel.
        return frame.homogeneous(e.centroid).cross(frame.homogeneous(e.centroid + e.direction * e.length));
    };
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = a + 1; b < k; ++b) {
            cv::Vec3d meet = line_of(edges[longest[a]]).cross(line_of(edges[longest[b]]));
            // Two edges on the same line have no single meeting point and give a zero vector.
            if (!(cv::norm(meet) > 0.0))
                continue;
            // A homogeneous point and its negative are the same point; this keeps the starts in
            // the half-space of the given one.
            if (meet.dot(start) < 0.0)
                meet = -meet;
            starts.push_back(unit(meet));
        }
    std::optional<VanishingFit> best;
    double best_length = 0.0;
    for (const cv::Vec3d& s : starts) {
        std::optional<VanishingFit> fit = fit_from(edges, candidates, s, frame);
        if (!fit)
            continue;
        const double length = support_length(edges, *fit);
        // On equal lengths the earlier fit stays, so the caller's own start takes precedence.
        if (!best || length > best_length) {
            best_length = length;
            best = std::move(fit);
        }
    }
    return best;
}

}  // namespace trevanox
