/*
 * Maps points between an original photograph's pixels and the canvas of its undistorted version,
 * using a division or a polynomial radial model. A correction starts from one of the two factories
 * or from from_dict; prepare then checks the model against the photograph's size and sets the
 * radius, canvas and offset that undistort and distort share. The factories call prepare
 * themselves, while a correction read from JSON needs the call before it can map points. undistort
 * and distort turn pixels into normalised radii and leave the radial arithmetic to the two factor
 * methods. convert_points chains both directions through original pixels, and straightness_rms
 * measures how straight given lines come out.
 */
#include "core/lens/lens_model.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trevanox {

namespace {

cv::Point2d to_cv(const Point& p)
{
    return {p.x.value(), p.y.value()};
}

double polynomial(const std::array<double, 5>& c, double r)
{
    return c[0] + r * (c[1] + r * (c[2] + r * (c[3] + r * c[4])));
}

// Derivative of P alone. The slope of the distorted radius r P(r) is P(r) + r P'(r), which callers
// assemble from both functions.
double polynomial_derivative(const std::array<double, 5>& c, double r)
{
    return c[1] + r * (2.0 * c[2] + r * (3.0 * c[3] + r * 4.0 * c[4]));
}

// Largest normalised radius of the photograph's corners about `center`.
double corner_radius(cv::Size size, cv::Point2d center, double radius)
{
    // With the centre in the middle of the photograph all four corners give exactly 1; an
    // off-centre one makes the farthest corner exceed 1.
    double r = 0.0;
    for (const cv::Point2d corner : {cv::Point2d(0, 0), cv::Point2d(size.width, 0),
                                     cv::Point2d(size.width, size.height), cv::Point2d(0, size.height)})
        r = std::max(r, cv::norm(corner - center) / radius);
    return r;
}

// Sum of the squared distances of the points from their total-least-squares line.
double line_residual_squares(const std::vector<cv::Point2d>& pts)
{
    // Dividing by the size needs at least one point; straightness_rms_with passes three or more.
    cv::Point2d mean(0, 0);
    for (const cv::Point2d& p : pts)
        mean += p;
    mean *= 1.0 / static_cast<double>(pts.size());
    double a = 0, b = 0, c = 0;
    for (const cv::Point2d& p : pts) {
        const cv::Point2d d = p - mean;
        a += d.x * d.x;
        b += d.x * d.y;
        c += d.y * d.y;
    }
    // The smaller eigenvalue of the scatter matrix [[a, b], [b, c]] is the sum of squares across
    // the best line. For (0,0), (1,1), (2,0): a = 2, b = 0, c = 2/3, so 4/3 - 2/3 = 2/3. Rounding
    // can push a perfect line slightly below zero, hence the max.
    const double half_diff = (a - c) / 2.0;
    return std::max(0.0, (a + c) / 2.0 - std::sqrt(half_diff * half_diff + b * b));
}

}  // namespace

LensCorrection LensCorrection::division(cv::Size original_size, double k1, std::vector<PointList> lines)
{
    LensCorrection c;
    c.model = LENS_MODEL_DIVISION;
    c.k1 = k1;
    c.center = {original_size.width / 2.0, original_size.height / 2.0};
    c.lines = std::move(lines);
    // The result is dropped here: for a model that does not fit the photograph, the returned
    // object has radius 0 and is_prepared() is false, so callers have to ask.
    c.prepare(original_size);
    return c;
}

LensCorrection LensCorrection::profile(cv::Size original_size, const std::array<double, 5>& coefficients,
                                       std::string camera, std::string lens, double focal_mm)
{
    LensCorrection c;
    c.model = LENS_MODEL_PROFILE;
    c.coefficients = coefficients;
    c.center = {original_size.width / 2.0, original_size.height / 2.0};
    c.camera = std::move(camera);
    c.lens = std::move(lens);
    c.focal_mm = focal_mm;
    c.prepare(original_size);
    return c;
}

double LensCorrection::distortion_factor(double r_u) const
{
    // Example: k1 = -0.1 and r_u = 1.1111 give disc = 1.4938, root 1.2222 and factor 2 / 2.2222 =
    // 0.9, so r_d = 1.
    if (model == LENS_MODEL_DIVISION) {
        // r_u = r_d / (1 + k r_d²) solved for the root on the monotonic branch,
        // in a form that stays exact for k -> 0.
        const double disc = 1.0 - 4.0 * k1 * r_u * r_u;
        // Happens only for k1 > 0, beyond r_u = 1 / (2 sqrt(k1)), the largest undistorted radius
        // the model can produce; for k1 = 0.25 that is 1.
        if (disc < 0.0)
            return -1.0;
        return 2.0 / (1.0 + std::sqrt(disc));
    }
    // The limit comes from prepare. It is 0 until then, so a profile that was never prepared has
    // no answer for a positive radius.
    if (r_u > max_undistorted_radius)
        return -1.0;
    const double f = polynomial(coefficients, r_u);
    return f > 0.0 ? f : -1.0;
}

