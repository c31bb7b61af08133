/*
 * Implements layers, the shared point geometry and the line, rectangle, polygon and circle
 * elements. Reading goes through DrawingElement::from_dict, which picks a reader by the "type"
 * string; writing starts from common_dict, to which these elements add their own values. The order
 * of get_handles is a contract: hit_test_handle returns an index into it and move_handle takes the
 * same index. A homography is applied by mapping a few defining points and rebuilding the element
 * from them, so a shape that its type cannot express is replaced by the nearest form the type can
 * hold.
 */
#include "core/drawing/elements.h"

#include <QUuid>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <opencv2/core.hpp>

#include "core/drawing/element_geometry.h"
#include "core/text.h"

namespace trevanox {

std::string new_uuid()
{
    // The form without braces has 36 characters, hyphens included.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// ---------------------------------------------------------------- layers

Layer::Layer(std::string id_, std::string name_, std::string color_, bool visible_, bool locked_)
    : id(id_.empty() ? new_uuid() : std::move(id_)),
      name(std::move(name_)),
      color(std::move(color_)),
      visible(visible_),
      locked(locked_)
{
}

Json Layer::to_dict() const
{
    Json d = Json::object();
    d["id"] = id;
    d["name"] = name;
    d["color"] = color;
    d["visible"] = visible;
    d["locked"] = locked;
    return d;
}

Layer Layer::from_dict(const Json& d)
{
    if (!d.is_object())
        throw FormatError(
            CoreText::str(CoreText::tr("Ebene: Objekt erwartet, %1 gefunden").arg(CoreText::q(json_kind_name(d)))));
    // The last argument is the value for a missing member, so an empty object becomes a visible,
    // unlocked grey layer. A layer without an id gets a new one on each read, so no element in the
    // file can refer to it.
    return Layer(string_member(d, "id", ""), string_member(d, "name", ""), string_member(d, "color", "#808080"),
                 bool_member(d, "visible", true), bool_member(d, "locked", false));
}

// ---------------------------------------------------------------- shared geometry

double _point_to_line_distance(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length_sq = dx * dx + dy * dy;
    // Both ends coincide: there is no direction to project onto, and the division below would be
    // by zero.
    if (length_sq == 0.0)
        return std::hypot(px - x1, py - y1);
    // t is how far along the segment the nearest point lies, held between the two ends. For (0, 0)
    // to (10, 0) and the point (13, 4), t is 1.3, clamped to 1, and the distance is hypot(3, 4) =
    // 5; the endless line would give 4.
    const double t = std::clamp(((px - x1) * dx + (py - y1) * dy) / length_sq, 0.0, 1.0);
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

std::vector<Handle> map_points(const Homography& h, const std::vector<Handle>& points)
{
    // A polygon without points ends here, so OpenCV is not called with an empty list.
    if (points.empty())
        return {};
    std::vector<cv::Point2d> src;
    src.reserve(points.size());
    for (const Handle& p : points)
        src.emplace_back(p.x, p.y);
    std::vector<cv::Point2d> dst;
    // Gives one result per point in the same order; callers index the result by the position of
    // their input.
    cv::perspectiveTransform(src, dst, cv::Mat(h));
    std::vector<Handle> mapped;
    mapped.reserve(dst.size());
    for (const cv::Point2d& p : dst)
        mapped.push_back(Handle{p.x, p.y});
    return mapped;
}

Handle map_point(const Homography& h, double x, double y)
{
    return map_points(h, {Handle{x, y}}).front();
}

BoundingBox box_around(const std::vector<Handle>& points)
{
    // Starting from the first point, not from zero, keeps the origin out of the box: (5, 7) and
    // (9, 3) give 5 to 9 and 3 to 7. The list must not be empty, as front() needs an element.
    BoundingBox box{points.front().x, points.front().y, points.front().x, points.front().y};
    for (const Handle& p : points) {
        box.x_min = std::min(box.x_min, p.x);
        box.y_min = std::min(box.y_min, p.y);
        box.x_max = std::max(box.x_max, p.x);
        box.y_max = std::max(box.y_max, p.y);
    }
    return box;
}

// ---------------------------------------------------------------- base

DrawingElement::DrawingElement(std::string id_, std::string layer_id_)
    : id(id_.empty() ? new_uuid() : std::move(id_)), layer_id(std::move(layer_id_))
{
}

// Returns the first handle within reach, not the nearest. On a circle of radius 3 with a tolerance
// of 5, a click on the rim finds the centre, because that handle comes first.
int DrawingElement::hit_test_handle(double px, double py, double tolerance) const
{
    const std::vector<Handle> handles = get_handles();
    for (std::size_t i = 0; i < handles.size(); ++i)
        if (std::hypot(handles[i].x - px, handles[i].y - py) <= tolerance)
            return static_cast<int>(i);
    return -1;
}

Json DrawingElement::common_dict() const
{
    Json d = Json::object();
    // from_dict looks the reader up by this string, so it has to match a key in its table.
    d["type"] = element_type();
    d["id"] = id;
    d["layer_id"] = layer_id;
    return d;
}

std::shared_ptr<DrawingElement> DrawingElement::from_dict(const Json& d)
{
    using Reader = std::function<std::shared_ptr<DrawingElement>(const Json&)>;
    // Built once, on the first call. A new element type needs an entry here; without one,
    // DrawingModel::from_dict drops its elements on loading.
    static const std::map<std::string, Reader> readers = {
        {"line", [](const Json& j) { return LineElement::_from_dict(j); }},
        {"rectangle", [](const Json& j) { return RectangleElement::_from_dict(j); }},
        {"polygon", [](const Json& j) { return PolygonElement::_from_dict(j); }},
        {"circle", [](const Json& j) { return CircleElement::_from_dict(j); }},
        {"arc", [](const Json& j) { return ArcElement::_from_dict(j); }},
        {"path", [](const Json& j) { return PathElement::_from_dict(j); }},
    };
    if (!d.is_object())
        throw FormatError(
            CoreText::str(CoreText::tr("Element: Objekt erwartet, %1 gefunden").arg(CoreText::q(json_kind_name(d)))));
    const std::string type = string_member(d, "type", "");
    const auto reader = readers.find(type);
    // Raised outside the try block below, so it keeps its own type and the caller can skip the
    // entry. An element with no "type" ends up here as well.
    if (reader == readers.end())
        throw UnknownElementType(CoreText::str(CoreText::tr("Unbekannter Elementtyp: %1").arg(CoreText::q(type))));
    try {
        return reader->second(d);
    } catch (const FormatError& e) {
        // Puts the element type in front of the reader's message; DrawingModel::from_dict then
        // adds the list and the index.
        throw FormatError("Element \"" + type + "\": " + e.what());
    }
}

namespace {

// Identifier and layer of an element object; an empty "id" becomes a fresh one
// in the element's constructor.
std::string read_id(const Json& d) { return string_member(d, "id", ""); }
// The layer is not looked up, so an element that names an unknown layer is still read.
std::string read_layer_id(const Json& d) { return string_member(d, "layer_id", ""); }

}  // namespace

// ---------------------------------------------------------------- two corners

TwoCornerElement::TwoCornerElement(std::string id_, std::string layer_id_, Num x1_, Num y1_, Num x2_, Num y2_)
    : DrawingElement(std::move(id_), std::move(layer_id_)), x1(x1_), y1(y1_), x2(x2_), y2(y2_)
{
}

// The corners are written as stored, not sorted, so a line keeps its direction.
Json TwoCornerElement::to_dict() const
{
    Json d = common_dict();
    d["x1"] = to_json(x1);
    d["y1"] = to_json(y1);
    d["x2"] = to_json(x2);
    d["y2"] = to_json(y2);
    return d;
}

void TwoCornerElement::translate(Num dx, Num dy)
{
    x1 = shifted(x1, dx);
    y1 = shifted(y1, dy);
    x2 = shifted(x2, dx);
    y2 = shifted(y2, dy);
}

BoundingBox TwoCornerElement::bounding_box() const
{
    // The corners may be stored in either order: (8, 2) and (3, 6) give a box from (3, 2) to (8,
    // 6).
    return BoundingBox{std::min<double>(x1, x2), std::min<double>(y1, y2), std::max<double>(x1, x2),
                       std::max<double>(y1, y2)};
}

// T needs a constructor taking id, layer and four coordinates. As the template body stands in this
// source file, only code in this file can instantiate it.
template <typename T>
std::shared_ptr<T> TwoCornerElement::_read_corners(const Json& d)
{
    return std::make_shared<T>(read_id(d), read_layer_id(d), coordinate_member(d, "x1", 0), coordinate_member(d, "y1", 0),
                               coordinate_member(d, "x2", 0), coordinate_member(d, "y2", 0));
}

// ---------------------------------------------------------------- line

LineElement::LineElement(std::string id_, std::string layer_id_, Num x1_, Num y1_, Num x2_, Num y2_)
    : TwoCornerElement(std::move(id_), std::move(layer_id_), x1_, y1_, x2_, y2_)
{
}

bool LineElement::hit_test(double px, double py, double tolerance) const
{
    // The distance is to the segment, so the area that hits has rounded ends, and a line of zero
    // length is hit like a point.
    return _point_to_line_distance(px, py, x1, y1, x2, y2) <= tolerance;
}

std::vector<Handle> LineElement::get_handles() const
{
    return {Handle{x1, y1}, Handle{x2, y2}};
}

// Any index other than 0 or 1 changes nothing, including the -1 that hit_test_handle returns for a
// miss.
void LineElement::move_handle(int index, Num new_x, Num new_y)
{
    if (index == 0) {
        x1 = new_x;
        y1 = new_y;
    } else if (index == 1) {
        x2 = new_x;
        y2 = new_y;
    }
}

void LineElement::apply_homography(const Homography& h)
{
    // A homography keeps straight lines straight, so the two ends are enough.
    const std::vector<Handle> p = map_points(h, get_handles());
    x1 = p[0].x;
    y1 = p[0].y;
    x2 = p[1].x;
    y2 = p[1].y;
}

// The copy has the same id, which lets the edit actions swap it in for the original. Adding it
// beside the original would give two elements one id.
std::shared_ptr<DrawingElement> LineElement::clone() const
{
    return std::make_shared<LineElement>(*this);
}

std::shared_ptr<LineElement> LineElement::_from_dict(const Json& d)
{
    return _read_corners<LineElement>(d);
}

// ---------------------------------------------------------------- rectangle

RectangleElement::RectangleElement(std::string id_, std::string layer_id_, Num x1_, Num y1_, Num x2_, Num y2_)
    : TwoCornerElement(std::move(id_), std::move(layer_id_), x1_, y1_, x2_, y2_)
{
}

// Only the outline is hit. A click further inside than the tolerance passes through, so elements
// within the rectangle can still be picked.
bool RectangleElement::hit_test(double px, double py, double tolerance) const
{
    const std::vector<Handle> c = get_handles();  // the corners in outline order
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Handle& a = c[i];
        // The modulo closes the outline: after corner 3 comes corner 0 again.
        const Handle& b = c[(i + 1) % c.size()];
        if (_point_to_line_distance(px, py, a.x, a.y, b.x, b.y) <= tolerance)
            return true;
    }
    return false;
}

std::vector<Handle> RectangleElement::get_handles() const
{
    const BoundingBox b = bounding_box();
    // Clockwise on screen from the top left, as y grows downwards. The cases in move_handle rely
    // on this order.
    return {Handle{b.x_min, b.y_min}, Handle{b.x_max, b.y_min}, Handle{b.x_max, b.y_max},
            Handle{b.x_min, b.y_max}};
}

void RectangleElement::move_handle(int index, Num new_x, Num new_y)
{
    // Work on the normalised corners so that the corner opposite the dragged
    // handle stays put; a drag across the opposite side is sorted out by the
    // next normalisation.
    Num x_min = std::min(x1, x2), y_min = std::min(y1, y2);
    Num x_max = std::max(x1, x2), y_max = std::max(y1, y2);
    // Each handle owns one x side and one y side. Dragging handle 1 of (0, 0) to (10, 5) to the
    // point (12, -1) sets x_max to 12 and y_min to -1, while the opposite corner stays at (0, 5).
    switch (index) {
    case 0:
        x_min = new_x;
        y_min = new_y;
        break;
    case 1:
        x_max = new_x;
        y_min = new_y;
        break;
    case 2:
        x_max = new_x;
        y_max = new_y;
        break;
    case 3:
        x_min = new_x;
        y_max = new_y;
        break;
    default:
        break;
    }
    // Written back for an unknown index too; the corners are then merely sorted.
    x1 = x_min;
    y1 = y_min;
    x2 = x_max;
    y2 = y_max;
}

void RectangleElement::apply_homography(const Homography& h)
{
    // The image of a rectangle is in general a skewed quadrilateral, and this type can only hold
    // upright ones, so it becomes the box around all four mapped corners. A square of side 10
    // turned by 45 degrees gives a box about 14.14 wide. Two opposite corners would not do: after
    // that turn they lie on one vertical or horizontal line and the box would collapse.
    const BoundingBox box = box_around(
        map_points(h, {Handle{x1, y1}, Handle{x2, y1}, Handle{x2, y2}, Handle{x1, y2}}));
    x1 = box.x_min;
    y1 = box.y_min;
    x2 = box.x_max;
    y2 = box.y_max;
}

std::shared_ptr<DrawingElement> RectangleElement::clone() const
{
    return std::make_shared<RectangleElement>(*this);
}

std::shared_ptr<RectangleElement> RectangleElement::_from_dict(const Json& d)
{
    return _read_corners<RectangleElement>(d);
}

// ---------------------------------------------------------------- polygon

PolygonElement::PolygonElement(std::string id_, std::string layer_id_, PointList points_)
    : DrawingElement(std::move(id_), std::move(layer_id_)), points(std::move(points_))
{
}

Json PolygonElement::to_dict() const
{
    Json d = common_dict();
    d["points"] = to_json(points);
    return d;
}

bool PolygonElement::hit_test(double px, double py, double tolerance) const
{
    const std::size_t n = points.size();
    // A single point has no edge, so it cannot be hit.
    if (n < 2)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = points[i];
        // The last point joins back to the first, so the closing edge is hit as well although it
        // is not stored.
        const Point& b = points[(i + 1) % n];
        if (_point_to_line_distance(px, py, a.x, a.y, b.x, b.y) <= tolerance)
            return true;
    }
    return false;
}

void PolygonElement::translate(Num dx, Num dy)
{
    for (Point& p : points) {
        p.x = shifted(p.x, dx);
        p.y = shifted(p.y, dy);
    }
}

BoundingBox PolygonElement::bounding_box() const
{
    // box_around needs at least one point. The empty polygon reports a box of zero size at the
    // origin.
    if (points.empty())
        return BoundingBox{0.0, 0.0, 0.0, 0.0};
    return box_around(get_handles());
}

std::vector<Handle> PolygonElement::get_handles() const
{
    std::vector<Handle> handles;
    handles.reserve(points.size());
    for (const Point& p : points)
        handles.push_back(Handle{p.x, p.y});
    return handles;
}

void PolygonElement::move_handle(int index, Num new_x, Num new_y)
{
    // An index out of range, such as the -1 for a missed handle, changes nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= points.size())
        return;
    points[static_cast<std::size_t>(index)] = Point{new_x, new_y};
}

void PolygonElement::apply_homography(const Homography& h)
{
    const std::vector<Handle> mapped = map_points(h, get_handles());
    // map_points returns as many points as it was given, so the same index fits both lists.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = Point{mapped[i].x, mapped[i].y};
}

std::shared_ptr<DrawingElement> PolygonElement::clone() const
{
    return std::make_shared<PolygonElement>(*this);
}

std::shared_ptr<PolygonElement> PolygonElement::_from_dict(const Json& d)
{
    const auto it = d.find("points");
    // A missing list gives an empty polygon, which the hit test, the box and the homography each
    // handle.
    PointList points = it == d.end() ? PointList{} : points_from_json(*it, "\"points\"");
    return std::make_shared<PolygonElement>(read_id(d), read_layer_id(d), std::move(points));
}

// ---------------------------------------------------------------- circle

CircleElement::CircleElement(std::string id_, std::string layer_id_, Num cx_, Num cy_, Num radius_)
    : DrawingElement(std::move(id_), std::move(layer_id_)), cx(cx_), cy(cy_), radius(radius_)
{
}

Json CircleElement::to_dict() const
{
    Json d = common_dict();
    d["cx"] = to_json(cx);
    d["cy"] = to_json(cy);
    d["radius"] = to_json(radius);
    return d;
}

bool CircleElement::hit_test(double px, double py, double tolerance) const
{
    // Measures the distance to the rim. With radius 10 and tolerance 5, a point 6 from the centre
    // is off by 4 and hits, while the centre itself is off by 10 and does not.
    return std::abs(std::hypot(px - cx, py - cy) - radius) <= tolerance;
}

void CircleElement::translate(Num dx, Num dy)
{
    cx = shifted(cx, dx);
    cy = shifted(cy, dy);
}

BoundingBox CircleElement::bounding_box() const
{
    return BoundingBox{cx - radius, cy - radius, cx + radius, cy + radius};
}

std::vector<Handle> CircleElement::get_handles() const
{
    // Centre first, then right, top, left and bottom; the top is at cy - radius because y grows
    // downwards.
    return {Handle{cx, cy}, Handle{cx + radius, cy}, Handle{cx, cy - radius}, Handle{cx - radius, cy},
            Handle{cx, cy + radius}};
}

// Dragging the centre moves the circle and keeps its radius. Any index other than 0 counts as a
// rim handle, so a caller has to sort out the -1 of a missed handle first.
void CircleElement::move_handle(int index, Num new_x, Num new_y)
{
    if (index == 0) {
        cx = new_x;
        cy = new_y;
    } else {
        // Every rim handle sets the radius; the handle shows again at its own place.
        radius = std::hypot(new_x - cx, new_y - cy);
    }
}

void CircleElement::apply_homography(const Homography& h)
{
    // A homography generally turns a circle into another curve, but this type stays a circle: the
    // new radius is the distance from the mapped centre to the mapped right rim point. Doubling x
    // alone takes centre (10, 10) with radius 5 to centre (20, 10) and rim (30, 10), so the radius
    // becomes 10 in every direction.
    const std::vector<Handle> p = map_points(h, {Handle{cx, cy}, Handle{cx + radius, cy}});
    cx = p[0].x;
    cy = p[0].y;
    radius = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
}

std::shared_ptr<DrawingElement> CircleElement::clone() const
{
    return std::make_shared<CircleElement>(*this);
}

std::shared_ptr<CircleElement> CircleElement::_from_dict(const Json& d)
{
    // A missing radius reads as 0, and such a circle is hit like a point.
    return std::make_shared<CircleElement>(read_id(d), read_layer_id(d), coordinate_member(d, "cx", 0),
                                           coordinate_member(d, "cy", 0), coordinate_member(d, "radius", 0));
}

}  // namespace trevanox
