// Arcs given by centre and angles, paths of straight and bulge segments, and
// the bulge geometry they share.

#include <algorithm>
#include <cmath>

#include "core/drawing/element_geometry.h"
#include "core/drawing/elements.h"
#include "core/text.h"

namespace trevanox {

namespace {

// Hit tests, handle drags, projective mapping and JSON for two curve shapes. One stores centre,
// radius and angles; the other stores a vertex chain whose arcs carry only a bulge, so their
// centre and radius are derived on demand. A bulge is turned into an apex point for handles, boxes
// and mapping, and a dragged or mapped apex is turned back into a bulge, so the two conversions
// must stay inverse to one another. Drawing and dragging share one handle numbering, vertices
// first and arc apexes after them. Hit tests on arcs check the distance from the circle first,
// then the angle against the sweep.
constexpr double kTiny = 1e-9;  // chords, bulges and apex distances below this count as zero

// Zero would yield -1, so both callers return early for a zero bulge.
double sign_of_bulge(double bulge) { return bulge > 0.0 ? 1.0 : -1.0; }

}  // namespace

// ---------------------------------------------------------------- bulge geometry

Handle _arc_midpoint(double x1, double y1, double x2, double y2, double bulge)
{
    const double mx = (x1 + x2) / 2.0;
    const double my = (y1 + y2) / 2.0;
    if (bulge == 0.0)
        return Handle{mx, my};
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double chord = std::hypot(dx, dy);
    if (chord < kTiny)
        return Handle{mx, my};
    // The bulge is the apex height over half the chord: a chord of 10 with bulge 0.5 gives a
    // height of 2.5.
    const double s = std::abs(bulge) * chord / 2.0;
    // Unit normal of the chord. With y pointing down, a chord running right has the normal (0, 1),
    // which points down on screen; a positive bulge puts the apex there, so (0, 0) to (10, 0) with
    // bulge 1 has its apex at (5, 5).
    const double nx = -dy / chord;
    const double ny = dx / chord;
    const double sigma = sign_of_bulge(bulge);
    return Handle{mx + sigma * s * nx, my + sigma * s * ny};
}

// Inverse of _arc_midpoint for points on the perpendicular bisector: chord (0, 0) to (10, 0) with
// (5, 5) gives 2 * 5 / 10 = 1. Off the bisector only the distance from the chord's midpoint is
// kept, so (8, 4) also gives 1 and the apex then lies at (5, 5).
double _bulge_from_midpoint(double x1, double y1, double x2, double y2, double mx, double my)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double chord = std::hypot(dx, dy);
    if (chord < kTiny)
        return 0.0;
    const double cx = (x1 + x2) / 2.0;
    const double cy = (y1 + y2) / 2.0;
    // The whole distance counts, so an off-bisector point still sets the apex
    // height; the side comes from the cross product with the chord.
    const double s = std::hypot(mx - cx, my - cy);
    if (s < kTiny)
        return 0.0;
    const double magnitude = 2.0 * s / chord;
    // Positive when the point lies on the side of the normal that _arc_midpoint uses for positive
    // bulges; both signs must change together or a dragged apex would jump across the chord.
    const double cross = dx * (my - cy) - dy * (mx - cx);
    return cross > 0.0 ? magnitude : -magnitude;
}

// Derives the circle from the chord and half the included angle. For (0, 0) to (10, 0) with bulge
// 0.5, sin(alpha) is 0.8 and cos(alpha) 0.6, so the radius is 6.25 and the centre (5, -3.75),
// which puts the apex at y = 2.5 as in _arc_midpoint.
std::optional<ArcGeometry> _arc_geometry(double x1, double y1, double x2, double y2, double bulge)
{
    if (std::abs(bulge) < kTiny)
        return std::nullopt;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double chord = std::hypot(dx, dy);
    if (chord < kTiny)
        return std::nullopt;
    const double alpha = 2.0 * std::atan(std::abs(bulge));  // half the included angle
    const double r = chord / (2.0 * std::sin(alpha));
    const double mx = (x1 + x2) / 2.0;
    const double my = (y1 + y2) / 2.0;
    // With bulge 2 the cosine is -0.6, so d is -3.75 and the centre moves to (5, 3.75), on the
    // apex side of the chord. No separate case for large arcs is needed.
    const double d = r * std::cos(alpha);  // negative beyond a half circle
    const double nx = -dy / chord;
    const double ny = dx / chord;
    const double sigma = sign_of_bulge(bulge);
    const double cx = mx - sigma * d * nx;
    const double cy = my - sigma * d * ny;
    const double start = angle_of_point(cx, cy, x1, y1);
    const double end = angle_of_point(cx, cy, x2, y2);
    double span = 0.0;
    // The sign of the span carries the direction. Start and end angles alone fit two arcs, so the
    // difference is taken along the direction of the bulge; equal angles count as a full turn, not
    // as an empty arc.
    if (bulge > 0.0) {
        span = mod_360(end - start);
        if (span == 0.0)
            span = 360.0;
    } else {
        span = -mod_360(start - end);
        if (span == 0.0)
            span = -360.0;
    }
    return ArcGeometry{cx, cy, r, start, span};
}

