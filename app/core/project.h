#pragma once
// The whole working state of one facade job: the photograph and its corners,
// the rectified image (full and cropped), the scale calibration, the
// measurements, the drawing and the export settings. It holds no GUI objects.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "core/drawing_model.h"
#include "core/json_values.h"
#include "core/number.h"

namespace trevanox {

// A saved distance between two points of the active image.
struct Measurement {
    std::string label;
    PointList points;  // two points
    double dist_px = 0.0;
    double dist_m = 0.0;
    double dist_cm = 0.0;

    Json to_dict() const;                      // distances rounded to 1, 4 and 2 decimals
    static Measurement from_dict(const Json& d);  // missing members default; nothing recomputed
};

// Crop rectangle x1, y1, x2, y2 in pixels of the full rectified image; (x2, y2) exclusive.
using CropRect = std::array<Num, 4>;

inline constexpr const char* CALIBRATION_ISOTROPIC = "isotropic";
inline constexpr const char* CALIBRATION_ANISOTROPIC = "anisotropic";

class Project {
public:
    std::string source_image_path;
    std::string rectified_image_path;
    cv::Mat source_image;        // empty when absent
    cv::Mat rectified_full;      // empty when absent
    cv::Mat rectified_cropped;   // empty when absent
    PointList corners;           // source-image pixels, in click order
    std::optional<CropRect> crop_rect;
    double reference_length_m = 0.0;
    PointList reference_points;
    double pixels_per_meter = 0.0;
    std::string calibration_mode = CALIBRATION_ISOTROPIC;
    double reference_length_m_v = 0.0;
    PointList reference_points_v;
    double pixels_per_meter_v = 0.0;
    std::vector<Measurement> measurements;
    int model_scale = 0;
    DrawingModel drawing = DrawingModel::create_default();
    bool export_dxf = false;
    std::optional<cv::Matx33d> transform_matrix;
    bool is_modified = false;

    Project() = default;
    // A project owns its images and drawing: no implicit sharing by copy.
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    Project(Project&&) = default;
    Project& operator=(Project&&) = default;

    // Reads a photograph (3-channel BGR); absent when it cannot be read.
    static std::optional<Project> from_image(const std::string& path);

    bool is_anisotropic() const { return calibration_mode == CALIBRATION_ANISOTROPIC; }
    double ppm_v() const;
    bool is_cropped() const { return !rectified_cropped.empty(); }
    bool is_calibrated() const { return pixels_per_meter > 0; }
    const cv::Mat& active_image() const { return rectified_cropped.empty() ? rectified_full : rectified_cropped; }
    bool has_active_image() const { return !active_image().empty(); }
    std::optional<std::pair<double, double>> facade_size_m() const;

    const Measurement& add_measurement(const std::string& label, const PointList& points,
                                       double pixels_per_meter,
                                       std::optional<double> pixels_per_meter_v = std::nullopt);
    std::optional<Measurement> remove_measurement(int index);
};

}  // namespace trevanox
