/*
 * Converts measurements and the refinement record to and from JSON, opens a photograph as a new
 * project, and turns pixel distances into metres. aspect_options collects the inputs for a
 * rectification and take_rectification stores its outcome, including the aspect estimate that
 * distance_sigma_m reads later. Measurements hold their computed distances, so
 * update_measurement_distances has to run after a change of scale or the stored metres still
 * belong to the old one. Adding or removing a measurement sets is_modified, while
 * take_rectification and the distance update leave that flag to the caller.
 */
#include "core/project/project.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <opencv2/imgcodecs.hpp>

#include "core/format.h"
#include "core/io/image_io.h"
#include "core/lens/lens_profiles.h"
#include "core/geometry/rectification.h"
#include "core/text.h"

namespace trevanox {

Json Measurement::to_dict() const
{
    Json d = Json::object();
    d["label"] = label;
    d["points"] = to_json(points);
    d["dist_px"] = round_to(dist_px, 1);
    d["dist_m"] = round_to(dist_m, 4);
    d["dist_cm"] = round_to(dist_cm, 2);
    return d;
}

Measurement Measurement::from_dict(const Json& d)
{
    if (!d.is_object())
        throw FormatError(
            CoreText::str(CoreText::tr("Messung: Objekt erwartet, %1 gefunden").arg(CoreText::q(json_kind_name(d)))));
    Measurement m;
    m.label = string_member(d, "label", "");
    // Without "points" the list stays empty, so code that reads a loaded measurement has to check
    // the size before indexing.
    if (const auto it = d.find("points"); it != d.end())
        m.points = points_from_json(*it, CoreText::str(CoreText::tr("Messung \"points\"")));
    m.dist_px = num_member(d, "dist_px", Num(0));
    m.dist_m = num_member(d, "dist_m", Num(0));
    m.dist_cm = num_member(d, "dist_cm", Num(0));
    return m;
}

Json AutoRefinement::to_dict() const
{
    Json d = Json::object();
    d["edges"] = edges;
    d["corner_sigma_px"] = corner_sigma_px;
    return d;
}

AutoRefinement AutoRefinement::from_dict(const Json& d)
{
    if (!d.is_object())
        throw FormatError(CoreText::str(
            CoreText::tr("\"auto_refinement\": Objekt erwartet, %1 gefunden").arg(CoreText::q(json_kind_name(d)))));
    AutoRefinement r;
    const Json* edges = d.contains("edges") ? &d["edges"] : nullptr;
    // The upper bound keeps the later cast to int in range. A number written with a fraction part,
    // such as 3.0, is not an integer to the JSON library and is refused too.
    if (edges && (!edges->is_number_integer() || edges->get<long long>() < 0 || edges->get<long long>() > 1000000000))
        throw FormatError(CoreText::str(CoreText::tr("\"auto_refinement\": \"edges\" muss eine ganze Zahl ab 0 sein")));
    r.edges = edges ? static_cast<int>(edges->get<long long>()) : 0;
    const Json* sigma = d.contains("corner_sigma_px") ? &d["corner_sigma_px"] : nullptr;
    if (sigma && !sigma->is_number())
        throw FormatError(
            CoreText::str(CoreText::tr("\"auto_refinement\": \"corner_sigma_px\" muss eine positive Zahl sein")));
    r.corner_sigma_px = sigma ? sigma->get<double>() : 1.0;
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // as well.
    if (!(r.corner_sigma_px > 0.0) || !std::isfinite(r.corner_sigma_px) || r.corner_sigma_px > 1e6)
        throw FormatError(
            CoreText::str(CoreText::tr("\"auto_refinement\": \"corner_sigma_px\" muss eine positive Zahl sein")));
    return r;
}

std::optional<Project> Project::from_image(const std::string& path, std::string* reason)
{
    ImageRead read = read_image_file(path);
    if (!read.ok()) {
        if (reason)
            *reason = read.error;
        return std::nullopt;
    }
    Project project;
    project.source_image = std::move(read.image);
    // The size comes from the project's image because the read result has just been moved from.
    project.focal_px = focal_px_for_photo(path, project.source_image.size());
    const QFileInfo info(QString::fromStdString(path));
    QString absolute = info.canonicalFilePath();
    // Qt returns an empty canonical path when the file cannot be resolved; the cleaned absolute
    // path then stands in.
    if (absolute.isEmpty())
        absolute = QDir::cleanPath(info.absoluteFilePath());
    project.source_image_path = QDir::toNativeSeparators(absolute).toStdString();
    return project;
}

double Project::ppm_v() const
{
    if (is_anisotropic() && pixels_per_meter_v > 0)
        return pixels_per_meter_v;
    return pixels_per_meter;
}

std::optional<double> Project::distance_sigma_m(const Point& p1, const Point& p2) const
{
    // Without exactly two reference points there is no reference direction to compare with, and a
    // known size carries no estimated error.
    if (!is_calibrated() || is_anisotropic() || reference_points.size() != 2 || !aspect_estimate ||
        !aspect_estimate->sigma || aspect_estimate->source == AspectSource::Known)
        return std::nullopt;
    // A ratio off by the relative error e stretches x by 1 + e/2 and y by
    // 1 - e/2 (the area is kept). A length along the unit direction (ux, uy)
    // then grows by e/2 (ux^2 - uy^2), and the reference's own growth
    // divides out.
    const auto stretch = [](const Point& a, const Point& b) {
        // Gives ux^2 - uy^2 without a square root: 1 for a horizontal line, -1 for a vertical one,
        // 0 for a diagonal or for two equal points.
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double d2 = dx * dx + dy * dy;
        return d2 > 0.0 ? (dx * dx - dy * dy) / d2 : 0.0;
    };
    // With ratio 2.0 and sigma 0.02, half the relative error is 0.005. A horizontal distance
    // against a vertical reference differs by 2, giving 0.01, so 5 m carries 0.05 m; a distance
    // parallel to the reference gives 0.
    const double relative = *aspect_estimate->sigma / aspect_estimate->ratio / 2.0 *
                            std::abs(stretch(p1, p2) - stretch(reference_points[0], reference_points[1]));
    return distance(p1, p2) / pixels_per_meter * relative;
}

AspectOptions Project::aspect_options() const
{
    AspectOptions options;
    // Any other text, including the empty one, leaves the default method of AspectOptions in
    // place.
    if (aspect_method == "angles")
        options.method = AspectMethod::Angles;
    else if (aspect_method == "exact")
        options.method = AspectMethod::Exact;
    if (known_size_m)
        options.known_size_m = cv::Size2d((*known_size_m)[0], (*known_size_m)[1]);
    options.focal_px = focal_px;
    // Refined corners bring their own uncertainty, which replaces the default for clicked ones.
    if (auto_refinement)
        options.click_px = auto_refinement->corner_sigma_px;
    if (lens_correction)
        options.principal_point = lens_correction->principal_point();  // loading prepares the correction
    return options;
}

void Project::take_rectification(Rectification&& rectification)
{
    // The crop is not touched, so active_image keeps returning an existing crop until the caller
    // renews it.
    rectified_full = std::move(rectification.image);
    transform_matrix = rectification.homography;
    aspect_estimate = rectification.geometry.aspect;
}

std::optional<std::pair<double, double>> Project::facade_size_m() const
{
    const cv::Mat& image = active_image();
    if (image.empty() || pixels_per_meter <= 0)
        return std::nullopt;
    // Uses the crop when there is one: 1000 x 600 pixels at 200 pixels per metre on both axes give
    // 5 m x 3 m.
    return std::make_pair(image.cols / pixels_per_meter, image.rows / ppm_v());
}

const Measurement& Project::add_measurement(const std::string& label, const PointList& points,
                                            double ppm, std::optional<double> ppm_vertical)
{
    // at() throws std::out_of_range for fewer than two points, before the project is changed.
    const Point& p1 = points.at(0);
    const Point& p2 = points.at(1);
    Measurement m;
    m.label = label;
    m.points = {p1, p2};
    m.dist_px = distance(p1, p2);
    // Differing scales need each axis converted before the root is taken: 300 px across at 100 per
    // metre and 400 px down at 200 give 3 m and 2 m, so about 3.61 m, while dist_px is 500.
    if (ppm_vertical && *ppm_vertical != ppm) {
        const double dx = ppm > 0 ? (p2.x - p1.x) / ppm : 0.0;
        const double dy = *ppm_vertical > 0 ? (p2.y - p1.y) / *ppm_vertical : 0.0;
        m.dist_m = ppm > 0 ? std::sqrt(dx * dx + dy * dy) : 0.0;
    } else {
        m.dist_m = ppm > 0 ? m.dist_px / ppm : 0.0;
    }
    m.dist_cm = m.dist_m * 100;
    measurements.push_back(std::move(m));
    is_modified = true;
    // The reference points into the vector, so a later add or remove can invalidate it.
    return measurements.back();
}

std::optional<Measurement> Project::remove_measurement(int index)
{
    if (index < 0 || index >= static_cast<int>(measurements.size()))
        return std::nullopt;
    Measurement removed = std::move(measurements[index]);
    // Later measurements move down by one, so indices held by a caller beyond this one are stale
    // afterwards.
    measurements.erase(measurements.begin() + index);
    is_modified = true;
    return removed;
}

double Project::distance_m(const Point& p1, const Point& p2) const
{
    const double ppm_vertical = ppm_v();
    // ppm_v falls back to the horizontal scale when no vertical one is set, which leads to the
    // single-scale formula below. Neither branch guards its division, hence the need for a
    // calibrated project.
    if (is_anisotropic() && ppm_vertical != pixels_per_meter) {
        const double dx = (p2.x - p1.x) / pixels_per_meter;
        const double dy = (p2.y - p1.y) / ppm_vertical;
        return std::sqrt(dx * dx + dy * dy);
    }
    return distance(p1, p2) / pixels_per_meter;
}

void Project::update_measurement_distances()
{
    for (Measurement& m : measurements) {
        // Measurements read from a file may hold fewer than two points; their stored distances
        // stay as loaded.
        if (m.points.size() < 2)
            continue;
        m.dist_px = distance(m.points[0], m.points[1]);
        if (is_calibrated()) {
            m.dist_m = distance_m(m.points[0], m.points[1]);
            m.dist_cm = m.dist_m * 100;
        }
    }
}

}  // namespace trevanox
