/*
 * Estimates the division model's k1, and on request its centre, from points marked along lines
 * that are straight in reality. LineSet measures how far the points stay from straight lines under
 * given parameters, and everything else works on these residuals. fit_division_lines first
 * searches k1 about the photograph's middle, then tries to free the centre and keeps that only if
 * the data support it. F tests and the parameters' covariance then decide the verdict, and an
 * otherwise accepted model must also pass LensCorrection's own preparation. lens_fit_reason turns
 * the verdict into a message for the user.
 */
#include "core/lens/lens_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/format.h"
#include "core/lens/lens_model.h"
#include "core/text.h"

namespace trevanox {

namespace {

// The search range of k1: beyond |k1| = 1 the model folds over a photograph
// whose corners lie at the normalised radius 1.
constexpr double kMaxDivisionK = 0.9;
// Also the half-width of the interval that best_k refines, so a finer step narrows that search as
// well.
constexpr double kScanStep = 0.005;
// Lines needed for the cluster-robust covariance to be trusted.
constexpr int kMinLinesForRobustCovariance = 10;

// Parameters of the division model: k1 and the centre (original pixels).
struct Params {
    // Multiplies the squared distance from the centre divided by the squared radius, so it has no
    // unit and does not depend on the image size.
    double k = 0.0;
    cv::Point2d c;
};

// The lines and how their points' distances from their best straight lines
// follow the model's parameters.
class LineSet {
public:
    // Every line must hold at least one point, because best_line divides by their number and
    // residuals reads both ends. fit_division_lines passes only lines of three or more.
    LineSet(std::vector<std::vector<cv::Point2d>> lines, double radius) : lines_(std::move(lines)), radius_(radius)
    {
        for (const auto& line : lines_) {
            count_ += static_cast<int>(line.size());
            normals_.push_back(best_line(line).second);  // fixes each line's sign of distance
        }
    }

    int points() const { return count_; }
    std::vector<int> sizes() const
    {
        std::vector<int> out;
        for (const auto& line : lines_)
            out.push_back(static_cast<int>(line.size()));
        return out;
    }
    int lines() const { return static_cast<int>(lines_.size()); }

    // Signed distances of the undistorted points from each line's best
    // straight line, scaled back by the ratio of the line's chord before and
    // after the correction (merely shrinking the picture straightens nothing).
    void residuals(const Params& p, std::vector<double>& out) const
    {
        out.clear();
        out.reserve(count_);
        const double inv_r2 = 1.0 / (radius_ * radius_);
        std::vector<cv::Point2d> pts;
        for (std::size_t l = 0; l < lines_.size(); ++l) {
            const auto& line = lines_[l];
            pts.clear();
            for (const cv::Point2d& q : line) {
                const cv::Point2d d = q - p.c;
                // The undistorted position, c + d / (1 + k r²). With k = -0.1 and a radius of
                // 1000, a point 500 px from the centre has r² = 0.25 and moves out to 500 / 0.975
                // = 512.8 px.
                pts.push_back(p.c + d * (1.0 / (1.0 + p.k * (d.x * d.x + d.y * d.y) * inv_r2)));
            }
            auto [mean, normal] = best_line(pts);
            // A fitted normal may point to either side. Without a fixed side the residuals could
            // change sign between two nearby parameter sets, and the differences taken in jacobian
            // would be meaningless.
            if (normal.dot(normals_[l]) < 0.0)
                normal = -normal;
            const double chord_before = cv::norm(line.back() - line.front());
            const double chord_after = cv::norm(pts.back() - pts.front());
            // If the chord has shrunk to nothing there is no ratio to take, and the distances stay
            // unscaled.
            const double scale = chord_after > 0.0 ? chord_before / chord_after : 1.0;
            for (const cv::Point2d& q : pts)
                out.push_back(normal.dot(q - mean) * scale);
        }
    }

