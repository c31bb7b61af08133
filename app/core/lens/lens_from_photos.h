#pragma once
// The lens of a photograph from the straight edges of several photographs
// that the same camera took with the same lens and zoom ("Objektiv aus
// weiteren Fotos…"). One photograph places the lens centre, and with it the
// optical centre the shape estimate needs, to some ten pixels; the edges of
// a dozen photographs place it to two or three. The other photographs are
// only read for their edges: the project does not keep them.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "core/geometry/line_segments.h"
#include "core/lens/lens_fit.h"
#include "core/lens/lens_model.h"
#include "core/number.h"

namespace trevanox {

struct LensFromPhotos {
    // The division lens from all usable photographs, prepared for the
    // photograph; absent when their edges do not support a correction.
    std::optional<LensCorrection> lens;
    std::optional<StraightnessFit> fit;  // the pooled fit and its verdict, when one was made
    int photos = 0;                      // photographs whose edges were pooled, this one included
    // German, one entry a photograph that was not used: "name (why)".
    std::vector<std::string> left_out;
    // German: the status line ("Objektiv aus 6 Fotos: k1 = −0.18, optische
    // Mitte bei (340, 234) px"), or why there is no lens.
    std::string message;
};

// `photo` and `photo_path`: the project's photograph (original pixels) and
// its file, whose camera the others must share (camera_identity: the same
// EXIF camera, lens and focal length, or none on both) at the same size.
// `lines`: lines marked by hand on the photograph, fitted with the edges.
// Reads each file in `others`; a file that is the photograph itself, cannot
// be read, has another size or another camera is left out and named.
LensFromPhotos lens_from_photos(const cv::Mat& photo, const std::string& photo_path,
                                const std::vector<std::string>& others, const std::vector<PointList>& lines = {});

// The edges of those of `photos` (file and original pixels) that the camera
// of the file `path` took at `size`, for a refinement of that photograph to
// pool into its lens fit (the photographs added to its mosaic).
std::vector<PhotoEdges> same_camera_edges(const std::string& path, cv::Size size,
                                          const std::vector<std::pair<std::string, cv::Mat>>& photos);

}  // namespace trevanox
