// Painting of the tracing in ImageViewport: the drawing elements in their
// layers' colours, the selected one thicker with square handles, and the
// dashed preview of the element being created. Pen widths and handle sizes
// are widget pixels and stay fixed under zoom; radii scale with it.

#include <climits>
#include <cmath>

#include <QPainter>
#include <QPen>

#include "image_viewport.h"

namespace trevanox {

namespace {

// Below this a path segment's bulge counts as straight.
constexpr double straight_bulge = 1e-9;
// Side of a handle in widget pixels. compute_handle_squares moves the square back by half of it,
// 4, to centre it on the handle.
constexpr double handle_size = 8.0;

// Takes zoom and pan as arguments so that shapes can be computed without a widget. At zoom 2 and
// pan (10, 5), image point (3, 4) lands on (16, 13).
QPointF to_widget(double ix, double iy, double zoom, QPointF pan)
{
    return QPointF(ix * zoom + pan.x(), iy * zoom + pan.y());
}

// One path segment: a line, an arc, or nothing for a degenerate arc.
void add_path_segment(std::vector<ElementShape>& shapes, const PathElement::SegmentRecord& s, double zoom,
                      QPointF pan)
{
    // Tested before _arc_geometry is asked, so a near-zero bulge of either sign becomes a plain
    // line.
    if (std::abs(s.bulge) < straight_bulge) {
        shapes.push_back(LineShape{to_widget(s.x1, s.y1, zoom, pan), to_widget(s.x2, s.y2, zoom, pan)});
        return;
    }
    // An empty result adds nothing, so a path can yield fewer shapes than it has segments; do not
    // match the two by index.
    if (const std::optional<ArcGeometry> g = _arc_geometry(s.x1, s.y1, s.x2, s.y2, s.bulge))
        shapes.push_back(compute_arc_shape(g->cx, g->cy, g->radius, g->start_angle, g->span_angle, zoom, pan));
}

// Visitor for ElementShape. std::visit needs a callable for each alternative, so a new shape in
// the variant needs an overload here too. Pen and brush are whatever the caller has set.
struct ShapePainter {
    QPainter& painter;