    double sum_of_squares(const Params& p) const
    {
        std::vector<double> r;
        residuals(p, r);
        double s = 0.0;
        for (double v : r)
            s += v * v;
        return s;
    }

private:
    // Mean and unit normal of the total-least-squares line.
    static std::pair<cv::Point2d, cv::Point2d> best_line(const std::vector<cv::Point2d>& pts)
    {
        cv::Point2d mean(0, 0);
        for (const cv::Point2d& q : pts)
            mean += q;
        mean *= 1.0 / static_cast<double>(pts.size());
        double a = 0, b = 0, c = 0;
        for (const cv::Point2d& q : pts) {
            const cv::Point2d d = q - mean;
            a += d.x * d.x;
            b += d.x * d.y;
            c += d.y * d.y;
        }
        // Direction of the largest spread; the normal is perpendicular to it.
        const double angle = 0.5 * std::atan2(2.0 * b, a - c);
        // For points along a horizontal line b and c are 0, the angle is 0 and the normal is (0,
        // 1).
        return {mean, cv::Point2d(-std::sin(angle), std::cos(angle))};
    }

    std::vector<std::vector<cv::Point2d>> lines_;
    std::vector<cv::Point2d> normals_;
    double radius_;
    int count_ = 0;
};

// k1 about a fixed centre: a coarse scan over the whole range (the sum of
// squares can have several minima), then a golden-section search.
double best_k(const LineSet& set, cv::Point2d center)
{
    const auto ss = [&](double k) { return set.sum_of_squares({k, center}); };
    double best = 0.0;
    double best_value = ss(0.0);
    // Rounding to the nearest integer keeps the division's floating-point error from losing a
    // step: 0.9 / 0.005 gives 180, hence 361 samples from -0.9 to 0.9.
    const int steps = static_cast<int>(std::lround(kMaxDivisionK / kScanStep));
    for (int i = -steps; i <= steps; ++i) {
        const double k = i * kScanStep;
        if (const double v = ss(k); v < best_value)
            best_value = v, best = k;
    }
    // The minimum is sought between the neighbours of the best sample, without leaving the allowed
    // range.
    double lo = std::max(-kMaxDivisionK, best - kScanStep);
    double hi = std::min(kMaxDivisionK, best + kScanStep);
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    double fa = ss(a), fb = ss(b);
    // Each pass cuts the interval to 0.618 of its width and reuses one of the two inner values, so
    // it costs one new evaluation. From a width of 0.01 the limit of 1e-12 is reached after about
    // 48 passes.
    for (int i = 0; i < 80 && hi - lo > 1e-12; ++i) {
        if (fa < fb) {
            hi = b, b = a, fb = fa;
            a = hi - g * (hi - lo), fa = ss(a);
        } else {
            lo = a, a = b, fa = fb;
            b = lo + g * (hi - lo), fb = ss(b);
        }
    }
    const double k = (lo + hi) / 2.0;
    // The refined value has to beat the best sample. As k1 = 0 was the first candidate, the result
    // never fits worse than no correction.
    return ss(k) < best_value ? k : best;
}

// Jacobian of the residuals by central differences: k1, then optionally the centre.
cv::Mat jacobian(const LineSet& set, const Params& p, bool with_center, double radius)
{
    // The column order k1, centre x, centre y is relied on by refine_with_center when it applies
    // its step and by fit_division_lines when it reads the covariance.
    const int n = with_center ? 3 : 1;
    cv::Mat j(set.points(), n, CV_64F);
    std::vector<double> lo, hi;
    for (int col = 0; col < n; ++col) {
        Params a = p, b = p;
        double h = 0.0;
        if (col == 0) {
            h = 1e-5;
            a.k -= h, b.k += h;
        } else {
            // The centre's step grows with the image: a radius of 2500 px gives 0.25 px.
            h = 1e-4 * radius;
            (col == 1 ? a.c.x : a.c.y) -= h;
            (col == 1 ? b.c.x : b.c.y) += h;
        }
        set.residuals(a, lo);
        set.residuals(b, hi);
        for (int row = 0; row < set.points(); ++row)
            j.at<double>(row, col) = (hi[row] - lo[row]) / (2.0 * h);
    }
    return j;
}

// Covariance of the parameters. The points along one line are not
// independent (an edge measured in the photograph wavers as a whole), so
// with enough lines the cluster-robust estimate, which takes each line's
// residuals as one measurement, is used where it is larger than the plain
// one (noise variance times (JᵀJ)⁻¹). Empty when singular.
cv::Mat covariance(const LineSet& set, const Params& p, bool with_center, double radius, double noise_variance)
{
    const cv::Mat j = jacobian(set, p, with_center, radius);
    cv::Mat bread;
    // With SVD, invert returns the ratio of the smallest to the largest singular value, so 0 marks
    // a singular matrix.
    if (cv::invert(j.t() * j, bread, cv::DECOMP_SVD) <= 0.0)
        return {};
    // A nearly singular matrix can still yield a pseudo-inverse. Its product with the original
    // then differs from the identity, which is tested here on the entry for k1.
    const cv::Mat check = (j.t() * j) * bread;
    if (std::abs(check.at<double>(0, 0) - 1.0) > 1e-6)
        return {};
    cv::Mat plain = bread * noise_variance;
    if (set.lines() < kMinLinesForRobustCovariance)
        return plain;
    std::vector<double> r;
    set.residuals(p, r);
    cv::Mat meat = cv::Mat::zeros(j.cols, j.cols, CV_64F);
    int row = 0;
    for (int size : set.sizes()) {
        cv::Mat score = cv::Mat::zeros(j.cols, 1, CV_64F);
        // `row` runs on across the lines, so sizes() must list them in the order in which
        // residuals() writes their points.
        for (int k = 0; k < size; ++k, ++row)
            score += j.row(row).t() * r[row];
        meat += score * score.t();
    }
    // A correction for the finite number of lines: with 10 lines the estimate is raised by 10 / 9.
    const double g = set.lines();
    cv::Mat robust = bread * meat * bread * (g / (g - 1.0));
    // Finds the largest ratio of plain to robust variance, at least 1. If one parameter has 4e-6
    // plain and 1e-6 robust, the whole matrix is multiplied by 4 or more, which keeps the
    // correlations between the parameters.
    double grow = 1.0;
    for (int i = 0; i < j.cols; ++i)
        grow = std::max(grow, plain.at<double>(i, i) / std::max(robust.at<double>(i, i), 1e-300));
    return robust * grow;
}

// Gauss-Newton with Levenberg's damping on k1 and the centre, from `start`.
std::optional<Params> refine_with_center(const LineSet& set, Params start, double radius, cv::Point2d photo_center)
{
    Params p = start;
    double value = set.sum_of_squares(p);
    double lambda = 1e-3;
    std::vector<double> r;
    for (int iteration = 0; iteration < 40; ++iteration) {
        const cv::Mat j = jacobian(set, p, true, radius);
        set.residuals(p, r);
        // A header over r's own memory, not a copy, so r must not be resized while rv is in use.
        const cv::Mat rv(static_cast<int>(r.size()), 1, CV_64F, r.data());
        const cv::Mat jtj = j.t() * j;
        const cv::Mat g = j.t() * rv;
        bool stepped = false;
        for (int tries = 0; tries < 10 && !stepped; ++tries) {
            // Every try starts from the undamped matrix; otherwise the damping of rejected tries
            // would pile up. Scaling the diagonal relative to itself suits k1 and the pixel
            // coordinates alike, although their magnitudes differ widely.
            cv::Mat damped = jtj.clone();
            for (int i = 0; i < 3; ++i)
                damped.at<double>(i, i) *= 1.0 + lambda;
            cv::Mat delta;
            if (!cv::solve(damped, -g, delta, cv::DECOMP_SVD))
                return std::nullopt;
            Params next{p.k + delta.at<double>(0), p.c + cv::Point2d(delta.at<double>(1), delta.at<double>(2))};
            const double next_value = set.sum_of_squares(next);
            if (std::isfinite(next_value) && next_value < value) {
                // Has to be computed before `value` is overwritten in the next statement.
                const bool converged = value - next_value < 1e-12 * value;
                p = next, value = next_value;
                lambda = std::max(1e-9, lambda / 10.0);
                stepped = true;
                // Setting the counter to its limit ends the outer loop, since `break` would leave
                // the inner one alone.
                if (converged)
                    iteration = 40;
            } else {
                // A rejected step is retried from the same Jacobian with stronger damping, which
                // makes it shorter.
                lambda *= 10.0;
            }
        }
        // Ten rejected tries mean that no better point was found nearby; p still holds the best
        // one so far.
        if (!stepped)
            break;
    }
    // A centre far from the photograph's middle is no lens centre.
    if (cv::norm(p.c - photo_center) > 0.25 * radius || std::abs(p.k) >= kMaxDivisionK)
        return std::nullopt;
    return p;
}

// The largest distance from the centre to a corner, in units of `radius`. It is 1 for a centre in
// the photograph's middle, as the radius is half the diagonal, and more for a shifted one.
double corner_radius(cv::Size size, cv::Point2d center, double radius)
{
    double r = 0.0;
    for (const cv::Point2d corner : {cv::Point2d(0, 0), cv::Point2d(size.width, 0),
                                     cv::Point2d(size.width, size.height), cv::Point2d(0, size.height)})
        r = std::max(r, cv::norm(corner - center) / radius);
    return r;
}

// Continued fraction of the incomplete beta function (modified Lentz).
double beta_fraction(double a, double b, double x)
{
    constexpr double tiny = 1e-300;
    // The recurrence divides by these terms, so a vanishing one is replaced by a tiny number
    // instead of ending in a division by zero.
    const auto guard = [](double v) { return std::abs(v) < tiny ? tiny : v; };
    double c = 1.0;
    double d = 1.0 / guard(1.0 - (a + b) * x / (a + 1.0));
    double h = d;
    for (int m = 1; m <= 500; ++m) {
        const double m2 = 2.0 * m;
        // Each pass adds two terms of the fraction, the even one here and the odd one below.
        // Convergence is judged after the odd one.
        double aa = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));
        d = 1.0 / guard(1.0 + aa * d);
        c = guard(1.0 + aa / c);
        h *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));
        d = 1.0 / guard(1.0 + aa * d);
        c = guard(1.0 + aa / c);
        const double step = d * c;
        h *= step;
        if (std::abs(step - 1.0) < 1e-15)
            break;
    }
    return h;
}

