#pragma once
// One completed change of a project, able to take itself back and do itself
// again. The document wraps each in a QUndoCommand; the change has already
// been made when it is recorded.

#include <cstddef>
#include <memory>
#include <string>

#include "commands/project_state.h"
#include "core/project/project.h"

namespace trevanox {

// What the views need after an action was undone or redone.
enum class EditEffect {
    Drawing,  // elements only
    State,    // calibration, measurements, layers, settings
    Images,   // the photograph's frame or the rectified images too
};

// Keys of changes that merge with the one before when both have the same key
// (and, for elements, the same element).
enum MergeKey : int {
    MERGE_NONE = -1,
    MERGE_ELEMENT_MOVE = 1,
    MERGE_MODEL_SCALE = 2,
};

class EditAction {
public:
    virtual ~EditAction() = default;
    virtual void undo(Project& project) = 0;
    virtual void redo(Project& project) = 0;
    virtual EditEffect effect() const = 0;
    virtual int merge_key() const { return MERGE_NONE; }
    // Takes over the end state of `later` (same merge key); false when it cannot.
    virtual bool merge(const EditAction& later)
    {
        (void)later;
        return false;
    }
    // Bytes of images this action alone keeps alive.
    virtual std::size_t image_bytes() const { return 0; }
};

// A new element at `index` of the drawing.
class AddElementAction : public EditAction {
public:
    AddElementAction(const DrawingElement& element, std::size_t index);
    void undo(Project& project) override;
    void redo(Project& project) override;
    EditEffect effect() const override { return EditEffect::Drawing; }

private:
    ElementPtr element_;
    std::size_t index_;
};

// An element taken out of the drawing at `index`.
class RemoveElementAction : public EditAction {
public:
    RemoveElementAction(const DrawingElement& element, std::size_t index);
    void undo(Project& project) override;
    void redo(Project& project) override;
    EditEffect effect() const override { return EditEffect::Drawing; }

private:
    ElementPtr element_;
    std::size_t index_;
};

// An element changed in place (moved, a handle dragged, a property edited).
class EditElementAction : public EditAction {
public:
    EditElementAction(const DrawingElement& before, const DrawingElement& after, int merge_key = MERGE_NONE);
    void undo(Project& project) override;
    void redo(Project& project) override;
    EditEffect effect() const override { return EditEffect::Drawing; }
    int merge_key() const override { return merge_key_; }
    bool merge(const EditAction& later) override;

private:
    ElementPtr before_;
    ElementPtr after_;
    int merge_key_;
};

// Any other change, as the state before and after it.
class StateAction : public EditAction {
public:
    StateAction(ProjectState before, ProjectState after, int merge_key = MERGE_NONE);
    void undo(Project& project) override;
    void redo(Project& project) override;
    EditEffect effect() const override { return effect_; }
    int merge_key() const override { return merge_key_; }
    bool merge(const EditAction& later) override;
    std::size_t image_bytes() const override;

private:
    ProjectState before_;
    ProjectState after_;
    int merge_key_;
    EditEffect effect_;
};

}  // namespace trevanox
