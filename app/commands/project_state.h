#pragma once
// A copy of everything in a project that an edit can change, to put it back
// on undo or forward again on redo. Images are OpenCV matrices that share
// their pixels with the project (nothing writes into an image in place), so a
// copy costs only the images it alone keeps alive. The drawing's elements are
// copied only when asked: most edits leave them alone, and the element
// commands keep their own copies.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "core/project/project.h"

namespace trevanox {

struct ProjectState {
    PointList corners;
    std::optional<LensCorrection> lens_correction;
    std::optional<CropRect> crop_rect;
    double reference_length_m = 0.0;
    PointList reference_points;
    double pixels_per_meter = 0.0;
    std::string calibration_mode;
    double reference_length_m_v = 0.0;
    PointList reference_points_v;
    double pixels_per_meter_v = 0.0;
    std::vector<Measurement> measurements;
    int model_scale = 0;
    bool export_dxf = false;
    bool export_drawing_svg = false;
    std::optional<cv::Matx33d> transform_matrix;
    std::string aspect_method;
    std::optional<std::array<double, 2>> known_size_m;
    std::optional<AspectEstimate> aspect_estimate;
    std::optional<AutoRefinement> auto_refinement;
    cv::Mat rectified_full;
    cv::Mat rectified_cropped;
    // The photographs added to the plane (sharing their pixels) and where the plane lies in the mosaic.
    std::vector<MosaicPhoto> added_photos;
    cv::Point mosaic_offset;
    std::vector<Layer> layers;
    // Deep copies of the elements, when the change moves the whole drawing.
    std::optional<std::vector<ElementPtr>> elements;

    static ProjectState of(const Project& project, bool with_elements);
    // Puts this state into `project`; elements only when this state holds them
    // (as fresh copies, so the state stays as it was taken).
    void restore_to(Project& project) const;

    // Whether the two states would save the same project and show the same images.
    bool same_as(const ProjectState& other) const;
    // Whether the photograph's frame, the added photographs or the rectified
    // images differ: the views need their images again.
    bool images_differ(const ProjectState& other) const;
    // Bytes of the images held here that `other` does not share.
    std::size_t image_bytes_not_in(const ProjectState& other) const;
};

}  // namespace trevanox
