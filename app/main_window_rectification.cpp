// The rectification on the window's side: the photograph warped off the GUI
// thread, with a canvas that must fit into memory.

#include "core/geometry/rectification.h"
#include "core/io/image_io.h"
#include "core/lens/lens_correction.h"
#include "core/lens/lens_profiles.h"
#include "core/mosaic/mosaic_project.h"
#include "image_viewport.h"
#include "main_window.h"

namespace trevanox {

std::optional<ProjectRectification> MainWindow::_rectify_in_background()
{
    const ProjectRectificationInput input = project_rectification_input(*project);
    const std::int64_t limit = canvas_pixel_limit > 0 ? canvas_pixel_limit : decoded_pixel_limit();
    // The canvas is allocated only when it fits: its size is known before the warp.
    _rectify_refusal.clear();
    _rectify_cancelled = false;
    if (!input.mosaic) {
        if (const auto geometry = rectification_geometry(working_size(input.photo.size(), input.lens_correction),
                                                         input.corners, input.aspect)) {
            const cv::Size canvas = geometry->output_size;
            if (std::int64_t(canvas.width) * canvas.height > limit) {
                _rectify_refusal =
                    tr("Das entzerrte Bild wäre zu groß für den Arbeitsspeicher: %1 × %2 Pixel, "
                                   "höchstens %3 Millionen Pixel sind möglich. Die Ecken enger wählen.")
                        .arg(canvas.width)
                        .arg(canvas.height)
                        .arg(limit / 1000000);
                return std::nullopt;
            }
        }
    }
    // Escape or "Abbrechen" stops the warp between bands; the caller finds
    // no result and leaves the project as it was.
    std::string refusal;
    std::optional<ProjectRectification> result;
    try {
        result = _in_background(
            tr("Entzerre %1×%2 px …").arg(input.photo.cols).arg(input.photo.rows),
            [&] { return rectify_with_photos(input, input.mosaic ? limit : 0, &refusal, cancel_check()); },
            Stop::DropResult);
    } catch (const Cancelled&) {
        _rectify_cancelled = true;
        return std::nullopt;
    }
    if (!result && input.mosaic)
        _rectify_refusal = QString::fromStdString(refusal);
    return result;
}

QString MainWindow::_rectify_failure_text(const QString& usual) const
{
    return _rectify_refusal.isEmpty() ? usual : _rectify_refusal;
}

bool MainWindow::_rebuild_full_rectified()
{
    // A cropped project is stored with its cut only; the full image to pick a
    // new cut on is made again from the photograph.
    if (project->source_image.empty() || project->corners.size() != 4) {
        _show_status(tr("Neu zuschneiden braucht das Originalfoto mit seinen 4 Ecken; "
                                    "es ist in diesem Projekt nicht vorhanden."));
        return false;
    }
    auto result = _rectify_in_background();
    if (!result) {
        if (!_rectify_cancelled)
            dialogs_->warning(this, tr("Warnung"),
                              _rectify_failure_text(tr("Entzerrung konnte nicht berechnet werden.")));
        return false;
    }
    take_project_rectification(*project, std::move(*result));
    return true;
}

}  // namespace trevanox
