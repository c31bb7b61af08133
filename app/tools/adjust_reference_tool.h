#pragma once
// Dragging the calibration's reference points: each release renews the scales
// and the measurements; Escape puts the references back as they were when
// the tool began.

#include <QCoreApplication>
#include <optional>
#include <utility>

#include "tools/tool.h"

namespace trevanox {

class AdjustReferenceTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(AdjustReferenceTool)

public:
    using Tool::Tool;
    ToolKind kind() const override { return ToolKind::AdjustReference; }
    QString label() const override { return tr("Referenz anpassen"); }
    ToolViews views() const override { return {.rectified = true}; }
    bool highlights_points(View view) const override { return view == View::Rectified; }

    void start() override;
    void deactivate(LeaveReason reason) override;
    void press(View view, int x, int y) override;
    void move(View view, int x, int y) override;
    void release(View view, int x, int y) override;
    void escape() override;
    bool dragging() const override { return dragged_.has_value(); }
    void history_moved() override;

private:
    struct Dragged {
        char axis;  // 'h' or 'v'
        int index;
        Point origin;  // where the drag began
    };
    std::optional<std::pair<char, int>> point_near(int x, int y) const;
    PointList& points_of(char axis) const;
    void put_back_dragged_point();

    std::optional<Dragged> dragged_;
    std::optional<PointList> backup_h_;
    std::optional<PointList> backup_v_;
};

}  // namespace trevanox
