/*
 * Builds one tool per slot of an array and finds it again by its kind. The constructor and the
 * lookups share the same mapping from kind to slot, so they cannot disagree about where a tool
 * sits. The typed accessors go through the general lookup and only narrow the reference, which
 * stays owned by the box.
 */
#include "tools/tool_box.h"

#include "tools/adjust_corners_tool.h"
#include "tools/adjust_reference_tool.h"
#include "tools/calibration_tool.h"
#include "tools/control_points_tool.h"
#include "tools/corners_tool.h"
#include "tools/crop_tool.h"
#include "tools/draw_tools.h"
#include "tools/lens_lines_tool.h"
#include "tools/measure_tool.h"
#include "tools/select_tool.h"

namespace trevanox {

namespace {

constexpr std::size_t index(ToolKind kind)
{
    // Calibrate is 3 and CalibrateVertical 4, yet both give 3. Slot 4 therefore stays null, and
    // for_each has to test each pointer.
    return static_cast<std::size_t>(kind == ToolKind::CalibrateVertical ? ToolKind::Calibrate : kind);
}

}  // namespace

// Every slot index() can return must be filled here, since get() dereferences it unchecked. A kind
// added after ControlPoints also needs kCount raised.
ToolBox::ToolBox(ToolHost& host)
{
    tools_[index(ToolKind::Idle)] = std::make_unique<IdleTool>(host);
    tools_[index(ToolKind::Corners)] = std::make_unique<CornersTool>(host);
    tools_[index(ToolKind::Crop)] = std::make_unique<CropTool>(host);
    tools_[index(ToolKind::Calibrate)] = std::make_unique<CalibrationTool>(host);
    tools_[index(ToolKind::AdjustReference)] = std::make_unique<AdjustReferenceTool>(host);
    tools_[index(ToolKind::Measure)] = std::make_unique<MeasureTool>(host);
    tools_[index(ToolKind::Select)] = std::make_unique<SelectTool>(host);
    // One class serves both kinds, but as separate instances, so pending points are not shared.
    tools_[index(ToolKind::Line)] = std::make_unique<TwoPointTool>(host, ToolKind::Line);
    tools_[index(ToolKind::Rectangle)] = std::make_unique<TwoPointTool>(host, ToolKind::Rectangle);
    tools_[index(ToolKind::Polygon)] = std::make_unique<PolygonTool>(host);
    tools_[index(ToolKind::Circle)] = std::make_unique<CircleTool>(host);
    tools_[index(ToolKind::Arc)] = std::make_unique<ArcTool>(host);
    tools_[index(ToolKind::Shape)] = std::make_unique<ShapeTool>(host);
    tools_[index(ToolKind::AdjustCorners)] = std::make_unique<AdjustCornersTool>(host);
    tools_[index(ToolKind::LensLines)] = std::make_unique<LensLinesTool>(host);
    tools_[index(ToolKind::ControlPoints)] = std::make_unique<ControlPointsTool>(host);
}

ToolBox::~ToolBox() = default;

Tool& ToolBox::get(ToolKind kind) const
{
    return *tools_[index(kind)];
}

SelectTool& ToolBox::select() const
{
    // The unchecked cast relies on the constructor putting a SelectTool in this slot.
    return static_cast<SelectTool&>(get(ToolKind::Select));
}

ControlPointsTool& ToolBox::control_points() const
{
    return static_cast<ControlPointsTool&>(get(ToolKind::ControlPoints));
}

ShapeTool& ToolBox::shape() const
{
    return static_cast<ShapeTool&>(get(ToolKind::Shape));
}

}  // namespace trevanox
