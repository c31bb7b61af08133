#pragma once

#include <QCoreApplication>
// Scale calibration on the rectified image: one reference distance
// (isotropic), or a horizontal and then a vertical one (anisotropic). The
// same tool takes both steps; its kind says which one is under way.

#include "tools/tool.h"

namespace trevanox {

class Project;

class CalibrationTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(CalibrationTool)

public:
    using Tool::Tool;
    ToolKind kind() const override { return vertical_ ? ToolKind::CalibrateVertical : ToolKind::Calibrate; }
    QString label() const override;
    ToolViews views() const override { return {.rectified = true}; }

    void start() override;
    void activate(ToolKind as) override { vertical_ = as == ToolKind::CalibrateVertical; }
    void press(View view, int x, int y) override;
    void escape() override;
    void add_overlays(View view, ToolOverlays& out) const override;

    // " – Fassade: W × H m" once the scale gives the facade's size.
    static QString facade_size_suffix(const Project& project);

private:
    bool take_reference_points(PointList& target, double& scale, double length_m);
    // The two clicked points lie along the step's axis (within 45°), or the
    // user takes them anyway; otherwise they are dropped for new clicks.
    bool direction_accepted();
    void measurements_follow_scale();

    bool vertical_ = false;
    // The horizontal step kept the reference of an earlier calibration.
    bool reused_horizontal_ = false;
    // The horizontal reference is clicked anew in place of the reused one;
    // until it is, the earlier calibration stays.
    bool reclicking_horizontal_ = false;
};

}  // namespace trevanox
