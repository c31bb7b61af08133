#pragma once
// An interaction mode of the window. The window keeps one active tool and
// hands it the input of the two views (image pixels) and the keys that act on
// a mode (Return, Escape, Ctrl+Z while input is pending, arrows, Delete).
// A tool owns its pending clicks, drags and set-aside state; it changes the
// project only through the document, so every completed change is recorded.
// What a tool needs of the window (views, status bar, dialogs, long work)
// it asks of its ToolHost.

#include <QCoreApplication>
#include <QString>
#include <Qt>
#include <functional>
#include <vector>

#include "core/number.h"
#include "overlays.h"

namespace trevanox {

class ToolHost;

enum class ToolKind {
    Idle,
    Corners,
    Crop,
    Calibrate,
    CalibrateVertical,
    AdjustReference,
    Measure,
    Select,
    Line,
    Rectangle,
    Polygon,
    Circle,
    Arc,
    Shape,
    AdjustCorners,
    LensLines,
    ControlPoints,
};

enum class View { Source, Rectified };

// Why a tool stops being the active one.
enum class LeaveReason {
    Done,        // its operation ended, or another tool was chosen
    Restart,     // chosen again while active: pending input goes, set-aside state stays
    Interrupted  // the project is replaced or reset: drags and set-aside state are dropped unrestored
};

// What a tool adds to a view's annotations.
struct ToolOverlays {
    std::vector<OverlayPoint> points;
    std::vector<OverlayLine> lines;
    std::vector<OverlayRect> rects;
};

// The views in which a tool places or drags points: there the loupe is offered.
struct ToolViews {
    bool source = false;
    bool rectified = false;
};

class Tool {
    Q_DECLARE_TR_FUNCTIONS(Tool)

public:
    explicit Tool(ToolHost& host) : host_(host) {}
    virtual ~Tool() = default;
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    virtual ToolKind kind() const = 0;
    // The name in the mode indicator.
    virtual QString label() const = 0;
    virtual ToolViews views() const { return {}; }
    // Select and the creation tools stay pressed while other operations run.
    virtual bool is_drawing_tool() const { return false; }
    // The source view marks draggable points while the tool is active.
    virtual bool highlights_points(View) const { return false; }

    // The menu entry or key of the tool was used: it checks what it needs,
    // may ask, and makes itself the active tool (through the host) when it can work.
    virtual void start();
    // `as` is the kind the tool is chosen as (one tool may serve two steps).
    virtual void activate(ToolKind as) { (void)as; }
    virtual void deactivate(LeaveReason reason);

    virtual void press(View view, int x, int y);
    virtual void move(View view, int x, int y);
    virtual void release(View, int, int) {}
    virtual void double_click(View, int, int) {}
    // A key typed into one of the views; true when the tool took it.
    virtual bool key(int, Qt::KeyboardModifiers) { return false; }
    virtual void confirm() {}  // Return
    virtual void escape();

    // Clicks that Ctrl+Z takes back before any recorded change.
    virtual bool has_pending_input() const { return !points_.empty(); }
    virtual void undo_pending_input();
    // A drag is under way: the history waits until it ends.
    virtual bool dragging() const { return false; }

    virtual void add_overlays(View, ToolOverlays&) const {}
    // Whether the tool shows the source view's corner markers itself.
    virtual bool draws_corners() const { return false; }

    // The source view's frame changed (a lens correction came or went):
    // pending points in it are converted by `convert`.
    virtual void source_frame_changed(const std::function<PointList(const PointList&)>& convert) { (void)convert; }
    // The project changed (a recorded change, undo or redo).
    virtual void project_changed() {}
    // After an undo or redo: state that refers to the project as it was goes.
    virtual void history_moved() {}

    const PointList& pending_points() const { return points_; }

protected:
    ToolHost& host_;
    PointList points_;
};

// No operation: the rectified view shows where the pointer is.
class IdleTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(IdleTool)

public:
    using Tool::Tool;
    ToolKind kind() const override { return ToolKind::Idle; }
    QString label() const override;
    void escape() override {}
};

}  // namespace trevanox
