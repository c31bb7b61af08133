/*
 * Keeps the undo history of the project and its modified flag in step. A finished change enters
 * through record(), which wraps the action in a DocumentCommand and pushes it; later undo and redo
 * steps run the action through apply(). The stack's signals lead to sync(), which refreshes
 * committed_, the baseline for the next state comparison. While replaying_ is set, commands and
 * sync() do nothing, so the stack can be emptied or rebuilt without touching the project.
 */
#include "document.h"

#include <QUndoCommand>
#include <utility>
#include <vector>

namespace trevanox {

// The stack's command: the action's text and the action, run through the
// document. The first redo comes from the push and is skipped, since the
// change has been made already.
class DocumentCommand : public QUndoCommand {
public:
    DocumentCommand(Document& document, std::shared_ptr<EditAction> action, const QString& text)
        : QUndoCommand(text), document_(document), action_(std::move(action))
    {
    }

    void redo() override
    {
        // The exchange has to come first: a command pushed during a rebuild must use up its flag
        // there too, or its first real redo would be skipped.
        if (std::exchange(pushed_, false) || document_.replaying_)
            return;
        document_.apply(*action_, false);
    }
    void undo() override
    {
        if (!document_.replaying_)
            document_.apply(*action_, true);
    }
    // An id of -1 keeps QUndoStack from merging. During a rebuild each kept action needs its own
    // command, or the shifted clean index would point at the wrong one.
    int id() const override { return document_.replaying_ ? -1 : action_->merge_key(); }
    bool mergeWith(const QUndoCommand* other) override
    {
        // QUndoStack deletes the later command once this returns true, so the merge has to carry
        // over all that its action contributed.
        const auto* later = dynamic_cast<const DocumentCommand*>(other);
        if (!later || !action_->merge(*later->action_))
            return false;
        setText(later->text());
        return true;
    }

    const std::shared_ptr<EditAction>& action() const { return action_; }

private:
    Document& document_;
    // Shared, so that a rebuild can keep the action while the stack deletes the command around it.
    std::shared_ptr<EditAction> action_;
    bool pushed_ = true;
};

Document::Document(QObject* parent) : QObject(parent)
{
    connect(&stack_, &QUndoStack::indexChanged, this, [this] { sync(); });
    connect(&stack_, &QUndoStack::cleanChanged, this, [this] { sync(); });
}

Document::~Document()
{
    // The stack empties itself on the way out; nothing is undone on the way.
    replaying_ = true;
    // The members are destroyed after this body, committed_ before the stack. A signal from the
    // stack's own clearing must not reach sync() then.
    disconnect(&stack_, nullptr, nullptr, nullptr);
}

void Document::reset()
{
    // Clearing makes the stack clean and signals it; without the flag sync() would overwrite the
    // new project's is_modified with false.
    replaying_ = true;
    stack_.clear();
    replaying_ = false;
    if (project_) {
        committed_ = ProjectState::of(*project_, false);
        // Restored work that no file holds yet has no clean point.
        if (project_->is_modified)
            stack_.resetClean();
    }
    emit modified_changed();
}

void Document::mark_saved()
{
    // setClean() signals nothing when this point was clean already, hence the direct sync().
    stack_.setClean();
    sync();
}

ProjectState Document::capture(bool with_elements) const
{
    return project_ ? ProjectState::of(*project_, with_elements) : ProjectState{};
}

ProjectState Document::last_recorded(bool with_elements) const
{
    // committed_ is taken without elements, so they can only come from the live project.
    ProjectState state = committed_;
    if (with_elements && project_)
        state.elements = ProjectState::of(*project_, true).elements;
    return state;
}

bool Document::record_state(const QString& text, std::optional<ProjectState> before, int merge_key)
{
    if (!project_)
        return false;
    // The later state is captured with elements only if the earlier one has them, so both sides
    // compare alike.
    ProjectState start = before ? std::move(*before) : committed_;
    ProjectState after = ProjectState::of(*project_, start.elements.has_value());
    if (start.same_as(after))
        return false;
    record(text, std::make_shared<StateAction>(std::move(start), std::move(after), merge_key));
    return true;
}

void Document::record_element_added(const QString& text, const DrawingElement& element)
{
    if (!project_)
        return;
    const auto& elements = project_->drawing.elements;
    // The position is looked up after the insertion: b in a, b, c gives 1, while an id not in the
    // list gives the end, 3.
    std::size_t index = elements.size();
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i]->id == element.id)
            index = i;
    record(text, std::make_shared<AddElementAction>(element, index));
}

