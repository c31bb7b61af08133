#include "core/geometry/auto_refine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include <opencv2/imgproc.hpp>

#include "core/format.h"
#include "core/geometry/corner_roles.h"
#include "core/geometry/line_segments.h"
#include "core/geometry/rectification.h"
#include "core/geometry/refine_sides.h"
#include "core/geometry/vanishing_points.h"
#include "core/lens/lens_fit_edges.h"
#include "core/text.h"

namespace trevanox {

namespace {

// An edge may run to a vanishing point of the clicked rectangle when it is
// within this angle of the line to it (the clicked sides' own directions are
// uncertain by a fraction of this).
constexpr double kGateAngle = 3.0 * CV_PI / 180.0;
// The rectangle's region grows by this share about its centre, so that
// edges along its sides count.
constexpr double kRegionGrowth = 0.06;
// Fewest edges per vanishing point.
constexpr int kMinEdgesPerDirection = 3;
// The sides (top, bottom, left, right) that meet at each corner (top-left, ...).
constexpr int kCornerSideIndex[4][2] = {{0, 2}, {0, 3}, {1, 3}, {1, 2}};

// Indices of the points that take the roles top-left, top-right,
// bottom-right and bottom-left, as order_points assigns them.
std::optional<std::array<int, 4>> corner_roles(const PointList& pts)
{
    if (pts.size() != 4)
        return std::nullopt;
    std::vector<cv::Point2f> p;
    for (const Point& q : pts)
        p.emplace_back(static_cast<float>(q.x.value()), static_cast<float>(q.y.value()));
    std::array<int, 4> roles{};
    std::array<bool, 4> seen{};
    const std::array<std::size_t, 4> indices = corner_role_indices(p);
    for (int r = 0; r < 4; ++r) {
        if (seen[indices[r]])
            return std::nullopt;  // one point in two roles: no rectangle
        seen[indices[r]] = true;
        roles[r] = static_cast<int>(indices[r]);
    }
    return roles;
}

bool inside(const std::array<cv::Point2d, 4>& quad, cv::Point2d p)
{
    std::vector<cv::Point2f> contour;
    for (const cv::Point2d& q : quad)
        contour.emplace_back(static_cast<float>(q.x), static_cast<float>(q.y));
    return cv::pointPolygonTest(contour, cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y)), false) >= 0;
}

// Standard deviation of the ratio from the principal point's uncertainty
// (`center_sigma` pixels each way; the image centre where the options give
// no principal point).
double center_ratio_sigma(const OrderedCorners& corners, AspectSource source, cv::Size size,
                          const AspectOptions& options, double center_sigma)
{
    if (!(center_sigma > 0.0))
        return 0.0;
    const cv::Point2d center = options.principal_point.value_or(cv::Point2d(size.width / 2.0, size.height / 2.0));
    double variance = 0.0;
    for (const cv::Point2d step : {cv::Point2d(0.5 * center_sigma, 0.0), cv::Point2d(0.0, 0.5 * center_sigma)}) {
        AspectOptions lo = options, hi = options;
        lo.principal_point = center - step;
        hi.principal_point = center + step;
        const auto a_est = aspect_estimator(source, size, lo);
        const auto b_est = aspect_estimator(source, size, hi);
        if (!a_est || !b_est)
            return 0.0;
        const auto a = (*a_est)(corners);
        const auto b = (*b_est)(corners);
        if (!a || !b)
            return 0.0;
        variance += (*b - *a) * (*b - *a);
    }
    return std::sqrt(variance);
}

OrderedCorners as_ordered(const std::array<cv::Point2d, 4>& c)
{
    OrderedCorners o;
    for (int i = 0; i < 4; ++i)
        o[i] = cv::Point2f(static_cast<float>(c[i].x), static_cast<float>(c[i].y));
    return o;
}

cv::Vec3d to_pixels(const cv::Vec3d& v, const ImageFrame& frame)
{
    return {v[0] * frame.scale + frame.center.x * v[2], v[1] * frame.scale + frame.center.y * v[2], v[2]};
}

AutoRefineResult refused(std::string message)
{
    AutoRefineResult r;
    r.status = AutoRefineStatus::Refused;
    r.message = std::move(message);
    return r;
}

AutoRefineResult cancelled()
{
    AutoRefineResult r;
    r.status = AutoRefineStatus::Cancelled;
    return r;
}

}  // namespace

