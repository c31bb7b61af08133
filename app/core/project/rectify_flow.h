#pragma once
// The steps from a photograph's four corners to the project that Save
// writes, free of any window: the lens profile applied before the corners
// are clicked, the rectification with its limit on the canvas, the known
// size of the clicked rectangle, the scale calibration from reference points,
// and the homography of a project read from its file. A step that fails
// says why in the German sentence the window shows for it; the project may
// then hold part of the step and is not meant to be saved.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "core/geometry/rectification.h"
#include "core/lens/lens_profiles.h"
#include "core/project/project.h"

namespace trevanox {

// The warning of a rectification that gives no image.
inline constexpr const char* RECTIFY_FAILED_TEXT =
    QT_TRANSLATE_NOOP("CoreText", "Entzerrung fehlgeschlagen (Bereich zu klein).");

// Why the project's rectification would not fit into memory: its canvas has
// more than `limit` pixels (0: decoded_pixel_limit()). Empty when it fits or
// when the corners give no rectification at all.
std::string canvas_refusal(const Project& project, std::int64_t limit = 0);

// The whole photograph rectified with the project's corners, lens correction
// and aspect options (rectify_photo). Absent with `refusal` set when the
// canvas is too large, absent with `refusal` empty when the corners give no
// rectification.
std::optional<Rectification> rectify_project(const Project& project, std::string* refusal, std::int64_t limit = 0);

// Four corners clicked on the photograph (in the working frame) outline a
// new rectangle: its size is not known yet, and the guarded estimate shapes
// it, with the camera's focal length when the photograph's tags give one
// (read here for a project made before the program read it).
void take_corners(Project& project, const PointList& corners);

// take_corners, then the whole photograph rectified; the cut goes. Empty on
// success, else the warning.
std::string rectify_corners(Project& project, const PointList& corners, std::int64_t limit = 0);

// The real width and height of the clicked rectangle ("Maße bekannt"): the
// photograph is rectified with exactly that shape (again, when it was
// rectified before: the work on it is carried into the new frame), and the project is
// calibrated from the rectangle's own edges (calibrate_from_rectangle). Needs
// four corners. Empty on success, else the warning; on failure the known
// size is the previous one again.
std::string rectify_with_known_size(Project& project, double width_m, double height_m, std::int64_t limit = 0);

// Anisotropic calibration from the rectified reference rectangle: its top
// edge is `width_m` long, its left edge `height_m`. The mapped corners land
// on whole pixels when they lie within 1e-6 of one.
void calibrate_from_rectangle(Project& project, double width_m, double height_m);

// The scale from a pixel distance and a length, or absent when either would
// make it zero, infinite or not a number.
std::optional<double> scale_from(double distance_px, double length_m);

// Isotropic calibration: `length_m` between two points of the active image.
// Empty on success, else the warning ("Referenzpunkte zu nah beieinander.").
std::string calibrate_isotropic(Project& project, const Point& p1, const Point& p2, double length_m);

// Anisotropic calibration: `length_h` between the horizontal reference
// points, `length_v` between the vertical ones. Empty on success, else the warning.
std::string calibrate_anisotropic(Project& project, const Point& h1, const Point& h2, double length_h,
                                  const Point& v1, const Point& v2, double length_v);

// The lens profile applied to a photograph that is not rectified yet: the
// working frame becomes the corrected photograph, and corners given so far
// move into it. Empty on success, else the warning.
std::string apply_lens_profile(Project& project, const LensProfile& profile);

// A project read from its file gets back the homography and the estimate
// that shaped its image: an uncut image shows by its canvas size which
// estimate made it, and `aspect_method` records that one. False when an
// uncut image matches none of the estimates (the homography is then the one
// of the project's own method).
bool rebuild_loaded_homography(Project& project);

// The image path the window proposes for a new photograph:
// "{stem}_rectified.png" in the photograph's folder.
std::string default_output_path(const std::string& photo_path);

// The image path of a name typed for saving: a name without an image
// extension gets ".png" ("Fassade" and "Haus.Ost" become "Fassade.png",
// "Haus.Ost.png"). Empty for an empty name or one that names a folder.
std::string with_image_extension(const std::string& path);

// Every file that Project::save writes for the image path `output_path`,
// absolute: image and JSON, and for a calibrated project the SVG template,
// the DXF drawing (`dxf`) and the cutting template (`cutting`).
std::vector<std::string> files_of_save(const std::string& output_path, bool calibrated, bool dxf, bool cutting);

}  // namespace trevanox
