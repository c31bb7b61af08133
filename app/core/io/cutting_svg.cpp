// The cutting template: the traced drawing alone, in millimetres at the
// model scale, for a laser cutter or a vector editor. Each visible layer is
// an Inkscape layer; every element is a hairline path without fill, and arcs
// stay true arcs (elliptical when the two axes have different scales).

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/io/json_writer.h"
#include "core/io/paths.h"
#include "core/io/svg_export.h"
#include "core/geometry/template_geometry.h"
#include "core/text.h"

namespace trevanox {

namespace {

constexpr int DECIMALS = 4;            // a tenth of a micrometre
constexpr const char* HAIRLINE = "0.01";  // millimetres: what cutters take as a cut line
constexpr double STRAIGHT_BULGE = 1e-9;

std::string xml_escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Control characters other than tab and line ends are not allowed in XML.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
    return out;
}

bool is_hex_colour(const std::string& text)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    for (std::size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// Path data in paper millimetres, from image pixels.
class PathData {
public:
    PathData(double sx, double sy) : sx_(sx), sy_(sy) {}

    void move(double x, double y) { _command("M", {x * sx_, y * sy_}); }
    void line(double x, double y) { _command("L", {x * sx_, y * sy_}); }
    // An arc of the circle of `radius` pixels to (x, y): counter-clockwise as
    // seen on screen when `ccw`. On a y-down page that is SVG's sweep flag 0.
    void arc(double radius, bool large, bool ccw, double x, double y)
    {
        const double rx = radius * sx_;
        const double ry = radius * sy_;
        if (!_finite({rx, ry, x * sx_, y * sy_})) {
            valid_ = false;
            return;
        }
        d_ += (d_.empty() ? "" : " ") + std::string("A ") + fixed(rx, DECIMALS) + " " + fixed(ry, DECIMALS) +
              " 0 " + (large ? "1" : "0") + " " + (ccw ? "0" : "1") + " " + fixed(x * sx_, DECIMALS) + " " +
              fixed(y * sy_, DECIMALS);
    }
    void close() { d_ += " Z"; }

    // The data, or empty when a coordinate was not a finite number.
    std::string text() const { return valid_ ? d_ : std::string(); }

private:
    static bool _finite(std::initializer_list<double> values)
    {
        for (const double v : values)
            if (!std::isfinite(v))
                return false;
        return true;
    }
    void _command(const char* name, std::initializer_list<double> xy)
    {
        if (!_finite(xy)) {
            valid_ = false;
            return;
        }
        d_ += (d_.empty() ? "" : " ") + std::string(name);
        for (const double v : xy)
            d_ += " " + fixed(v, DECIMALS);
    }

    double sx_, sy_;
    std::string d_;
    bool valid_ = true;
};

void full_circle(PathData& d, double cx, double cy, double r)
{
    d.move(cx + r, cy);
    d.arc(r, true, true, cx - r, cy);
    d.arc(r, true, true, cx + r, cy);
    d.close();
}

// Point of the arc at `angle` degrees, counter-clockwise as seen on screen.
std::pair<double, double> on_circle(double cx, double cy, double r, double angle)
{
    const double a = angle * std::numbers::pi / 180.0;
    return {cx + r * std::cos(a), cy - r * std::sin(a)};
}

// The path data of one element; empty when it draws nothing.
std::string element_path(const DrawingElement& element, double sx, double sy)
{
    PathData d(sx, sy);
    if (const auto* line = dynamic_cast<const LineElement*>(&element)) {
        d.move(line->x1, line->y1);
        d.line(line->x2, line->y2);
    } else if (const auto* rect = dynamic_cast<const RectangleElement*>(&element)) {
        const double left = std::min<double>(rect->x1, rect->x2);
        const double right = std::max<double>(rect->x1, rect->x2);
        const double top = std::min<double>(rect->y1, rect->y2);
        const double bottom = std::max<double>(rect->y1, rect->y2);
        d.move(left, top);
        d.line(right, top);
        d.line(right, bottom);
        d.line(left, bottom);
        d.close();
    } else if (const auto* polygon = dynamic_cast<const PolygonElement*>(&element)) {
        if (polygon->points.size() < 2)
            return {};
        d.move(polygon->points.front().x, polygon->points.front().y);
        for (std::size_t i = 1; i < polygon->points.size(); ++i)
            d.line(polygon->points[i].x, polygon->points[i].y);
        d.close();
    } else if (const auto* circle = dynamic_cast<const CircleElement*>(&element)) {
        if (!(circle->radius > 0))
            return {};
        full_circle(d, circle->cx, circle->cy, circle->radius);
    } else if (const auto* arc = dynamic_cast<const ArcElement*>(&element)) {
        const double span = arc->span_angle;
        if (!(arc->radius > 0) || span == 0 || !std::isfinite(span))
            return {};
        if (std::abs(span) >= 360) {
            full_circle(d, arc->cx, arc->cy, arc->radius);
        } else {
            const auto [x0, y0] = on_circle(arc->cx, arc->cy, arc->radius, arc->start_angle);
            const auto [x1, y1] = on_circle(arc->cx, arc->cy, arc->radius, arc->start_angle + span);
            d.move(x0, y0);
            d.arc(arc->radius, std::abs(span) > 180, span > 0, x1, y1);
        }
    } else if (const auto* path = dynamic_cast<const PathElement*>(&element)) {
        const std::vector<PathElement::SegmentRecord> records = path->_segment_pairs();
        if (records.empty())
            return {};
        // Record i is segment i; a closed path's extra closing record is its
        // straight way back, written as "Z".
        d.move(path->start_x, path->start_y);
        for (std::size_t i = 0; i < path->segments.size() && i < records.size(); ++i) {
            const PathElement::SegmentRecord& s = records[i];
            if (std::abs(s.bulge) < STRAIGHT_BULGE) {
                d.line(s.x2, s.y2);
            } else if (const std::optional<ArcGeometry> g = _arc_geometry(s.x1, s.y1, s.x2, s.y2, s.bulge)) {
                // Included angle 4·atan|bulge|: beyond a half circle when |bulge| > 1.
                d.arc(g->radius, std::abs(s.bulge) > 1, s.bulge > 0, s.x2, s.y2);
            } else {
                d.line(s.x2, s.y2);  // a degenerate arc: its two ends coincide
            }
        }
        if (path->closed)
            d.close();
    } else {
        return {};
    }
    return d.text();
}

}  // namespace

std::string cutting_svg_path(const std::string& image_path)
{
    return with_extension(image_path, "") + "_zeichnung.svg";
}

std::string cutting_svg_document(const Project& project)
{
    if (!project.has_active_image() || !project.is_calibrated())
        throw WriteError(CoreText::str(CoreText::tr("Die Schneidevorlage braucht ein kalibriertes, entzerrtes Bild")));
    const std::optional<TemplateSize> size = template_size(project);
    if (!size)
        throw WriteError(CoreText::str(CoreText::tr("Die Größe der Schneidevorlage ist keine endliche Zahl")));

    const std::string w = fixed(size->width_mm, DECIMALS);
    const std::string h = fixed(size->height_mm, DECIMALS);
    std::vector<std::string> lines = {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg")",
        R"(     xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape")",
        R"(     width=")" + w + R"(mm" height=")" + h + R"(mm" viewBox="0 0 )" + w + " " + h + R"(">)",
    };
    int layer_number = 0;
    for (const LayerPtr& layer : project.drawing.layers) {
        if (!layer || !layer->visible)
            continue;
        ++layer_number;
        const std::string colour = is_hex_colour(layer->color) ? layer->color : "#000000";
        lines.push_back(R"(  <g inkscape:groupmode="layer" inkscape:label=")" + xml_escaped(layer->name) +
                        R"(" id="layer)" + std::to_string(layer_number) + R"(")");
        lines.push_back(R"(     fill="none" stroke=")" + colour + R"(" stroke-width=")" + HAIRLINE + R"(">)");
        for (const ElementPtr& element : project.drawing.get_elements_for_layer(layer->id)) {
            if (!element)
                continue;
            const std::string d = element_path(*element, size->mm_per_px_x, size->mm_per_px_y);
            if (!d.empty())
                lines.push_back(R"(    <path d=")" + d + R"("/>)");
        }
        lines.push_back("  </g>");
    }
    lines.push_back("</svg>");

    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += TEXT_LINE_END;
    }
    return text;
}

}  // namespace trevanox
