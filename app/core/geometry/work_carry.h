#pragma once
// Carrying the work of a project (crop box, reference points with their
// scales, measurements, drawing elements) from one full rectified frame into
// another through the homography between the two frames.

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/project/project.h"

namespace trevanox {

// The work of a project as it lies in one rectified frame, held apart from the
// project so that later changes of the project leave it alone.
struct CarriedWork {
    std::optional<CropRect> crop_rect;
    PointList reference_points;
    PointList reference_points_v;
    double pixels_per_meter = 0.0;
    double pixels_per_meter_v = 0.0;
    std::vector<Measurement> measurements;
    std::vector<ElementPtr> elements;  // own copies

    static CarriedWork of(const Project& project);
};

// A text that differs whenever the carried work of `project` differs: tells
// whether the project still holds exactly what was last carried into it.
std::string work_fingerprint(const Project& project);

// Puts `work`, lying in the old full rectified frame, into the frame of
// `new_full`; `h` maps old full rectified pixels to new ones.
// - The crop box becomes the axis-parallel box around its mapped corners,
//   limited to the new image; under 10 pixels the crop is dropped and the work
//   lands in the full image.
// - Every point p of the old active frame goes to h(p + old offset) − new offset.
// - A scale with its two reference points follows their new pixel distance
//   for the same reference length; the measurements follow the new scale.
// - Drawing elements are copies of `work`'s, mapped by the same rule.
// With `h` exactly the identity the work comes back exactly as held.
// Sets crop_rect, rectified_cropped, the references and scales, the
// measurements and the elements of `project`; the caller sets the new full
// image and homography.
void carry_work(Project& project, const CarriedWork& work, const cv::Matx33d& h, const cv::Mat& new_full);

}  // namespace trevanox
