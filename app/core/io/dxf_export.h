#pragma once
// The DXF drawing of a calibrated project: the rectified image as a referenced
// raster, the frame of its real extent, the dimension texts, the calibration
// references, the measurements and every traced drawing element, in
// millimetres at real size or at the project's model scale 1:N.

#include <string>

#include "core/drawing/drawing_model.h"
#include "core/io/dxf_writer.h"

namespace trevanox {

class Project;

// Drawing units per metre when there is no model scale.
inline constexpr double DXF_UNITS_PER_METER = 1000.0;

// Nearest AutoCAD Color Index of a colour text "#RRGGBB" among the 21 plain
// colours (1-10 and the saturated hues 30, 40, ..., 210); at equal distance the
// earlier entry wins, so pure red is 1, not 10. A text that is not of that
// form gives 7.
int _hex_to_aci(const std::string& color);

// The DXF layer name of a drawing layer: blanks become "_", as do characters
// that DXF refuses in names (an empty name becomes "_"); a name equal to one
// of the fixed layers (BILD, RAHMEN, MESSUNGEN, REFERENZ, TEXT, compared
// case-insensitively) gets the prefix "Z_".
std::string _dxf_layer_name(const std::string& layer_name);

// Image pixels to drawing units: X = x · px_to_mm_x, Y = (H − y) · px_to_mm_y,
// so the drawing is upright with Y upwards and not mirrored.
struct DxfMapping {
    double px_to_mm_x = 1.0;
    double px_to_mm_y = 1.0;
    double image_height = 0.0;  // H, rows of the active image

    double x(double px) const { return px * px_to_mm_x; }
    double y(double py) const { return (image_height - py) * px_to_mm_y; }
};

// Adds the drawing's layers and all its elements (hidden layers included) to
// `doc`. A drawing without elements adds nothing, not even its layers.
// Elements whose layer is not in the drawing go to layer "0" in colour 7;
// every entity carries its colour explicitly.
void _export_drawing_elements_dxf(dxf::Document& doc, const DrawingModel& drawing, const DxfMapping& mapping);

// The whole DXF text of `project`, whose active image has been saved at
// `image_path` (made absolute and normalised here). Throws
// std::invalid_argument when the project has no active image or is not
// calibrated.
std::string build_project_dxf(const Project& project, const std::string& image_path);

}  // namespace trevanox