void Document::record_element_removed(const QString& text, const DrawingElement& element, std::size_t index)
{
    record(text, std::make_shared<RemoveElementAction>(element, index));
}

void Document::record_element_edit(const QString& text, const DrawingElement& before, const DrawingElement& after,
                                   int merge_key)
{
    if (before.to_dict() == after.to_dict())
        return;
    record(text, std::make_shared<EditElementAction>(before, after, merge_key));
}

void Document::record(const QString& text, std::shared_ptr<EditAction> action)
{
    // Read before the action is moved away. `changed` goes out last, when the history is trimmed
    // and the modified flag is up to date.
    const EditEffect effect = action->effect();
    stack_.push(new DocumentCommand(*this, std::move(action), text));
    drop_oldest_over_limit();
    sync();
    emit changed(effect);
}

void Document::undo()
{
    if (stack_.canUndo())
        stack_.undo();
}

void Document::redo()
{
    if (stack_.canRedo())
        stack_.redo();
}

std::optional<EditEffect> Document::step_effect(bool undo) const
{
    // Commands below the index are done. With index 2 of 3 an undo concerns command 1 and a redo
    // command 2; at index 0 there is nothing to undo.
    const int index = undo ? stack_.index() - 1 : stack_.index();
    if (index < 0 || index >= stack_.count())
        return std::nullopt;
    const auto* command = dynamic_cast<const DocumentCommand*>(stack_.command(index));
    if (!command)
        return std::nullopt;
    return command->action()->effect();
}

void Document::apply(EditAction& action, bool undo)
{
    if (!project_)
        return;
    if (undo)
        action.undo(*project_);
    else
        action.redo(*project_);
    committed_ = ProjectState::of(*project_, false);
    // This runs inside the stack's step, before its index moves: is_modified still has its old
    // value here and follows with modified_changed.
    emit changed(action.effect());
}

void Document::sync()
{
    if (replaying_ || !project_)
        return;
    committed_ = ProjectState::of(*project_, false);
    project_->is_modified = !stack_.isClean();
    emit modified_changed();
}

std::size_t Document::held_image_bytes() const
{
    std::size_t bytes = 0;
    for (int i = 0; i < stack_.count(); ++i)
        if (const auto* command = dynamic_cast<const DocumentCommand*>(stack_.command(i)))
            bytes += command->action()->image_bytes();
    return bytes;
}

void Document::drop_oldest_over_limit()
{
    // Only right after a push: then every command is done.
    const int count = stack_.count();
    std::vector<std::size_t> bytes(static_cast<std::size_t>(count));
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) {
        const auto* command = dynamic_cast<const DocumentCommand*>(stack_.command(i));
        bytes[i] = command ? command->action()->image_bytes() : 0;
        total += bytes[i];
    }
    int drop = 0;
    // With a limit of 100 and commands of 60, 30 and 40, the total of 130 falls to 70 after one
    // drop.
    while (total > image_byte_limit_ && drop < count - 1)  // the newest change stays undoable
        total -= bytes[drop++];
    if (drop == 0)
        return;

    // QUndoStack cannot remove its oldest commands: the kept ones move into
    // new commands on an emptied stack, with nothing run on the way.
    std::vector<std::pair<QString, std::shared_ptr<EditAction>>> kept;
    for (int i = drop; i < count; ++i) {
        const auto* command = static_cast<const DocumentCommand*>(stack_.command(i));
        kept.emplace_back(command->text(), command->action());
    }
    // Read before clear(), which resets it.
    const int clean = stack_.cleanIndex();
    replaying_ = true;
    stack_.clear();
    for (auto& [text, action] : kept)
        stack_.push(new DocumentCommand(*this, action, text));
    // The clean point moves down with the dropped commands: 2 becomes 1 after one drop. Walking
    // the index there and back runs no action while replaying_ is set. A clean point below `drop`
    // can no longer be reached by undoing.
    if (clean >= drop) {
        stack_.setIndex(clean - drop);
        stack_.setClean();
        stack_.setIndex(stack_.count());
    } else {
        stack_.resetClean();
    }
    replaying_ = false;
}

}  // namespace trevanox
