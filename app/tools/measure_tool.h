#pragma once

#include <QCoreApplication>
// Measuring a distance on the calibrated image: two clicks, Return names and
// keeps the measurement.

#include "tools/tool.h"

namespace trevanox {

class Project;

class MeasureTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(MeasureTool)

public:
    using Tool::Tool;
    ToolKind kind() const override { return ToolKind::Measure; }
    QString label() const override { return tr("Messen"); }
    ToolViews views() const override { return {.rectified = true}; }

    void start() override;
    void press(View view, int x, int y) override;
    void confirm() override;
    void add_overlays(View view, ToolOverlays& out) const override;

    // A distance in metres for the status text, with its uncertainty when it has one.
    static QString metres_text(const Project& project, double metres, const Point& p1, const Point& p2);
};

}  // namespace trevanox
