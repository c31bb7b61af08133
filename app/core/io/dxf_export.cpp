/*
 * Builds the DXF text of a calibrated project and writes it to a file. Project::_save_dxf asks
 * build_project_dxf for the text; that function derives one scale per axis, keeps both in a
 * DxfMapping and fills a single dxf::Document with the raster, frame, texts, references and
 * measurements on fixed layers. _export_drawing_elements_dxf then adds the traced elements on
 * layers of their own, with add_element choosing the DXF entity by element type. Pixel positions
 * go through the same mapping, which keeps the vector entities lying on the raster.
 */
#include "core/io/dxf_export.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string_view>

#include "core/io/file_writer.h"
#include "core/format.h"
#include "core/project/project.h"

namespace trevanox {

namespace {

struct AciEntry {
    int aci;
    int r, g, b;
};

// The plain colours of the AutoCAD Color Index, in the order in which they
// are tried: at equal distance the earlier one wins.
constexpr std::array<AciEntry, 21> ACI_TABLE = {{
    {1, 255, 0, 0},     {2, 255, 255, 0},   {3, 0, 255, 0},     {4, 0, 255, 255},   {5, 0, 0, 255},
    {6, 255, 0, 255},   {7, 255, 255, 255}, {8, 128, 128, 128}, {9, 192, 192, 192}, {10, 255, 0, 0},
    {30, 255, 128, 0},  {40, 255, 255, 0},  {50, 128, 255, 0},  {70, 0, 255, 0},    {90, 0, 255, 128},
    {110, 0, 255, 255}, {130, 0, 128, 255}, {150, 0, 0, 255},   {170, 128, 0, 255}, {190, 255, 0, 255},
    {210, 255, 0, 128},
}};

// The layers that build_project_dxf sets up itself. A layer added there belongs in this list too,
// or a drawing layer of the same name would be merged with it.
constexpr std::array<const char*, 5> FIXED_LAYERS = {"BILD", "RAHMEN", "MESSUNGEN", "REFERENZ", "TEXT"};

// Color Index numbers, not RGB values; they go into the entities as they are.
constexpr int COLOR_RED = 1;
constexpr int COLOR_GREEN = 3;
constexpr int COLOR_CYAN = 4;
constexpr int COLOR_WHITE = 7;
constexpr int COLOR_ORANGE = 30;

// Value of one hex digit in either case, or -1 for another character, which _hex_to_aci takes as a
// sign to give up on the text.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool all_finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

dxf::Props props_of(const std::string& layer, int color)
{
    return dxf::Props{layer, color};
}

// The outline is written whole or not at all: one coordinate that is not finite drops it. The
// closed flag draws the last edge, so callers don't repeat the first point.
void add_closed_outline(dxf::Document& doc, const std::vector<std::pair<double, double>>& points,
                        const DxfMapping& m, const dxf::Props& props)
{
    std::vector<dxf::LwVertex> vertices;
    vertices.reserve(points.size());
    for (const auto& [x, y] : points) {
        if (!all_finite({x, y}))
            return;
        vertices.push_back(dxf::LwVertex{m.x(x), m.y(y)});
    }
    doc.add_lwpolyline(std::move(vertices), true, props);
}

// An arc element as seen on screen. Its angles count counter-clockwise with y
// pointing up on screen, which is how DXF counts them in a drawing with Y
// upwards, so they carry over unchanged. DXF arcs always run
// counter-clockwise, so a clockwise (negative) span is written from its end.
void add_arc(dxf::Document& doc, const ArcElement& arc, const DxfMapping& m, const dxf::Props& props)
{
    const double start = arc.start_angle;
    const double span = arc.span_angle;
    if (!all_finite({arc.cx, arc.cy, arc.radius, start, span}) || span == 0.0)
        return;
    double from = start;
    double to = start + span;
    // A full turn or more becomes exactly one circle's worth of angle, whatever its sign. Below
    // that, a start of 90 with a span of -60 is written as the arc from 30 to 90.
    if (std::abs(span) >= 360.0)
        to = start + 360.0;
    else if (span < 0.0)
        std::swap(from, to);
    doc.add_arc(m.x(arc.cx), m.y(arc.cy), arc.radius * m.px_to_mm_x, from, to, props);
}

// A path as one lightweight polyline. Bulges keep their sign: a positive bulge
// runs counter-clockwise as seen on screen, and so it does in the upright DXF.
void add_path(dxf::Document& doc, const PathElement& path, const DxfMapping& m, const dxf::Props& props)
{
    const std::vector<Handle> points = path._all_vertices();
    if (points.size() < 2)
        return;
    std::vector<dxf::LwVertex> vertices;
    vertices.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // In DXF a vertex's bulge bends the edge that leaves it, so segment i's third value goes
        // with vertex i. A segment without a third value, and a vertex with no segment after it,
        // get 0, a straight edge.
        const double bulge =
            (i < path.segments.size() && path.segments[i].size() > 2) ? double(path.segments[i][2]) : 0.0;
        // Leaving out a single vertex would join its neighbours by a false edge, so the whole path
        // is dropped instead.
        if (!all_finite({points[i].x, points[i].y, bulge}))
            return;
        vertices.push_back(dxf::LwVertex{m.x(points[i].x), m.y(points[i].y), 0.0, 0.0, bulge});
    }
    doc.add_lwpolyline(std::move(vertices), path.closed, props);
}

// Tries the known element types in turn; an element that matches none of them adds nothing to the
// document.
void add_element(dxf::Document& doc, const DrawingElement& element, const DxfMapping& m, const dxf::Props& props)
{
    if (const auto* line = dynamic_cast<const LineElement*>(&element)) {
        if (all_finite({line->x1, line->y1, line->x2, line->y2}))
            doc.add_line(m.x(line->x1), m.y(line->y1), m.x(line->x2), m.y(line->y2), props);
    } else if (const auto* rect = dynamic_cast<const RectangleElement*>(&element)) {
        // The two stored corners may be any opposite pair, so they are sorted first. In image rows
        // the bottom is the larger y, and after the flip in DxfMapping the corners run
        // counter-clockwise.
        const double left = std::min<double>(rect->x1, rect->x2);
        const double right = std::max<double>(rect->x1, rect->x2);
        const double top = std::min<double>(rect->y1, rect->y2);
        const double bottom = std::max<double>(rect->y1, rect->y2);
        add_closed_outline(doc, {{left, bottom}, {right, bottom}, {right, top}, {left, top}}, m, props);
    } else if (const auto* polygon = dynamic_cast<const PolygonElement*>(&element)) {
        if (polygon->points.size() < 2)
            return;
        std::vector<std::pair<double, double>> points;
        for (const Point& p : polygon->points)
            points.emplace_back(p.x, p.y);
        add_closed_outline(doc, points, m, props);
    } else if (const auto* circle = dynamic_cast<const CircleElement*>(&element)) {
        if (all_finite({circle->cx, circle->cy, circle->radius}))
            doc.add_circle(m.x(circle->cx), m.y(circle->cy), circle->radius * m.px_to_mm_x, props);
    } else if (const auto* arc = dynamic_cast<const ArcElement*>(&element)) {
        add_arc(doc, *arc, m, props);
    } else if (const auto* path = dynamic_cast<const PathElement*>(&element)) {
        add_path(doc, *path, m, props);
    }
}

std::string absolute_native_path(const std::string& path)
{
    // A relative path is resolved against the current directory of the process. The separators are
    // converted last because cleanPath works with forward slashes.
    const QString absolute = QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
    return QDir::toNativeSeparators(absolute).toStdString();
}

// One reference distance: its line and, above its middle, its length.
void add_reference(dxf::Document& doc, const PointList& points, const std::string& text, int color,
                   const DxfMapping& m, double text_h)
{
    // Needs two points in `points`; build_project_dxf checks this before calling.
    const dxf::Props props = props_of("REFERENZ", color);
    const double x1 = m.x(points[0].x), y1 = m.y(points[0].y);
    const double x2 = m.x(points[1].x), y2 = m.y(points[1].y);
    doc.add_line(x1, y1, x2, y2, props);
    // The text stands on its bottom edge half a text height above the middle of the line, so the
    // line doesn't run through it.
    doc.add_text(text, (x1 + x2) / 2.0, (y1 + y2) / 2.0 + text_h * 0.5, text_h * 0.7, 0.0, dxf::HAlign::Center,
                 dxf::VAlign::Bottom, props);
}

}  // namespace

