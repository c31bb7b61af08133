/*
 * Undo and redo for recorded project changes. The element actions keep their own clones and find
 * their element by id, so the rest of the drawing stays as it is; StateAction instead writes a
 * whole captured ProjectState back. The constructors only store copies, so the first call on a new
 * action has to be undo, with redo after it; a redo straight away would insert an added element
 * twice. Merging keeps the first action's start and takes over the later one's end.
 */
#include "commands/edit_action.h"

#include <algorithm>

namespace trevanox {

namespace {

// The element's place in the drawing, or the end when it is not there.
std::size_t index_of(const DrawingModel& drawing, const std::string& id)
{
    const auto it = std::find_if(drawing.elements.begin(), drawing.elements.end(),
                                 [&](const ElementPtr& e) { return e->id == id; });
    return static_cast<std::size_t>(it - drawing.elements.begin());
}

void insert_at(DrawingModel& drawing, const ElementPtr& element, std::size_t index)
{
    // Clamped so that the iterator stays in range: with 3 elements, an index of 5 inserts at 3,
    // which appends.
    const std::size_t at = std::min(index, drawing.elements.size());
    drawing.elements.insert(drawing.elements.begin() + static_cast<std::ptrdiff_t>(at), element->clone());
}

// Keeps the element's place in the drawing order. An id that is no longer there leaves the drawing
// unchanged.
void replace_with(DrawingModel& drawing, const ElementPtr& element)
{
    const std::size_t at = index_of(drawing, element->id);
    if (at < drawing.elements.size())
        drawing.elements[at] = element->clone();
}

}  // namespace

AddElementAction::AddElementAction(const DrawingElement& element, std::size_t index)
    : element_(element.clone()), index_(index)
{
}

void AddElementAction::undo(Project& project) { project.drawing.remove_element(element_->id); }

void AddElementAction::redo(Project& project) { insert_at(project.drawing, element_, index_); }

RemoveElementAction::RemoveElementAction(const DrawingElement& element, std::size_t index)
    : element_(element.clone()), index_(index)
{
}

void RemoveElementAction::undo(Project& project) { insert_at(project.drawing, element_, index_); }

void RemoveElementAction::redo(Project& project) { project.drawing.remove_element(element_->id); }

EditElementAction::EditElementAction(const DrawingElement& before, const DrawingElement& after, int merge_key)
    : before_(before.clone()), after_(after.clone()), merge_key_(merge_key)
{
}

void EditElementAction::undo(Project& project) { replace_with(project.drawing, before_); }

void EditElementAction::redo(Project& project) { replace_with(project.drawing, after_); }

// A change from A to B followed by one from B to C becomes A to C. The merge keys are not compared
// here.
bool EditElementAction::merge(const EditAction& later)
{
    const auto* other = dynamic_cast<const EditElementAction*>(&later);
    if (!other || other->before_->id != before_->id)
        return false;
    after_ = other->after_;
    return true;
}

// effect_ reads the members because the parameters have been moved from; before_ and after_ must
// stay declared ahead of it.
StateAction::StateAction(ProjectState before, ProjectState after, int merge_key)
    : before_(std::move(before)), after_(std::move(after)), merge_key_(merge_key),
      effect_(before_.images_differ(after_) ? EditEffect::Images : EditEffect::State)
{
}

void StateAction::undo(Project& project) { before_.restore_to(project); }

void StateAction::redo(Project& project) { after_.restore_to(project); }

bool StateAction::merge(const EditAction& later)
{
    const auto* other = dynamic_cast<const StateAction*>(&later);
    // effect_ is not worked out again after a merge, so a merged span whose images differ is
    // refused.
    if (!other || other->before_.elements.has_value() || before_.elements.has_value() ||
        before_.images_differ(other->after_))
        return false;
    after_ = other->after_;
    return true;
}

std::size_t StateAction::image_bytes() const
{
    // Along the stack, one change's after is the next one's before and the
    // last one's after is the project itself: the before images are what the
    // stack adds to memory.
    return before_.image_bytes_not_in(after_);
}

}  // namespace trevanox
