#pragma once
// Dragging the four corners in the photograph again: each release
// re-rectifies the photograph and carries crop, calibration, measurements
// and drawing into the new frame. Escape ends the tool; a drag still held is
// undone, released ones stay.

#include <QCoreApplication>
#include <optional>

#include "commands/project_state.h"
#include "tools/tool.h"

namespace trevanox {

class AdjustCornersTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(AdjustCornersTool)

public:
    using Tool::Tool;
    ToolKind kind() const override { return ToolKind::AdjustCorners; }
    QString label() const override { return tr("Ecken anpassen"); }
    ToolViews views() const override { return {.source = true}; }
    bool highlights_points(View view) const override { return view == View::Source; }

    void start() override;
    void deactivate(LeaveReason reason) override;
    void press(View view, int x, int y) override;
    void move(View view, int x, int y) override;
    void release(View view, int x, int y) override;
    void escape() override;
    bool dragging() const override { return dragged_.has_value(); }
    void project_changed() override;
    void history_moved() override;

    // The corners of the last rectification while the tool runs.
    const std::optional<PointList>& corners_rectified() const { return rectified_corners_; }

private:
    std::optional<int> corner_near(int x, int y) const;

    std::optional<int> dragged_;
    std::optional<PointList> rectified_corners_;
    // The project when the drag began (with the corners last rectified).
    std::optional<ProjectState> change_before_;
};

}  // namespace trevanox
