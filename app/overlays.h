#pragma once
// What the window hands to a viewport to paint over its image. Coordinates are
// image pixels (whole-pixel values address pixel corners); widths are pen
// widths in widget pixels and do not change with the zoom.

#include <optional>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QString>

namespace trevanox {

struct OverlayPoint {
    double x = 0.0;
    double y = 0.0;
    QColor color;
    QString label;  // empty: no label
};

struct OverlayLine {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    QColor color;
    int width = 2;
    QString label;  // empty: no label
    bool dashed = false;
};

// Outlined rectangle between two opposite corners (callers pass the top-left first).
struct OverlayRect {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    QColor color;
    int width = 2;
};

// Dashed preview of the element being created. Only the fields of `type`
// are read; a record of type None draws nothing.
struct RubberBand {
    enum class Type { None, Line, Rect, Circle, Arc, Polygon };

    Type type = Type::None;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;  // Line, Rect (corners in any order)
    double cx = 0.0, cy = 0.0, radius = 0.0;        // Circle, Arc
    double start_angle = 0.0, span_angle = 0.0;     // Arc: degrees, 0 at three o'clock, counter-clockwise
    std::vector<QPointF> points;                    // Polygon: the collected vertices
    double x_mouse = 0.0, y_mouse = 0.0;            // Polygon: the open end follows the mouse
    std::optional<QColor> color;                    // yellow when absent

    QColor pen_color() const { return color.value_or(QColor(255, 255, 0)); }
};

}  // namespace trevanox
