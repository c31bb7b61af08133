/*
 * Takes a Project from clicked corners to a rectified, calibrated image and works out the file
 * names for saving it. rectify_corners and rectify_with_known_size both go through
 * rectify_project, which checks the canvas size before any pixels are warped, and the project
 * takes the new image only after that worked. The Project passed in carries the state between
 * steps, so order matters: a lens profile comes before the first rectification, and
 * calibrate_from_rectangle reads the homography. Failing steps return their warning as text, and
 * an empty string means success.
 */
#include "core/project/rectify_flow.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

#include "core/geometry/work_carry.h"
#include "core/io/image_io.h"
#include "core/io/paths.h"
#include "core/io/svg_export.h"
#include "core/lens/lens_correction.h"
#include "core/text.h"

namespace trevanox {

namespace {

// A mapped corner lands on a whole pixel up to rounding noise: keep it whole.
Num snapped(double value)
{
    // 379.9999999 is 1e-7 away from 380 and becomes the whole number 380; 379.99 stays as it is.
    const double whole = std::round(value);
    return std::abs(value - whole) < 1e-6 ? Num::whole_if_integral(whole) : Num(value);
}

// Two points at least one pixel apart become the reference `target` with the
// scale from `length_m`; the measurements follow the new scale.
std::string take_reference(Project& project, PointList& target, double& scale, const Point& p1, const Point& p2,
                           double length_m)
{
    // The negated comparison also turns away a distance that is not a number. Up to here neither
    // `target` nor `scale` has been touched.
    const double d = distance(p1, p2);
    if (!(d >= 1))
        return CoreText::str(CoreText::tr("Referenzpunkte zu nah beieinander."));
    // The distance has already passed, so a refusal here comes from the length: zero, negative,
    // not a number, or so small that the quotient overflows.
    const auto new_scale = scale_from(d, length_m);
    if (!new_scale)
        return CoreText::str(CoreText::tr("Die Referenzlänge ergibt keinen Maßstab."));
    target = {p1, p2};
    scale = *new_scale;
    project.update_measurement_distances();
    project.is_modified = true;
    return {};
}

// Null means the photograph is used uncorrected. The pointer refers into the project, so use it
// before lens_correction is replaced.
const LensCorrection* in_force(const Project& project)
{
    return project.lens_correction ? &*project.lens_correction : nullptr;
}

}  // namespace

std::string canvas_refusal(const Project& project, std::int64_t limit)
{
    // The corners lie in the working frame, so the geometry needs that frame's size. This computes
    // only a matrix and a canvas size, no image.
    const auto geometry = rectification_geometry(working_size(project.source_image.size(), project.lens_correction),
                                                 project.corners, project.aspect_options());
    // Corners without a geometry are not a size problem; rectify_project goes on and its caller
    // reports the general failure.
    if (!geometry)
        return {};
    if (limit <= 0)
        limit = decoded_pixel_limit();
    // The product is taken in 64 bits: 60000 × 40000 is 2.4 billion, more than a 32-bit int holds.
    const cv::Size canvas = geometry->output_size;
    if (std::int64_t(canvas.width) * canvas.height <= limit)
        return {};
    return CoreText::str(CoreText::tr("Das entzerrte Bild wäre zu groß für den Arbeitsspeicher: %1 × %2 Pixel, "
                                      "höchstens %3 Millionen Pixel sind möglich. Die Ecken enger wählen.")
                             .arg(canvas.width)
                             .arg(canvas.height)
                             .arg(limit / 1000000));
}

std::optional<Rectification> rectify_project(const Project& project, std::string* refusal, std::int64_t limit)
{
    std::string why = canvas_refusal(project, limit);
    // Recorded before `why` is moved from. `refusal` is overwritten even when it ends up empty, so
    // an old text cannot be mistaken for a new one.
    const bool refused = !why.empty();
    if (refusal)
        *refusal = std::move(why);
    if (refused)
        return std::nullopt;
    return rectify_photo(project.source_image, project.lens_correction, project.corners, project.aspect_options());
}

void take_corners(Project& project, const PointList& corners)
{
    project.corners = corners;
    project.known_size_m.reset();  // a new rectangle: its size is not known yet
    project.aspect_method.clear();
    project.auto_refinement.reset();
    // A focal length the project already has is kept; the photograph is consulted only when there
    // is none.
    if (!project.focal_px)
        project.focal_px = focal_px_for_photo(project.source_image_path, project.source_image.size());
}

std::string rectify_corners(Project& project, const PointList& corners, std::int64_t limit)
{
    take_corners(project, corners);
    std::string refusal;
    // On failure the new corners stay in the project, while the earlier image and cut are left
    // alone.
    auto result = rectify_project(project, &refusal, limit);
    if (!result)
        return refusal.empty() ? CoreText::str(CoreText::tr(RECTIFY_FAILED_TEXT)) : refusal;
    project.take_rectification(std::move(*result));
    // The cut image and its rectangle belong to the earlier frame, so both go together.
    project.rectified_cropped = cv::Mat();
    project.crop_rect.reset();
    project.is_modified = true;
    return {};
}

std::string rectify_with_known_size(Project& project, double width_m, double height_m, std::int64_t limit)
{
    if (project.source_image.empty() || project.corners.size() != 4)
        return CoreText::str(CoreText::tr(RECTIFY_FAILED_TEXT));
    const auto previous = project.known_size_m;
    // Has to be set before rectify_project, which gets the shape through aspect_options(). Both
    // failure exits below put `previous` back.
    project.known_size_m = std::array<double, 2>{width_m, height_m};
    std::string refusal;
    auto result = rectify_project(project, &refusal, limit);
    if (!result) {
        project.known_size_m = previous;
        return refusal.empty() ? CoreText::str(CoreText::tr(RECTIFY_FAILED_TEXT)) : refusal;
    }
    if (!project.rectified_full.empty() && project.transform_matrix) {
        // The work on the earlier image moves with the new shape.
        bool invertible = false;
        // The inverse leads from an old image pixel back to the photograph, and the new homography
        // leads from there into the new image. Their product therefore moves existing work
        // directly from the old frame to the new one.
        const cv::Matx33d old_inverse = project.transform_matrix->inv(cv::DECOMP_LU, &invertible);
        if (!invertible) {
            project.known_size_m = previous;
            return CoreText::str(CoreText::tr("Matrixberechnung fehlgeschlagen."));
        }
        // Must run before take_rectification, which moves the result away and replaces the old
        // image this work refers to.
        carry_work(project, CarriedWork::of(project), result->homography * old_inverse, result->image);
    } else {
        project.rectified_cropped = cv::Mat();
        project.crop_rect.reset();
    }
    project.take_rectification(std::move(*result));
    project.is_modified = true;
    // Comes last because it reads the new homography and the crop rectangle as it stands after
    // carrying.
    calibrate_from_rectangle(project, width_m, height_m);
    return {};
}

void calibrate_from_rectangle(Project& project, double width_m, double height_m)
{
    // The order is top left, top right, bottom right, bottom left; indices 0, 1 and 3 give the two
    // edges that meet at the top left. The homography must already be set.
    const OrderedCorners o = order_points(project.corners);
    const PointList corners = {{Num(double(o[0].x)), Num(double(o[0].y))},
                               {Num(double(o[1].x)), Num(double(o[1].y))},
                               {Num(double(o[3].x)), Num(double(o[3].y))}};
    PointList mapped = transform_points(corners, *project.transform_matrix);
    // The homography maps into the uncut image, but reference points count from the cut's origin:
    // x = 500 with a cut starting at 120 becomes 380.
    const double dx = project.crop_rect ? double((*project.crop_rect)[0]) : 0.0;
    const double dy = project.crop_rect ? double((*project.crop_rect)[1]) : 0.0;
    for (Point& p : mapped)
        p = Point{snapped(p.x - dx), snapped(p.y - dy)};
    const Point& top_left = mapped[0];

    // The top edge is the horizontal reference, the left edge the vertical one.
    project.calibration_mode = CALIBRATION_ANISOTROPIC;
    project.reference_points = {top_left, mapped[1]};
    project.reference_points_v = {top_left, mapped[2]};
    project.reference_length_m = width_m;
    project.reference_length_m_v = height_m;
    // A top edge of 400 pixels for 2 m gives 200 pixels per metre; the left edge gets a scale of
    // its own.
    project.pixels_per_meter = distance(top_left, mapped[1]) / width_m;
    project.pixels_per_meter_v = distance(top_left, mapped[2]) / height_m;
    // The scales follow the points as after any move of a reference point.
    if (const auto scale = scale_from(distance(project.reference_points[0], project.reference_points[1]), width_m))
        project.pixels_per_meter = *scale;
    if (const auto scale = scale_from(distance(project.reference_points_v[0], project.reference_points_v[1]), height_m))
        project.pixels_per_meter_v = *scale;
    project.update_measurement_distances();
    project.is_modified = true;
}

std::optional<double> scale_from(double distance_px, double length_m)
{
    // Written as negations so that NaN fails too. 300 pixels for 1.5 m give 200 pixels per metre.
    if (!(distance_px >= 1) || !(length_m > 0))
        return std::nullopt;
    const double scale = distance_px / length_m;
    // A tiny positive length can still push the quotient to infinity.
    return std::isfinite(scale) ? std::optional<double>(scale) : std::nullopt;
}

std::string calibrate_isotropic(Project& project, const Point& p1, const Point& p2, double length_m)
{
    // Length and mode change before the points are checked, so after a refusal they are new while
    // points and scale are still the old ones.
    project.reference_length_m = length_m;
    project.calibration_mode = CALIBRATION_ISOTROPIC;
    project.update_measurement_distances();
    return take_reference(project, project.reference_points, project.pixels_per_meter, p1, p2, length_m);
}

std::string calibrate_anisotropic(Project& project, const Point& h1, const Point& h2, double length_h,
                                  const Point& v1, const Point& v2, double length_v)
{
    project.reference_length_m = length_h;
    project.calibration_mode = CALIBRATION_ANISOTROPIC;
    project.update_measurement_distances();
    project.reference_length_m_v = length_v;
    std::string error = take_reference(project, project.reference_points, project.pixels_per_meter, h1, h2, length_h);
    // The vertical pair is tried only once the horizontal one is accepted; if it fails, the
    // horizontal reference remains changed.
    if (error.empty())
        error = take_reference(project, project.reference_points_v, project.pixels_per_meter_v, v1, v2, length_v);
    return error;
}

std::string apply_lens_profile(Project& project, const LensProfile& profile)
{
    // Once a homography exists it is tied to the current working frame, and changing the lens
    // correction would shift that frame beneath it.
    if (project.source_image.empty() || project.transform_matrix)
        return CoreText::str(CoreText::tr("Das Objektivprofil lässt sich hier nur auf ein noch nicht entzerrtes Foto anwenden."));
    LensCorrection correction = LensCorrection::profile(project.source_image.size(), profile.coefficients,
                                                        profile.camera, profile.lens, profile.focal_mm);
    if (!correction.is_prepared())
        return CoreText::str(CoreText::tr("Das Objektivprofil lässt sich auf dieses Bild nicht anwenden."));
    // Converts from the old frame to the new one, so it must happen before the old correction is
    // overwritten and the new one moved away.
    project.corners = convert_points(project.corners, in_force(project), &correction);
    project.lens_correction = std::move(correction);
    project.is_modified = true;
    return {};
}

bool rebuild_loaded_homography(Project& project)
{
    // Nothing to rebuild counts as a match, not as a failure.
    if (project.source_image.empty() || project.corners.size() != 4)
        return true;
    bool matches = true;
    AspectOptions options = project.aspect_options();
    const cv::Size photo = working_size(project.source_image.size(), project.lens_correction);
    // An uncut image shows which estimate made it: its canvas size.
    if (!project.is_cropped() && !project.rectified_full.empty()) {
        // Only an uncut image still has the full canvas size to compare; a cut one keeps the
        // project's own method.
        if (const auto method = method_for_canvas(photo, project.corners, project.rectified_full.size(), options)) {
            options.method = *method;
            project.aspect_method = *method == AspectMethod::Angles  ? "angles"
                                    : *method == AspectMethod::Exact ? "exact"
                                                                     : "";
        } else {
            matches = false;
        }
    }
    // Without a geometry the stored homography and estimate stay unchanged.
    if (const auto geometry = rectification_geometry(photo, project.corners, options)) {
        project.transform_matrix = geometry->homography;
        project.aspect_estimate = geometry->aspect;
    }
    return matches;
}

std::string default_output_path(const std::string& photo_path)
{
    const QFileInfo info(QString::fromStdString(photo_path));
    // Only the last suffix is dropped: "Haus.Ost.jpg" becomes "Haus.Ost_rectified.png".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_rectified.png")).toStdString();
}

std::string with_image_extension(const std::string& path)
{
    static const QStringList image_suffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                               QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff")};
    const QString text = QString::fromStdString(path);
    const QFileInfo info(text);
    if (text.isEmpty() || info.fileName().isEmpty())
        return {};
    // Compared in lower case, so "Foto.JPG" is returned unchanged.
    if (image_suffixes.contains(info.suffix().toLower()))
        return path;
    return path + ".png";
}

std::vector<std::string> files_of_save(const std::string& output_path, bool calibrated, bool dxf, bool cutting)
{
    std::vector<std::string> files = {absolute_path(output_path), absolute_path(with_extension(output_path, ".json"))};
    // `dxf` and `cutting` count only for a calibrated project: with both set it lists five files,
    // an uncalibrated one still two.
    if (calibrated) {
        files.push_back(absolute_path(with_extension(output_path, ".svg")));
        if (dxf)
            files.push_back(absolute_path(with_extension(output_path, ".dxf")));
        if (cutting)
            files.push_back(absolute_path(cutting_svg_path(output_path)));
    }
    return files;
}

}  // namespace trevanox
