#pragma once
// Every tool of the window, made once and kept for the window's life, so a
// tool's settings (the chosen window shape, the selection) outlast a change
// of tool.

#include <QCoreApplication>
#include <array>
#include <memory>

#include "tools/tool.h"

namespace trevanox {

class SelectTool;
class ShapeTool;
class ControlPointsTool;
class ToolHost;

class ToolBox {
    Q_DECLARE_TR_FUNCTIONS(ToolBox)

public:
    explicit ToolBox(ToolHost& host);
    ~ToolBox();

    // The tool that serves `kind` (both calibration steps share one).
    Tool& get(ToolKind kind) const;
    SelectTool& select() const;
    ShapeTool& shape() const;
    ControlPointsTool& control_points() const;

    template <class F>
    void for_each(F f) const
    {
        for (const auto& tool : tools_)
            if (tool)
                f(*tool);
    }

private:
    static constexpr std::size_t kCount = static_cast<std::size_t>(ToolKind::ControlPoints) + 1;
    std::array<std::unique_ptr<Tool>, kCount> tools_;
};

}  // namespace trevanox
