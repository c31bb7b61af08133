// Scale calibration from one reference distance (isotropic) or a horizontal
// and a vertical one (anisotropic), and the dragging of reference points.

#include <QAction>
#include <cmath>

#include "dialogs/reference_dialog.h"
#include "image_viewport.h"
#include "main_window.h"
#include "ui_text.h"

namespace trevanox {

namespace {

// The scale from a pixel distance and a stored length, or nothing when either
// would make it zero, infinite or not a number (a length of 0 read from a file).
std::optional<double> scale_from(double distance_px, double length_m)
{
    // The comparisons are negated so that a NaN distance or length fails them too. For example,
    // 500 px over 2.5 m gives 200 px/m, while half a pixel or a length of 0 gives nothing.
    if (!(distance_px >= 1) || !(length_m > 0))
        return std::nullopt;
    const double scale = distance_px / length_m;
    // A tiny positive length passes the test above and can still overflow the quotient: 1000 px
    // over 1e-308 m is infinite.
    return std::isfinite(scale) ? std::optional<double>(scale) : std::nullopt;
}

}  // namespace

// Every change of the scale or of the distance rule renews the stored
// distances at once, and the panel shows them.
void MainWindow::_measurements_follow_scale()
{
    // Callers must have a project open. The distances come first, or the panel would show those of
    // the old scale.
    project->update_measurement_distances();
    _refresh_panels();
}

double MainWindow::_calc_distance_m(const Point& p1, const Point& p2) const
{
    return project->distance_m(p1, p2);
}

// Asks for the mode and lengths, then hands over to the click modes. The isotropic way needs one
// pair of points, the anisotropic way a horizontal pair and then a vertical one, unless the stored
// horizontal pair can be used again.
void MainWindow::_start_calibration()
{
    if (!project || !project->has_active_image())
        return;
    ReferenceDialog dialog(project->reference_length_m, project->reference_length_m_v,
                           QString::fromStdString(project->calibration_mode), this);
    if (dialogs_->exec_dialog(dialog) != QDialog::Accepted)
        return;

    // The project is written from here on, so a rejected dialog leaves it as it was. The length
    // must be stored before the clicks because the apply steps read it from the project, not from
    // the dialog.
    project->reference_length_m = dialog.value();
    project->calibration_mode = dialog.calibration_mode().toStdString();
    // The mode decides the distance rule, so the measurements follow it now.
    _measurements_follow_scale();
    if (!project->is_anisotropic()) {
        _set_mode(MODE_REFERENCE, QStringLiteral("KALIBRIEREN: Klicke 2 Endpunkte der Referenzstrecke (%1 m).")
                                      .arg(num_text(dialog.value(), 2)));
        return;
    }

    project->reference_length_m_v = dialog.value_v();
    // A horizontal pair that already gave a scale is kept and only its scale is renewed for the
    // length just entered. Points 600 px apart with the length changed from 2 m to 3 m go from 300
    // to 200 px/m, and the user clicks just the vertical pair.
    const auto reused_scale = project->reference_points.size() == 2 && project->pixels_per_meter > 0
                                  ? scale_from(distance(project->reference_points[0], project->reference_points[1]),
                                               project->reference_length_m)
                                  : std::nullopt;
    if (reused_scale) {
        project->pixels_per_meter = *reused_scale;
        _measurements_follow_scale();
        // Tells _cancel_vertical_calibration that the horizontal pair predates this run and must
        // survive a cancel.
        _reused_h_calibration = true;
        _set_mode(MODE_REFERENCE_V,
                  QStringLiteral("KALIBRIEREN (V): Klicke 2 Endpunkte der vertikalen Referenzstrecke (%1 m).")
                      .arg(num_text(dialog.value_v(), 2)));
    } else {
        // The horizontal pair is about to be clicked anew, so a cancel during the vertical step
        // discards it as well.
        _reused_h_calibration = false;
        _set_mode(MODE_REFERENCE,
                  QStringLiteral("KALIBRIEREN: Klicke 2 Endpunkte der horizontalen Referenzstrecke (%1 m).")
                      .arg(num_text(dialog.value(), 2)));
    }
}

// Collects clicks in _temp_points; the second one completes the pair. In anisotropic mode this
// pair is the horizontal half and leads on to the vertical clicks, otherwise it ends the
// calibration.
void MainWindow::_add_reference_point(int x, int y)
{
    _temp_points.push_back(Point{x, y});
    const int n = static_cast<int>(_temp_points.size());
    _show_status(QStringLiteral("Referenzpunkt %1/2: (%2, %3)").arg(n).arg(x).arg(y));
    if (n == 2) {
        if (project->is_anisotropic())
            _apply_calibration_h();
        else
            _apply_calibration();
    } else {
        _update_rectified_overlays();
    }
}

// The vertical counterpart of _add_reference_point, reached once a horizontal scale is stored; its
// second click completes the anisotropic calibration.
void MainWindow::_add_vertical_reference_point(int x, int y)
{
    _temp_points.push_back(Point{x, y});
    const int n = static_cast<int>(_temp_points.size());
    _show_status(QStringLiteral("Vertikaler Referenzpunkt %1/2: (%2, %3)").arg(n).arg(x).arg(y));
    if (n == 2)
        _apply_calibration_v();
    else
        _update_rectified_overlays();
}

// The common part of the three apply steps: two points at least one pixel
// apart become the reference `target` with the scale from `length_m`.
// Otherwise the points are dropped with a warning and the mode stays.
bool MainWindow::_take_reference_points(PointList& target, double& scale, double length_m)
{
    if (_temp_points.size() != 2)
        return false;
    const double d = distance(_temp_points[0], _temp_points[1]);
    if (d < 1) {
        dialogs_->warning(this, QStringLiteral("Warnung"), QStringLiteral("Referenzpunkte zu nah beieinander."));
        // Without the clearing, the next click would be the third, and the callers' test for
        // exactly two points would not match again. Clicking (120, 80) twice gives a distance of 0
        // and ends up here.
        _temp_points.clear();
        _update_rectified_overlays();
        return false;
    }
    const auto new_scale = scale_from(d, length_m);
    if (!new_scale)
        return false;
    // Target and scale refer to fields of the project. Both are written after the checks have
    // passed, so points and scale change together, and before the measurements are recomputed from
    // them.
    target = _temp_points;
    scale = *new_scale;
    _measurements_follow_scale();
    project->is_modified = true;
    return true;
}

// Shared end of the isotropic and the vertical step. _apply_calibration_h does not come here, so
// an anisotropic calibration is recorded once, after its second pair.
void MainWindow::_finish_calibration(const QString& message)
{
    _set_mode(MODE_IDLE, message);
    act_grid->setChecked(true);  // a new scale shows its grid
    // Within a larger change the views follow when that change is recorded.
    if (!_calibration_in_larger_change)
        document->record_state(QStringLiteral("Kalibrieren"));
}

// The separating dash is part of the text, so callers can append the result as it is; without a
// known size it is empty.
QString MainWindow::_facade_size_suffix() const
{
    if (const auto size = project->facade_size_m())
        return QStringLiteral(" – Fassade: %1 × %2 m").arg(num_text(size->first, 2), num_text(size->second, 2));
    return {};
}

void MainWindow::_apply_calibration()
{
    if (!_take_reference_points(project->reference_points, project->pixels_per_meter, project->reference_length_m))
        return;
    _finish_calibration(QStringLiteral("Kalibriert: %1 px/m").arg(num_text(project->pixels_per_meter, 1)) +
                        _facade_size_suffix());
}

void MainWindow::_apply_calibration_h()
{
    // From here the project holds the new horizontal scale while the vertical one is still to be
    // clicked. Nothing is recorded yet; the vertical step or its cancel does that.
    if (!_take_reference_points(project->reference_points, project->pixels_per_meter, project->reference_length_m))
        return;
    _set_mode(MODE_REFERENCE_V,
              QStringLiteral("KALIBRIEREN (V): Klicke 2 Endpunkte der vertikalen Referenzstrecke (%1 m).")
                  .arg(num_text(project->reference_length_m_v, 2)));
}

void MainWindow::_apply_calibration_v()
{
    if (!_take_reference_points(project->reference_points_v, project->pixels_per_meter_v,
                                project->reference_length_m_v))
        return;
    _finish_calibration(QStringLiteral("Kalibriert (anisotrop): H=%1 V=%2 px/m")
                            .arg(num_text(project->pixels_per_meter, 1), num_text(project->pixels_per_meter_v, 1)) +
                        _facade_size_suffix());
}

// Gives up the vertical half. Both branches return to isotropic mode, so the distance rule does
// not depend on the vertical scale that was just set to zero.
void MainWindow::_cancel_vertical_calibration()
{
    project->reference_points_v.clear();
    project->pixels_per_meter_v = 0.0;
    if (_reused_h_calibration) {
        project->calibration_mode = CALIBRATION_ISOTROPIC;
        _set_mode(MODE_IDLE,
                  QStringLiteral("Vertikale Kalibrierung abgebrochen. Horizontale Kalibrierung bleibt erhalten."));
    } else {
        // The horizontal pair was clicked in this same run, so it goes too and the project is left
        // without a scale.
        project->reference_points.clear();
        project->pixels_per_meter = 0.0;
        project->calibration_mode = CALIBRATION_ISOTROPIC;
        _set_mode(MODE_IDLE, QStringLiteral("Kalibrierung abgebrochen."));
    }
    // Runs after mode and scales are settled, since the distances depend on both, and before
    // recording, so that the recorded state holds the new distances.
    _measurements_follow_scale();
    document->record_state(QStringLiteral("Kalibrierung abbrechen"));
}

// --- Adjusting the reference points ---------------------------------------

void MainWindow::_start_adjust_reference()
{
    if (!project || !project->has_active_image())
        return;
    if (!project->is_calibrated() || project->reference_points.size() != 2) {
        dialogs_->warning(this, QStringLiteral("Warnung"), QStringLiteral("Keine Kalibrierung vorhanden."));
        return;
    }
    // Must precede the backup below, which would otherwise store the half-dragged position as the
    // one to return to.
    _put_back_dragged_reference_point();  // restarted during a drag
    // Taken once at the start, not per drag: _cancel_adjust_reference goes back to this state,
    // past drags released in between.
    _backup_reference_points = project->reference_points;
    // Without the reset, a cancel could put back vertical points saved by an earlier anisotropic
    // adjustment.
    if (project->is_anisotropic())
        _backup_reference_points_v = project->reference_points_v;
    else
        _backup_reference_points_v.reset();
    rectified_viewport->set_highlight_points(true);
    _set_mode(MODE_ADJUST_REFERENCE,
              QStringLiteral("REFERENZ ANPASSEN: Ziehe einen Referenzpunkt zum Verschieben. Esc zum Abbrechen."));
    _update_rectified_overlays();
}

std::optional<std::pair<char, int>> MainWindow::_reference_point_near(int x, int y) const
{
    // The reach is 15 screen pixels, converted to image pixels: 30 at zoom 0.5, 5 at zoom 3.
    const double tolerance = 15.0 / rectified_viewport->get_zoom();
    const Point p{x, y};
    // The first point within reach wins, not the nearest: horizontal points come before vertical
    // ones, lower indices before higher.
    for (int i = 0; i < static_cast<int>(project->reference_points.size()); ++i)
        if (distance(project->reference_points[i], p) <= tolerance)
            return std::make_pair('h', i);
    if (project->is_anisotropic())
        for (int i = 0; i < static_cast<int>(project->reference_points_v.size()); ++i)
            if (distance(project->reference_points_v[i], p) <= tolerance)
                return std::make_pair('v', i);
    return std::nullopt;
}

static QString reference_point_label(char axis, int index)
{
    return axis == 'h' ? QStringLiteral("R%1 (H)").arg(index + 1) : QStringLiteral("RV%1 (V)").arg(index + 1);
}

// Starts a drag if a point lies within reach. A miss changes nothing, and later moves then just
// adapt the cursor.
void MainWindow::_grab_reference_point(int x, int y)
{
    const auto hit = _reference_point_near(x, y);
    if (!hit)
        return;
    _dragging_ref_point = hit;
    const PointList& points = hit->first == 'h' ? project->reference_points : project->reference_points_v;
    // Kept so that _put_back_dragged_reference_point can restore the point if the drag ends
    // without a release.
    _ref_drag_origin = points[hit->second];
    _show_status(QStringLiteral("Referenzpunkt %1 wird gezogen...").arg(reference_point_label(hit->first, hit->second)));
}

void MainWindow::_drag_reference_point(int x, int y)
{
    if (!project)
        return;
    if (!_dragging_ref_point) {
        rectified_viewport->setCursor(_reference_point_near(x, y) ? Qt::SizeAllCursor : Qt::CrossCursor);
        return;
    }
    // During the drag just the point and its overlay move; the scale stays that of the old
    // position until _drop_reference_point.
    const auto [axis, index] = *_dragging_ref_point;
    PointList& points = axis == 'h' ? project->reference_points : project->reference_points_v;
    // The index dates from the grab, so it is checked against the list as it is now.
    if (index < static_cast<int>(points.size()))
        points[index] = Point{x, y};
    _update_rectified_overlays();
    _show_status(QStringLiteral("%1 → (%2, %3)").arg(reference_point_label(axis, index)).arg(x).arg(y));
}

// Derives the scales from the points as they stand. The axes are independent, and one whose points
// or length give no usable scale keeps its previous value.
void MainWindow::_recompute_scales_and_measurements()
{
    if (project->reference_points.size() == 2)
        if (const auto scale = scale_from(distance(project->reference_points[0], project->reference_points[1]),
                                          project->reference_length_m))
            project->pixels_per_meter = *scale;
    if (project->is_anisotropic() && project->reference_points_v.size() == 2)
        if (const auto scale = scale_from(distance(project->reference_points_v[0], project->reference_points_v[1]),
                                          project->reference_length_m_v))
            project->pixels_per_meter_v = *scale;
    project->update_measurement_distances();
}

void MainWindow::_drop_reference_point(int x, int y)
{
    // A drag must be in progress, as the optional is read unchecked. Axis and index are copies, so
    // they outlive the reset below.
    const auto [axis, index] = *_dragging_ref_point;
    PointList& points = axis == 'h' ? project->reference_points : project->reference_points_v;
    if (index < static_cast<int>(points.size()))
        points[index] = Point{x, y};
    // Ends the drag before the change is recorded, so a later put-back finds nothing to move.
    _dragging_ref_point.reset();
    _ref_drag_origin.reset();
    _recompute_scales_and_measurements();
    project->is_modified = true;
    document->record_state(QStringLiteral("Referenzpunkt verschieben"));
    _show_status(
        QStringLiteral("REFERENZ ANPASSEN: Kalibrierung aktualisiert. Ziehe weitere Punkte oder Esc zum Beenden."));
}

void MainWindow::_put_back_dragged_reference_point()
{
    // Scales, measurements and grid follow a reference point only on its
    // release; a drag that ends any other way leaves the point where they
    // were computed from.
    if (_dragging_ref_point && _ref_drag_origin && project) {
        const auto [axis, index] = *_dragging_ref_point;
        PointList& points = axis == 'h' ? project->reference_points : project->reference_points_v;
        if (index < static_cast<int>(points.size()))
            points[index] = *_ref_drag_origin;
        _update_rectified_overlays();
    }
    _dragging_ref_point.reset();
    _ref_drag_origin.reset();
}

// Scales are not backed up: restoring the points and recomputing gives them back, since the
// adjustment leaves the lengths alone.
void MainWindow::_cancel_adjust_reference()
{
    if (project) {
        if (_backup_reference_points) {
            project->reference_points = *_backup_reference_points;
            _backup_reference_points.reset();
        }
        if (_backup_reference_points_v) {
            project->reference_points_v = *_backup_reference_points_v;
            _backup_reference_points_v.reset();
        }
        _recompute_scales_and_measurements();
        document->record_state(QStringLiteral("Referenzanpassung abbrechen"));
    }
    // Stands outside the project check, so the drag and the mode end even when no project is open.
    _dragging_ref_point.reset();
    rectified_viewport->set_highlight_points(false);
    _update_rectified_overlays();
    _set_mode(MODE_IDLE, QStringLiteral("Referenzanpassung abgebrochen."));
}

}  // namespace trevanox
