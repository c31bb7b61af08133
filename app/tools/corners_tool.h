#pragma once

#include <QCoreApplication>
// The four corners of a rectangle, clicked in the photograph: the fourth
// click rectifies the photograph.

#include "tools/tool.h"

namespace trevanox {

class CornersTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(CornersTool)

public:
    using Tool::Tool;
    ToolKind kind() const override { return ToolKind::Corners; }
    QString label() const override { return tr("Referenzpunkte"); }
    ToolViews views() const override { return {.source = true}; }

    void press(View view, int x, int y) override;
    void move(View view, int x, int y) override;
    void escape() override;
    void undo_pending_input() override;
    void add_overlays(View view, ToolOverlays& out) const override;
    bool draws_corners() const override { return true; }
    void source_frame_changed(const std::function<PointList(const PointList&)>& convert) override;

private:
    void rectify();
};

}  // namespace trevanox
