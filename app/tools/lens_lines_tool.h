#pragma once
// "Linien begradigen": points along edges that are straight in reality, line
// by line (Return ends a line); Return without new points fits the lens
// correction that straightens them and applies it.

#include <QCoreApplication>
#include <vector>

#include "tools/tool.h"

namespace trevanox {

class LensLinesTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(LensLinesTool)

public:
    using Tool::Tool;
    ToolKind kind() const override { return ToolKind::LensLines; }
    QString label() const override { return tr("Linien begradigen"); }
    ToolViews views() const override { return {.source = true}; }

    void start() override;
    void deactivate(LeaveReason reason) override;
    void press(View view, int x, int y) override;
    void confirm() override;
    void escape() override;
    bool has_pending_input() const override { return !points_.empty() || !lines_.empty(); }
    void undo_pending_input() override;
    void add_overlays(View view, ToolOverlays& out) const override;

    // The finished lines, in the source view's pixels.
    const std::vector<PointList>& lines() const { return lines_; }

private:
    std::vector<PointList> lines_;
};

}  // namespace trevanox