int _hex_to_aci(const std::string& color)
{
    // Skips leading "#" characters, so a text without one is read as well. Fewer than six
    // remaining characters give white, and whatever follows the sixth is ignored.
    std::size_t pos = color.find_first_not_of('#');
    if (pos == std::string::npos || color.size() - pos < 6)
        return COLOR_WHITE;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hex_digit(color[pos + 2 * i]);
        const int lo = hex_digit(color[pos + 2 * i + 1]);
        if (hi < 0 || lo < 0)
            return COLOR_WHITE;
        rgb[i] = hi * 16 + lo;
    }
    int best = ACI_TABLE[0].aci;
    // A negative distance means that no entry has been tried yet.
    long best_distance = -1;
    for (const AciEntry& entry : ACI_TABLE) {
        // Squared distance in RGB. "#F08000" is (240, 128, 0), only 225 away from (255, 128, 0),
        // and so becomes 30.
        const long dr = rgb[0] - entry.r, dg = rgb[1] - entry.g, db = rgb[2] - entry.b;
        const long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = entry.aci;
            best_distance = distance;
        }
    }
    return best;
}

std::string _dxf_layer_name(const std::string& layer_name)
{
    static constexpr std::string_view refused = "<>/\\\":;?*|,=`";
    std::string name = layer_name;
    // Works byte by byte. Bytes above 0x7f pass unchanged, which keeps UTF-8 letters whole: "Tür:
    // oben" becomes "Tür__oben".
    for (char& c : name)
        if (c == ' ' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f || refused.find(c) != std::string_view::npos)
            c = '_';
    if (name.empty())
        name = "_";
    // Compared after the replacement, since it is the final name that must not meet a fixed layer;
    // "bild" becomes "Z_bild".
    for (const char* fixed_layer : FIXED_LAYERS)
        if (dxf::Document::same_name(name, fixed_layer))
            return "Z_" + name;
    return name;
}