// Regularised incomplete beta function I_x(a, b).
double incomplete_beta(double a, double b, double x)
{
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    // Worked out in logarithms because the gamma function itself would overflow for large
    // arguments, that is, for many points.
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    // The fraction converges quickly on this side of the bound; beyond it the symmetry I_x(a, b) =
    // 1 - I_(1-x)(b, a) is used. The front factor is the same for both.
    if (x < (a + 1.0) / (a + b + 2.0))
        return front * beta_fraction(a, b, x) / a;
    return 1.0 - front * beta_fraction(b, a, 1.0 - x) / b;
}

// The F statistic and its tail for a model with `extra` more parameters that
// brings the sum of squares from `before` to `after`, `dof` degrees of
// freedom remaining.
std::pair<double, double> f_test(double before, double after, int extra, int dof)
{
    // Written as a negation so that a NaN also ends up as "no improvement", with a tail of 1.
    if (!(before > after))
        return {0.0, 1.0};
    // A perfect fit leaves no noise to divide by, so the statistic is infinite and its tail 0.
    if (!(after > 0.0))
        return {std::numeric_limits<double>::infinity(), 0.0};
    // Sums of 100 before and 50 after, with one extra parameter and 25 degrees of freedom, give
    // (50 / 1) / (50 / 25) = 25.
    const double f = ((before - after) / extra) / (after / dof);
    return {f, f_distribution_tail(f, extra, dof)};
}

}  // namespace

