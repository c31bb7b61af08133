#pragma once
// A project's mosaic: adding and removing photographs of the plane, and
// taking the result into the project with its work carried along.
//
// The window's flow: on the GUI thread take a snapshot (mosaic_snapshot),
// hand it to a background task that calls add_photo, add_photo_from_pairs,
// remove_photo or rectify_mosaic (they only read the snapshot), then take
// the result into the project on the GUI thread (take_mosaic_change). A
// snapshot shares the pixels with the project; the project replaces its
// images, never writes into them, so the snapshot stays valid.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/cancel.h"
#include "core/geometry/rectification.h"
#include "core/mosaic/mosaic_image.h"
#include "core/mosaic/mosaic_photo.h"
#include "core/mosaic/registration.h"
#include "core/project/project.h"

namespace trevanox {

struct MosaicSnapshot {
    MosaicBase base;
    std::vector<MosaicPhoto> photos;
    MosaicImage current;  // the full rectified image and the mosaic offset
};

// Absent when the project has no rectified first photograph: its photo,
// four corners, homography (transform_matrix) and full rectified image.
std::optional<MosaicSnapshot> mosaic_snapshot(const Project& project);

// A new list of added photographs and the mosaic they make.
struct MosaicChange {
    std::vector<MosaicPhoto> photos;
    MosaicImage mosaic;
};

struct MosaicChangeResult {
    std::optional<MosaicChange> change;
    std::string refusal;  // German, when there is no change
};

// Registers `photo` (from MosaicPhoto::from_image, its lens correction set
// when one applies) against the current rectified image and adds it last.
MosaicChangeResult add_photo(const MosaicSnapshot& snapshot, MosaicPhoto photo, const MosaicOptions& options = {},
                             const RegistrationOptions& registration = {});

// Adds `photo` with the homography of its point pairs (photo_points in its
// working pixels, plane_points in plane pixels; see fit_point_pairs).
MosaicChangeResult add_photo_from_pairs(const MosaicSnapshot& snapshot, MosaicPhoto photo,
                                        const MosaicOptions& options = {});

// Takes out added photograph `index` (0: the first added one) and rebuilds
// the mosaic. The first photograph defines the plane and stays.
MosaicChangeResult remove_photo(const MosaicSnapshot& snapshot, std::size_t index, const MosaicOptions& options = {});

// The mosaic of the snapshot's first photograph and `photos`, any list: a
// new order (which photograph lies on top without blending), a photograph
// with a new homography or lens correction.
MosaicChangeResult rebuild_mosaic(const MosaicSnapshot& snapshot, std::vector<MosaicPhoto> photos,
                                  const MosaicOptions& options = {});

// Puts a change into the project: the mosaic becomes the full rectified
// image and the work on it (crop, references, measurements, drawing) moves
// with the plane when the canvas grows or shrinks on the left or top, as
// carry_work carries it. Marks the project modified.
void take_mosaic_change(Project& project, MosaicChange&& change);

// A new rectification of the first photograph (new corners or another
// shape estimate) with the added photographs carried into its plane.
struct MosaicRectification {
    Rectification rectification;  // of the first photograph; `image` is the mosaic
    MosaicChange change;
    // Old full-image pixels -> new full-image pixels: the homography for
    // carry_work.
    cv::Matx33d canvas_change;
};

// The mosaic for `corners` and `options` of the snapshot's first
// photograph. The window applies it as it applies rectify_photo's result
// (carry_work with canvas_change, take_rectification), then sets the
// project's added_photos and mosaic_offset from `change`.
std::optional<MosaicRectification> rectify_mosaic(const MosaicSnapshot& snapshot, const PointList& corners,
                                                  const AspectOptions& aspect, const MosaicOptions& options = {},
                                                  std::string* refusal = nullptr);

// A rectification of the whole project: the first photograph's, and when
// photographs were added, those carried into its new plane with their
// mosaic as the image. What every new rectification of a project gives, so
// that moving a corner, a known size or another lens keeps the added photos.
struct ProjectRectification {
    Rectification rectification;  // `image`: the full rectified image
    std::vector<MosaicPhoto> photos;
    cv::Point mosaic_offset;
    // The first photograph's working pixels -> full-image pixels.
    cv::Matx33d full_homography() const;
};

// The project's rectification for its corners, lens and shape options (the
// mosaic when it has added photographs, which needs it rectified before).
// Absent, with a German sentence in `refusal` where there is one, when the
// rectification or the mosaic cannot be made or the canvas would exceed
// `max_pixels` (0: no limit). Reads only what the arguments hold: safe off
// the GUI thread with a snapshot taken on it.
struct ProjectRectificationInput {
    cv::Mat photo;
    std::optional<LensCorrection> lens_correction;
    PointList corners;
    AspectOptions aspect;
    // Set when photographs were added: the plane in force and the photographs in it.
    std::optional<MosaicSnapshot> mosaic;
};
ProjectRectificationInput project_rectification_input(const Project& project);
// `cancelled` stops the single photograph's warp between bands (Cancelled).
std::optional<ProjectRectification> rectify_with_photos(const ProjectRectificationInput& input,
                                                        std::int64_t max_pixels = 0, std::string* refusal = nullptr,
                                                        const CancelCheck& cancelled = {});

// Puts a rectification into the project: image, homography, estimate, the
// added photographs and the mosaic offset. The cut and the work stay as they
// are (carry_work moves them).
void take_project_rectification(Project& project, ProjectRectification&& rectification);

// The first photograph's working pixels -> full-image pixels of the project.
cv::Matx33d full_homography(const Project& project);

// Points of the active image (cropped or full) <-> plane pixels.
PointList active_to_plane(const Project& project, const PointList& points);
PointList plane_to_active(const Project& project, const PointList& points);

// Reads a photograph to add (MosaicPhoto::from_image). With `lens_profile`
// its own profile from the lens database is applied where one is found
// (then named in `profile_name`), as for a first photograph whose lens is
// corrected.
std::optional<MosaicPhoto> read_photo_to_add(const std::string& path, bool lens_profile, std::string* reason = nullptr,
                                             std::string* profile_name = nullptr);

// The status after a photograph was added: which photograph, how many
// matches carried it (or point pairs) and the residual in plane pixels.
std::string added_photo_status(const MosaicPhoto& photo, std::size_t number);

// The selector's text for photograph `number` (1: the first) of `count`.
std::string photo_selector_text(std::size_t number, std::size_t count);

// Which estimate rebuilds a stored mosaic: like method_for_canvas, but the
// canvas and offset are those of the first photograph's rectification and
// the added photographs together.
std::optional<AspectMethod> method_for_mosaic(cv::Size working_size, const PointList& corners,
                                              const std::vector<MosaicPhoto>& photos, cv::Size canvas,
                                              cv::Point offset, const AspectOptions& options = {});

}  // namespace trevanox
