#pragma once
// The open project and its edit history. Every completed change of the project is
// recorded here as a command on a QUndoStack, after the change was made;
// undoing and redoing put the project back and forth. Every change, recorded,
// undone or redone, is announced by `changed`: the views and panels observe
// it and refresh from the project, so no handler refreshes them by hand. The
// modified flag follows the stack: back at the last save, the project is
// unmodified.
//
// The document owns the project. Opening, restoring or closing puts another
// project (or none) into its slot and calls `reset`.

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <cstddef>
#include <memory>
#include <optional>

#include "commands/edit_action.h"
#include "commands/project_state.h"
#include "core/project/project.h"

namespace trevanox {

class Document : public QObject {
    Q_OBJECT
public:
    // Images held by commands beyond this are given up, oldest commands first.
    static constexpr std::size_t DEFAULT_IMAGE_BYTE_LIMIT = std::size_t(1) << 30;

    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // The open project; empty while none is open.
    std::unique_ptr<Project>& project_slot() { return project_; }

    QUndoStack* stack() { return &stack_; }
    const QUndoStack* stack() const { return &stack_; }

    // A project was opened, restored or replaced: no history, and its
    // modified flag stays as it is until the next save.
    void reset();
    // The project was saved: this point of the history is the clean one.
    void mark_saved();

    // The project's state now, for a change that is about to happen.
    ProjectState capture(bool with_elements) const;
    // The state after the last recorded change (with the elements as they are now, when asked).
    ProjectState last_recorded(bool with_elements) const;
    // Records the change since `before` (by default: since the last
    // recorded change, elements aside). Nothing is recorded when the
    // project is as it was. Returns whether a command was pushed.
    bool record_state(const QString& text, std::optional<ProjectState> before = std::nullopt,
                      int merge_key = MERGE_NONE);
    void record_element_added(const QString& text, const DrawingElement& element);
    void record_element_removed(const QString& text, const DrawingElement& element, std::size_t index);
    void record_element_edit(const QString& text, const DrawingElement& before, const DrawingElement& after,
                             int merge_key = MERGE_NONE);
    void record(const QString& text, std::shared_ptr<EditAction> action);

    void undo();
    void redo();
    // What the next undo (or redo) changes; nothing when there is none.
    std::optional<EditEffect> step_effect(bool undo) const;

    void set_image_byte_limit(std::size_t bytes) { image_byte_limit_ = bytes; }
    std::size_t held_image_bytes() const;

signals:
    // After a change of the project was recorded, undone or redone.
    void changed(trevanox::EditEffect effect);
    // The modified flag may have changed (after every change of the history).
    void modified_changed();

private:
    friend class DocumentCommand;
    void apply(EditAction& action, bool undo);
    void sync();
    void drop_oldest_over_limit();

    std::unique_ptr<Project> project_;
    QUndoStack stack_;  // after the project: its commands go first
    // The project's state after the last recorded, undone or redone change.
    ProjectState committed_;
    std::size_t image_byte_limit_ = DEFAULT_IMAGE_BYTE_LIMIT;
    bool replaying_ = false;  // commands are being moved, not run
};

}  // namespace trevanox
