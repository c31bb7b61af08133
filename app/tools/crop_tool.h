#pragma once
// Cropping the rectified image: two opposite corners picked on the full
// image, Return applies the cut. An earlier cut is only set aside while the
// tool runs; leaving without a new cut brings it back.

#include <QCoreApplication>
#include <opencv2/core/mat.hpp>
#include <optional>
#include <utility>

#include "commands/project_state.h"
#include "core/project/project.h"
#include "tools/tool.h"

namespace trevanox {

class CropTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(CropTool)

public:
    using Tool::Tool;
    ToolKind kind() const override { return ToolKind::Crop; }
    QString label() const override { return tr("Zuschneiden"); }
    ToolViews views() const override { return {.rectified = true}; }

    void start() override;
    void deactivate(LeaveReason reason) override;
    void press(View view, int x, int y) override;
    void confirm() override;
    void add_overlays(View view, ToolOverlays& out) const override;
    void history_moved() override { change_before_.reset(); }

private:
    void restore_cut_set_aside();
    void apply();

    // The earlier cut (rectangle and image) while a new one is picked.
    std::optional<std::pair<CropRect, cv::Mat>> cut_set_aside_;
    // The project when cropping began: the cut applied is one change from it.
    std::optional<ProjectState> change_before_;
};

}  // namespace trevanox