double LensCorrection::undistortion_factor(double r_d) const
{
    if (model == LENS_MODEL_DIVISION)
        return 1.0 / (1.0 + k1 * r_d * r_d);
    // At the centre r_u / r_d would be 0 / 0; its limit is 1 / c0.
    if (r_d <= 0.0)
        return 1.0 / coefficients[0];
    // Newton's method on r_u P(r_u) = r_d, on the monotonic branch.
    double r_u = r_d / coefficients[0];
    // The start treats the lens as linear. With P = 1 - 0.1 r² and r_d = 0.9, the first round has
    // g = -0.0729 and slope 0.757, moving r_u from 0.9 to 0.9963 on the way to 1.
    for (int i = 0; i < 30; ++i) {
        const double g = r_u * polynomial(coefficients, r_u) - r_d;
        const double slope = polynomial(coefficients, r_u) + r_u * polynomial_derivative(coefficients, r_u);
        if (!(slope > 0.0))
            break;
        const double step = g / slope;
        // The clamp keeps an overshooting step inside the range prepare walked, as the polynomial
        // may fold back further out.
        r_u = std::clamp(r_u - step, 0.0, max_undistorted_radius);
        if (std::abs(step) < 1e-15)
            break;
    }
    return r_u / r_d;
}

bool LensCorrection::prepare(cv::Size size)
{
    // Clearing the frame first means that each early return below leaves is_prepared() false, even
    // if an earlier call had succeeded. The zero offset is also needed for the canvas sampling
    // further down.
    original_size = size;
    radius = 0.0;
    corrected_size = cv::Size();
    offset = {0, 0};
    // NaN is from_dict's mark for a missing centre. It is replaced for good, so a later call with
    // another size keeps this centre.
    if (std::isnan(center.x) && size.width > 0 && size.height > 0)
        center = {size.width / 2.0, size.height / 2.0};
    if (size.width <= 0 || size.height <= 0 || !std::isfinite(center.x) || !std::isfinite(center.y))
        return false;
    const double r_norm = std::hypot(size.width, size.height) / 2.0;
    const double r_max = corner_radius(size, center, r_norm);

    // The undistortion must be one-to-one out to the photograph's corners.
    if (model == LENS_MODEL_DIVISION) {
        // The slope of r / (1 + k1 r²) has the sign of 1 - k1 r², and the denominator must stay
        // positive, so k1 r² has to lie between -1 and 1 out to the farthest corner. The negated
        // comparison also rejects NaN.
        if (!std::isfinite(k1) || !(std::abs(k1) * r_max * r_max < 1.0))
            return false;
        // No limit is needed here, since distortion_factor finds the end of this model's range
        // from its discriminant.
        max_undistorted_radius = std::numeric_limits<double>::infinity();
    } else if (model == LENS_MODEL_PROFILE) {
        for (double c : coefficients)
            if (!std::isfinite(c))
                return false;
        // undistortion_factor divides by c0, and a positive c0 makes the distorted radius grow
        // from the centre.
        if (!(coefficients[0] > 0.0))
            return false;
        // Walk outwards until the photograph's corners are reached; the
        // distorted radius must grow all the way.
        constexpr double step = 1.0 / 2048.0;
        double r_u = 0.0;
        max_undistorted_radius = std::numeric_limits<double>::infinity();
        // The bound of 8 ends the walk for a polynomial that grows too slowly: c0 = 0.1 alone
        // reaches only 0.8 there, short of a corner at 1. The identity polynomial stops at r_u =
        // 1.
        while (r_u * polynomial(coefficients, r_u) < r_max) {
            if (!(polynomial(coefficients, r_u) + r_u * polynomial_derivative(coefficients, r_u) > 0.0) || r_u > 8.0)
                return false;
            r_u += step;
        }
        // Allow a little beyond the corners while the model stays monotonic.
        const double reach = r_u;
        // Goes at most half as far again, so the identity polynomial ends up with a limit of 1.5.
        while (r_u < reach * 1.5 &&
               polynomial(coefficients, r_u) + r_u * polynomial_derivative(coefficients, r_u) > 0.0)
            r_u += step;
        max_undistorted_radius = r_u;
    } else {
        return false;
    }
    // Has to be set before the sampling, because undistort divides by it.
    radius = r_norm;

    // The canvas: the undistorted photograph's extent, symmetric about the
    // original canvas, at most twice as large each way.
    double min_x = 0, min_y = 0, max_x = size.width, max_y = size.height;
    // Whole edges are sampled, not just corners, because a straight edge becomes a curve whose
    // extreme point can lie between them.
    constexpr int samples = 256;
    for (int i = 0; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        for (const cv::Point2d p : {cv::Point2d(t * size.width, 0), cv::Point2d(t * size.width, size.height),
                                    cv::Point2d(0, t * size.height), cv::Point2d(size.width, t * size.height)}) {
            const cv::Point2d q = undistort(p);  // offset still zero
            min_x = std::min(min_x, q.x);
            max_x = std::max(max_x, q.x);
            min_y = std::min(min_y, q.y);
            max_y = std::max(max_y, q.y);
        }
    }
    // The larger overhang of the two sides counts for both. For a side of 1000 reaching from -12.3
    // to 1010 the margin is 13, and the canvas 1026. Subtracting 1e-9 keeps rounding noise from
    // adding a pixel. A photograph that shrinks gets margin 0, as the extents start at the
    // original canvas.
    const auto margin = [](double below, double above, int side) {
        const double m = std::ceil(std::max(-below, above - side) - 1e-9);
        return static_cast<int>(std::clamp(m, 0.0, side / 2.0));
    };
    const int pad_x = margin(min_x, max_x, size.width);
    const int pad_y = margin(min_y, max_y, size.height);
    corrected_size = cv::Size(size.width + 2 * pad_x, size.height + 2 * pad_y);
    offset = cv::Point2d(pad_x, pad_y);
    return true;
}

