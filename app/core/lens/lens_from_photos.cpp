/*
 * Pools the straight edges of one photograph with those of other files by the same camera and
 * turns them into a single division lens, or into a German message saying why there is none. Each
 * candidate file passes through a chain of checks and either adds its edges to a shared list or a
 * reason to the left-out list. The list goes to the pooled fit, and an accepted fit is then
 * prepared as a lens. Every early return after an empty photograph has been ruled out leaves a
 * message. A second entry point applies the same camera comparison to images already in memory.
 */
#include "core/lens/lens_from_photos.h"

#include <filesystem>

#include "core/format.h"
#include "core/geometry/auto_refine.h"
#include "core/geometry/line_segments.h"
#include "core/io/image_io.h"
#include "core/io/paths.h"
#include "core/lens/lens_fit_edges.h"
#include "core/lens/lens_profiles.h"
#include "core/text.h"

namespace trevanox {

namespace {

std::string file_name(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string listed(const std::vector<std::string>& entries)
{
    std::string out;
    for (const std::string& entry : entries)
        out += (out.empty() ? "" : ", ") + entry;
    return out;
}

}  // namespace

LensFromPhotos lens_from_photos(const cv::Mat& photo, const std::string& photo_path,
                                const std::vector<std::string>& others, const std::vector<PointList>& lines)
{
    LensFromPhotos result;
    if (photo.empty())
        return result;
    const cv::Size size = photo.size();
    const CameraKey camera = camera_key(photo_path, size);
    const std::string self = photo_path.empty() ? std::string() : absolute_path(photo_path);

    // The photograph's own edges go in first, so the count below starts at one: three other files
    // with one rejected give 3.
    std::vector<PhotoEdges> edges{find_photo_edges(photo)};
    for (const std::string& path : others) {
        const std::string name = file_name(path);
        const auto leave_out = [&](const QString& why) {
            // The two-argument form replaces both places in one pass, so a file name that itself
            // contains "%2" stays intact.
            result.left_out.push_back(CoreText::str(CoreText::tr("%1 (%2)").arg(CoreText::q(name), why)));
        };
        // Without a path for the photograph there is nothing to compare, and the check is skipped.
        if (!self.empty() && absolute_path(path) == self) {
            leave_out(CoreText::tr("das Foto selbst"));
            continue;
        }
        const ImageRead read = read_image_file(path, decoded_pixel_limit());
        // The first check that fails gives the reason; the size is looked at only once the file
        // has been read.
        if (!read.ok()) {
            leave_out(CoreText::tr("nicht lesbar"));
        } else if (read.image.size() != size) {
            leave_out(CoreText::tr("%1×%2 px statt %3×%4 px")
                          .arg(read.image.cols)
                          .arg(read.image.rows)
                          .arg(size.width)
                          .arg(size.height));
        } else if (camera_key(path, read.image.size()) != camera) {
            leave_out(CoreText::tr("andere Kamera, anderes Objektiv oder andere Brennweite"));
        } else {
            edges.push_back(find_photo_edges(read.image));
        }
    }
    result.photos = static_cast<int>(edges.size());
    // Starts with a space, or is empty, so that it can be appended to any of the messages below.
    const std::string unused =
        result.left_out.empty()
            ? std::string()
            : " " + CoreText::str(CoreText::tr("– nicht verwendet: %1").arg(CoreText::q(listed(result.left_out))));
    if (result.photos < 2) {
        result.message = CoreText::str(CoreText::tr("Kein weiteres Foto derselben Kamera in derselben Größe.")) + unused;
        return result;
    }

    // These pointers refer into `edges`, which must not grow or shrink until the fit has returned.
    std::vector<const std::vector<std::vector<cv::Point2d>>*> pooled;
    for (const PhotoEdges& e : edges)
        pooled.push_back(&e.edges);
    const EdgeLensFit fit = fit_lens_from_photos(size, pooled, lines);
    // Stored before the verdict is looked at, so a rejected fit still reaches the caller with its
    // numbers.
    result.fit = fit.fit;
    if (!fit.fit || !fit.fit->improves()) {
        result.message = (fit.fit ? lens_fit_reason(*fit.fit) : CoreText::str(CoreText::tr(kTooFewEdgesMessage))) + unused;
        return result;
    }
    std::optional<LensCorrection> made = lens_of_fit(size, *fit.fit, result.photos, lines);
    if (!made) {
        // The fit was accepted but gave no usable lens. Only this copy gets the folding verdict,
        // for the wording; `result.fit` keeps Accepted, so callers must test `lens`.
        StraightnessFit folds = *fit.fit;
        folds.verdict = LensFitVerdict::Folds;
        result.message = lens_fit_reason(folds) + unused;
        return result;
    }
    // Refers into `made`, which is therefore moved into the result only after the message is
    // built.
    LensCorrection& lens = *made;
    const QString k1 = CoreText::q(minus_sign(fixed(lens.k1, 2)));
    result.message =
        CoreText::str(lens.optical_center
                          ? CoreText::tr("Objektiv aus %1 Fotos: k1 = %2, optische Mitte bei (%3, %4) px")
                                .arg(result.photos)
                                .arg(k1, CoreText::q(fixed(lens.center.x, 0)), CoreText::q(fixed(lens.center.y, 0)))
                          : CoreText::tr("Objektiv aus %1 Fotos: k1 = %2").arg(result.photos).arg(k1)) +
        unused;
    result.lens = std::move(made);
    return result;
}

// Photographs that do not match are dropped silently, and the rest keep their order.
std::vector<PhotoEdges> same_camera_edges(const std::string& path, cv::Size size,
                                          const std::vector<std::pair<std::string, cv::Mat>>& photos)
{
    std::vector<PhotoEdges> out;
    const CameraKey camera = camera_key(path, size);
    for (const auto& [other, image] : photos)
        if (!image.empty() && camera_key(other, image.size()) == camera)
            out.push_back(find_photo_edges(image));
    return out;
}

}  // namespace trevanox