// ---------------------------------------------------------------- arc

ArcElement::ArcElement(std::string id_, std::string layer_id_, Num cx_, Num cy_, Num radius_, Num start_angle_,
                       Num span_angle_)
    : DrawingElement(std::move(id_), std::move(layer_id_)),
      cx(cx_),
      cy(cy_),
      radius(radius_),
      start_angle(start_angle_),
      span_angle(span_angle_)
{
}

Json ArcElement::to_dict() const
{
    Json d = common_dict();
    d["cx"] = to_json(cx);
    d["cy"] = to_json(cy);
    d["radius"] = to_json(radius);
    d["start_angle"] = to_json(start_angle);
    d["span_angle"] = to_json(span_angle);
    return d;
}

bool ArcElement::hit_test(double px, double py, double tolerance) const
{
    // The tolerance applies to the distance from the circle only; it does not lengthen the arc at
    // its ends.
    if (std::abs(std::hypot(px - cx, py - cy) - radius) > tolerance)
        return false;
    // After a full turn start and end reduce to the same angle, which no longer tells it from an
    // empty sweep, so it is answered before the reduction.
    if (span_angle == 360.0 || span_angle == -360.0)
        return true;
    const double a = mod_360(angle_of_point(cx, cy, px, py));
    const double s = mod_360(start_angle);
    const double e = mod_360(start_angle + span_angle);
    return angle_on_sweep(a, s, e, span_angle);
}

void ArcElement::translate(Num dx, Num dy)
{
    cx = shifted(cx, dx);
    cy = shifted(cy, dy);
}

BoundingBox ArcElement::bounding_box() const
{
    return BoundingBox{cx - radius, cy - radius, cx + radius, cy + radius};
}

// The order is relied on by move_handle for its indices and by apply_homography for its mapped
// points.
std::vector<Handle> ArcElement::get_handles() const
{
    return {Handle{cx, cy}, point_at_angle(cx, cy, radius, start_angle),
            point_at_angle(cx, cy, radius, start_angle + span_angle)};
}

// Moving the centre carries the whole arc along with radius and angles unchanged. Dragging either
// end recomputes the span as a positive, counter-clockwise sweep. Other indices do nothing.
void ArcElement::move_handle(int index, Num new_x, Num new_y)
{
    switch (index) {
    case 0:
        cx = new_x;
        cy = new_y;
        break;
    case 1: {
        // The start follows the pointer; the end stays at its old angle.
        const double old_end = start_angle + span_angle;
        radius = std::hypot(new_x - cx, new_y - cy);
        start_angle = angle_of_point(cx, cy, new_x, new_y);
        span_angle = full_turn_if_zero(mod_360(old_end - start_angle));
        break;
    }
    case 2:
        // Only the pointer's direction counts here; the radius stays as it is.
        span_angle = full_turn_if_zero(mod_360(angle_of_point(cx, cy, new_x, new_y) - start_angle));
        break;
    default:
        break;
    }
}

// A projective map generally does not keep a circle circular, so the arc is rebuilt from its three
// mapped handles. The radius comes from the start point alone, while the end point contributes
// just its angle.
void ArcElement::apply_homography(const Homography& h)
{
    const std::vector<Handle> p = map_points(h, get_handles());
    const Handle& centre = p[0];
    cx = centre.x;
    cy = centre.y;
    radius = std::hypot(p[1].x - centre.x, p[1].y - centre.y);
    start_angle = angle_of_point(centre.x, centre.y, p[1].x, p[1].y);
    // Always the counter-clockwise sweep from the mapped start to the mapped end.
    span_angle = full_turn_if_zero(mod_360(angle_of_point(centre.x, centre.y, p[2].x, p[2].y) - start_angle));
}

std::shared_ptr<DrawingElement> ArcElement::clone() const
{
    return std::make_shared<ArcElement>(*this);
}

std::shared_ptr<ArcElement> ArcElement::_from_dict(const Json& d)
{
    return std::make_shared<ArcElement>(string_member(d, "id", ""), string_member(d, "layer_id", ""),
                                        coordinate_member(d, "cx", 0), coordinate_member(d, "cy", 0),
                                        coordinate_member(d, "radius", 0),
                                        angle_member(d, "start_angle", 0), angle_member(d, "span_angle", 90));
}

// ---------------------------------------------------------------- path