namespace {

AutoRefineResult refine(const cv::Mat& photo, const PointList& corners, const std::vector<PointList>& manual_lines,
                        const LensCorrection* current, const AutoRefineOptions& options)
{
    if (photo.empty() || corners.size() != 4)
        return refused(CoreText::str(CoreText::tr("Für die Verfeinerung werden das Bild und vier Ecken gebraucht.")));
    const cv::Size size = photo.size();
    if (current && (!current->is_prepared() || current->original_size != size))
        current = nullptr;
    const auto roles = corner_roles(corners);
    if (!roles)
        return refused(CoreText::str(CoreText::tr("Die vier Ecken umschließen kein Viereck.")));
    double done = 0.0;
    const auto going_on = [&](double share) {
        done = share;
        return !options.progress || options.progress(share);
    };
    if (!going_on(0.0))
        return cancelled();

    // 1. Edges of the original photograph.
    std::vector<std::vector<cv::Point2d>> found;
    if (options.edges && options.edges->size == size)
        found = options.edges->edges;
    else
        for (PhotoEdge& e : detect_edges(photo, {}, [&] { return !going_on(done); }))
            found.push_back(std::move(e.points));
    if (!going_on(0.6))
        return cancelled();
    AutoRefineResult result;
    result.edges_found = static_cast<int>(found.size());

    // 2. The lens. A profile from the lens database stays, and so does a lens
    // from the edges of several photographs unless they are given again;
    // otherwise the edges (with those of the same camera's other photographs)
    // and the marked lines decide.
    std::optional<LensCorrection> lens = current ? std::optional<LensCorrection>(*current) : std::nullopt;
    std::vector<int> lens_edges;
    std::vector<const PhotoEdges*> others;
    for (const PhotoEdges& other : options.same_camera)
        if (other.size == size && !other.edges.empty())
            others.push_back(&other);
    if (!current || (current->model == LENS_MODEL_DIVISION && (current->photos < 2 || !others.empty()))) {
        std::vector<PointList> marked = manual_lines;
        if (current)
            marked.insert(marked.end(), current->lines.begin(), current->lines.end());
        const int own = static_cast<int>(found.size());
        std::vector<const std::vector<std::vector<cv::Point2d>>*> photo_edges{&found};
        for (const PhotoEdges* other : others)
            photo_edges.push_back(&other->edges);
        const int photos = static_cast<int>(photo_edges.size());
        const EdgeLensFit fit = photos >= 2 ? fit_lens_from_photos(size, photo_edges, marked)
                                            : fit_lens_from_edges(size, found, marked);
        result.lens_fit = fit.fit;
        if (auto next = fit.fit ? lens_of_fit(size, *fit.fit, photos, marked) : std::nullopt) {
            lens = std::move(next);
            result.lens_changed = true;
            for (int i : fit.edges_used)
                if (i < own)  // the overlay shows this photograph's edges only
                    lens_edges.push_back(i);
        }
    }
    if (!going_on(0.75))
        return cancelled();

    // 3. Edges and corners in the working frame of that lens.
    const LensCorrection* in_force = lens ? &*lens : nullptr;
    const cv::Size working = in_force ? in_force->corrected_size : size;
    AspectOptions shape_options = options.aspect;
    shape_options.principal_point = in_force ? in_force->principal_point() : std::nullopt;
    // How well the edges place the optical centre (pixels), whether it was
    // moved to the lens centre they fitted or kept in the middle for want of
    // a clear move; zero where no fit of theirs is in force.
    const bool pooled_kept = !result.lens_changed && in_force && in_force->photos >= 2;
    const double center_sigma = result.lens_changed ? result.lens_fit->center_sigma
                                : pooled_kept       ? in_force->center_sigma_px
                                                    : 0.0;
    // What the fitted lens leaves of the edges' bend (pixels per point): the
    // one-parameter model is not the lens, and a corner carried into the
    // corrected frame by it is no surer than the edges it straightened.
    const double lens_residual = result.lens_changed ? result.lens_fit->rms_after
                                 : pooled_kept       ? in_force->residual_px
                                                     : 0.0;
    const ImageFrame frame(working);
    const PointList moved = convert_points(convert_points(corners, current, nullptr), nullptr, in_force);
    std::array<cv::Point2d, 4> clicked;  // by role
    for (int r = 0; r < 4; ++r)
        clicked[r] = {moved[(*roles)[r]].x.value(), moved[(*roles)[r]].y.value()};

    std::vector<EdgeLine> lines;
    std::vector<std::vector<cv::Point2d>> edge_points;
    for (const std::vector<cv::Point2d>& edge : found) {
        std::vector<cv::Point2d> pts = edge;
        if (in_force)
            for (cv::Point2d& p : pts)
                p = in_force->undistort(p);
        const FittedLine fit = fit_line(pts);
        lines.push_back({fit.centroid, fit.direction, fit.length, static_cast<int>(pts.size())});
        edge_points.push_back(std::move(pts));
    }

    // 4. Both vanishing points from the edges in the rectangle's region.
    const cv::Point2d middle = (clicked[0] + clicked[1] + clicked[2] + clicked[3]) * 0.25;
    std::array<cv::Point2d, 4> region;
    for (int r = 0; r < 4; ++r)
        region[r] = middle + (clicked[r] - middle) * (1.0 + kRegionGrowth);
    const cv::Vec3d h0 = frame.homogeneous(clicked[0]).cross(frame.homogeneous(clicked[1]))
                             .cross(frame.homogeneous(clicked[3]).cross(frame.homogeneous(clicked[2])));
    const cv::Vec3d v0 = frame.homogeneous(clicked[0]).cross(frame.homogeneous(clicked[3]))
                             .cross(frame.homogeneous(clicked[1]).cross(frame.homogeneous(clicked[2])));
    std::array<cv::Vec3d, 2> start{h0 / cv::norm(h0), v0 / cv::norm(v0)};
    std::array<std::optional<VanishingFit>, 2> vanishing;
    std::array<std::vector<int>, 2> candidates;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!inside(region, lines[i].centroid))
            continue;
        const double ah = vanishing_angle(lines[i], start[0], frame);
        const double av = vanishing_angle(lines[i], start[1], frame);
        if (ah < kGateAngle && ah < 0.5 * av)
            candidates[0].push_back(static_cast<int>(i));
        else if (av < kGateAngle && av < 0.5 * ah)
            candidates[1].push_back(static_cast<int>(i));
    }
    for (int d = 0; d < 2; ++d) {
        vanishing[d] = fit_vanishing_point(lines, candidates[d], start[d], frame);
        if (!vanishing[d] || static_cast<int>(vanishing[d]->inliers.size()) < kMinEdgesPerDirection)
            return refused(CoreText::str(CoreText::tr(kTooFewEdgesMessage)));
    }
    if (!going_on(0.85))
        return cancelled();

    // 5. The sides through the vanishing points, along supporting edges.
    const double tolerance = std::max(4.0, 0.003 * std::hypot(working.width, working.height));
    const RefinedQuad quad = refine_sides(clicked, {&*vanishing[0], &*vanishing[1]}, lines, edge_points, frame,
                                          tolerance);
    if (!quad.valid)
        return refused(CoreText::str(CoreText::tr("Die Kanten ergeben kein Viereck – Ecken prüfen oder Linien von Hand markieren (D)")));
    for (int r = 0; r < 4; ++r)
        if (cv::norm(quad.corners[r] - clicked[r]) > 3.0 * tolerance)
            return refused(CoreText::str(CoreText::tr("Die Kanten passen nicht zu den geklickten Ecken – Ecken prüfen oder Linien von "
                           "Hand markieren (D)")));
    PointList refined(4);
    for (int r = 0; r < 4; ++r)
        refined[(*roles)[r]] = {Num(quad.corners[r].x), Num(quad.corners[r].y)};
    if (corner_roles(refined) != roles || !rectification_geometry(working, refined, shape_options))
        return refused(CoreText::str(CoreText::tr("Die Kanten ergeben kein Viereck – Ecken prüfen oder Linien von Hand markieren (D)")));

    // 6. The shape and its uncertainty from the edges.
    AspectOptions aspect = shape_options;
    aspect.click_px = 1.0;
    result.clicks_aspect = estimate_aspect(order_points(moved), working, aspect);
    AspectEstimate estimate = estimate_aspect(as_ordered(quad.corners), working, aspect);
    for (int round = 0; round < 3; ++round) {
        const auto estimator = aspect_estimator(estimate.source, working, aspect);
        if (!estimator)
            break;
        const auto per_pixel = aspect_sensitivity(*estimator, as_ordered(quad.corners), 1.0);
        const auto sigma = quad_ratio_sigma(quad, *estimator, frame);
        if (!per_pixel || !sigma || !(*per_pixel > 0.0))
            break;
        const double corner_sigma = std::hypot(
            std::hypot(*sigma, center_ratio_sigma(as_ordered(quad.corners), estimate.source, working, aspect,
                                                  center_sigma)) /
                *per_pixel,
            lens_residual);
        const AspectSource before = estimate.source;
        aspect.click_px = corner_sigma;
        estimate = estimate_aspect(as_ordered(quad.corners), working, aspect);
        result.corner_sigma_px = corner_sigma;
        if (estimate.source == before)
            break;
    }
    if (!going_on(1.0))
        return cancelled();

    // The result.
    result.status = AutoRefineStatus::Refined;
    result.corners = refined;
    result.lens = lens;
    result.aspect = estimate;
    result.sides_supported = quad.sides_supported;
    result.vanishing_horizontal = to_pixels(vanishing[0]->point, frame);
    result.vanishing_vertical = to_pixels(vanishing[1]->point, frame);
    std::vector<int> role_of(lines.size(), -1);
    for (int d = 0; d < 2; ++d)
        for (int i : vanishing[d]->inliers)
            role_of[i] = d;
    for (int i : lens_edges)
        if (role_of[i] < 0)
            role_of[i] = 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (role_of[i] < 0)
            continue;
        const cv::Point2d half = lines[i].direction * (lines[i].length / 2.0);
        const EdgeRole role = role_of[i] == 0 ? EdgeRole::Horizontal
                              : role_of[i] == 1 ? EdgeRole::Vertical
                                                : EdgeRole::Lens;
        result.edges.push_back({lines[i].centroid - half, lines[i].centroid + half, role});
        ++result.edges_used;
    }
    result.edges_horizontal = static_cast<int>(vanishing[0]->inliers.size());
    result.edges_vertical = static_cast<int>(vanishing[1]->inliers.size());

    std::string lens_text = CoreText::str(CoreText::tr("keine Objektivkorrektur"));
    if (lens && lens->model == LENS_MODEL_DIVISION) {
        std::string k1 = minus_sign(fixed(lens->k1, 2));
        if (lens->photos >= 2)
            k1 += " " + CoreText::str(CoreText::tr("aus %1 Fotos").arg(lens->photos));
        lens_text = lens->optical_center
                        ? CoreText::str(CoreText::tr("k1 = %1, optische Mitte bei (%2, %3) px")
                                            .arg(CoreText::q(k1), CoreText::q(fixed(lens->center.x, 0)),
                                                 CoreText::q(fixed(lens->center.y, 0))))
                        : "k1 = " + k1;
    } else if (lens)
        lens_text = CoreText::str(CoreText::tr("Objektivprofil"));
    // Three decimals, more while the ± would show as zero.
    int decimals = 3;
    while (estimate.sigma && decimals < 6 && *estimate.sigma < 0.5 * std::pow(10.0, -decimals))
        ++decimals;
    std::string ratio = fixed(estimate.ratio, decimals);
    if (estimate.sigma)
        ratio += " \u00b1 " + fixed(*estimate.sigma, decimals);
    result.message = CoreText::str(CoreText::tr("Verfeinert: %1 Kanten, %2, Seitenverhältnis %3")
                                       .arg(QString::number(result.edges_used), CoreText::q(lens_text), CoreText::q(ratio)));

    // Corners that no edge holds move only with the vanishing points: a
    // large move there means the clicked corners may not outline a rectangle
    // whose sides run with the photograph's edges.
    double unheld = 0.0;
    for (int r = 0; r < 4; ++r) {
        result.max_corner_shift_px = std::max(result.max_corner_shift_px, cv::norm(quad.corners[r] - clicked[r]));
        const bool held = quad.sides[kCornerSideIndex[r][0]].supported || quad.sides[kCornerSideIndex[r][1]].supported;
        if (!held)
            unheld = std::max(unheld, cv::norm(quad.corners[r] - clicked[r]));
    }
    if (unheld > 0.5 * tolerance)
        result.warning = CoreText::str(CoreText::tr("Ecken ohne Kante verschoben (bis zu %1 px) – prüfen, ob die Ecken "
                                                    "ein Rechteck mit den Kanten des Bildes umschließen")
                                           .arg(CoreText::q(fixed(unheld, 1))));
    const double spread = std::hypot(estimate.sigma.value_or(0.0), result.clicks_aspect.sigma.value_or(0.0));
    if (std::abs(estimate.ratio - result.clicks_aspect.ratio) > 3.0 * spread)
        result.warning = CoreText::str(
            CoreText::tr("Die Kanten widersprechen den Klicks: Seitenverhältnis %1 aus den Kanten, %2 aus den Klicks – "
                         "Ecken prüfen")
                .arg(CoreText::q(fixed(estimate.ratio, 3)), CoreText::q(fixed(result.clicks_aspect.ratio, 3))));
    return result;
}

}  // namespace

AutoRefineResult auto_refine(const cv::Mat& photo, const PointList& corners, const std::vector<PointList>& manual_lines,
                             const LensCorrection* current, const AutoRefineOptions& options)
{
    try {
        return refine(photo, corners, manual_lines, current, options);
    } catch (const cv::Exception&) {
        return refused(CoreText::str(CoreText::tr("Die Kanten des Bildes lassen sich nicht auswerten.")));
    } catch (const std::bad_alloc&) {
        return refused(CoreText::str(CoreText::tr("Zu wenig Speicher für die Verfeinerung.")));
    }
}

}  // namespace trevanox
