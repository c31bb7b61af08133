// Select mode: picking an element, dragging its handles, moving it with the
// arrow keys and deleting it.

#include <QAction>
#include <algorithm>

#include "image_viewport.h"
#include "main_window.h"
#include "ui_text.h"

namespace trevanox {

// Handles picking, reshaping, moving and deleting an element of the drawing. The selection is kept
// as an id and looked up again for each use, so an id without an element counts as no selection. A
// click first tries the handles of the selected element and only then picks another one. Grabbing
// a handle stores a clone; the drag then changes the element in place, and _end_handle_drag()
// records clone and result as one step. Arrow keys and deletion record their own steps at once.
ElementPtr MainWindow::_selected_element() const
{
    if (!project || !_selected_element_id)
        return nullptr;
    return project->drawing.get_element(*_selected_element_id);
}

void MainWindow::_handle_select_click(int x, int y)
{
    if (!project)
        return;
    // Dividing by the zoom keeps the reach the same on screen: 8 becomes 4 image pixels at zoom 2
    // and 16 at zoom 0.5.
    const double tolerance = 8.0 / rectified_viewport->get_zoom();
    if (const ElementPtr selected = _selected_element()) {
        const int handle = selected->hit_test_handle(x, y, tolerance);
        // Handles count from 0, and a negative number means none was hit. The return below keeps
        // the selection unchanged while a handle is held.
        if (handle >= 0) {
            _dragging_handle = std::make_pair(selected->id, handle);
            // move_handle() changes the element itself, so its earlier shape has to be cloned
            // before the first move.
            _handle_drag_before = selected->clone();
            _show_status(QStringLiteral("Handle %1 ziehen – Maustaste loslassen zum Setzen.").arg(handle));
            return;
        }
    }
    if (const ElementPtr hit = project->drawing.hit_test(x, y, tolerance)) {
        _selected_element_id = hit->id;
        _show_status(QStringLiteral("Selektiert: %1. Handles ziehen, Delete löschen, Pfeiltasten verschieben.")
                         .arg(element_type_text(hit->element_type())));
    } else {
        _selected_element_id.reset();
        // Hidden and locked layers are left out of the count, which gives the user a hint why a
        // click may have found nothing.
        int selectable_layers = 0;
        for (const LayerPtr& layer : project->drawing.layers)
            if (layer->visible && !layer->locked)
                ++selectable_layers;
        _show_status(QStringLiteral("Kein Element getroffen. (%1 Elemente, %2 wählbare Ebenen)")
                         .arg(project->drawing.elements.size())
                         .arg(selectable_layers));
    }
    _update_drawing_overlays();
}

// Needs _dragging_handle to be set, which _handle_select_click() does. Nothing is recorded here;
// the moves of one drag become a single undo step at its end.
void MainWindow::_drag_handle(int x, int y)
{
    if (project) {
        if (const ElementPtr element = project->drawing.get_element(_dragging_handle->first)) {
            element->move_handle(_dragging_handle->second, Num(double(x)), Num(double(y)));
            project->is_modified = true;
            _update_drawing_overlays();
        }
    }
    _show_status(QStringLiteral("Handle ziehen → (%1, %2)").arg(x).arg(y));
}

void MainWindow::_drop_handle(int x, int y)
{
    if (!project)
        return;
    if (const ElementPtr element = project->drawing.get_element(_dragging_handle->first)) {
        // The final position must be set before _end_handle_drag(), which records the element as
        // it then stands.
        element->move_handle(_dragging_handle->second, Num(double(x)), Num(double(y)));
        project->is_modified = true;
    }
    _end_handle_drag();
    _show_status(QStringLiteral("Handle gesetzt."));
}

void MainWindow::_end_handle_drag()
{
    // Released or cut short by a mode change, the drag leaves the element
    // where it was last put, and that change is one step to undo.
    if (_dragging_handle && _handle_drag_before && project)
        if (const ElementPtr element = project->drawing.get_element(_dragging_handle->first))
            document->record_element_edit(QStringLiteral("Handle ziehen"), *_handle_drag_before, *element);
    // Cleared even when nothing was recorded, so a second call finds no drag and adds no further
    // step.
    _dragging_handle.reset();
    _handle_drag_before.reset();
}

// Returns true only if the key moved the element; in all other cases neither the project nor the
// history is touched.
bool MainWindow::_try_move_selected(int key, Qt::KeyboardModifiers modifiers)
{
    if (mode != MODE_SELECT || !_selected_element_id || !project)
        return false;
    const ElementPtr element = _selected_element();
    if (!element)
        return false;
    // Image coordinates grow to the right and downwards, so Shift with the Up key gives dx 0 and
    // dy -10.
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
        return false;
    }
    // translate() works in place, so the state for undo is cloned first.
    const ElementPtr before = element->clone();
    element->translate(Num(dx), Num(dy));
    project->is_modified = true;
    // A burst of arrow keys on one element is one step.
    document->record_element_edit(QStringLiteral("Element verschieben"), *before, *element, MERGE_ELEMENT_MOVE);
    return true;
}

void MainWindow::_delete_selected_element()
{
    if (mode != MODE_SELECT || !_selected_element_id || !project || !_selected_element())
        return;
    const ElementPtr element = _selected_element();
    const auto& elements = project->drawing.elements;
    // The position has to be found before the removal. It is recorded with the element, so the
    // history knows its place in the order: the third element has index 2.
    const auto index = static_cast<std::size_t>(std::find(elements.begin(), elements.end(), element) - elements.begin());
    project->drawing.remove_element(*_selected_element_id);
    project->is_modified = true;
    _selected_element_id.reset();
    document->record_element_removed(QStringLiteral("Element löschen"), *element, index);
    _show_status(QStringLiteral("Element gelöscht."));
}

}  // namespace trevanox