namespace {

// A segment with two entries has no bulge slot and counts as straight.
double bulge_of(const PathSegment& segment) { return segment.size() > 2 ? double(segment[2]) : 0.0; }

// Decides which segments own an apex handle. get_handles, move_handle and apply_homography must
// all use this same test, or apex indices would point to the wrong segment.
bool is_arc_segment(const PathSegment& segment)
{
    return segment.size() > 2 && std::abs(double(segment[2])) > kTiny;
}

// Straight records are measured against the line, arcs against the derived circle and its sweep.
// An arc record whose end points coincide has no geometry and gives no hit.
bool record_hit(const PathElement::SegmentRecord& r, double px, double py, double tolerance)
{
    if (std::abs(r.bulge) < kTiny)
        return _point_to_line_distance(px, py, r.x1, r.y1, r.x2, r.y2) <= tolerance;
    const std::optional<ArcGeometry> arc = _arc_geometry(r.x1, r.y1, r.x2, r.y2, r.bulge);
    if (!arc || std::abs(std::hypot(px - arc->cx, py - arc->cy) - arc->radius) > tolerance)
        return false;
    const double a = mod_360(angle_of_point(arc->cx, arc->cy, px, py));
    const double sa = mod_360(arc->start_angle);
    const double ea = mod_360(sa + arc->span_angle);
    return angle_on_sweep(a, sa, ea, arc->span_angle);
}

// Ensures the two coordinates that the vertex code reads without checking. Entries after the bulge
// are kept too, so they survive a read and write. `what` names the segment in the error text.
PathSegment read_segment(const Json& value, const std::string& what)
{
    if (!value.is_array())
        throw FormatError(CoreText::str(CoreText::tr("%1: Segment [x, y, Wölbung] erwartet, %2 gefunden")
                                            .arg(CoreText::q(what), CoreText::q(json_kind_name(value)))));
    if (value.size() < 2)
        throw FormatError(
            CoreText::str(CoreText::tr("%1: Segment mit mindestens zwei Zahlen erwartet, %2 Werte gefunden")
                              .arg(CoreText::q(what), QString::number(value.size()))));
    PathSegment segment;
    segment.reserve(value.size());
    for (const Json& entry : value)
        segment.push_back(coordinate_from_json(entry, what));
    return segment;
}

}  // namespace

// The segments are taken unchecked; the caller must supply at least two values in each.
PathElement::PathElement(std::string id_, std::string layer_id_, Num start_x_, Num start_y_,
                         std::vector<PathSegment> segments_, bool closed_)
    : DrawingElement(std::move(id_), std::move(layer_id_)),
      start_x(start_x_),
      start_y(start_y_),
      segments(std::move(segments_)),
      closed(closed_)
{
}

Json PathElement::to_dict() const
{
    Json d = common_dict();
    d["start_x"] = to_json(start_x);
    d["start_y"] = to_json(start_y);
    Json segs = Json::array();
    for (const PathSegment& segment : segments) {
        Json entries = Json::array();
        for (const Num& value : segment)
            entries.push_back(to_json(value));
        segs.push_back(std::move(entries));
    }
    d["segments"] = std::move(segs);
    d["closed"] = closed;
    return d;
}

std::vector<Handle> PathElement::_all_vertices() const
{
    std::vector<Handle> vertices;
    vertices.reserve(segments.size() + 1);
    vertices.push_back(Handle{start_x, start_y});
    for (const PathSegment& segment : segments)
        vertices.push_back(Handle{segment[0], segment[1]});
    return vertices;
}

std::vector<PathElement::SegmentRecord> PathElement::_segment_pairs() const
{
    const std::vector<Handle> v = _all_vertices();
    std::vector<SegmentRecord> records;
    // One more than the segment count, which leaves room for the closing record.
    records.reserve(v.size());
    for (std::size_t i = 0; i < segments.size(); ++i)
        records.push_back(SegmentRecord{v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, bulge_of(segments[i])});
    // The closing record exists only here and has no entry in `segments`, so it can be hit but has
    // no handle of its own.
    if (closed && v.size() >= 2)
        records.push_back(SegmentRecord{v.back().x, v.back().y, v.front().x, v.front().y, 0.0});
    return records;
}

bool PathElement::hit_test(double px, double py, double tolerance) const
{
    const std::vector<SegmentRecord> records = _segment_pairs();
    return std::any_of(records.begin(), records.end(),
                       [&](const SegmentRecord& r) { return record_hit(r, px, py, tolerance); });
}

void PathElement::translate(Num dx, Num dy)
{
    start_x = shifted(start_x, dx);
    start_y = shifted(start_y, dy);
    // The bulge is a ratio of lengths and stays valid when the path is shifted.
    for (PathSegment& segment : segments) {
        segment[0] = shifted(segment[0], dx);
        segment[1] = shifted(segment[1], dy);
    }
}

