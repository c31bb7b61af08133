// Undo and redo: Undo first takes back the clicks of an operation in
// progress, and only then the last completed change; Redo does it again.
// The views and panels refresh from the project after each step.

#include <QAction>
#include <QUndoStack>

#include "image_viewport.h"
#include "main_window.h"

namespace trevanox {

void MainWindow::_setup_history()
{
    document = new Document(project, this);
    QUndoStack* stack = document->stack();
    for (auto signal : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged})
        connect(stack, signal, this, &MainWindow::_update_undo_actions);
    for (auto signal : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged})
        connect(stack, signal, this, &MainWindow::_update_undo_actions);
    connect(document, &Document::changed, this, &MainWindow::_on_document_changed);
    connect(document, &Document::modified_changed, this, &MainWindow::_update_title);
}

void MainWindow::_update_undo_actions()
{
    if (!act_undo || !act_redo)
        return;
    const QUndoStack* stack = document->stack();
    // Undo stays usable without a change to take back: it also takes back clicks.
    act_undo->setText(stack->canUndo() ? QStringLiteral("&Rückgängig: %1").arg(stack->undoText())
                                       : QStringLiteral("&Rückgängig"));
    act_redo->setText(stack->canRedo() ? QStringLiteral("&Wiederholen: %1").arg(stack->redoText())
                                       : QStringLiteral("&Wiederholen"));
    act_redo->setEnabled(stack->canRedo());
}

bool MainWindow::_has_pending_clicks() const
{
    if (mode == MODE_LENS_LINES)
        return !_temp_points.empty() || !_lens_lines.empty();
    return !_temp_points.empty();
}

void MainWindow::_undo()
{
    if (_has_pending_clicks()) {
        if (mode == MODE_LENS_LINES) {
            _undo_lens_point();
            return;
        }
        _temp_points.pop_back();
        if (mode == MODE_CORNERS)
            _update_source_overlays();
        else
            _update_rectified_overlays();
        return;
    }
    if (!project || !document->stack()->canUndo() || _dragging_handle || _dragging_corner || _dragging_ref_point)
        return;
    const QString text = document->stack()->undoText();
    _leave_mode_for_history();
    document->undo();
    _settle_mode_after_history();
    _show_status(QStringLiteral("Rückgängig: %1").arg(text));
}

void MainWindow::_redo()
{
    // Clicks of an operation in progress stay; the redo waits until it ends.
    if (_has_pending_clicks() || !project || !document->stack()->canRedo() || _dragging_handle || _dragging_corner ||
        _dragging_ref_point)
        return;
    const QString text = document->stack()->redoText();
    _leave_mode_for_history();
    document->redo();
    _settle_mode_after_history();
    _show_status(QStringLiteral("Wiederholt: %1").arg(text));
}

void MainWindow::_leave_mode_for_history()
{
    // Drawing and selecting hold nothing of the project; every other mode
    // works on the project as it stands and ends first.
    if (mode != MODE_IDLE && mode != MODE_SELECT && !is_drawing_mode(mode))
        _set_mode(MODE_IDLE);
}

void MainWindow::_settle_mode_after_history()
{
    // An undone or redone rectification changes what the views offer: a photo
    // without a rectified image is ready for corners, and with one the pressed
    // tool works again.
    const bool idle_like = mode == MODE_IDLE || mode == MODE_SELECT || is_drawing_mode(mode);
    if (project->has_active_image() ? mode == MODE_CORNERS : idle_like)
        _set_mode(MODE_IDLE);
}

void MainWindow::_on_document_changed(EditEffect effect)
{
    if (!project)
        return;
    if (_selected_element_id && !project->drawing.get_element(*_selected_element_id))
        _selected_element_id.reset();
    _dragging_handle.reset();
    _handle_drag_before.reset();
    _change_before.reset();
    _backup_corners.reset();
    _adjust_baseline.reset();
    _backup_reference_points.reset();
    _backup_reference_points_v.reset();
    if (effect == EditEffect::Images) {
        _stored_canvas_mismatch = false;
        _show_source_photo();
        rectified_viewport->set_image(project->active_image());
    }
    if (effect != EditEffect::Drawing) {
        if (project->is_calibrated() && act_grid->isChecked())
            rectified_viewport->set_grid(project->pixels_per_meter, project->ppm_v());
        else
            rectified_viewport->set_grid(0, 0);
    }
    _update_all();
}

}  // namespace trevanox
