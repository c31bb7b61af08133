// Cropping the rectified image and adjusting the four corners, which
// re-rectifies the photograph and carries all work into the new frame.

#include <QAction>
#include <cmath>

#include "core/geometry/rectification.h"
#include "core/geometry/work_carry.h"
#include "core/lens/lens_correction.h"
#include "image_viewport.h"
#include "main_window.h"

namespace trevanox {

namespace {

void shift_points(PointList& points, Num dx, Num dy)
{
    for (Point& p : points)
        p = Point{shifted(p.x, dx), shifted(p.y, dy)};
}

// A crop is a translation: the work moves with the image's origin so it stays
// on the same spot of the facade, and the scale does not change.
void shift_work(Project& project, Num dx, Num dy)
{
    for (Measurement& m : project.measurements)
        shift_points(m.points, dx, dy);
    shift_points(project.reference_points, dx, dy);
    shift_points(project.reference_points_v, dx, dy);
    for (const ElementPtr& element : project.drawing.elements)
        element->translate(dx, dy);
}

// -n of the same kind, so whole offsets keep whole coordinates.
Num negated(Num n)
{
    return n.is_integer() ? Num(static_cast<long long>(-n.value())) : Num(-n.value());
}

}  // namespace

void MainWindow::_start_crop()
{
    if (!project || !project->has_active_image())
        return;
    if (project->rectified_full.empty() && !_rebuild_full_rectified())
        return;
    // The crop is picked on the full image. An earlier cut is only set aside:
    // leaving the crop mode without applying a new one brings it back.
    // The cut applied at the end is one change from the project as it is now.
    if (!_crop_before_start)
        _change_before = document->capture(true);
    if (project->crop_rect && !_crop_before_start) {
        _crop_before_start = std::make_pair(*project->crop_rect, project->rectified_cropped);
        shift_work(*project, (*project->crop_rect)[0], (*project->crop_rect)[1]);
    }
    project->rectified_cropped = cv::Mat();
    project->crop_rect.reset();
    rectified_viewport->set_image(project->rectified_full);
    _set_mode(MODE_CROP, QStringLiteral("CROP: Klicke oben-links, dann unten-rechts."));
    // The panels still name the set-aside cut.
    _update_ui();
}

void MainWindow::_restore_crop_before_start()
{
    if (!_crop_before_start || !project) {
        _crop_before_start.reset();
        return;
    }
    auto [rect, cut] = std::move(*_crop_before_start);
    _crop_before_start.reset();
    project->crop_rect = rect;
    project->rectified_cropped = std::move(cut);
    shift_work(*project, negated(rect[0]), negated(rect[1]));
    rectified_viewport->set_image(project->rectified_cropped);
    _refresh_panels();
}

void MainWindow::_add_crop_point(int x, int y)
{
    if (_temp_points.size() < 2)
        _temp_points.push_back(Point{x, y});
    else
        _temp_points[1] = Point{x, y};
    if (_temp_points.size() == 1)
        _show_status(QStringLiteral("Crop oben-links: (%1, %2). Klicke unten-rechts.").arg(x).arg(y));
    else
        _show_status(QStringLiteral("Crop unten-rechts: (%1, %2). Enter zum Anwenden, Esc zum Abbrechen.")
                         .arg(x)
                         .arg(y));
    _update_rectified_overlays();
}

void MainWindow::_apply_crop()
{
    if (!project || _temp_points.size() != 2)
        return;
    const Point& a = _temp_points[0];
    const Point& b = _temp_points[1];
    const int x1 = static_cast<int>(std::min<double>(a.x, b.x));
    const int y1 = static_cast<int>(std::min<double>(a.y, b.y));
    const int x2 = static_cast<int>(std::max<double>(a.x, b.x));
    const int y2 = static_cast<int>(std::max<double>(a.y, b.y));
    const cv::Mat full = project->rectified_full;
    auto cut = _in_background(QStringLiteral("Schneide zu: %1×%2 px …").arg(x2 - x1).arg(y2 - y1),
                              [&] { return crop_image(full, x1, y1, x2, y2); });
    if (!cut) {
        dialogs_->warning(this, QStringLiteral("Warnung"), QStringLiteral("Crop-Bereich zu klein."));
        return;
    }
    project->rectified_cropped = std::move(*cut);
    project->crop_rect = CropRect{Num(x1), Num(y1), Num(x2), Num(y2)};
    project->is_modified = true;
    _crop_before_start.reset();  // the new cut replaces the one set aside
    shift_work(*project, Num(-x1), Num(-y1));
    _set_mode(MODE_IDLE, QStringLiteral("Zugeschnitten: %1×%2 px.")
                             .arg(project->rectified_cropped.cols)
                             .arg(project->rectified_cropped.rows));
    // One change from the project as it was when cropping began; the views follow it.
    document->record_state(QStringLiteral("Zuschneiden"), std::exchange(_change_before, std::nullopt));
}

bool MainWindow::_rebuild_full_rectified()
{
    // A cropped project is stored with its cut only; the full image to pick a
    // new cut on is made again from the photograph.
    if (project->source_image.empty() || project->corners.size() != 4) {
        _show_status(QStringLiteral("Neu zuschneiden braucht das Originalfoto mit seinen 4 Ecken; "
                                    "es ist in diesem Projekt nicht vorhanden."));
        return false;
    }
    auto result = _rectify_in_background();
    if (!result) {
        dialogs_->warning(this, QStringLiteral("Warnung"),
                          _rectify_failure_text(QStringLiteral("Entzerrung konnte nicht berechnet werden.")));
        return false;
    }
    project->take_rectification(std::move(*result));
    return true;
}

// --- Corner adjustment -------------------------------------------------------

void MainWindow::_start_adjust_corners()
{
    if (!project || project->source_image.empty())
        return;
    if (project->corners.size() != 4) {
        dialogs_->warning(this, QStringLiteral("Warnung"), QStringLiteral("Keine 4 Eckpunkte vorhanden."));
        return;
    }
    if (project->rectified_full.empty() || !project->transform_matrix) {
        auto result = _rectify_in_background();
        if (!result) {
            dialogs_->warning(this, QStringLiteral("Warnung"),
                              _rectify_failure_text(QStringLiteral("Entzerrung konnte nicht berechnet werden.")));
            return;
        }
        project->take_rectification(std::move(*result));
    }
    if (_stored_canvas_mismatch) {
        // The stored image was made by an estimate this program cannot
        // reproduce: the first moved corner replaces it with a new rectification.
        _stored_canvas_mismatch = false;
        dialogs_->warning(this, QStringLiteral("Warnung"),
                          QStringLiteral("Das gespeicherte entzerrte Bild passt nicht zu den Eckpunkten: "
                                         "es wurde mit einer anderen Schätzung des Seitenverhältnisses "
                                         "erstellt. Sobald eine Ecke verschoben wird, wird das Foto neu "
                                         "entzerrt; Zeichnung, Messungen und Referenzen können sich dabei "
                                         "verschieben."));
    }
    if (_dragging_corner && _backup_corners)
        project->corners = *_backup_corners;  // restarted during a drag: drop the unreleased move
    _backup_corners = project->corners;
    _adjust_baseline = AdjustBaseline{project->corners, *project->transform_matrix, CarriedWork::of(*project),
                                      work_fingerprint(*project)};
    source_viewport->set_highlight_points(true);
    _set_mode(MODE_ADJUST_CORNERS,
              QStringLiteral("ECKEN ANPASSEN: Ziehe einen Eckpunkt zum Verschieben. Esc zum Abbrechen."));
    _update_source_overlays();
}

void MainWindow::_grab_corner(int x, int y)
{
    const double tolerance = 15.0 / source_viewport->get_zoom();
    const Point p{x, y};
    for (int i = 0; i < static_cast<int>(project->corners.size()); ++i) {
        if (distance(project->corners[i], p) <= tolerance) {
            _dragging_corner = i;
            _change_before = document->capture(true);
            if (_backup_corners)
                _change_before->corners = *_backup_corners;  // drags not released were never applied
            _show_status(QStringLiteral("Ecke %1 (%2) wird gezogen...").arg(i + 1).arg(CORNER_LABELS[i % 4]));
            return;
        }
    }
}

void MainWindow::_drag_corner(int x, int y)
{
    if (!project)
        return;
    if (_dragging_corner) {
        project->corners[*_dragging_corner] = Point{x, y};
        _update_source_overlays();
        _show_status(QStringLiteral("Ecke %1 → (%2, %3)").arg(*_dragging_corner + 1).arg(x).arg(y));
        return;
    }
    const double tolerance = 15.0 / source_viewport->get_zoom();
    bool near = false;
    for (const Point& corner : project->corners)
        near = near || distance(corner, Point{x, y}) <= tolerance;
    source_viewport->setCursor(near ? Qt::SizeAllCursor : Qt::CrossCursor);
}

void MainWindow::_drop_corner(int x, int y)
{
    if (!project)
        return;
    project->corners[*_dragging_corner] = Point{x, y};
    _dragging_corner.reset();
    _update_source_overlays();
    _re_rectify_with_preservation();
    document->record_state(QStringLiteral("Ecken anpassen"), std::exchange(_change_before, std::nullopt));
}

void MainWindow::_restore_backup_corners(const QString& warning)
{
    if (_backup_corners)
        project->corners = *_backup_corners;
    _update_source_overlays();
    dialogs_->warning(this, QStringLiteral("Warnung"), warning);
}

void MainWindow::_re_rectify_with_preservation()
{
    if (!project || project->source_image.empty())
        return;
    if (!project->transform_matrix) {
        dialogs_->warning(this, QStringLiteral("Warnung"), QStringLiteral("Keine alte Transformationsmatrix vorhanden."));
        return;
    }
    const cv::Matx33d m_old = *project->transform_matrix;
    auto result = _rectify_in_background();
    if (!result) {
        _restore_backup_corners(
            _rectify_failure_text(QStringLiteral("Entzerrung fehlgeschlagen. Eckposition wiederhergestellt.")));
        return;
    }
    bool invertible = false;
    m_old.inv(cv::DECOMP_LU, &invertible);
    if (!invertible) {
        _restore_backup_corners(QStringLiteral("Matrixberechnung fehlgeschlagen. Eckposition wiederhergestellt."));
        return;
    }
    // Every drop carries the work as it was when the adjustment began (or
    // when it was last edited), so dragging a corner back and forth never
    // lets shapes grow: the same corners give back exactly the same work.
    if (!_adjust_baseline || work_fingerprint(*project) != _adjust_baseline->fingerprint)
        _adjust_baseline = AdjustBaseline{_backup_corners.value_or(project->corners), m_old,
                                          CarriedWork::of(*project), {}};
    bool base_invertible = false;
    const cv::Matx33d m_base_inv = _adjust_baseline->transform.inv(cv::DECOMP_LU, &base_invertible);
    if (!base_invertible) {
        _restore_backup_corners(QStringLiteral("Matrixberechnung fehlgeschlagen. Eckposition wiederhergestellt."));
        return;
    }
    const bool back_at_start = same_points(project->corners, _adjust_baseline->corners);
    const cv::Matx33d h = back_at_start ? cv::Matx33d::eye() : cv::Matx33d(result->homography * m_base_inv);
    carry_work(*project, _adjust_baseline->work, h, result->image);
    _adjust_baseline->fingerprint = work_fingerprint(*project);

    project->take_rectification(std::move(*result));
    project->is_modified = true;
    _backup_corners = project->corners;
    // The caller records the change; the views follow it.
    _show_status(QStringLiteral("ECKEN ANPASSEN: Entzerrung aktualisiert. Ziehe weitere Ecken oder Esc zum Beenden."));
}

}  // namespace trevanox
