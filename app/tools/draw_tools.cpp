/*
 * Turns clicks in the rectified view into drawing elements on the active layer. A press appends to
 * the shared points_ and hands over to the concrete tool's clicked(), which waits for more points
 * or, once it has the last one, asks for a layer, builds the element and passes it to commit().
 * Mouse moves go through update_preview(), where the tool's preview() fills a rubber band from the
 * same points_. Commit, refusal and escape each empty points_ and take the band off, so the next
 * click starts afresh.
 */
#include "tools/draw_tools.h"

#include <cmath>

#include "core/project/project.h"
#include "document.h"
#include "image_viewport.h"
#include "overlays.h"
#include "tools/tool_host.h"
#include "ui_text.h"

namespace trevanox {

namespace {

// Image y grows downwards, so the y difference is turned round to make angles grow
// counter-clockwise on screen: a point straight above the centre gives 90. The range is -180 to
// 180, and a level point on the left gives 180, where -0.0 would give -180.
double angle_about(const Point& centre, const Point& p)
{
    // cy - y rather than -(y - cy): a point level with the centre gives 0.0, not -0.0.
    return std::atan2(centre.y - p.y, p.x - centre.x) * 180.0 / M_PI;
}

// Counter-clockwise sweep from `start` to `end` in (0, 360]; a sweep of 0 is a full circle.
Num sweep(double start, double end)
{
    // fmod keeps the sign of its dividend, so 360 is added and the remainder taken again. From 170
    // to -170 the difference is -340, which becomes 20; from 90 to 0 it is -90, which becomes 270.
    const double span = std::fmod(std::fmod(end - start, 360.0) + 360.0, 360.0);
    return span == 0.0 ? Num(360) : Num(span);
}

}  // namespace

// --- Shared -------------------------------------------------------------------

void DrawTool::start()
{
    const Project* project = host_.project();
    // Without an active image set_tool() is not reached, so this call leaves the current tool
    // alone.
    if (!project || !project->has_active_image())
        return;
    host_.set_tool(kind(), start_text());
}

void DrawTool::deactivate(LeaveReason reason)
{
    Tool::deactivate(reason);
    // The band is held by the viewport, not by the tool, so it has to be taken off separately.
    host_.viewport(View::Rectified).set_rubber_band(std::nullopt);
}

void DrawTool::press(View view, int x, int y)
{
    if (view != View::Rectified || !host_.project())
        return Tool::press(view, x, y);
    // A click is taken only when the active layer can hold the element;
    // otherwise the pending clicks are dropped with the reason.
    if (const auto refusal = host_.active_layer_refusal()) {
        refuse(*refusal);
        return;
    }
    // The point goes in before clicked() runs, so a size of 1 there means that the first click has
    // just been taken.
    points_.push_back(Point{x, y});
    clicked(x, y);
}

void DrawTool::move(View view, int x, int y)
{
    Tool::move(view, x, y);
    if (view == View::Rectified)
        update_preview(x, y);
}

void DrawTool::escape()
{
    // The tool is released first: leaving with it pressed would bring it back.
    host_.release_drawing_tool();
    points_.clear();
    host_.viewport(View::Rectified).set_rubber_band(std::nullopt);
    host_.set_tool(ToolKind::Idle, tr("Zeichnen abgebrochen."));
}

void DrawTool::refuse(const QString& reason)
{
    // The preview would otherwise stay on screen until the next mouse move.
    points_.clear();
    host_.viewport(View::Rectified).set_rubber_band(std::nullopt);
    host_.show_status(reason);
    // Sent after points_ is emptied, so a host that asks the tool now finds no pending input.
    host_.tool_input_changed();
}

std::string DrawTool::layer_for_new_element()
{
    // press() has asked this already, but a polygon is closed by confirm() without a new click,
    // and the active layer may have changed since its last corner. On an empty result refuse() has
    // already dropped the points and shown the reason, so callers just return.
    if (const auto refusal = host_.active_layer_refusal()) {
        refuse(*refusal);
        return {};
    }
    return host_.active_layer_id();
}

void DrawTool::commit(const std::shared_ptr<DrawingElement>& element, const QString& completion)
{
    // Needs an open project; the pointer is not tested here.
    Project& project = *host_.project();
    project.drawing.add_element(element);
    project.is_modified = true;
    // Points and band go before the recording below, because that makes the views follow and they
    // should no longer find the finished input.
    points_.clear();
    host_.viewport(View::Rectified).set_rubber_band(std::nullopt);
    host_.tool_input_changed();
    host_.document().record_element_added(tr("Element zeichnen"), *element);  // the views follow
    host_.show_status(completion);
}

void DrawTool::update_preview(int x, int y)
{
    ImageViewport& view = host_.viewport(View::Rectified);
    RubberBand band;
    // The test for an empty points_ comes first, so every preview() may count on at least one
    // point; ArcTool reads points_[0] without asking.
    if (points_.empty() || !preview(Point{x, y}, band)) {
        view.set_rubber_band(std::nullopt);
        return;
    }
    // Yellow remains when no layer is active or the drawing does not find its id.
    band.color = QColor(255, 255, 0);
    const std::string layer_id = host_.active_layer_id();
    if (!layer_id.empty() && host_.project())
        if (const LayerPtr layer = host_.project()->drawing.get_layer(layer_id))
            band.color = QColor(QString::fromStdString(layer->color));
    view.set_rubber_band(band);
}

// --- Line and rectangle ---------------------------------------------------------

QString TwoPointTool::label() const
{
    return kind_ == ToolKind::Line ? tr("Linie") : tr("Rechteck");
}

QString TwoPointTool::start_text() const
{
    return kind_ == ToolKind::Line ? tr("LINIE: Klicke Start- und Endpunkt.")
                                   : tr("RECHTECK: Klicke zwei gegenüberliegende Ecken.");
}

void TwoPointTool::clicked(int, int)
{
    if (points_.size() == 1) {
        host_.show_status(tr("Startpunkt gesetzt. Klicke Endpunkt."));
        return;
    }
    // The layer comes before the points are read, since a refusal empties points_.
    const std::string layer = layer_for_new_element();
    if (layer.empty())
        return;
    const Point a = points_[0];
    const Point b = points_[1];
    std::shared_ptr<DrawingElement> element;
    if (kind_ == ToolKind::Line) {
        auto line = std::make_shared<LineElement>();
        line->x1 = a.x, line->y1 = a.y, line->x2 = b.x, line->y2 = b.y;
        element = line;
    } else {
        auto rect = std::make_shared<RectangleElement>();
        // The corners keep the order of the clicks: (50, 40) then (10, 5) gives x1 = 50 and x2 =
        // 10.
        rect->x1 = a.x, rect->y1 = a.y, rect->x2 = b.x, rect->y2 = b.y;
        element = rect;
    }
    element->layer_id = layer;
    commit(element, tr("%1 erstellt. Klicke für nächstes Element.")
                        .arg(element_type_text(element->element_type())));
}

bool TwoPointTool::preview(const Point& mouse, RubberBand& band) const
{
    if (points_.size() != 1)
        return false;
    band.type = kind_ == ToolKind::Line ? RubberBand::Type::Line : RubberBand::Type::Rect;
    band.x1 = points_[0].x, band.y1 = points_[0].y, band.x2 = mouse.x, band.y2 = mouse.y;
    return true;
}

// --- Polygon --------------------------------------------------------------------

QString PolygonTool::start_text() const
{
    return tr("POLYGON: Klicke Eckpunkte. Doppelklick/Enter zum Schließen.");
}

void PolygonTool::clicked(int x, int y)
{
    host_.show_status(tr("Polygon: %1 Punkte. Enter/Doppelklick/Button zum Schließen (min. 3).")
                          .arg(points_.size()));
    host_.tool_input_changed();
    // Redrawn at once, so the new corner shows without waiting for a mouse move.
    update_preview(x, y);
}

void PolygonTool::confirm()
{
    // Too few corners are not an error: they stay pending and more can be added.
    if (points_.size() < 3)
        return;
    const std::string layer = layer_for_new_element();
    if (layer.empty())
        return;
    auto polygon = std::make_shared<PolygonElement>();
    polygon->layer_id = layer;
    // A copy, as commit() empties points_ itself.
    polygon->points = points_;
    commit(polygon, tr("Polygon erstellt. Klicke für nächstes Element."));
}

void PolygonTool::double_click(View view, int, int)
{
    if (view == View::Rectified && points_.size() >= 3)
        confirm();
}

bool PolygonTool::preview(const Point& mouse, RubberBand& band) const
{
    // The placed corners and the pointer go into the band separately, so the pointer is not taken
    // for a corner.
    band.type = RubberBand::Type::Polygon;
    for (const Point& p : points_)
        band.points.emplace_back(p.x, p.y);
    band.x_mouse = mouse.x, band.y_mouse = mouse.y;
    return true;
}

// --- Circle and arc -------------------------------------------------------------

QString CircleTool::start_text() const
{
    return tr("KREIS: Klicke Mittelpunkt, dann Punkt auf der Kreislinie.");
}

void CircleTool::clicked(int, int)
{
    if (points_.size() == 1) {
        host_.show_status(tr("Mittelpunkt gesetzt. Klicke Punkt auf der Kreislinie."));
        return;
    }
    const std::string layer = layer_for_new_element();
    if (layer.empty())
        return;
    auto circle = std::make_shared<CircleElement>();
    circle->layer_id = layer;
    circle->cx = points_[0].x;
    circle->cy = points_[0].y;
    // The second click gives only the distance: centre (10, 10) and click (13, 14) make a radius
    // of 5.
    circle->radius = distance(points_[0], points_[1]);
    commit(circle, tr("Kreis erstellt. Klicke für nächstes Element."));
}

bool CircleTool::preview(const Point& mouse, RubberBand& band) const
{
    if (points_.size() != 1)
        return false;
    band.type = RubberBand::Type::Circle;
    band.cx = points_[0].x, band.cy = points_[0].y, band.radius = distance(points_[0], mouse);
    return true;
}

QString ArcTool::start_text() const
{
    return tr("BOGEN: Klicke Mittelpunkt, Startpunkt, Endpunkt.");
}

void ArcTool::clicked(int, int)
{
    if (points_.size() == 1) {
        host_.show_status(tr("Mittelpunkt gesetzt. Klicke Startpunkt des Bogens."));
        return;
    }
    if (points_.size() == 2) {
        host_.show_status(tr("Startpunkt gesetzt. Klicke Endpunkt des Bogens."));
        return;
    }
    const std::string layer = layer_for_new_element();
    if (layer.empty())
        return;
    // A reference into points_, which commit() clears, so it must not be used after that call.
    const Point& c = points_[0];
    auto arc = std::make_shared<ArcElement>();
    arc->layer_id = layer;
    arc->cx = c.x;
    arc->cy = c.y;
    // The start click sets the radius and the end click only a direction. With centre (50, 50),
    // start (60, 50) and end (50, 20) the radius is 10, the start angle 0 and the sweep 90,
    // although the end click lies 30 away.
    arc->radius = distance(c, points_[1]);
    const double start = angle_about(c, points_[1]);
    arc->start_angle = start;
    arc->span_angle = sweep(start, angle_about(c, points_[2]));
    commit(arc, tr("Bogen erstellt. Klicke für nächstes Element."));
}

bool ArcTool::preview(const Point& mouse, RubberBand& band) const
{
    const Point& c = points_[0];
    // With only the centre set, a full circle shows the radius that the next click would fix.
    if (points_.size() == 1) {
        band.type = RubberBand::Type::Circle;
        band.cx = c.x, band.cy = c.y, band.radius = distance(c, mouse);
        return true;
    }
    if (points_.size() != 2)
        return false;
    band.type = RubberBand::Type::Arc;
    band.cx = c.x, band.cy = c.y, band.radius = distance(c, points_[1]);
    band.start_angle = angle_about(c, points_[1]);
    // Uses the same helpers as clicked(), so the preview and the finished arc agree.
    band.span_angle = sweep(band.start_angle, angle_about(c, mouse));
    return true;
}

// --- Window shapes ----------------------------------------------------------------

void ShapeTool::choose(Function function, const QString& name)
{
    // start_text() reads the name, so this has to run before start() for the prompt to show the
    // chosen shape.
    function_ = function;
    name_ = name;
}

QString ShapeTool::start_text() const
{
    return tr("FORM: %1 – Klicke oben-links, dann unten-rechts.").arg(name_);
}

void ShapeTool::clicked(int, int)
{
    if (points_.size() == 1) {
        host_.show_status(tr("Erste Ecke gesetzt. Klicke die gegenüberliegende Ecke."));
        return;
    }
    const std::string layer = layer_for_new_element();
    if (layer.empty())
        return;
    // Without a chosen shape both corners are dropped, and the box has to be clicked again.
    if (!function_) {
        refuse(tr("Kein Preset gewählt!"));
        return;
    }
    const Point& a = points_[0];
    const Point& b = points_[1];
    // Sorted, so the shape function gets the smaller x and y first whichever opposite corners were
    // clicked: (80, 20) and (30, 60) give x from 30 to 80 and y from 20 to 60.
    const Num x1 = a.x <= b.x ? a.x : b.x, x2 = a.x <= b.x ? b.x : a.x;
    const Num y1 = a.y <= b.y ? a.y : b.y, y2 = a.y <= b.y ? b.y : a.y;
    commit(function_(layer, x1, y1, x2, y2),
           tr("Form erstellt. Klicke für nächste Form oder wähle anderes Werkzeug."));
}

bool ShapeTool::preview(const Point& mouse, RubberBand& band) const
{
    if (points_.size() != 1)
        return false;
    // Shows the box, not the outline that will fill it.
    band.type = RubberBand::Type::Rect;
    band.x1 = points_[0].x, band.y1 = points_[0].y, band.x2 = mouse.x, band.y2 = mouse.y;
    return true;
}

void ShapeTool::escape()
{
    // Cleared before the tool is left, so chosen() is already null while the host switches. After
    // this another box needs a new choose().
    function_ = nullptr;
    DrawTool::escape();
}

}  // namespace trevanox
