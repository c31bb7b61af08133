/*
 * Moves a project's work from one rectified frame into another and tells whether it has changed
 * since. CarriedWork::of takes a detached snapshot, and carry_work later writes that snapshot into
 * a project through a homography between the full images. Points are stored relative to the crop
 * corner, so the crop box is settled first and its old and new corners give the offsets used for
 * everything after it. The scales follow the moved reference points, and the measurement distances
 * are refreshed only once those scales are in place. work_fingerprint condenses the same set of
 * values into a text for comparison.
 */
#include "core/geometry/work_carry.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/rectification.h"

namespace trevanox {

namespace {

cv::Matx33d translation(double dx, double dy)
{
    return cv::Matx33d(1, 0, dx, 0, 1, dy, 0, 0, 1);
}

// A scale from two reference points and the length between them, or
// `fallback` when the points or the length give none.
double scale_of(const PointList& points, double length_m, double fallback)
{
    // Written as a negated comparison so that a NaN length also ends in the fallback.
    if (points.size() != 2 || !(length_m > 0))
        return fallback;
    // Points 300 pixels apart with a length of 1.5 m give 200 pixels per metre; coinciding points
    // give 0 and so the fallback.
    const double scale = distance(points[0], points[1]) / length_m;
    return scale > 0 && std::isfinite(scale) ? scale : fallback;
}

}  // namespace

CarriedWork CarriedWork::of(const Project& project)
{
    CarriedWork work;
    work.crop_rect = project.crop_rect;
    work.reference_points = project.reference_points;
    work.reference_points_v = project.reference_points_v;
    work.pixels_per_meter = project.pixels_per_meter;
    work.pixels_per_meter_v = project.pixels_per_meter_v;
    work.measurements = project.measurements;
    // The elements are held through pointers, so each one is cloned to keep later edits in the
    // project out of the snapshot.
    for (const ElementPtr& element : project.drawing.elements)
        work.elements.push_back(element->clone());
    return work;
}

std::string work_fingerprint(const Project& project)
{
    Json d = Json::object();
    if (project.crop_rect)
        for (const Num& n : *project.crop_rect)
            d["crop"].push_back(to_json(n));
    d["h"] = to_json(project.reference_points);
    d["v"] = to_json(project.reference_points_v);
    d["ppm"] = Json::array({project.pixels_per_meter, project.pixels_per_meter_v});
    Json measurements = Json::array();
    for (const Measurement& m : project.measurements)
        measurements.push_back(Json::array({m.label, to_json(m.points), m.dist_px, m.dist_m, m.dist_cm}));
    d["m"] = std::move(measurements);
    Json elements = Json::array();
    for (const ElementPtr& element : project.drawing.elements)
        elements.push_back(element->to_dict());
    d["e"] = std::move(elements);
    return d.dump();
}

void carry_work(Project& project, const CarriedWork& work, const cv::Matx33d& h, const cv::Mat& new_full)
{
    // The comparison is exact: a homography that differs from the identity only by rounding takes
    // the full mapping path.
    const bool identity = h == cv::Matx33d::eye();
    Point old_offset{0.0, 0.0};
    Point new_offset{0.0, 0.0};
    // Cleared first, so that without a usable crop the project ends up on the full image, with a
    // new offset of zero.
    project.crop_rect.reset();
    project.rectified_cropped = cv::Mat();
    if (work.crop_rect) {
        const CropRect& r = *work.crop_rect;
        old_offset = Point{double(r[0]), double(r[1])};
        // All four corners are mapped because a perspective can turn the box into any
        // quadrilateral. With a shift by (10, 20), the box (100, 50)-(300, 200) becomes (110,
        // 70)-(310, 220).
        const PointList mapped = transform_points({{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}}, h);
        double min_x = mapped[0].x, max_x = mapped[0].x, min_y = mapped[0].y, max_y = mapped[0].y;
        for (const Point& p : mapped) {
            min_x = std::min<double>(min_x, p.x), max_x = std::max<double>(max_x, p.x);
            min_y = std::min<double>(min_y, p.y), max_y = std::max<double>(max_y, p.y);
        }
        // Limit in doubles before converting: a corner mapped far off (near
        // the vanishing line) does not fit an int.
        const auto limited = [](double value, double low, double high) {
            return static_cast<int>(std::min(high, std::max(low, std::trunc(value))));
        };
        const double cols = new_full.cols;
        const double rows = new_full.rows;
        const int left = limited(min_x, 0.0, cols);
        const int top = limited(min_y, 0.0, rows);
        const int right = limited(max_x, 0.0, cols);
        const int bottom = limited(max_y, 0.0, rows);
        // Box, cropped image and new offset change together; the offset must belong to the image
        // that the points will lie in.
        if (auto cut = crop_image(new_full, left, top, right, bottom)) {
            project.rectified_cropped = std::move(*cut);
            // Unchanged numbers keep their kind (a box read as integers stays integers).
            project.crop_rect = identity ? r : CropRect{Num(left), Num(top), Num(right), Num(bottom)};
            new_offset = Point{double(left), double(top)};
        }
    }

    const auto carry = [&](const PointList& points) {
        // Skips the arithmetic so that unmoved points keep their exact values. An identity whose
        // crop was dropped still needs the shift by the old offset.
        if (identity && old_offset.x == new_offset.x && old_offset.y == new_offset.y)
            return points;
        PointList shifted_in;
        for (const Point& p : points)
            shifted_in.push_back(Point{p.x + old_offset.x, p.y + old_offset.y});
        PointList out = transform_points(shifted_in, h);
        for (Point& p : out)
            p = Point{p.x - new_offset.x, p.y - new_offset.y};
        return out;
    };

    project.reference_points = work.reference_points;
    project.pixels_per_meter = work.pixels_per_meter;
    if (work.reference_points.size() == 2 && work.pixels_per_meter > 0) {
        project.reference_points = carry(work.reference_points);
        // The reference length is read from `project`, not from `work`, so it must be set there
        // before the call.
        project.pixels_per_meter =
            scale_of(project.reference_points, project.reference_length_m, work.pixels_per_meter);
    }
    project.reference_points_v = work.reference_points_v;
    project.pixels_per_meter_v = work.pixels_per_meter_v;
    if (project.is_anisotropic() && work.reference_points_v.size() == 2 && work.pixels_per_meter_v > 0) {
        project.reference_points_v = carry(work.reference_points_v);
        project.pixels_per_meter_v =
            scale_of(project.reference_points_v, project.reference_length_m_v, work.pixels_per_meter_v);
    }

    project.measurements = work.measurements;
    for (Measurement& m : project.measurements)
        if (m.points.size() >= 2)
            m.points = carry(m.points);
    // Has to follow the new scales and points; if nothing moved, the stored distances stay as they
    // are.
    if (!identity || old_offset.x != new_offset.x || old_offset.y != new_offset.y)
        project.update_measurement_distances();

    // The rule of `carry` as one matrix, read from right to left. For the box shifted above, the
    // offsets (100, 50) and (110, 70) cancel the shift, so the elements stay although `h` is not
    // the identity.
    const cv::Matx33d h_active =
        translation(-new_offset.x, -new_offset.y) * h * translation(old_offset.x, old_offset.y);
    const bool elements_stay = h_active == cv::Matx33d::eye();
    std::vector<ElementPtr> elements;
    for (const ElementPtr& element : work.elements) {
        // Cloned again, so `work` is left unmapped and can be carried another time.
        ElementPtr copy = element->clone();
        if (!elements_stay)
            copy->apply_homography(h_active);
        elements.push_back(std::move(copy));
    }
    project.drawing.elements = std::move(elements);
}

}  // namespace trevanox
