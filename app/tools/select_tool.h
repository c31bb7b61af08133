#pragma once
// Selecting an element, dragging its handles, moving it with the arrow keys
// (Shift: 10 pixels) and deleting it.

#include <QCoreApplication>
#include <optional>
#include <string>

#include "core/drawing/drawing_model.h"
#include "tools/tool.h"

namespace trevanox {

class SelectTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(SelectTool)

public:
    using Tool::Tool;
    ToolKind kind() const override { return ToolKind::Select; }
    QString label() const override { return tr("Auswahl"); }
    ToolViews views() const override { return {.rectified = true}; }
    bool is_drawing_tool() const override { return true; }

    void start() override;
    void deactivate(LeaveReason reason) override;
    void press(View view, int x, int y) override;
    void move(View view, int x, int y) override;
    void release(View view, int x, int y) override;
    bool key(int key, Qt::KeyboardModifiers modifiers) override;
    void escape() override;
    bool dragging() const override { return drag_.has_value(); }
    void project_changed() override;
    void history_moved() override { drag_.reset(); }

    const std::optional<std::string>& selected_id() const { return selected_; }
    void select(std::optional<std::string> id) { selected_ = std::move(id); }
    // The element whose handle is being dragged, and the handle.
    std::optional<std::pair<std::string, int>> dragged_handle() const;

private:
    ElementPtr selected_element() const;
    void end_handle_drag();
    bool move_selected(int key, Qt::KeyboardModifiers modifiers);
    void delete_selected();

    struct HandleDrag {
        std::string element_id;
        int handle;
        ElementPtr before;  // the element when the drag began
    };
    std::optional<std::string> selected_;
    std::optional<HandleDrag> drag_;
};

}  // namespace trevanox
