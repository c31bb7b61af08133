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

#include "core/cancel.h"
#include "core/geometry/shape_estimate.h"
#include "core/drawing/drawing_model.h"
#include "core/io/json_values.h"
#include "core/lens/lens_model.h"
#include "core/mosaic/mosaic_photo.h"
#include "core/number.h"

namespace trevanox {
struct Rectification;
}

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

// Outcome of Project::save. `error` is a German description when it failed.
enum class SaveStatus { Saved, NothingToSave, Failed };
struct SaveResult {
    SaveStatus status = SaveStatus::Saved;
    std::string error;
    bool ok() const { return status == SaveStatus::Saved; }
};

// What loading a project had to look for. A stored path that does not exist
// (the project folder was moved or renamed) is looked for beside the JSON:
// the same file name, and for the rectified image also the PNG of the
// JSON's stem and "{stem}_rectified.png" of the photograph's stem.
struct LoadReport {
    std::string rectified_found;    // the file used in place of the stored rectified image
    std::string rectified_missing;  // stored rectified image found nowhere
    std::string source_found;       // the file used in place of the stored photograph
    std::string source_missing;     // stored photograph found nowhere
    // The same for the photographs added to the mosaic, in their order.
    std::vector<std::string> photos_found;
    std::vector<std::string> photos_missing;
};

// The largest N of a model scale 1:N that a project file may hold.
inline constexpr int MAX_MODEL_SCALE = 1000000;

// N of a "model_scale" value "1:N" of the project file: the text between the
// first colon and the next one, a whole number from 1 to MAX_MODEL_SCALE with
// optional blanks and sign. 0 for a missing colon, a text that is no number,
// a bare number or null; FormatError for a number text outside that range
// ("1:0", "1:-5", "1:2.5", "1:1e300"), a truth value, list or object.
int model_scale_from_json(const Json& value);

// The smallest scale a project file may hold (one pixel per kilometre): with
// less, sizes in metres and millimetres leave the range of numbers.
inline constexpr double MIN_PIXELS_PER_METER = 1e-3;
// The largest (ten pixels per micrometre): far beyond what a calibration of a
// photograph gives; with more, the facade shrinks below what the SVG and the
// DXF can show.
inline constexpr double MAX_PIXELS_PER_METER = 1e7;

// That the corners and the lens came from the automatic refinement, and how
// well the photograph's edges determined them ("auto_refinement" in the
// file, written only when set).
struct AutoRefinement {
    int edges = 0;                 // edges used
    double corner_sigma_px = 1.0;  // the corners' uncertainty per coordinate that gives the shape's ±