void _export_drawing_elements_dxf(dxf::Document& doc, const DrawingModel& drawing, const DxfMapping& mapping)
{
    if (drawing.elements.empty())
        return;
    struct Target {
        std::string layer;
        int color;
    };
    std::map<std::string, Target> targets;  // by layer id; the first layer of an id wins, as in the drawing
    for (const LayerPtr& layer : drawing.layers) {
        if (!layer)
            continue;
        // Different layer names can become equal here, such as "A B" and "A_B". Their elements
        // then share one DXF layer but keep their own colours, because the colour is stored per
        // target and set on each entity.
        const Target target{_dxf_layer_name(layer->name), _hex_to_aci(layer->color)};
        doc.add_layer(target.layer, target.color);  // a name that exists already is shared
        targets.emplace(layer->id, target);
    }
    for (const ElementPtr& element : drawing.elements) {
        if (!element)
            continue;
        const auto it = targets.find(element->layer_id);
        const dxf::Props props = it != targets.end() ? props_of(it->second.layer, it->second.color)
                                                     : props_of("0", COLOR_WHITE);
        add_element(doc, *element, mapping, props);
    }
}

std::string build_project_dxf(const Project& project, const std::string& image_path)
{
    // Both checks come before the image is read and the scales are used as divisors.
    if (!project.has_active_image())
        throw std::invalid_argument("DXF: kein entzerrtes Bild vorhanden");
    if (!project.is_calibrated())
        throw std::invalid_argument("DXF: Projekt ist nicht kalibriert");

    const cv::Mat& image = project.active_image();
    const int w = image.cols;
    const int h = image.rows;
    const double ppm = project.pixels_per_meter;
    const double ppm_v = project.ppm_v();
    const double width_m = w / ppm;
    const double height_m = h / ppm_v;
    const bool has_model_scale = project.model_scale > 0;
    // Drawing millimetres per real metre: 1000 at real size, 20 at a model scale of 1:50.
    const double scale = has_model_scale ? DXF_UNITS_PER_METER / project.model_scale : DXF_UNITS_PER_METER;
    const std::string unit_note =
        has_model_scale ? "1:" + std::to_string(project.model_scale) + " Modellmass" : std::string("Realmass");
    const double dxf_w = width_m * scale;
    const double dxf_h = height_m * scale;
    // At 1:50 and 200 pixels per metre a pixel is 0.1 mm wide. An image of 3000 rows then has row
    // 0 at Y = 300 and its lower edge at Y = 0.
    const DxfMapping m{scale / ppm, scale / ppm_v, static_cast<double>(h)};
    // Text height is 2 % of the longer side, 8 mm for a drawing 400 mm wide. The other text sizes,
    // gaps and marker circles are fractions or multiples of it, so they grow with the drawing.
    const double text_h = std::max(dxf_w, dxf_h) * 0.02;

    dxf::Document doc;
    doc.set_insunits(dxf::UNITS_MILLIMETERS);
    // The extra two text heights make room for the dimension texts above and to the right of the
    // frame.
    doc.set_view(0.0, 0.0, dxf_w + 2.0 * text_h, dxf_h + 2.0 * text_h);
    doc.add_layer("BILD", COLOR_WHITE);
    doc.add_layer("RAHMEN", COLOR_RED);
    doc.add_layer("MESSUNGEN", COLOR_GREEN);
    doc.add_layer("REFERENZ", COLOR_ORANGE);
    doc.add_layer("TEXT", COLOR_WHITE);

    // A raster that cannot be described (no path) is left out silently.
    doc.add_image(image_path.empty() ? std::string() : absolute_native_path(image_path), w, h, 0.0, 0.0, dxf_w, dxf_h,
                  props_of("BILD", dxf::COLOR_BYLAYER));

    doc.add_lwpolyline({{0.0, 0.0}, {dxf_w, 0.0}, {dxf_w, dxf_h}, {0.0, dxf_h}, {0.0, 0.0}}, true,
                       props_of("RAHMEN", COLOR_RED));

    const dxf::Props text_props = props_of("TEXT", COLOR_RED);
    doc.add_text(fixed(width_m, 2) + "m (" + fixed(dxf_w, 1) + "mm " + unit_note + ")", dxf_w / 2.0, dxf_h + text_h,
                 text_h, 0.0, dxf::HAlign::Center, dxf::VAlign::Bottom, text_props);
    // Turned by 90 degrees, the text has its upper side facing left, so it fills the strip between
    // the frame and its anchor one text height away.
    doc.add_text(fixed(height_m, 2) + "m (" + fixed(dxf_h, 1) + "mm " + unit_note + ")", dxf_w + text_h,
                 dxf_h / 2.0, text_h, 90.0, dxf::HAlign::Center, dxf::VAlign::Bottom, text_props);

    // Shows the reference length held in the project, not one measured from the points. A length
    // of 2.5 m reads "50.0mm" at 1:50 and "2.50m" without a model scale.
    const auto reference_text = [&](const char* prefix, double length_m) {
        return has_model_scale ? prefix + fixed(length_m * 1000.0 / project.model_scale, 1) + "mm"
                               : prefix + fixed(length_m, 2) + "m";
    };
    if (project.reference_points.size() == 2)
        add_reference(doc, project.reference_points, reference_text("Ref: ", project.reference_length_m), COLOR_ORANGE,
                      m, text_h);
    if (project.is_anisotropic() && project.reference_points_v.size() == 2)
        add_reference(doc, project.reference_points_v, reference_text("Ref V: ", project.reference_length_m_v),
                      COLOR_CYAN, m, text_h);

    const dxf::Props measurement_props = props_of("MESSUNGEN", COLOR_GREEN);
    for (const Measurement& measurement : project.measurements) {
        if (measurement.points.size() < 2)
            continue;
        // Only the first two points of a measurement are drawn, while the text takes the stored
        // `dist_m` and doesn't work the length out again from them.
        const double x1 = m.x(measurement.points[0].x), y1 = m.y(measurement.points[0].y);
        const double x2 = m.x(measurement.points[1].x), y2 = m.y(measurement.points[1].y);
        doc.add_line(x1, y1, x2, y2, measurement_props);
        doc.add_circle(x1, y1, text_h * 0.2, measurement_props);
        doc.add_circle(x2, y2, text_h * 0.2, measurement_props);
        const std::string length = has_model_scale
                                       ? fixed(measurement.dist_m * 1000.0 / project.model_scale, 1) + "mm"
                                       : fixed(measurement.dist_m, 3) + "m";
        doc.add_text(measurement.label + ": " + length, (x1 + x2) / 2.0, (y1 + y2) / 2.0 + text_h * 0.4,
                     text_h * 0.6, 0.0, dxf::HAlign::Center, dxf::VAlign::Bottom, measurement_props);
    }

    // Comes after the fixed layers exist; _dxf_layer_name keeps the drawing's own layers apart
    // from them.
    _export_drawing_elements_dxf(doc, project.drawing, m);
    return doc.to_string();
}

std::string Project::_save_dxf(const std::string& dxf_path, const std::string& image_path) const
{
    try {
        // The text is built completely before write_file_safely is entered, so a project that
        // build_project_dxf refuses leaves the target file untouched.
        return write_file_safely(dxf_path, build_project_dxf(*this, image_path));
    } catch (const std::exception& e) {
        // Failures that arrive as standard exceptions reach the caller as a message in the
        // returned string.
        return e.what();
    }
}

}  // namespace trevanox
