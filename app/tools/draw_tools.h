#pragma once
// The creation tools: clicks in the rectified view become a line, rectangle,
// polygon, circle, arc or window shape on the active layer, with a dashed
// preview following the mouse. They share the refusal of a layer that cannot
// take an element, the preview's colour and the recording of the new element.

#include <QCoreApplication>
#include <memory>

#include "core/drawing/elements.h"
#include "core/number.h"
#include "tools/tool.h"

namespace trevanox {

struct RubberBand;

class DrawTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(DrawTool)

public:
    using Tool::Tool;
    ToolViews views() const override { return {.rectified = true}; }
    bool is_drawing_tool() const override { return true; }

    void start() override;
    void deactivate(LeaveReason reason) override;
    void press(View view, int x, int y) override;
    void move(View view, int x, int y) override;
    void escape() override;

protected:
    // The status text when the tool is chosen.
    virtual QString start_text() const = 0;
    // A click taken into points_: completes the element when it is the last one.
    virtual void clicked(int x, int y) = 0;
    // The preview for the pointer at `mouse`, or false for none.
    virtual bool preview(const Point& mouse, RubberBand& band) const = 0;

    // The layer for a new element, or empty after telling the user why there is none.
    std::string layer_for_new_element();
    void commit(const std::shared_ptr<DrawingElement>& element, const QString& completion);
    void refuse(const QString& reason);
    void update_preview(int x, int y);
};

// A line or a rectangle from two clicks.
class TwoPointTool : public DrawTool {
    Q_DECLARE_TR_FUNCTIONS(TwoPointTool)

public:
    TwoPointTool(ToolHost& host, ToolKind kind) : DrawTool(host), kind_(kind) {}
    ToolKind kind() const override { return kind_; }
    QString label() const override;

protected:
    QString start_text() const override;
    void clicked(int x, int y) override;
    bool preview(const Point& mouse, RubberBand& band) const override;

private:
    ToolKind kind_;
};

class PolygonTool : public DrawTool {
    Q_DECLARE_TR_FUNCTIONS(PolygonTool)

public:
    using DrawTool::DrawTool;
    ToolKind kind() const override { return ToolKind::Polygon; }
    QString label() const override { return tr("Polygon"); }
    void confirm() override;
    void double_click(View view, int x, int y) override;

protected:
    QString start_text() const override;
    void clicked(int x, int y) override;
    bool preview(const Point& mouse, RubberBand& band) const override;
};

class CircleTool : public DrawTool {
    Q_DECLARE_TR_FUNCTIONS(CircleTool)

public:
    using DrawTool::DrawTool;
    ToolKind kind() const override { return ToolKind::Circle; }
    QString label() const override { return tr("Kreis"); }

protected:
    QString start_text() const override;
    void clicked(int x, int y) override;
    bool preview(const Point& mouse, RubberBand& band) const override;
};

class ArcTool : public DrawTool {
    Q_DECLARE_TR_FUNCTIONS(ArcTool)

public:
    using DrawTool::DrawTool;
    ToolKind kind() const override { return ToolKind::Arc; }
    QString label() const override { return tr("Bogen"); }

protected:
    QString start_text() const override;
    void clicked(int x, int y) override;
    bool preview(const Point& mouse, RubberBand& band) const override;
};

// A ready-made window outline placed by its box's two corners.
class ShapeTool : public DrawTool {
    Q_DECLARE_TR_FUNCTIONS(ShapeTool)

public:
    using DrawTool::DrawTool;
    using Function = std::shared_ptr<PathElement> (*)(const std::string& layer_id, Num x1, Num y1, Num x2, Num y2);
    ToolKind kind() const override { return ToolKind::Shape; }
    QString label() const override { return tr("Form"); }
    // The shape the next boxes become.
    void choose(Function function, const QString& name);
    Function chosen() const { return function_; }
    void escape() override;

protected:
    QString start_text() const override;
    void clicked(int x, int y) override;
    bool preview(const Point& mouse, RubberBand& band) const override;

private:
    Function function_ = nullptr;
    QString name_;
};

}  // namespace trevanox
