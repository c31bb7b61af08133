/*
 * Adds, removes and re-rectifies photographs in three stages: snapshot, computation and take-over.
 * mosaic_snapshot and project_rectification_input copy what is needed out of the project;
 * add_photo, remove_photo, rebuild_mosaic and rectify_with_photos work on those copies and return
 * a result or nothing; only the take_ functions write to the project. A change must go into the
 * project state its snapshot came from, because it replaces the photograph list and the image
 * whole. Three frames meet here: the plane, the full mosaic image shifted by the offset, and the
 * active image shifted by the crop.
 */
#include "core/mosaic/mosaic_project.h"

#include <utility>

#include "core/format.h"
#include "core/geometry/work_carry.h"
#include "core/lens/lens_correction.h"
#include "core/lens/lens_profiles.h"
#include "core/mosaic/mosaic_layout.h"
#include "core/text.h"

namespace trevanox {

namespace {

// Applied on the left of another map it shifts the result, on the right it shifts the input;
// rectify_mosaic uses both.
cv::Matx33d translation(double dx, double dy)
{
    return cv::Matx33d(1, 0, dx, 0, 1, dy, 0, 0, 1);
}

// The same map with a positive third coordinate at the photograph's centre.
Homography positive_at_centre(const Homography& h, cv::Size working)
{
    const cv::Vec3d q = h * cv::Vec3d(working.width / 2.0, working.height / 2.0, 1.0);
    // Scaling a homography by -1 leaves its mapping unchanged, but photo_part refuses a photograph
    // whose centre has a third coordinate that is not positive.
    return q[2] < 0.0 ? Homography(h * -1.0) : h;
}

// The new photograph goes last because extend_mosaic treats the last entry as the one not yet in
// the current mosaic. Copying the list copies cv::Mat headers, not pixels, and the snapshot stays
// as it was, so a refusal leaves nothing to undo.
MosaicChangeResult extended(const MosaicSnapshot& snapshot, MosaicPhoto photo, const MosaicOptions& options)
{
    MosaicChangeResult result;
    std::vector<MosaicPhoto> photos = snapshot.photos;
    photos.push_back(std::move(photo));
    auto mosaic = extend_mosaic(snapshot.current, snapshot.base, photos, options, &result.refusal);
    if (mosaic)
        result.change = MosaicChange{std::move(photos), std::move(*mosaic)};
    return result;
}

// The crop box's top-left corner in full-image pixels, (0, 0) uncropped.
cv::Point2d active_origin(const Project& project)
{
    if (!project.is_cropped() || !project.crop_rect)
        return {0.0, 0.0};
    return {double((*project.crop_rect)[0]), double((*project.crop_rect)[1])};
}

PointList shifted(const PointList& points, cv::Point2d by)
{
    PointList out;
    out.reserve(points.size());
    for (const Point& p : points)
        out.push_back(Point{Num(p.x + by.x), Num(p.y + by.y)});
    return out;
}

}  // namespace

std::optional<MosaicSnapshot> mosaic_snapshot(const Project& project)
{
    if (project.source_image.empty() || project.corners.size() != 4 || !project.transform_matrix ||
        project.rectified_full.empty())
        return std::nullopt;
    const cv::Size working = working_size(project.source_image.size(), project.lens_correction);
    // Recomputed only for the output size, the first photograph's canvas; the homography itself
    // comes from the project.
    const auto geometry = rectification_geometry(working, project.corners, project.aspect_options());
    if (!geometry)
        return std::nullopt;
    MosaicSnapshot snapshot;
    snapshot.base = MosaicBase{project.source_image, project.lens_correction, *project.transform_matrix,
                               geometry->output_size};
    snapshot.photos = project.added_photos;
    snapshot.current = MosaicImage{project.rectified_full, project.mosaic_offset};
    return snapshot;
}

MosaicChangeResult add_photo(const MosaicSnapshot& snapshot, MosaicPhoto photo, const MosaicOptions& options,
                             const RegistrationOptions& registration)
{
    // Registration runs against the mosaic as it stands, not the first photograph alone, so a new
    // photograph may overlap only ones added earlier.
    const RegistrationResult found = register_photo(photo.image, photo.lens_correction, snapshot.current.image,
                                                    snapshot.current.offset, registration);
    if (!found.registration)
        return MosaicChangeResult{std::nullopt, found.refusal};
    photo.homography = found.registration->homography;
    photo.matches = found.registration->matches;
    photo.residual_px = found.registration->residual_px;
    // Pairs left over from an earlier fit would otherwise be saved beside a homography that was
    // not fitted to them.
    photo.photo_points.clear();
    photo.plane_points.clear();
    return extended(snapshot, std::move(photo), options);
}

MosaicChangeResult add_photo_from_pairs(const MosaicSnapshot& snapshot, MosaicPhoto photo,
                                        const MosaicOptions& options)
{
    const PairFitResult fitted = fit_point_pairs(photo.photo_points, photo.plane_points, photo.working_size());
    if (!fitted.fit)
        return MosaicChangeResult{std::nullopt, fitted.refusal};
    photo.homography = fitted.fit->homography;
    // Zero marks a fit from point pairs; added_photo_status reads it to choose its wording.
    photo.matches = 0;
    photo.residual_px = fitted.fit->rms_px;
    return extended(snapshot, std::move(photo), options);
}

MosaicChangeResult remove_photo(const MosaicSnapshot& snapshot, std::size_t index, const MosaicOptions& options)
{
    MosaicChangeResult result;
    // The index counts added photographs only, so 0 is the one that messages call photograph 2.
    if (index >= snapshot.photos.size()) {
        result.refusal = CoreText::str(CoreText::tr("Dieses Foto gibt es im Projekt nicht."));
        return result;
    }
    std::vector<MosaicPhoto> photos = snapshot.photos;
    photos.erase(photos.begin() + static_cast<std::ptrdiff_t>(index));
    // Later photographs may have been blended against the removed one, so the image is built anew
    // rather than patched.
    return rebuild_mosaic(snapshot, std::move(photos), options);
}

MosaicChangeResult rebuild_mosaic(const MosaicSnapshot& snapshot, std::vector<MosaicPhoto> photos,
                                  const MosaicOptions& options)
{
    MosaicChangeResult result;
    auto mosaic = build_mosaic(snapshot.base, photos, options, &result.refusal);
    if (mosaic)
        result.change = MosaicChange{std::move(photos), std::move(*mosaic)};
    return result;
}

void take_mosaic_change(Project& project, MosaicChange&& change)
{
    // The plane stands still when photographs come or go, so old and new image pixels differ by
    // the change of offset alone: from (120, 0) to (300, 50) a point at (10, 20) moves to (190,
    // 70). This shift and the carried work are taken before the image and offset are overwritten,
    // as both depend on the old state.
    const cv::Point moved = change.mosaic.offset - project.mosaic_offset;
    const CarriedWork work = CarriedWork::of(project);
    carry_work(project, work, translation(moved.x, moved.y), change.mosaic.image);
    project.rectified_full = std::move(change.mosaic.image);
    project.mosaic_offset = change.mosaic.offset;
    project.added_photos = std::move(change.photos);
    project.is_modified = true;
}

std::optional<MosaicRectification> rectify_mosaic(const MosaicSnapshot& snapshot, const PointList& corners,
                                                  const AspectOptions& aspect, const MosaicOptions& options,
                                                  std::string* refusal)
{
    const MosaicBase& old = snapshot.base;
    const cv::Size working = working_size(old.image.size(), old.lens_correction);
    const auto geometry = rectification_geometry(working, corners, aspect);
    bool invertible = false;
    const Homography old_inverse = old.homography.inv(cv::DECOMP_LU, &invertible);
    if (!geometry || !invertible) {
        if (refusal)
            *refusal = CoreText::str(CoreText::tr("Entzerrung fehlgeschlagen (Bereich zu klein)."));
        return std::nullopt;
    }
    // Old plane -> new plane, through the first photograph.
    const Homography plane_change = geometry->homography * old_inverse;
    std::vector<MosaicPhoto> photos = snapshot.photos;
    for (MosaicPhoto& photo : photos) {
        // The product leads from working pixels through the old plane to the new one. Its sign can
        // turn over on the way, hence positive_at_centre. plane_points follow the plane, while
        // photo_points are working pixels and stay valid.
        photo.homography = positive_at_centre(plane_change * photo.homography, photo.working_size());
        if (!photo.plane_points.empty())
            photo.plane_points = transform_points(photo.plane_points, plane_change);
    }
    const MosaicBase base{old.image, old.lens_correction, geometry->homography, geometry->output_size};
    auto mosaic = build_mosaic(base, photos, options, refusal);
    if (!mosaic)
        return std::nullopt;
    // Read from right to left: old canvas to old plane, old plane to new plane, new plane to new
    // canvas. With an unchanged plane and offsets of (100, 0) before and (150, 20) after, canvas
    // pixel (100, 0) goes to (0, 0) and then to (150, 20).
    const cv::Matx33d canvas_change = translation(mosaic->offset.x, mosaic->offset.y) * plane_change *
                                      translation(-snapshot.current.offset.x, -snapshot.current.offset.y);
    // Braced initialisers run from left to right, so the image is copied into the rectification
    // before the mosaic is moved away.
    MosaicRectification result{Rectification{mosaic->image, geometry->homography, *geometry},
                               MosaicChange{std::move(photos), std::move(*mosaic)}, canvas_change};
    return result;
}

cv::Matx33d ProjectRectification::full_homography() const
{
    return translation(mosaic_offset.x, mosaic_offset.y) * cv::Matx33d(rectification.homography);
}

ProjectRectificationInput project_rectification_input(const Project& project)
{
    ProjectRectificationInput input{project.source_image, project.lens_correction, project.corners,
                                    project.aspect_options(), std::nullopt};
    if (!project.added_photos.empty()) {
        // The plane in force (the homography of the last rectification) and
        // the photographs in it; the canvas follows from the new corners.
        MosaicSnapshot snapshot;
        // Without a transform the zero matrix is used; it cannot be inverted, so rectify_mosaic
        // refuses.
        snapshot.base = MosaicBase{project.source_image, project.lens_correction,
                                   project.transform_matrix.value_or(cv::Matx33d::zeros()), {}};
        snapshot.photos = project.added_photos;
        snapshot.current = MosaicImage{project.rectified_full, project.mosaic_offset};
        input.mosaic = std::move(snapshot);
    }
    return input;
}

std::optional<ProjectRectification> rectify_with_photos(const ProjectRectificationInput& input, std::int64_t max_pixels,
                                                        std::string* refusal, const CancelCheck& cancelled)
{
    if (!input.mosaic) {
        auto single = rectify_photo(input.photo, input.lens_correction, input.corners, input.aspect, cancelled);
        if (!single)
            return std::nullopt;
        return ProjectRectification{std::move(*single), {}, {0, 0}};
    }
    // The plane follows the first photograph: its snapshot carries the
    // rectification in force, the input the lens and corners to apply now.
    MosaicSnapshot snapshot = *input.mosaic;
    snapshot.base.lens_correction = input.lens_correction;
    MosaicOptions options;
    options.max_pixels = max_pixels;
    auto made = rectify_mosaic(snapshot, input.corners, input.aspect, options, refusal);
    if (!made)
        return std::nullopt;
    return ProjectRectification{std::move(made->rectification), std::move(made->change.photos),
                                made->change.mosaic.offset};
}

void take_project_rectification(Project& project, ProjectRectification&& rectification)
{
    // For a single photograph the list is empty and the offset (0, 0), so taking it also clears
    // what the project held of a mosaic.
    project.take_rectification(std::move(rectification.rectification));
    project.added_photos = std::move(rectification.photos);
    project.mosaic_offset = rectification.mosaic_offset;
}

cv::Matx33d full_homography(const Project& project)
{
    // Without a transform the identity is used, leaving only the offset's shift.
    const cv::Matx33d h = project.transform_matrix ? *project.transform_matrix : cv::Matx33d::eye();
    return translation(project.mosaic_offset.x, project.mosaic_offset.y) * h;
}

PointList active_to_plane(const Project& project, const PointList& points)
{
    // Adding the crop origin gives the full image pixel, subtracting the offset the plane pixel:
    // with origin (200, 100) and offset (120, 0), (10, 10) becomes (90, 110).
    const cv::Point2d origin = active_origin(project);
    return shifted(points, origin - cv::Point2d(project.mosaic_offset));
}

PointList plane_to_active(const Project& project, const PointList& points)
{
    // The reverse shift of active_to_plane: with the same origin and offset, (90, 110) comes back
    // as (10, 10).
    const cv::Point2d origin = active_origin(project);
    return shifted(points, cv::Point2d(project.mosaic_offset) - origin);
}

std::optional<MosaicPhoto> read_photo_to_add(const std::string& path, bool lens_profile, std::string* reason,
                                             std::string* profile_name)
{
    auto photo = MosaicPhoto::from_image(path, reason);
    if (!photo || !lens_profile)
        return photo;
    // A missing or unusable profile is no failure: the photograph is returned without a
    // correction, and profile_name is written only when one is applied.
    if (const auto profile = lens_profile_for_photo(photo->path, photo->size)) {
        LensCorrection correction = LensCorrection::profile(photo->size, profile->coefficients, profile->camera,
                                                            profile->lens, profile->focal_mm);
        if (correction.is_prepared()) {
            photo->lens_correction = std::move(correction);
            if (profile_name)
                *profile_name = lens_profile_text(*profile);
        }
    }
    return photo;
}

std::string added_photo_status(const MosaicPhoto& photo, std::size_t number)
{
    const QString residual = CoreText::q(fixed(photo.residual_px, 2));
    return CoreText::str(
        photo.matches > 0
            ? CoreText::tr("Foto %1 hinzugefügt: %2 übereinstimmende Merkmale, Restfehler %3 px in der Ebene.")
                  .arg(number)
                  .arg(photo.matches)
                  .arg(residual)
            : CoreText::tr("Foto %1 hinzugefügt: %2 Passpunkte, Restfehler %3 px in der Ebene.")
                  .arg(number)
                  .arg(photo.photo_points.size())
                  .arg(residual));
}

std::string photo_selector_text(std::size_t number, std::size_t count)
{
    return CoreText::str(CoreText::tr("Foto %1 von %2").arg(number).arg(count));
}

std::optional<AspectMethod> method_for_mosaic(cv::Size working_size, const PointList& corners,
                                              const std::vector<MosaicPhoto>& photos, cv::Size canvas,
                                              cv::Point offset, const AspectOptions& options)
{
    // The layout is recomputed for each method and compared with the given canvas and offset. The
    // added parts depend on their own homographies, so only the first canvas varies with the
    // method. The options' own method is tried first and wins when several give the same layout;
    // meeting it again later in the list changes nothing.
    for (const AspectMethod method : {options.method, AspectMethod::Guarded, AspectMethod::Exact, AspectMethod::Angles}) {
        AspectOptions tried = options;
        tried.method = method;
        const auto geometry = rectification_geometry(working_size, corners, tried);
        if (!geometry)
            continue;
        const auto layout = mosaic_layout(geometry->output_size, photos);
        if (layout && layout->canvas == canvas && layout->offset == offset)
            return method;
    }
    return std::nullopt;
}

}  // namespace trevanox
