/*
 * Captures the editable part of a project as a value, writes it back and compares two such values.
 * ProjectState::of and restore_to mirror each other field by field, so a field added to one
 * belongs in the other too. Copying a cv::Mat shares its pixel buffer, so images are compared by
 * buffer and not by content, and memory is counted only for buffers the other state lacks. Layers
 * and elements sit behind shared pointers in the project and are therefore copied as records in
 * both directions.
 */
#include "commands/project_state.h"

#include <algorithm>
#include <tuple>

namespace trevanox {

namespace {

std::vector<ElementPtr> copies(const std::vector<ElementPtr>& elements)
{
    std::vector<ElementPtr> out;
    out.reserve(elements.size());
    for (const ElementPtr& e : elements)
        out.push_back(e->clone());
    return out;
}

bool same_image(const cv::Mat& a, const cv::Mat& b)
{
    // No pixels are read: equal pictures in separate buffers count as different. The size matters
    // too, since a crop from the top left corner starts at the same address as the whole image.
    return a.data == b.data && a.size == b.size && a.type() == b.type();
}

std::size_t bytes_of(const cv::Mat& m)
{
    // Pixels times bytes per pixel over all channels: 4000 by 3000 with three 8-bit channels gives
    // 36,000,000 bytes.
    return m.empty() ? 0 : m.total() * m.elemSize();
}

bool same_lens(const std::optional<LensCorrection>& a, const std::optional<LensCorrection>& b)
{
    // With one side missing, the two are equal only if both are missing. Past this point both can
    // be dereferenced.
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->model == b->model && a->k1 == b->k1 && a->coefficients == b->coefficients && a->center == b->center &&
           a->original_size == b->original_size && a->corrected_size == b->corrected_size && a->offset == b->offset;
}

bool same_photos(const std::vector<MosaicPhoto>& a, const std::vector<MosaicPhoto>& b)
{
    if (a.size() != b.size())
        return false;
    // Photographs are compared by position, so the same ones in another order count as different.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_image(a[i].image, b[i].image) || a[i].homography != b[i].homography ||
            !same_lens(a[i].lens_correction, b[i].lens_correction))
            return false;
    return true;
}

// The saved form of a state: what the project file would hold.
Json saved_form(const ProjectState& state)
{
    // A scratch project lets the project's own writer decide what counts, so the comparison
    // follows the file format without a second list of fields.
    Project project;
    state.restore_to(project);
    return project._project_dict({});
}

}  // namespace

ProjectState ProjectState::of(const Project& p, bool with_elements)
{
    ProjectState s;
    s.corners = p.corners;
    s.lens_correction = p.lens_correction;
    s.crop_rect = p.crop_rect;
    s.reference_length_m = p.reference_length_m;
    s.reference_points = p.reference_points;
    s.pixels_per_meter = p.pixels_per_meter;
    s.calibration_mode = p.calibration_mode;
    s.reference_length_m_v = p.reference_length_m_v;
    s.reference_points_v = p.reference_points_v;
    s.pixels_per_meter_v = p.pixels_per_meter_v;
    s.measurements = p.measurements;
    s.model_scale = p.model_scale;
    s.export_dxf = p.export_dxf;
    s.export_drawing_svg = p.export_drawing_svg;
    s.transform_matrix = p.transform_matrix;
    s.aspect_method = p.aspect_method;
    s.known_size_m = p.known_size_m;
    s.auto_refinement = p.auto_refinement;
    s.aspect_estimate = p.aspect_estimate;
    s.rectified_full = p.rectified_full;
    s.rectified_cropped = p.rectified_cropped;
    s.added_photos = p.added_photos;
    s.mosaic_offset = p.mosaic_offset;
    s.layers.reserve(p.drawing.layers.size());
    for (const LayerPtr& layer : p.drawing.layers)
        s.layers.push_back(*layer);
    // Without elements the optional stays empty and restore_to leaves the drawing's elements
    // alone. A captured empty list is different: restoring it clears them.
    if (with_elements)
        s.elements = copies(p.drawing.elements);
    return s;
}

void ProjectState::restore_to(Project& p) const
{
    p.corners = corners;
    p.lens_correction = lens_correction;
    p.crop_rect = crop_rect;
    p.reference_length_m = reference_length_m;
    p.reference_points = reference_points;
    p.pixels_per_meter = pixels_per_meter;
    p.calibration_mode = calibration_mode;
    p.reference_length_m_v = reference_length_m_v;
    p.reference_points_v = reference_points_v;
    p.pixels_per_meter_v = pixels_per_meter_v;
    p.measurements = measurements;
    p.model_scale = model_scale;
    p.export_dxf = export_dxf;
    p.export_drawing_svg = export_drawing_svg;
    p.transform_matrix = transform_matrix;
    p.aspect_method = aspect_method;
    p.known_size_m = known_size_m;
    p.auto_refinement = auto_refinement;
    p.aspect_estimate = aspect_estimate;
    p.rectified_full = rectified_full;
    p.rectified_cropped = rectified_cropped;
    p.added_photos = added_photos;
    p.mosaic_offset = mosaic_offset;
    // New records: the layers panel edits records in place, and the ones it
    // holds now must not change what this state says.
    p.drawing.layers.clear();
    for (const Layer& layer : layers)
        p.drawing.layers.push_back(std::make_shared<Layer>(layer));
    if (elements)
        p.drawing.elements = copies(*elements);
}

bool ProjectState::same_as(const ProjectState& other) const
{
    // The cheap tests come first; the saved forms are built only when these pass.
    if (images_differ(other) || elements.has_value() != other.elements.has_value())
        return false;
    // The file leaves out some values while they do not apply (the model
    // scale without a calibration); they are part of the state all the same.
    const auto loose = [](const ProjectState& s) {
        // std::tie holds references into the state, so nothing is copied for the comparison.
        return std::tie(s.model_scale, s.export_dxf, s.export_drawing_svg, s.reference_length_m, s.pixels_per_meter,
                        s.reference_length_m_v, s.pixels_per_meter_v, s.calibration_mode, s.aspect_method,
                        s.known_size_m);
    };
    return loose(*this) == loose(other) && saved_form(*this) == saved_form(other);
}

bool ProjectState::images_differ(const ProjectState& other) const
{
    // The lens correction stands for the photograph's frame, as the photograph itself is not held
    // in the state.
    return !same_image(rectified_full, other.rectified_full) ||
           !same_image(rectified_cropped, other.rectified_cropped) ||
           !same_lens(lens_correction, other.lens_correction) || !same_photos(added_photos, other.added_photos);
}

std::size_t ProjectState::image_bytes_not_in(const ProjectState& other) const
{
    std::size_t bytes = 0;
    for (const cv::Mat* mine : {&rectified_full, &rectified_cropped}) {
        // Checked against both images of the other state, because a buffer that is the full image
        // in one may be the cropped image in the other.
        const bool shared = same_image(*mine, other.rectified_full) || same_image(*mine, other.rectified_cropped);
        if (!shared)
            bytes += bytes_of(*mine);
    }
    for (const MosaicPhoto& mine : added_photos) {
        // A photograph is looked for at any position, so removing or reordering others does not
        // make a shared buffer count as this state's own.
        const bool shared = std::any_of(other.added_photos.begin(), other.added_photos.end(),
                                        [&](const MosaicPhoto& theirs) { return same_image(mine.image, theirs.image); });
        if (!shared)
            bytes += bytes_of(mine.image);
    }
    return bytes;
}

}  // namespace trevanox