std::optional<cv::Point2d> LensCorrection::principal_point() const
{
    if (!optical_center || !is_prepared())
        return std::nullopt;
    // undistort leaves the centre where it is apart from the offset, so adding that is enough.
    return center + offset;
}

cv::Point2d LensCorrection::undistort(cv::Point2d original) const
{
    // Moves the point along its ray from the centre, changing only the distance. Needs a prepared
    // frame, as the radius is 0 before.
    const cv::Point2d d = original - center;
    const double r_d = std::hypot(d.x, d.y) / radius;
    return center + d * undistortion_factor(r_d) + offset;
}

std::optional<cv::Point2d> LensCorrection::distort(cv::Point2d corrected) const
{
    // Undoes undistort in reverse order, offset first. The result is not checked against the
    // photograph's borders: canvas points in the margin can map outside it.
    const cv::Point2d u = corrected - offset - center;
    const double f = distortion_factor(std::hypot(u.x, u.y) / radius);
    if (!(f > 0.0))
        return std::nullopt;
    return center + u * f;
}

Json LensCorrection::to_dict() const
{
    Json d = Json::object();
    // Only the parameters of the model in use are written. The frame is left out because prepare
    // can compute it again from the photograph's size.
    d["model"] = model;
    if (model == LENS_MODEL_PROFILE) {
        d["camera"] = camera;
        d["lens"] = lens;
        d["focal_mm"] = focal_mm;
        Json c = Json::array();
        for (double v : coefficients)
            c.push_back(v);
        d["coefficients"] = c;
    } else {
        d["k1"] = k1;
    }
    d["center"] = to_json(Point{Num(center.x), Num(center.y)});
    if (optical_center)
        d["optical_center"] = true;
    // The same lower bound as in from_dict, so the default 0, which would be refused on reading,
    // is not written.
    if (photos >= 2) {
        d["photos"] = photos;
        d["center_sigma_px"] = center_sigma_px;
        d["residual_px"] = residual_px;
    }
    if (!lines.empty()) {
        Json list = Json::array();
        for (const PointList& line : lines)
            list.push_back(to_json(line));
        d["lines"] = list;
    }
    return d;
}

