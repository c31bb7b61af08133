/*
 * Selects elements in the rectified view and changes them by dragging handles, with the arrow keys
 * or by deletion. A press starts a drag if it meets a handle of the selected element, and
 * otherwise selects what lies under it. Moves then write straight into the element, while drag_
 * keeps a copy from before the first of them. end_handle_drag() records the difference as one
 * edit. Selection and drag hold element ids, which are looked up again at each use, so an element
 * that has gone is noticed.
 */
#include "tools/select_tool.h"

#include <algorithm>

#include "core/project/project.h"
#include "document.h"
#include "image_viewport.h"
#include "tools/tool_host.h"
#include "ui_text.h"

namespace trevanox {

ElementPtr SelectTool::selected_element() const
{
    const Project* project = host_.project();
    if (!project || !selected_)
        return nullptr;
    return project->drawing.get_element(*selected_);
}

std::optional<std::pair<std::string, int>> SelectTool::dragged_handle() const
{
    if (!drag_)
        return std::nullopt;
    return std::make_pair(drag_->element_id, drag_->handle);
}

void SelectTool::start()
{
    const Project* project = host_.project();
    if (project && project->has_active_image())
        host_.set_tool(ToolKind::Select, tr("AUSWAHL: Klicke auf ein Element zum Selektieren."));
}

void SelectTool::deactivate(LeaveReason reason)
{
    Tool::deactivate(reason);
    // An interrupted drag is forgotten without a record; any other reason records it.
    if (reason == LeaveReason::Interrupted)
        drag_.reset();
    else
        end_handle_drag();  // a drag cut short keeps the last move, recorded
}

void SelectTool::press(View view, int x, int y)
{
    Project* project = host_.project();
    if (view != View::Rectified || !project)
        return Tool::press(view, x, y);
    // Eight pixels on screen, turned into image pixels: 4 at zoom 2 and 16 at zoom 0.5, so
    // elements are equally easy to hit at any zoom.
    const double tolerance = 8.0 / host_.viewport(View::Rectified).get_zoom();
    // Handles of the selected element come before the general hit test, so they can still be
    // grasped where another element lies under them. A negative handle means none was hit.
    if (const ElementPtr selected = selected_element()) {
        const int handle = selected->hit_test_handle(x, y, tolerance);
        if (handle >= 0) {
            // The clone is taken before anything moves and is the state that the recorded edit
            // starts from.
            drag_ = HandleDrag{selected->id, handle, selected->clone()};
            host_.show_status(tr("Anfasser %1 ziehen – Maustaste loslassen zum Setzen.").arg(handle));
            return;
        }
    }
    if (const ElementPtr hit = project->drawing.hit_test(x, y, tolerance)) {
        selected_ = hit->id;
        host_.show_status(tr("Ausgewählt: %1. Anfasser ziehen, Entf löschen, Pfeiltasten verschieben.")
                              .arg(element_type_text(hit->element_type())));
    } else {
        selected_.reset();
        int selectable_layers = 0;
        // Only visible, unlocked layers are counted, which hints at why a click may have found
        // nothing.
        for (const LayerPtr& layer : project->drawing.layers)
            if (layer->visible && !layer->locked)
                ++selectable_layers;
        host_.show_status(tr("Kein Element getroffen. (%1 Elemente, %2 wählbare Ebenen)")
                              .arg(project->drawing.elements.size())
                              .arg(selectable_layers));
    }
    host_.refresh_drawing();
}

void SelectTool::move(View view, int x, int y)
{
    if (view != View::Rectified || !drag_)
        return Tool::move(view, x, y);
    if (Project* project = host_.project()) {
        if (const ElementPtr element = project->drawing.get_element(drag_->element_id)) {
            // The handle goes to the pointer's position rather than by a difference, so skipped
            // mouse moves add up to no error. Nothing is recorded yet.
            element->move_handle(drag_->handle, Num(double(x)), Num(double(y)));
            project->is_modified = true;
            host_.refresh_drawing();
        }
    }
    host_.show_status(tr("Anfasser ziehen → (%1, %2)").arg(x).arg(y));
}

void SelectTool::release(View view, int x, int y)
{
    Project* project = host_.project();
    if (view != View::Rectified || !drag_ || !project)
        return;
    if (const ElementPtr element = project->drawing.get_element(drag_->element_id)) {
        // Set once more, as the button may come up at another place than the last move reported.
        // It must precede end_handle_drag(), which records the element as it then stands.
        element->move_handle(drag_->handle, Num(double(x)), Num(double(y)));
        project->is_modified = true;
    }
    end_handle_drag();
    host_.show_status(tr("Anfasser gesetzt."));
}

void SelectTool::end_handle_drag()
{
    // Released or cut short by a change of tool, the drag leaves the element
    // where it was last put, and that change is one step to undo.
    if (drag_ && drag_->before && host_.project())
        if (const ElementPtr element = host_.project()->drawing.get_element(drag_->element_id))
            host_.document().record_element_edit(tr("Anfasser ziehen"), *drag_->before, *element);
    // Reset even when nothing was recorded, so a second call does nothing.
    drag_.reset();
}

bool SelectTool::key(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        delete_selected();
        // The key counts as handled even with nothing selected, unlike the arrow keys.
        return true;
    }
    return move_selected(key, modifiers);
}

bool SelectTool::move_selected(int key, Qt::KeyboardModifiers modifiers)
{
    const ElementPtr element = selected_element();
    if (!element)
        return false;
    // Shift moves by 10 pixels instead of 1. As y grows downwards, Shift with Up gives dy = -10.
    const int step = modifiers.testFlag(Qt::ShiftModifier) ? 10 : 1;
    int dx = 0;
    int dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    default:
        // Leaves before the clone, so other keys record nothing.
        return false;
    }
    const ElementPtr before = element->clone();
    element->translate(Num(dx), Num(dy));
    host_.project()->is_modified = true;
    // A burst of arrow keys on one element is one step.
    host_.document().record_element_edit(tr("Element verschieben"), *before, *element,
                                         MERGE_ELEMENT_MOVE);
    return true;
}

void SelectTool::delete_selected()
{
    const ElementPtr element = selected_element();
    if (!element)
        return;
    Project& project = *host_.project();
    const auto& elements = project.drawing.elements;
    // The position has to be found while the element is still in the list; the recording gets it
    // together with the element.
    const auto index =
        static_cast<std::size_t>(std::find(elements.begin(), elements.end(), element) - elements.begin());
    project.drawing.remove_element(*selected_);
    project.is_modified = true;
    // Cleared before the recording, so that views reacting to it do not meet the id of a removed
    // element.
    selected_.reset();
    host_.document().record_element_removed(tr("Element löschen"), *element, index);
    host_.show_status(tr("Element gelöscht."));
}

void SelectTool::escape()
{
    // Released before leaving, as in DrawTool::escape(): a tool left while pressed would come
    // back.
    host_.release_drawing_tool();
    selected_.reset();
    host_.refresh_drawing();
    host_.set_tool(ToolKind::Idle, tr("Auswahl beendet."));
}

void SelectTool::project_changed()
{
    const Project* project = host_.project();
    // The selection survives a change of project state as long as its id can still be found.
    if (selected_ && (!project || !project->drawing.get_element(*selected_)))
        selected_.reset();
}

}  // namespace trevanox