BoundingBox PathElement::bounding_box() const
{
    // The vertices and the arc apexes; an arc of more than a half circle may
    // reach beyond this box.
    std::vector<Handle> points = _all_vertices();
    for (const SegmentRecord& r : _segment_pairs())
        if (std::abs(r.bulge) > kTiny)
            points.push_back(_arc_midpoint(r.x1, r.y1, r.x2, r.y2, r.bulge));
    return box_around(points);
}

std::vector<Handle> PathElement::get_handles() const
{
    std::vector<Handle> handles = _all_vertices();
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (is_arc_segment(segments[i]))
            handles.push_back(_arc_midpoint(handles[i].x, handles[i].y, segments[i][0], segments[i][1],
                                            segments[i][2]));
    return handles;
}

// Moving a vertex leaves the bulges alone, so adjoining arcs grow or shrink with their chords.
// Moving an apex changes only the bulge. An index past the last apex changes nothing.
void PathElement::move_handle(int index, Num new_x, Num new_y)
{
    if (index < 0)
        return;
    const std::size_t vertex_count = segments.size() + 1;
    const std::size_t i = static_cast<std::size_t>(index);
    if (i == 0) {
        start_x = new_x;
        start_y = new_y;
        return;
    }
    if (i < vertex_count) {
        segments[i - 1][0] = new_x;
        segments[i - 1][1] = new_y;
        return;
    }
    // Apex handle k belongs to the k-th arc segment.
    std::size_t k = i - vertex_count;
    const std::vector<Handle> v = _all_vertices();
    for (std::size_t s = 0; s < segments.size(); ++s) {
        if (!is_arc_segment(segments[s]))
            continue;
        if (k == 0) {
            segments[s][2] = _bulge_from_midpoint(v[s].x, v[s].y, v[s + 1].x, v[s + 1].y, new_x, new_y);
            return;
        }
        --k;
    }
}

// Bulges cannot be mapped directly, so the apex points are mapped with the vertices and converted
// back. Doubling (0, 0) to (10, 0) with bulge 1 maps the apex to (10, 10) over a chord of 20,
// again giving 1; mirroring the y axis gives -1.
void PathElement::apply_homography(const Homography& h)
{
    const std::vector<Handle> old_vertices = _all_vertices();
    std::vector<Handle> points = old_vertices;
    std::vector<std::size_t> arc_segments;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        if (!is_arc_segment(segments[s]))
            continue;
        arc_segments.push_back(s);
        // Computed from the old vertices and bulges, so it has to happen before the segments are
        // overwritten below.
        points.push_back(_arc_midpoint(old_vertices[s].x, old_vertices[s].y, old_vertices[s + 1].x,
                                       old_vertices[s + 1].y, segments[s][2]));
    }
    const std::vector<Handle> mapped = map_points(h, points);

    start_x = mapped[0].x;
    start_y = mapped[0].y;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        segments[s][0] = mapped[s + 1].x;
        segments[s][1] = mapped[s + 1].y;
    }
    for (std::size_t k = 0; k < arc_segments.size(); ++k) {
        const std::size_t s = arc_segments[k];
        const Handle& a = mapped[s];
        const Handle& b = mapped[s + 1];
        // A segment whose end points coincide has no chord to measure the
        // mapped apex against: it keeps its bulge, as it does when dragged.
        if (std::hypot(b.x - a.x, b.y - a.y) < kTiny)
            continue;
        // Apexes follow the vertices in `mapped`, in the order of arc_segments.
        const Handle& apex = mapped[old_vertices.size() + k];
        segments[s][2] = _bulge_from_midpoint(a.x, a.y, b.x, b.y, apex.x, apex.y);
    }
}

std::shared_ptr<DrawingElement> PathElement::clone() const
{
    return std::make_shared<PathElement>(*this);
}

// A missing "segments" key yields a path with just its start point, whereas a value that is not a
// list raises FormatError. Missing coordinates become 0 and a missing "closed" means true.
std::shared_ptr<PathElement> PathElement::_from_dict(const Json& d)
{
    std::vector<PathSegment> segments;
    const auto it = d.find("segments");
    if (it != d.end()) {
        if (!it->is_array())
            throw FormatError(CoreText::str(CoreText::tr("\"segments\": Liste von Segmenten erwartet, %1 gefunden")
                                                .arg(CoreText::q(json_kind_name(*it)))));
        for (std::size_t i = 0; i < it->size(); ++i)
            segments.push_back(read_segment((*it)[i], "\"segments\"[" + std::to_string(i) + "]"));
    }
    return std::make_shared<PathElement>(string_member(d, "id", ""), string_member(d, "layer_id", ""),
                                         coordinate_member(d, "start_x", 0), coordinate_member(d, "start_y", 0),
                                         std::move(segments), bool_member(d, "closed", true));
}

}  // namespace trevanox