double f_distribution_tail(double f, double d1, double d2)
{
    if (!(f > 0.0))
        return 1.0;
    if (std::isinf(f))
        return 0.0;
    // For f = 1 and two degrees of freedom on both sides, x is 0.5 and the tail is 0.5.
    return incomplete_beta(d2 / 2.0, d1 / 2.0, d2 / (d2 + d1 * f));
}

std::optional<StraightnessFit> fit_division_lines(cv::Size original_size,
                                                  const std::vector<std::vector<cv::Point2d>>& lines,
                                                  const LensFitOptions& options)
{
    std::vector<std::vector<cv::Point2d>> usable;
    // Two points always lie on a straight line and say nothing about distortion, so shorter lines
    // are dropped.
    for (const auto& line : lines)
        if (line.size() >= 3)
            usable.push_back(line);
    if (usable.size() < 2 || original_size.width <= 0 || original_size.height <= 0)
        return std::nullopt;

    const cv::Point2d photo_center(original_size.width / 2.0, original_size.height / 2.0);
    const double radius = std::hypot(original_size.width, original_size.height) / 2.0;
    const LineSet set(std::move(usable), radius);

    StraightnessFit fit;
    fit.points = set.points();
    fit.lines = set.lines();
    fit.center = photo_center;
    // With k1 = 0 no point moves, so this baseline is the same for any centre.
    const double ss_before = set.sum_of_squares({0.0, photo_center});
    fit.rms_before = std::sqrt(ss_before / fit.points);

    Params p{best_k(set, photo_center), photo_center};
    double ss_after = set.sum_of_squares(p);
    int parameters = 1;
    // Each line uses up two degrees of freedom for its own straight line, and the model takes
    // three. Four lines of five points leave 20 - 8 - 3 = 9, while two lines of three leave -1 and
    // the centre stays fixed.
    if (options.fit_center && fit.points - 2 * fit.lines - 3 >= 1) {
        if (const auto with_center = refine_with_center(set, p, radius, photo_center)) {
            const double ss_center = set.sum_of_squares(*with_center);
            const int dof = fit.points - 2 * fit.lines - 3;
            const cv::Mat cov = covariance(set, *with_center, true, radius, ss_center / dof);
            double sigma = std::numeric_limits<double>::infinity();
            // Stays 0 if the centre's covariance cannot be inverted. The tail below is then 1,
            // which speaks against the moved centre.
            double wald = 0.0;  // how far the centre moved, in its own standard deviations (squared)
            if (!cov.empty()) {
                sigma = std::sqrt(std::max(cov.at<double>(1, 1), cov.at<double>(2, 2)));
                const cv::Mat block = cov(cv::Rect(1, 1, 2, 2));
                cv::Mat inverse;
                if (cv::invert(block, inverse, cv::DECOMP_SVD) > 0.0) {
                    const cv::Mat shift = (cv::Mat_<double>(2, 1) << with_center->c.x - photo_center.x,
                                           with_center->c.y - photo_center.y);
                    wald = cv::Mat(shift.t() * inverse * shift).at<double>(0, 0);
                }
            }
            // The free centre and its uncertainty are reported even if the tests below turn it
            // down.
            if (std::isfinite(sigma)) {
                fit.center_sigma = sigma;
                fit.free_center = with_center->c;
            }
            // The chi-square tail with two degrees of freedom is exp(-w / 2).
            if (f_test(ss_after, ss_center, 2, dof).second < options.significance &&
                std::exp(-wald / 2.0) < options.significance && sigma <= kMaxCenterSigma * radius) {
                // The moved centre is adopted only if it lowers the residuals significantly, lies
                // significantly away from the middle and is known precisely enough.
                p = *with_center;
                ss_after = ss_center;
                parameters = 3;
                fit.center_fitted = true;
            }
        }
    }
    fit.k1 = p.k;
    fit.center = p.c;
    fit.rms_after = std::sqrt(ss_after / fit.points);
    fit.dof = fit.points - 2 * fit.lines - parameters;
    if (fit.dof < 1) {
        fit.verdict = LensFitVerdict::TooFewLines;
        return fit;
    }

    // The adopted model is tested against no correction at all, so `parameters` counts 1 for k1
    // alone and 3 with the centre.
    const auto [f, tail] = f_test(ss_before, ss_after, parameters, fit.dof);
    fit.f_statistic = f;
    fit.p_value = tail;
    const cv::Mat cov = covariance(set, p, parameters == 3, radius, ss_after / fit.dof);
    // Without a covariance the uncertainty is infinite, which fails the two-sigma test below and
    // gives NotSignificant.
    fit.k1_sigma = cov.empty() ? std::numeric_limits<double>::infinity() : std::sqrt(cov.at<double>(0, 0));

    // The farthest corner moves from r to r / (1 + k r²) (normalised radii).
    const double rc = corner_radius(original_size, p.c, radius);
    const double denominator = 1.0 + p.k * rc * rc;
    // With a radius of 2500, rc = 1 and k1 = -0.1 the corner moves by 2500 * 0.1 / 0.9 = 277.8 px.
    fit.corner_shift_px = radius * rc * std::abs(p.k) * rc * rc / std::abs(denominator);
    // The shift's derivative with respect to k1 times the uncertainty of k1. In the same example a
    // sigma of 0.01 gives 2500 / 0.81 * 0.01 = 30.9 px.
    fit.corner_shift_sigma_px = radius * rc * rc * rc / (denominator * denominator) * fit.k1_sigma;

    // The comparisons are negated so that a NaN in one of them counts as not significant.
    if (!(tail < options.significance) || !(std::abs(p.k) > 2.0 * fit.k1_sigma) ||
        !(fit.corner_shift_px > 2.0 * fit.corner_shift_sigma_px)) {
        fit.verdict = LensFitVerdict::NotSignificant;
    } else if (options.require_clear_drop &&
               !(fit.rms_after < 0.8 * fit.rms_before && fit.rms_before - fit.rms_after > 0.05)) {
        // Both conditions must hold if a clear drop is required: from 0.10 px to 0.06 px is 40 %
        // less, but the 0.04 px gained are too few.
        fit.verdict = LensFitVerdict::NoImprovement;
    } else {
        LensCorrection check = LensCorrection::division(original_size, p.k);
        // Set before prepare, so that the check judges the model about the fitted centre.
        check.center = p.c;
        fit.verdict = check.prepare(original_size) ? LensFitVerdict::Accepted : LensFitVerdict::Folds;
    }
    return fit;
}