LensCorrection LensCorrection::from_dict(const Json& d)
{
    if (!d.is_object())
        throw FormatError(CoreText::str(
            CoreText::tr("\"lens_correction\": Objekt erwartet, %1 gefunden").arg(CoreText::q(json_kind_name(d)))));
    LensCorrection c;
    // Missing members fall back to defaults. Types and simple ranges are checked here; whether the
    // model suits the photograph is left to prepare, which knows its size.
    c.model = string_member(d, "model", LENS_MODEL_DIVISION);
    if (c.model != LENS_MODEL_DIVISION && c.model != LENS_MODEL_PROFILE)
        throw FormatError(
            CoreText::str(CoreText::tr("\"lens_correction\": unbekanntes Modell \"%1\"").arg(CoreText::q(c.model))));
    c.k1 = num_member(d, "k1", Num(0.0));
    if (const auto it = d.find("coefficients"); it != d.end()) {
        if (!it->is_array() || it->size() != c.coefficients.size())
            throw FormatError(
                CoreText::str(CoreText::tr("\"lens_correction\": \"coefficients\" muss eine Liste von fünf Zahlen sein")));
        for (std::size_t i = 0; i < c.coefficients.size(); ++i)
            c.coefficients[i] = num_from_json((*it)[i], "\"coefficients\"");
    }
    c.camera = string_member(d, "camera", "");
    c.lens = string_member(d, "lens", "");
    c.focal_mm = num_member(d, "focal_mm", Num(0.0));
    if (const auto it = d.find("center"); it != d.end()) {
        const Point p = point_from_json(*it, "\"lens_correction\" \"center\"");
        c.center = {p.x.value(), p.y.value()};
    } else {
        c.center = {std::numeric_limits<double>::quiet_NaN(), 0.0};  // the photograph's centre, in prepare
    }
    if (const auto it = d.find("optical_center"); it != d.end()) {
        if (!it->is_boolean())
            throw FormatError(
                CoreText::str(CoreText::tr("\"lens_correction\": \"optical_center\" muss true oder false sein")));
        c.optical_center = it->get<bool>();
    }
    if (const auto it = d.find("photos"); it != d.end()) {
        // The integer test comes first so that get is not applied to another type, and the upper
        // limit is checked in long long before narrowing to int.
        if (!it->is_number_integer() || it->get<long long>() < 2 || it->get<long long>() > 100000)
            throw FormatError(
                CoreText::str(CoreText::tr("\"lens_correction\": \"photos\" muss eine ganze Zahl ab 2 sein")));
        c.photos = static_cast<int>(it->get<long long>());
    }
    for (const auto& [key, value] : {std::pair{"center_sigma_px", &c.center_sigma_px}, std::pair{"residual_px", &c.residual_px}})
        if (const auto it = d.find(key); it != d.end()) {
            if (!it->is_number() || !(it->get<double>() >= 0.0) || !(it->get<double>() < 1e6))
                throw FormatError(CoreText::str(
                    CoreText::tr("\"lens_correction\": \"%1\" muss eine Zahl ab 0 sein").arg(CoreText::q(key))));
            *value = it->get<double>();
        }
    if (const auto it = d.find("lines"); it != d.end()) {
        if (!it->is_array())
            throw FormatError(CoreText::str(CoreText::tr("\"lens_correction\": \"lines\" muss eine Liste sein")));
        for (const Json& line : *it)
            c.lines.push_back(points_from_json(line, "\"lens_correction\" \"lines\""));
    }
    return c;
}

PointList convert_points(const PointList& points, const LensCorrection* from, const LensCorrection* to)
{
    PointList out;
    out.reserve(points.size());
    for (const Point& p : points) {
        cv::Point2d q = to_cv(p);
        // The route leads through original pixels. A point beyond the reach of `from` keeps its
        // coordinates, so the output has one point for each input point, in the same order.
        if (from) {
            const auto original = from->distort(q);
            q = original ? *original : q;
        }
        if (to)
            q = to->undistort(q);
        out.push_back(from || to ? Point{Num(q.x), Num(q.y)} : p);
    }
    return out;
}

namespace {

double straightness_rms_with(const std::vector<PointList>& lines, const auto& undistort)
{
    double sum = 0.0;
    std::size_t count = 0;
    for (const PointList& line : lines) {
        // Two points always lie on a line and would only dilute the mean.
        if (line.size() < 3)
            continue;
        std::vector<cv::Point2d> pts;
        pts.reserve(line.size());
        for (const Point& p : line)
            pts.push_back(undistort(to_cv(p)));
        const double chord_before = cv::norm(to_cv(line.back()) - to_cv(line.front()));
        const double chord_after = cv::norm(pts.back() - pts.front());
        // A line stretched from a chord of 100 to 200 gets scale 0.5, so its squares count a
        // quarter. A line whose ends coincide has no usable ratio and stays unscaled.
        const double scale = chord_after > 0.0 ? chord_before / chord_after : 1.0;
        sum += line_residual_squares(pts) * scale * scale;
        count += line.size();
    }
    // 0 also when no line has three points, so it does not by itself prove straight lines.
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

}  // namespace

double straightness_rms(const std::vector<PointList>& lines, const LensCorrection* correction)
{
    if (!correction)
        return straightness_rms_with(lines, [](cv::Point2d p) { return p; });
    return straightness_rms_with(lines, [correction](cv::Point2d p) { return correction->undistort(p); });
}

}  // namespace trevanox
