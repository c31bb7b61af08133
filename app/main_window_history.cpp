// Undo and redo: Undo first takes back the clicks of an operation in
// progress, and only then the last completed change; Redo does it again.
// The views and panels observe the document and refresh from the project
// after every change, whether made, undone or redone.

#include <QAction>
#include <QUndoStack>

#include "image_viewport.h"
#include "main_window.h"

namespace trevanox {

void MainWindow::_setup_history()
{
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
    const uchar* shown = project->active_image().data;
    document->undo();
    _forget_operation_state();
    if (project->active_image().data != shown)
        _stored_canvas_mismatch = false;  // the loaded image is no longer the one shown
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
    const uchar* shown = project->active_image().data;
    document->redo();
    _forget_operation_state();
    if (project->active_image().data != shown)
        _stored_canvas_mismatch = false;  // the loaded image is no longer the one shown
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

void MainWindow::_forget_operation_state()
{
    _dragging_handle.reset();
    _handle_drag_before.reset();
    _change_before.reset();
    _backup_corners.reset();
    _adjust_baseline.reset();
    _backup_reference_points.reset();
    _backup_reference_points_v.reset();
}

void MainWindow::_show_project_images()
{
    if (project->source_image.data != _source_shown_photo.data || _lens_key() != _source_shown_lens)
        _show_source_photo();
    // The crop mode shows the full image while it runs; it ends before any undo.
    const cv::Mat& active = project->active_image();
    if (active.data != rectified_viewport->cv_image().data || active.size != rectified_viewport->cv_image().size)
        rectified_viewport->set_image(active);
}

void MainWindow::_on_document_changed(EditEffect effect)
{
    if (!project)
        return;
    if (_selected_element_id && !project->drawing.get_element(*_selected_element_id))
        _selected_element_id.reset();
    if (effect == EditEffect::Drawing) {
        _update_drawing_overlays();  // the panels and menus show nothing of the elements
        return;
    }
    if (effect == EditEffect::Images)
        _show_project_images();
    if (project->is_calibrated() && act_grid->isChecked())
        rectified_viewport->set_grid(project->pixels_per_meter, project->ppm_v());
    else
        rectified_viewport->set_grid(0, 0);
    _update_all();
}

}  // namespace trevanox
