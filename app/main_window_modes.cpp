// The interaction modes: mode entry, Escape, Return, Undo, the full reset and
// the routing of every viewport input by mode.

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QStatusBar>

#include "ui_text.h"
#include "image_viewport.h"
#include "main_window.h"

namespace trevanox {

namespace {

// Holds the current interaction mode and decides by it what clicks, moves, releases, Enter and
// Escape do. _set_mode is the usual way to switch: it winds up whatever the old mode left open,
// then publishes the new mode to viewports, label and overlays. Pending clicks of the different
// modes share _temp_points, which is therefore emptied on each switch. A drawing tool pressed
// before another operation is kept in _suspended_tool and comes back when that operation ends. The
// viewport handlers only route; the work is done by the methods they call.
QString mode_indicator_label(const QString& mode)
{
    // The labels are UTF-8 literals, some with characters outside ASCII, so they are read with
    // fromUtf8, while the ids are compared as Latin-1.
    static const std::pair<const char*, const char*> labels[] = {
        {MainWindow::MODE_IDLE, "–"},
        {MainWindow::MODE_CORNERS, "Referenzpunkte"},
        {MainWindow::MODE_CROP, "Zuschneiden"},
        {MainWindow::MODE_REFERENCE, "Kalibrieren"},
        {MainWindow::MODE_REFERENCE_V, "Kalibrieren (V)"},
        {MainWindow::MODE_MEASURE, "Messen"},
        {MainWindow::MODE_SELECT, "Auswahl"},
        {MainWindow::MODE_DRAW_LINE, "Linie"},
        {MainWindow::MODE_DRAW_RECT, "Rechteck"},
        {MainWindow::MODE_DRAW_POLYGON, "Polygon"},
        {MainWindow::MODE_DRAW_CIRCLE, "Kreis"},
        {MainWindow::MODE_DRAW_ARC, "Bogen"},
        {MainWindow::MODE_DRAW_PATH_PRESET, "Form"},
        {MainWindow::MODE_ADJUST_CORNERS, "Ecken anpassen"},
        {MainWindow::MODE_ADJUST_REFERENCE, "Referenz anpassen"},
        {MainWindow::MODE_LENS_LINES, "Linien begradigen"},
    };
    for (const auto& [id, label] : labels)
        if (mode == QLatin1String(id))
            return QString::fromUtf8(label);
    // A mode missing from the table is shown by its own id.
    return mode;
}

// Whether the full reset would throw anything away beyond clicked corner points.
bool has_work(const Project& project)
{
    if (!project.corners.empty() || !project.rectified_full.empty() || project.is_cropped() ||
        project.is_calibrated() || !project.reference_points.empty() || !project.measurements.empty() ||
        !project.drawing.elements.empty())
        return true;
    // A drawing without elements can still hold work in its layers, so they are compared with
    // those of a newly created drawing.
    const DrawingModel fresh = DrawingModel::create_default();
    // Checked before the loop, which uses the same index for both layer lists.
    if (project.drawing.layers.size() != fresh.layers.size())
        return true;
    for (std::size_t i = 0; i < fresh.layers.size(); ++i) {
        const Layer& layer = *project.drawing.layers[i];
        const Layer& initial = *fresh.layers[i];
        // Renaming, recolouring, hiding or locking a single layer is enough to make the reset ask
        // first.
        if (layer.name != initial.name || layer.color != initial.color || layer.visible != initial.visible ||
            layer.locked != initial.locked)
            return true;
    }
    return false;
}

}  // namespace

bool MainWindow::is_drawing_mode(const QString& m)
{
    return m == MODE_DRAW_LINE || m == MODE_DRAW_RECT || m == MODE_DRAW_POLYGON || m == MODE_DRAW_CIRCLE ||
           m == MODE_DRAW_ARC || m == MODE_DRAW_PATH_PRESET;
}

void MainWindow::_set_highlight_for_mode()
{
    // At most one of the two views highlights its points, and in any mode other than the two
    // adjusting ones neither does.
    source_viewport->set_highlight_points(mode == MODE_ADJUST_CORNERS);
    rectified_viewport->set_highlight_points(mode == MODE_ADJUST_REFERENCE);
    _update_loupe();
}

QString MainWindow::_tool_mode(const QAction* tool) const
{
    if (tool == act_draw_line)
        return MODE_DRAW_LINE;
    if (tool == act_draw_rect)
        return MODE_DRAW_RECT;
    if (tool == act_draw_polygon)
        return MODE_DRAW_POLYGON;
    if (tool == act_draw_circle)
        return MODE_DRAW_CIRCLE;
    if (tool == act_draw_arc)
        return MODE_DRAW_ARC;
    // Any action not listed above leads to the selection mode.
    return MODE_SELECT;
}

// Switches the mode and cleans up after the old one. The requested mode is not always the one
// entered: idle can turn into corner picking or into the mode of a pressed or suspended drawing
// tool.
void MainWindow::_set_mode(const QString& requested_mode, const QString& message)
{
    QString new_mode = requested_mode;
    if (new_mode == MODE_IDLE && project) {
        if (!project->has_active_image()) {
            // A photograph without a rectification has nothing to offer but
            // picking corners: the source view stays ready for them.
            if (!project->source_image.empty())
                new_mode = MODE_CORNERS;
        } else if (QAction* tool = _suspended_tool ? _suspended_tool : draw_action_group->checkedAction()) {
            // An operation ended: the pressed tool works again.
            new_mode = _tool_mode(tool);
            // A suspended tool was unchecked when the operation began, so its button is pressed
            // again to match the mode.
            tool->setChecked(true);
        }
    }
    // A drawing or selection mode is itself the tool's mode, so nothing remains to be brought back
    // later.
    if (new_mode == MODE_SELECT || is_drawing_mode(new_mode)) {
        _suspended_tool = nullptr;
    } else if (QAction* tool = draw_action_group->checkedAction()) {
        // Unchecking also clears _suspended_tool, so the tool is stored after the call. In the
        // other order it would be forgotten at once.
        _uncheck_drawing_tool();
        _suspended_tool = tool;
    }

    // The old mode has to be examined here, before it is overwritten below. The lens lines are
    // cleared further down on the strength of this flag.
    const bool left_lens_lines = mode == MODE_LENS_LINES && new_mode != MODE_LENS_LINES;
    // Runs only on leaving the crop mode; entering it again from itself keeps the crop in
    // progress.
    if (mode == MODE_CROP && new_mode != MODE_CROP)
        _restore_crop_before_start();
    _put_back_dragged_reference_point();
    mode = new_mode;
    _temp_points.clear();
    _update_polygon_button_text();
    _end_handle_drag();
    if (_dragging_corner && project && _backup_corners) {
        // A corner drag cut short must not leave corners that the rectified
        // image does not match: they go back to the last rectification.
        project->corners = *_backup_corners;
        _update_source_overlays();
    }
    // Cleared only after the check above, which needs to know whether a corner was being held.
    _dragging_corner.reset();
    if (left_lens_lines) {
        _lens_lines.clear();
        _update_source_overlays();
    }
    rectified_viewport->set_rubber_band(std::nullopt);
    _set_highlight_for_mode();
    _update_mode_label();
    // An empty message leaves the current status text standing.
    if (!message.isEmpty())
        _show_status(message);
    // The overlays are redrawn last, when the mode and the emptied points are final.
    _update_rectified_overlays();
    _update_drawing_overlays();
}

void MainWindow::_update_mode_label()
{
    mode_label->setText(QStringLiteral("  Modus: %1  ").arg(mode_indicator_label(mode)));
}

void MainWindow::_uncheck_drawing_tool()
{
    _suspended_tool = nullptr;
    if (QAction* checked = draw_action_group->checkedAction()) {
        // A strictly exclusive group keeps one action checked; the optional
        // policy lets it go and still forgets it as the checked action.
        draw_action_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        checked->setChecked(false);
        draw_action_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
}

// What Escape does depends on how much is pending: an operation is ended, while corner picking
// only drops its points and stays active.
void MainWindow::_cancel_mode()
{
    if (mode == MODE_ADJUST_REFERENCE) {
        _cancel_adjust_reference();
    } else if (mode == MODE_LENS_LINES) {
        _leave_lens_mode(QStringLiteral("Linien begradigen abgebrochen."));
    } else if (mode == MODE_ADJUST_CORNERS) {
        // Released drags are already applied and stay; only a drag still held is undone.
        const bool drag_undone = _dragging_corner.has_value();
        // The backup holds the corners of the last rectification and the baseline those at the
        // start. If they differ, at least one released drag was applied.
        const bool applied = project && _backup_corners && _adjust_baseline &&
                             !same_points(*_backup_corners, _adjust_baseline->corners);
        if (project && _backup_corners) {
            project->corners = *_backup_corners;
            // With the backup gone, the _set_mode call below has no corners left to put back.
            _backup_corners.reset();
        }
        _dragging_corner.reset();
        source_viewport->set_highlight_points(false);
        _update_source_overlays();
        QString message = QStringLiteral("Eckenanpassung abgebrochen.");
        if (applied)
            message = drag_undone ? QStringLiteral("Eckenanpassung beendet: die gezogene Ecke ist zurückgesetzt, "
                                                   "die zuvor verschobenen Ecken bleiben übernommen.")
                                  : QStringLiteral("Eckenanpassung beendet: die verschobenen Ecken bleiben übernommen.");
        _set_mode(MODE_IDLE, message);
    } else if (mode == MODE_REFERENCE_V) {
        _cancel_vertical_calibration();
    } else if (mode == MODE_CROP || mode == MODE_REFERENCE || mode == MODE_MEASURE) {
        _set_mode(MODE_IDLE, QStringLiteral("Abgebrochen."));
    } else if (is_drawing_mode(mode)) {
        // The tool is released first: leaving with it pressed would bring its mode back.
        _uncheck_drawing_tool();
        _temp_points.clear();
        _active_preset = nullptr;
        rectified_viewport->set_rubber_band(std::nullopt);
        _set_mode(MODE_IDLE, QStringLiteral("Zeichnen abgebrochen."));
    } else if (mode == MODE_SELECT) {
        _uncheck_drawing_tool();
        // The selection is dropped before the overlays are redrawn, so they no longer show the
        // element as selected.
        _selected_element_id.reset();
        _update_drawing_overlays();
        _set_mode(MODE_IDLE, QStringLiteral("Auswahl beendet."));
    } else if (mode == MODE_CORNERS) {
        // The first Escape discards the clicked points; a further one finds none and only repeats
        // the instruction.
        if (!_temp_points.empty()) {
            _temp_points.clear();
            _update_source_overlays();
            _show_status(QStringLiteral("Referenzpunkte zurückgesetzt."));
        } else if (project) {
            // Nothing pending: the view stays ready for the corners.
            _show_status(QStringLiteral("Klicke 4 Referenzpunkte (OL → OR → UR → UL)."));
        }
    }
}

// Enter acts only when the mode has the points it needs: two for a crop or a measurement, three or
// more for a polygon. With fewer, and in modes not named here, it does nothing.
void MainWindow::_confirm_action()
{
    if (mode == MODE_CROP && _temp_points.size() == 2)
        _apply_crop();
    else if (mode == MODE_MEASURE && _temp_points.size() == 2)
        _save_measurement();
    else if (mode == MODE_DRAW_POLYGON && _temp_points.size() >= 3)
        _finish_polygon();
    else if (mode == MODE_LENS_LINES)
        _confirm_lens_lines();
}

void MainWindow::_reset()
{
    if (!project)
        return;
    // Has to be asked before the fields are cleared, since afterwards the project would look as if
    // it had never held any work.
    const bool had_work = has_work(*project);
    if (had_work) {
        const auto answer = dialogs_->show_box(
            BoxKind::Question, this, QStringLiteral("Komplett-Reset"),
            QStringLiteral("Eckpunkte, Entzerrung, Kalibrierung, Messungen und Zeichnung werden verworfen.\n\n"
                           "Wirklich zurücksetzen?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    _drop_interrupted_state();
    // The earlier state is captured ahead of the first change and handed to record_state below, so
    // that undo leads back to it.
    ProjectState before = document->capture(true);
    // The source photograph is not touched; everything derived from it or placed on it goes.
    project->corners.clear();
    project->rectified_full = cv::Mat();
    project->rectified_cropped = cv::Mat();
    project->crop_rect.reset();
    project->transform_matrix.reset();
    project->reference_points.clear();
    project->pixels_per_meter = 0.0;
    project->reference_points_v.clear();
    project->pixels_per_meter_v = 0.0;
    project->reference_length_m_v = 0.0;
    project->calibration_mode = CALIBRATION_ISOTROPIC;
    project->measurements.clear();
    project->drawing = DrawingModel::create_default();
    if (had_work)
        project->is_modified = true;  // the saved files still hold the discarded work
    // Without work nothing is lost: the fresh drawing starts a new history.
    if (had_work)
        document->record_state(QStringLiteral("Komplett-Reset"), std::move(before));
    else
        document->reset();

    // From here on the window is brought in line with the emptied project: pending clicks,
    // selection and the contents of the rectified view.
    _temp_points.clear();
    _selected_element_id.reset();
    rectified_viewport->set_image(cv::Mat());
    rectified_viewport->clear_overlays();
    rectified_viewport->set_grid(0, 0);
    rectified_viewport->set_drawing_data({}, {}, std::nullopt);
    rectified_viewport->set_rubber_band(std::nullopt);
    // The tool is released and also forgotten as suspended, so a later return to idle does not
    // bring it back.
    _uncheck_drawing_tool();

    // The mode is assigned directly, because the points, the rubber band and the tool have already
    // been cleared above.
    mode = MODE_CORNERS;
    _set_highlight_for_mode();
    _update_ui();
    _update_source_overlays();
    _show_status(QStringLiteral("Reset. Klicke 4 Referenzpunkte."));
}

QString MainWindow::_coordinate_status(int x, int y) const
{
    QString text = QStringLiteral("Entzerrt (%1, %2)").arg(x).arg(y);
    if (project && project->is_calibrated()) {
        // Each axis is divided by its own scale. With 200 pixels per metre across and 100 down,
        // the pixel (400, 300) lies at 2 m and 3 m.
        text += QStringLiteral(" = (%1, %2) m")
                    .arg(num_text(x / project->pixels_per_meter, 3),
                         num_text(y / project->ppm_v(), 3));
    }
    return text;
}

// --- Routing of the viewport inputs ---------------------------------------

void MainWindow::_on_source_click(int x, int y)
{
    // The last branch reads the project, so the check has to cover all of them.
    if (!project)
        return;
    if (mode == MODE_ADJUST_CORNERS)
        _grab_corner(x, y);
    else if (mode == MODE_CORNERS)
        _add_corner(x, y);
    else if (mode == MODE_LENS_LINES)
        _add_lens_point(x, y);
    else if (project->corners.size() == 4 && project->has_active_image())
        _show_status(QStringLiteral("Die Ecken sind gesetzt. Verschieben: [E] Ecken anpassen. "
                                    "Neu wählen: Komplett-Reset (Ctrl+R), dann 4 Referenzpunkte klicken."));
}

void MainWindow::_on_source_mouse_move(int x, int y)
{
    // The hint counts the points already set: after two clicks it asks for point 3 of 4.
    if (mode == MODE_ADJUST_CORNERS)
        _drag_corner(x, y);
    else if (mode == MODE_CORNERS)
        _show_status(QStringLiteral("Quellbild (%1, %2) – Klicke Referenzpunkt %3/4")
                         .arg(x)
                         .arg(y)
                         .arg(_temp_points.size() + 1));
}

void MainWindow::_on_source_mouse_release(int x, int y)
{
    // A release counts only if a corner was actually grabbed; a click beside the corners ends
    // without effect.
    if (mode == MODE_ADJUST_CORNERS && _dragging_corner)
        _drop_corner(x, y);
}

void MainWindow::_on_rectified_click(int x, int y)
{
    if (!project)
        return;
    // Asked once for all drawing modes before any of their handlers can store a point.
    if (is_drawing_mode(mode) && !_drawing_click_allowed())
        return;
    if (mode == MODE_ADJUST_REFERENCE)
        _grab_reference_point(x, y);
    else if (mode == MODE_CROP)
        _add_crop_point(x, y);
    else if (mode == MODE_REFERENCE)
        _add_reference_point(x, y);
    else if (mode == MODE_REFERENCE_V)
        _add_vertical_reference_point(x, y);
    else if (mode == MODE_MEASURE)
        _add_measure_point(x, y);
    else if (mode == MODE_SELECT)
        _handle_select_click(x, y);
    else if (mode == MODE_DRAW_LINE || mode == MODE_DRAW_RECT)
        _handle_two_point_draw_click(x, y);
    else if (mode == MODE_DRAW_POLYGON)
        _handle_polygon_click(x, y);
    else if (mode == MODE_DRAW_CIRCLE)
        _handle_circle_click(x, y);
    else if (mode == MODE_DRAW_ARC)
        _handle_arc_click(x, y);
    else if (mode == MODE_DRAW_PATH_PRESET)
        _handle_path_preset_click(x, y);
}

void MainWindow::_on_rectified_right_click(int, int)
{
    if (!project || !project->has_active_image())
        return;
    // Checking the button from code does not emit triggered, so the mode is set explicitly as
    // well.
    act_select->setChecked(true);
    _set_draw_mode(MODE_SELECT);
}

void MainWindow::_on_rectified_mouse_move(int x, int y)
{
    // A running drag takes the move for itself; the coordinates and the rubber band are updated
    // only when nothing is being dragged.
    if (mode == MODE_ADJUST_REFERENCE) {
        _drag_reference_point(x, y);
        return;
    }
    if (_dragging_handle) {
        _drag_handle(x, y);
        return;
    }
    _show_status(_coordinate_status(x, y));
    _update_rubber_band(x, y);
}

void MainWindow::_on_rectified_mouse_release(int x, int y)
{
    // Ends whichever drag is active. Without one the release is ignored, as the click has already
    // done its work.
    if (mode == MODE_ADJUST_REFERENCE && _dragging_ref_point)
        _drop_reference_point(x, y);
    else if (_dragging_handle)
        _drop_handle(x, y);
}

void MainWindow::_on_rectified_double_click(int, int)
{
    // Closes the polygon under the same condition as Enter, at least three points.
    if (mode == MODE_DRAW_POLYGON && _temp_points.size() >= 3)
        _finish_polygon();
}

}  // namespace trevanox