    void operator()(const LineShape& s) const { painter.drawLine(s.p1, s.p2); }
    void operator()(const RectShape& s) const { painter.drawRect(s.rect); }
    // drawPolyline does not join the last point to the first; a closed outline depends on the
    // repeated point.
    void operator()(const PolylineShape& s) const { painter.drawPolyline(s.points); }
    // This overload of drawEllipse takes radii about a centre, not a width and height.
    void operator()(const EllipseShape& s) const { painter.drawEllipse(s.centre, s.radius, s.radius); }
    void operator()(const ArcShape& s) const { painter.drawArc(s.rect, s.start, s.span); }
};

}  // namespace

int arc_sixteenths(double degrees)
{
    // Scaled first and truncated after, so fractions of a degree survive: 22.55 gives 360.8 and
    // then 360.
    const double v = std::trunc(degrees * 16.0);
    // NaN has to go first: it fails both comparisons below and would reach the cast, where its
    // conversion to int is undefined.
    if (std::isnan(v))
        return 0;
    // The limits are checked before the cast because converting a double outside the range of int
    // is undefined.
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

ArcShape compute_arc_shape(double cx, double cy, double radius, double start_angle, double span_angle, double zoom,
                           QPointF pan)
{
    const QPointF c = to_widget(cx, cy, zoom, pan);
    const double r = radius * zoom;
    // Only the square follows the zoom; the angles do not. Centre (10, 10), radius 5, zoom 2 and
    // no pan give a square from (10, 10) to (30, 30), and a span of 90 degrees gives 1440.
    return ArcShape{QRectF(c.x() - r, c.y() - r, 2.0 * r, 2.0 * r), arc_sixteenths(start_angle),
                    arc_sixteenths(span_angle)};
}

std::vector<ElementShape> compute_element_shapes(const DrawingElement& element, double zoom, QPointF pan)
{
    std::vector<ElementShape> shapes;
    // The first cast that succeeds decides, so a class derived from one tested earlier would be
    // drawn as its base.
    if (const auto* line = dynamic_cast<const LineElement*>(&element)) {
        shapes.push_back(
            LineShape{to_widget(line->x1, line->y1, zoom, pan), to_widget(line->x2, line->y2, zoom, pan)});
    } else if (const auto* rect = dynamic_cast<const RectangleElement*>(&element)) {
        // Corners (30, 40) and (10, 20) would make a rectangle of negative size; normalized turns
        // it into one from (10, 20) to (30, 40).
        shapes.push_back(RectShape{
            QRectF(to_widget(rect->x1, rect->y1, zoom, pan), to_widget(rect->x2, rect->y2, zoom, pan)).normalized()});
    } else if (const auto* polygon = dynamic_cast<const PolygonElement*>(&element)) {
        // The check also guarantees that front() below has a point to return. Two points give a
        // line there and back.
        if (polygon->points.size() >= 2) {
            QPolygonF outline;
            // Room for the points and the repeated first one: four corners make an outline of five
            // points.
            outline.reserve(static_cast<qsizetype>(polygon->points.size()) + 1);
            for (const Point& p : polygon->points)
                outline.append(to_widget(p.x, p.y, zoom, pan));
            outline.append(outline.front());  // back to the first point: the outline is closed
            shapes.push_back(PolylineShape{outline});
        }
    } else if (const auto* circle = dynamic_cast<const CircleElement*>(&element)) {
        shapes.push_back(EllipseShape{to_widget(circle->cx, circle->cy, zoom, pan), circle->radius * zoom});
    } else if (const auto* arc = dynamic_cast<const ArcElement*>(&element)) {
        shapes.push_back(
            compute_arc_shape(arc->cx, arc->cy, arc->radius, arc->start_angle, arc->span_angle, zoom, pan));
    } else if (const auto* path = dynamic_cast<const PathElement*>(&element)) {
        for (const PathElement::SegmentRecord& segment : path->_segment_pairs())
            add_path_segment(shapes, segment, zoom, pan);
    }
    return shapes;
}

std::vector<QRectF> compute_handle_squares(const DrawingElement& element, double zoom, QPointF pan)
{
    std::vector<QRectF> squares;
    for (const Handle& h : element.get_handles()) {
        // Only the centre goes through the mapping, so zoom moves the squares without resizing
        // them. A handle mapped to (100, 50) gets the square from (96, 46) to (104, 54).
        const QPointF p = to_widget(h.x, h.y, zoom, pan);
        squares.emplace_back(p.x() - handle_size / 2.0, p.y() - handle_size / 2.0, handle_size, handle_size);
    }
    return squares;
}

QColor ImageViewport::_get_layer_color(const std::string& layer_id) const
{
    const QColor grey(128, 128, 128);
    // find is used because operator[] would insert an entry for an unknown id and cannot be called
    // on a const map.
    const auto it = _drawing_layers.find(layer_id);
    if (it == _drawing_layers.end())
        return grey;
    // A colour text Qt cannot read would paint black; grey marks it as unknown.
    const QColor colour(QString::fromStdString(it->second.color));
    return colour.isValid() ? colour : grey;
}

// The tracing between grid and overlays: the elements, then the preview of
// the element being created.
void ImageViewport::paint_drawing(QPainter& painter)
{
    // Both calls read _zoom and _pan_offset, which lets _paint_loupe draw the same tracing
    // magnified. The preview comes last and so lies over the elements.
    _draw_drawing_elements(painter);
    _draw_rubber_band(painter);
}

void ImageViewport::_draw_drawing_elements(QPainter& painter)
{
    // Painted in list order, later elements over earlier ones. The selected one is not raised, so
    // a later element can cross its handles.
    for (const std::shared_ptr<DrawingElement>& element : _drawing_elements) {
        if (!element)
            continue;
        // Without a selected id the optional is empty and is not dereferenced.
        const bool selected = _selected_element_id && element->id == *_selected_element_id;
        _draw_element(painter, *element, _get_layer_color(element->layer_id), selected);
    }
}

void ImageViewport::_draw_element(QPainter& painter, const DrawingElement& element, const QColor& colour,
                                  bool selected)
{
    painter.setPen(QPen(colour, selected ? 3 : 2, Qt::SolidLine));
    // Rectangles and ellipses would be filled with any brush left in the painter.
    painter.setBrush(Qt::NoBrush);
    for (const ElementShape& shape : compute_element_shapes(element, _zoom, _pan_offset))
        std::visit(ShapePainter{painter}, shape);
    // Comes after the shapes because it replaces the pen and because the handles should lie on top
    // of the outline.
    if (selected)
        _draw_selection_highlight(painter, element);
}

void ImageViewport::_draw_selection_highlight(QPainter& painter, const DrawingElement& element)
{
    painter.setPen(QPen(QColor(0, 120, 255), 1));
    painter.setBrush(QColor(0, 120, 255, 180));
    for (const QRectF& square : compute_handle_squares(element, _zoom, _pan_offset))
        painter.drawRect(square);
    // The translucent fill must not carry over into what is painted next. The pen stays blue;
    // _draw_element sets its own each time.
    painter.setBrush(Qt::NoBrush);
}

void ImageViewport::_draw_rubber_band(QPainter& painter)
{
    if (!_rubber_band)
        return;
    const RubberBand& rb = *_rubber_band;
    painter.setPen(QPen(rb.pen_color(), 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    switch (rb.type) {
    case RubberBand::Type::Line:
        painter.drawLine(img_to_widget(rb.x1, rb.y1), img_to_widget(rb.x2, rb.y2));
        break;
    case RubberBand::Type::Rect:
        // The second corner may lie left of or above the first, so the rectangle is normalized as
        // in compute_element_shapes.
        painter.drawRect(QRectF(img_to_widget(rb.x1, rb.y1), img_to_widget(rb.x2, rb.y2)).normalized());
        break;
    case RubberBand::Type::Circle: {
        const double r = rb.radius * _zoom;
        painter.drawEllipse(img_to_widget(rb.cx, rb.cy), r, r);
        break;
    }
    case RubberBand::Type::Arc: {
        // Uses the same helper as finished arcs, so the preview gets the same truncated angles.
        const ArcShape arc =
            compute_arc_shape(rb.cx, rb.cy, rb.radius, rb.start_angle, rb.span_angle, _zoom, _pan_offset);
        painter.drawArc(arc.rect, arc.start, arc.span);
        break;
    }
    case RubberBand::Type::Polygon: {
        // back() below is undefined on an empty list.
        if (rb.points.empty())
            break;
        // Joins each point to the one before it. With a single point the loop does not run and
        // only the line to the mouse is drawn; three points give two edges and that line.
        for (std::size_t i = 1; i < rb.points.size(); ++i)
            painter.drawLine(img_to_widget(rb.points[i - 1].x(), rb.points[i - 1].y()),
                             img_to_widget(rb.points[i].x(), rb.points[i].y()));
        // Open towards the mouse: the preview is not closed.
        painter.drawLine(img_to_widget(rb.points.back().x(), rb.points.back().y()),
                         img_to_widget(rb.x_mouse, rb.y_mouse));
        break;
    }
    case RubberBand::Type::None:
        break;
    }
}

}  // namespace trevanox