std::optional<StraightnessFit> fit_division_model(cv::Size original_size, const std::vector<PointList>& lines)
{
    std::vector<std::vector<cv::Point2d>> points;
    for (const PointList& line : lines) {
        std::vector<cv::Point2d> pts;
        for (const Point& p : line)
            pts.emplace_back(p.x.value(), p.y.value());
        // Short lines are passed on as they are; fit_division_lines drops them and uses its
        // default options here.
        points.push_back(std::move(pts));
    }
    return fit_division_lines(original_size, points);
}

std::string lens_fit_reason(const StraightnessFit& fit)
{
    switch (fit.verdict) {
    case LensFitVerdict::Accepted:
        return CoreText::str(CoreText::tr("Objektiv korrigiert: k1 = %1 ± %2, Restabweichung %3 px (vorher %4 px)")
                                 .arg(CoreText::q(minus_sign(fixed(fit.k1, 3))), CoreText::q(fixed(fit.k1_sigma, 3)),
                                      CoreText::q(fixed(fit.rms_after, 2)), CoreText::q(fixed(fit.rms_before, 2))));
    case LensFitVerdict::TooFewLines:
        return CoreText::str(CoreText::tr("Zu wenige Punkte für eine Objektivkorrektur: mindestens 2 Linien mit je 3 Punkten, "
               "und mehr Punkte als Linien brauchen."));
    case LensFitVerdict::NotSignificant:
        return CoreText::str(CoreText::tr("Die markierten Linien sind gerade genug: ihre Abweichung (%1 px) liegt im "
                                          "Rauschen der Punkte. Keine Korrektur angewendet.")
                                 .arg(CoreText::q(fixed(fit.rms_before, 2))));
    case LensFitVerdict::NoImprovement:
        return CoreText::str(CoreText::tr("Die Linien werden durch keine Objektivkorrektur deutlich gerader "
                                          "(Abweichung %1 px). Keine Korrektur angewendet.")
                                 .arg(CoreText::q(fixed(fit.rms_before, 2))));
    case LensFitVerdict::Folds:
        return CoreText::str(CoreText::tr("Die gefundene Korrektur würde das Bild falten. Keine Korrektur angewendet."));
    }
    // Reached only if the verdict holds none of the values listed above.
    return {};
}

}  // namespace trevanox
