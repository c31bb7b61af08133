// Undo and redo: Undo first takes back the clicks of an operation in
// progress, and only then the last completed change; Redo does it again.
// The views and panels observe the document and refresh from the project
// after every change, whether made, undone or redone.

#include <QAction>
#include <QUndoStack>
#include <algorithm>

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
    // Undo stays usable without a change to take back: it also takes back
    // clicks, and while there are any it says so.
    if (tool_->has_pending_input())
        act_undo->setText(tr("&Rückgängig: Punkt entfernen"));
    else
        act_undo->setText(stack->canUndo() ? tr("&Rückgängig: %1").arg(stack->undoText())
                                           : tr("&Rückgängig"));
    act_redo->setText(stack->canRedo() ? tr("&Wiederholen: %1").arg(stack->redoText())
                                       : tr("&Wiederholen"));
    act_redo->setEnabled(stack->canRedo());
}

void MainWindow::_undo()
{
    if (tool_->has_pending_input()) {
        tool_->undo_pending_input();
        _update_undo_actions();
        return;
    }
    if (!project || !document->stack()->canUndo() || tool_->dragging())
        return;
    const QString text = document->stack()->undoText();
    _forget_refinement_edges();
    _leave_tool_for_history();
    const uchar* shown = project->active_image().data;
    _with_busy_indicator(_history_step_is_large(true), [&] {
        document->undo();
        _after_history_step(shown);
    });
    _show_status(tr("Rückgängig: %1").arg(text));
}

void MainWindow::_redo()
{
    // Clicks of an operation in progress stay; the redo waits until it ends.
    if (tool_->has_pending_input() || !project || !document->stack()->canRedo() || tool_->dragging())
        return;
    const QString text = document->stack()->redoText();
    _forget_refinement_edges();
    _leave_tool_for_history();
    const uchar* shown = project->active_image().data;
    _with_busy_indicator(_history_step_is_large(false), [&] {
        document->redo();
        _after_history_step(shown);
    });
    _show_status(tr("Wiederholt: %1").arg(text));
}

bool MainWindow::_history_step_is_large(bool undo) const
{
    if (document->step_effect(undo) != EditEffect::Images)
        return false;
    // The images the step swaps: the one shown now, the photograph the
    // views go back to, and the stored image the step brings.
    const auto pixels = [](const cv::Mat& image) { return std::int64_t(image.total()); };
    const std::int64_t largest = std::max({pixels(project->active_image()), pixels(project->source_image),
                                           pixels(project->rectified_full)});
    return largest >= large_image_pixels;
}

void MainWindow::_leave_tool_for_history()
{
    // Drawing and selecting hold nothing of the project; every other tool
    // works on the project as it stands and ends first.
    if (tool_->kind() != ToolKind::Idle && !tool_->is_drawing_tool())
        set_tool(ToolKind::Idle);
}

void MainWindow::_after_history_step(const uchar* shown_before)
{
    // Drags and set-aside states of operations refer to the project as it was.
    tools_.for_each([](Tool& tool) { tool.history_moved(); });
    carrier_.forget();
    if (project->active_image().data != shown_before)
        _stored_canvas_mismatch = false;  // the loaded image is no longer the one shown
    // An undone or redone rectification changes what the views offer: a photo
    // without a rectified image is ready for corners, and with one the pressed
    // tool works again.
    const bool idle_like = tool_->kind() == ToolKind::Idle || tool_->is_drawing_tool();
    if (project->has_active_image() ? tool_->kind() == ToolKind::Corners : idle_like)
        set_tool(ToolKind::Idle);
}

void MainWindow::_show_project_images()
{
    _update_photo_selector();  // the number of photographs may have changed
    _show_source_photo(false);
    // The crop mode shows the full image while it runs; it ends before any undo.
    const cv::Mat& active = project->active_image();
    if (active.data != rectified_viewport->cv_image().data || active.size != rectified_viewport->cv_image().size)
        rectified_viewport->set_image(active);
}

void MainWindow::_on_document_changed(EditEffect effect)
{
    if (!project)
        return;
    tools_.for_each([](Tool& tool) { tool.project_changed(); });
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