    Json to_dict() const;
    static AutoRefinement from_dict(const Json& d);  // FormatError for an unusable value
};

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
    // The lens correction in force: corners are then in pixels of the
    // corrected photograph, which the window derives from source_image.
    std::optional<LensCorrection> lens_correction;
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
    bool export_drawing_svg = false;  // the cutting template "{stem}_zeichnung.svg"
    std::optional<cv::Matx33d> transform_matrix;
    bool is_modified = false;
    // How the reference rectangle takes its shape: "" for the guarded
    // estimate, "angles" or "exact" for images made with those estimates
    // ("aspect_method" in the file, written only when set).
    std::string aspect_method;
    // The real width and height of the clicked rectangle in metres, when the
    // user gave them ("known_size_m", written only when set).
    std::optional<std::array<double, 2>> known_size_m;
    // The camera's focal length in pixels of the photograph, from its EXIF
    // tags when it was opened ("focal_px", written only when known). Kept in
    // the project so it reopens with the same shape; projects made before it
    // was read keep the shape they were made with.
    std::optional<double> focal_px;
    // Set when the corners (and the lens) came from the automatic refinement;
    // the shape's uncertainty then comes from the edges. Whatever moves the
    // corners or changes the lens afterwards resets it.
    std::optional<AutoRefinement> auto_refinement;
    // Further photographs of the same plane; the full rectified image is
    // then their mosaic, and plane pixel p (the first photograph's
    // rectified frame) lies at its pixel p + mosaic_offset. In the file as
    // "mosaic", written only when photographs were added.
    std::vector<MosaicPhoto> added_photos;
    cv::Point mosaic_offset;
    // What shaped the current rectification (not stored).
    std::optional<AspectEstimate> aspect_estimate;

    Project() = default;
    // A project owns its images and drawing: no implicit sharing by copy.
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    Project(Project&&) = default;
    Project& operator=(Project&&) = default;

    // Reads a photograph (3-channel BGR); absent when it cannot be read, with
    // a German sentence in `reason` when there is more to say than that.
    static std::optional<Project> from_image(const std::string& path, std::string* reason = nullptr);

    bool is_anisotropic() const { return calibration_mode == CALIBRATION_ANISOTROPIC; }
    double ppm_v() const;
    bool is_cropped() const { return !rectified_cropped.empty(); }
    bool is_calibrated() const { return pixels_per_meter > 0; }
    const cv::Mat& active_image() const { return rectified_cropped.empty() ? rectified_full : rectified_cropped; }
    bool has_active_image() const { return !active_image().empty(); }
    std::optional<std::pair<double, double>> facade_size_m() const;
    // The options that rebuild this project's rectification.
    AspectOptions aspect_options() const;
    // Takes a rectification of the whole photograph: its image, its
    // homography and the estimate that shaped it. The cut stays as it is.
    void take_rectification(Rectification&& rectification);
    // Standard deviation in metres of the distance between two active-image
    // points that the aspect estimate's uncertainty causes in an isotropic
    // calibration (a stretch along one axis that the single reference does
    // not cancel). Absent when anisotropic, uncalibrated, or without an
    // uncertainty to carry (unknown, or a known size).
    std::optional<double> distance_sigma_m(const Point& p1, const Point& p2) const;

    const Measurement& add_measurement(const std::string& label, const PointList& points,
                                       double pixels_per_meter,
                                       std::optional<double> pixels_per_meter_v = std::nullopt);
    std::optional<Measurement> remove_measurement(int index);

    // Real distance in metres of two active-image points under the current
    // calibration: per axis when the two anisotropic scales differ, else the
    // pixel distance over `pixels_per_meter`. Needs a calibrated project.
    double distance_m(const Point& p1, const Point& p2) const;

    // Brings every measurement's distances in line with its points and the
    // current scale, so that a changed calibration never leaves old metres
    // behind. Without a calibration only the pixel distance is renewed.
    void update_measurement_distances();

    // Writes the project file set for the image path `output_path` (P): the
    // active image at P, the JSON beside it (P with ".json"), and, when
    // calibrated, the SVG template (P with ".svg"), the DXF drawing and the
    // cutting template when asked for. Every file goes through a
    // temporary file beside its target; the previous files are kept until
    // all are switched, the JSON last, so a failure leaves the previous set
    // intact. Where a previous set is replaced (its JSON exists), its SVG,
    // DXF and cutting template go in the same switch when this save does not
    // write them. Leftovers of an interrupted save are removed first. On success `rectified_image_path`
    // becomes the absolute path of P and `is_modified` false; NothingToSave
    // (without an active image) and Failed touch neither the files nor the record.
    // `cancelled` is asked before the files are written and before they are
    // switched; once it says stop, the staged files go, the previous set
    // stays untouched and Cancelled is thrown. Once the switch began, the
    // save completes.
    SaveResult save(const std::string& output_path, const CancelCheck& cancelled = {});

    // Reads a project file (UTF-8 JSON) and the images it names, after undoing
    // a save of its set that was killed half-way (recover_interrupted_save).
    // Missing keys
    // take their defaults; an unreadable file, text that is not JSON or a value
    // of the wrong kind raises FormatError with a German description.
    // A stored path that does not exist is looked for beside the JSON (see
    // LoadReport); `report`, when given, says what was found or missed.
    // `cancelled` is asked between the images read; once it says stop,
    // Cancelled is thrown.
    static Project load(const std::string& json_path, LoadReport* report = nullptr,
                        const CancelCheck& cancelled = {});

    // The JSON object of the project file, with `image_path` as the absolute
    // path of the saved image. A value that is not finite goes in as it is;
    // write_json refuses it.
    Json _project_dict(const std::string& image_path) const;

    // The SVG template of a calibrated project with an active image (page at
    // real or model size, the image embedded as PNG, a red frame and the two
    // dimension texts). `png` is the active image already encoded as PNG
    // (encoded here when absent). An embedding longer than common SVG readers
    // parse (SVG_MAX_EMBEDDED_BYTES) becomes a reference to `image_file`, the
    // saved image beside the SVG, when one is named. Throws WriteError when the
    // sizes are not finite numbers or the image cannot be encoded.
    std::string _svg_document(const std::vector<uchar>* png = nullptr, const std::string& image_file = {}) const;

    // Writes `_svg_document` to `svg_path`; empty on success, else a German
    // description of the failure.
    std::string _save_svg(const std::string& svg_path) const;

    // Writes the DXF drawing of a calibrated project to `dxf_path`, naming the
    // saved image `image_path` as its raster reference; empty on success, else
    // a German description of the failure. `save` stages the same text with
    // the image, the JSON and the SVG, so the four files change together.
    std::string _save_dxf(const std::string& dxf_path, const std::string& image_path) const;
};

}  // namespace trevanox
