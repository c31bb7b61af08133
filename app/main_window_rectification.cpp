// Corner picking in the source view, the first rectification and the source
// view's corner markers.

#include "shape_text.h"
#include "core/geometry/rectification.h"
#include "core/io/image_io.h"
#include "core/lens/lens_correction.h"
#include "core/lens/lens_profiles.h"
#include "image_viewport.h"
#include "main_window.h"

namespace trevanox {

void MainWindow::_add_corner(int x, int y)
{
    _temp_points.push_back(Point{x, y});
    const int n = static_cast<int>(_temp_points.size());
    _show_status(QStringLiteral("Referenzpunkt %1/4 (%2): (%3, %4)")
                     .arg(n)
                     .arg(CORNER_LABELS[std::min(n, 4) - 1])
                     .arg(x)
                     .arg(y));
    _update_source_overlays();
    if (n == 4)
        _perform_rectification();
}

std::optional<Rectification> MainWindow::_rectify_in_background()
{
    const cv::Mat photo = project->source_image;
    const std::optional<LensCorrection> correction = project->lens_correction;
    const PointList corners = project->corners;
    const AspectOptions options = project->aspect_options();
    // The canvas is allocated only when it fits: its size is known before the warp.
    _rectify_refusal.clear();
    if (const auto geometry = rectification_geometry(working_size(photo.size(), correction), corners, options)) {
        const std::int64_t limit = canvas_pixel_limit > 0 ? canvas_pixel_limit : decoded_pixel_limit();
        const cv::Size canvas = geometry->output_size;
        if (std::int64_t(canvas.width) * canvas.height > limit) {
            _rectify_refusal = QStringLiteral("Das entzerrte Bild wäre zu groß für den Arbeitsspeicher: %1 × %2 Pixel, "
                                              "höchstens %3 Millionen Pixel sind möglich. Die Ecken enger wählen.")
                                   .arg(canvas.width)
                                   .arg(canvas.height)
                                   .arg(limit / 1000000);
            return std::nullopt;
        }
    }
    return _in_background(QStringLiteral("Entzerre %1×%2 px …").arg(photo.cols).arg(photo.rows),
                          [&] { return rectify_photo(photo, correction, corners, options); });
}

QString MainWindow::_rectify_failure_text(const QString& usual) const
{
    return _rectify_refusal.isEmpty() ? usual : _rectify_refusal;
}

void MainWindow::_perform_rectification()
{
    project->corners = _temp_points;
    project->known_size_m.reset();  // a new rectangle: its size is not known yet
    project->aspect_method.clear();
    if (!project->focal_px)  // a project made before the camera's focal length was read
        project->focal_px = focal_px_for_photo(project->source_image_path, project->source_image.size());
    auto result = _rectify_in_background();
    if (!result) {
        dialogs_->warning(this, QStringLiteral("Warnung"),
                          _rectify_failure_text(QStringLiteral("Entzerrung fehlgeschlagen (Bereich zu klein).")));
        _temp_points.clear();
        _update_source_overlays();
        return;
    }
    project->take_rectification(std::move(*result));
    project->rectified_cropped = cv::Mat();
    project->crop_rect.reset();
    project->is_modified = true;
    const QString message =
        QStringLiteral("Entzerrt: %1×%2 px. %3. [C] Crop, [K] Kalibrieren, [A] Maße bekannt, [S] Speichern.")
            .arg(project->rectified_full.cols)
            .arg(project->rectified_full.rows)
            .arg(aspect_status_text(result->geometry.aspect));
    _set_mode(MODE_IDLE, message);
    document->record_state(QStringLiteral("Entzerren"));  // the views follow
    // How sure the shape is stays readable after the select mode took over.
    _show_status(message);
}

void MainWindow::_update_source_overlays()
{
    PointList corners;
    if (mode == MODE_CORNERS)
        corners = _temp_points;
    else if (project)
        corners = project->corners;

    std::vector<OverlayPoint> points;
    for (std::size_t i = 0; i < corners.size(); ++i)
        points.push_back(OverlayPoint{corners[i].x, corners[i].y, COLORS_CORNERS[i % 4],
                                      i < 4 ? CORNER_LABELS[i] : QString()});
    source_viewport->set_highlight_points(mode == MODE_ADJUST_CORNERS);

    std::vector<OverlayLine> lines;
    const QColor green(0, 255, 0);
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        lines.push_back(OverlayLine{corners[i].x, corners[i].y, corners[i + 1].x, corners[i + 1].y, green, 2, {}});
    if (corners.size() == 4)
        lines.push_back(OverlayLine{corners[3].x, corners[3].y, corners[0].x, corners[0].y, green, 2, {}});

    _append_lens_overlays(points, lines);
    source_viewport->set_points(points);
    source_viewport->set_lines(lines);
}

}  // namespace trevanox
