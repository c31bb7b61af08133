// The DXF drawing of a project, read back and audited by ezdxf
// (tests/tools/check_dxf.py), which also says to which side each arc bends.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <fstream>
#include <stdexcept>

#include "core/io/dxf_export.h"
#include "core/io/dxf_writer.h"
#include "core/drawing/presets.h"
#include "core/project/project.h"

namespace trevanox {
namespace {

const char* const PYTHON = "/usr/bin/python3";
// tests/tools/check_dxf.py, beside the test data folder (the compiler may
// record this file's name relative to the build folder, so not from __FILE__).
const std::string CHECKER = QDir(QStringLiteral(TREVANOX_TEST_DATA)).filePath("../tools/check_dxf.py").toStdString();

struct CheckResult {
    bool available = false;
    std::string skip_reason;
    Json doc;
};

// Writes `text` to a temporary file and runs the checker on it.
CheckResult check_dxf(const std::string& text)
{
    CheckResult result;
    // A machine without the interpreter gives a reason to skip, not a failed test.
    if (!QFileInfo::exists(PYTHON)) {
        result.skip_reason = std::string(PYTHON) + " fehlt (Paket python3-ezdxf installieren)";
        return result;
    }
    QTemporaryDir dir;
    const std::string path = dir.filePath("check.dxf").toStdString();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the checker opens it. Binary mode keeps the line ends as the writer made them.
    std::ofstream(path, std::ios::binary) << text;
    QProcess process;
    process.start(PYTHON, {QString::fromStdString(CHECKER), QString::fromStdString(path)});
    process.waitForFinished(60000);
    const std::string out = process.readAllStandardOutput().toStdString();
    // This is about how the process ended, not about its verdict: a script that ends by itself
    // counts as NormalExit whatever its exit code, and the code is looked at next.
    if (process.exitStatus() != QProcess::NormalExit) {
        result.skip_reason = "Prüfskript lief nicht: " + process.readAllStandardError().toStdString();
        return result;
    }
    // Exit code 3 is taken to mean that ezdxf is not installed. Other codes go on to the parser,
    // so that a report of problems fails the test instead of skipping it.
    if (process.exitCode() == 3) {
        result.skip_reason = "ezdxf fehlt für " + std::string(PYTHON) + " (Paket python3-ezdxf installieren)";
        return result;
    }
    result.available = true;
    // With the last argument false the parser returns a discarded value instead of throwing. That
    // value is then replaced by a report with `ok` false that carries the raw output, so the
    // failure message shows what the script printed.
    result.doc = Json::parse(out, nullptr, false);
    if (result.doc.is_discarded())
        result.doc = Json{{"ok", false},
                          {"problems", {"checker output: " + out + process.readAllStandardError().toStdString()}}};
    return result;
}

// Returns copies in document order, and the tests rely on that order when they index the result.
// An empty `layer` matches entities on any layer.
std::vector<Json> entities_of(const Json& doc, const std::string& type, const std::string& layer = {})
{
    std::vector<Json> found;
    for (const Json& e : doc["entities"])
        if (e["type"] == type && (layer.empty() || e["layer"] == layer))
            found.push_back(e);
    return found;
}

// A list of pairs rather than a map, so that comparing it also checks the order of the layer
// table.
std::vector<std::pair<std::string, int>> layers_of(const Json& doc)
{
    std::vector<std::pair<std::string, int>> layers;
    for (const Json& layer : doc["layers"])
        layers.emplace_back(layer["name"].get<std::string>(), layer["color"].get<int>());
    return layers;
}

// Returns the first TEXT with exactly this content. A miss is recorded as a failure here, so a
// call whose result is ignored is a check in itself.
Json text_entity(const Json& doc, const std::string& text)
{
    for (const Json& e : entities_of(doc, "TEXT"))
        if (e["text"] == text)
            return e;
    ADD_FAILURE() << "no TEXT \"" << text << "\"";
    return Json::object();
}

// Compares the first two numbers and ignores further ones, so it also takes polyline vertices,
// which carry widths and bulge behind x and y. The ASSERT leaves this helper only, not the calling
// test.
void expect_point(const Json& p, double x, double y, double tol = 1e-9)
{
    ASSERT_TRUE(p.is_array()) << p.dump();
    EXPECT_NEAR(p[0].get<double>(), x, tol) << p.dump();
    EXPECT_NEAR(p[1].get<double>(), y, tol) << p.dump();
}

// A facade of 600 × 400 pixels at 100 px/m: 6 m × 4 m.
Project facade(int width = 600, int height = 400, double ppm = 100.0)
{
    Project p;
    p.rectified_full = cv::Mat(height, width, CV_8UC3, cv::Scalar(200, 200, 200));
    p.pixels_per_meter = ppm;
    return p;
}

// Builds the DXF of a project and has it audited before a test looks at details. `checked` returns
// a null document when the audit could not run and leaves the reason in `skip_reason_`; the
// CHECKED macro turns that into a skip.
class DxfExport : public ::testing::Test {
protected:
    // The checked document; skips the test when ezdxf is not at hand.
    Json checked(const Project& project, const std::string& image_path = "/tmp/haus_rectified.png")
    {
        const CheckResult result = check_dxf(build_project_dxf(project, image_path));
        if (!result.available) {
            skip_reason_ = result.skip_reason;
            return Json();
        }
        // EXPECT, because the ASSERT macros need a function that returns void. The test goes on
        // with the document even when the audit found problems.
        EXPECT_TRUE(result.doc["ok"].get<bool>()) << result.doc["problems"].dump();
        return result.doc;
    }
    std::string skip_reason_;
};

// A macro, because GTEST_SKIP returns from the function it stands in and so must stand in the test
// body. It declares `doc_var` in the caller's scope, so a second use with the same name needs its
// own block. The closing static_assert takes up the semicolon written after the call.
#define CHECKED(doc_var, ...)                  \
    const Json doc_var = checked(__VA_ARGS__); \
    if (doc_var.is_null()) {                   \
        GTEST_SKIP() << skip_reason_;          \
    }                                          \
    static_assert(true)

TEST_F(DxfExport, RealSizeDocumentHasImageFrameAndDimensionTexts)
{
    Project p = facade();
    CHECKED(doc, p, "/tmp/sub/../haus_rectified.png");

    EXPECT_EQ(doc["version"], "AC1024");
    // Unit code 4 is millimetres in DXF, which fits the frame: 6 m are 6000 units.
    EXPECT_EQ(doc["insunits"], 4);
    // The default drawing has no elements, so none of its layers appear.
    const std::vector<std::pair<std::string, int>> expected_layers = {
        {"0", 7}, {"BILD", 7}, {"RAHMEN", 1}, {"MESSUNGEN", 3}, {"REFERENZ", 30}, {"TEXT", 7}};
    EXPECT_EQ(layers_of(doc), expected_layers);

    const auto images = entities_of(doc, "IMAGE", "BILD");
    ASSERT_EQ(images.size(), 1u);
    const Json& image = images[0];
    // The origin is the lower left corner of the image, and Y grows upwards while pixel rows count
    // downwards.
    expect_point(image["insert"], 0, 0);
    expect_point(image["u_pixel"], 10, 0);  // 6000 units over 600 pixels
    expect_point(image["v_pixel"], 0, 10);
    expect_point(image["image_size"], 600, 400);
    expect_point(image["def_size"], 600, 400);
    EXPECT_EQ(image["filename"], "/tmp/haus_rectified.png");  // absolute and normalised
    EXPECT_TRUE(image["reactor_ok"].get<bool>());
    EXPECT_EQ(doc["image_defs"], 1);

    const auto frames = entities_of(doc, "LWPOLYLINE", "RAHMEN");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]["color"], 1);
    EXPECT_TRUE(frames[0]["closed"].get<bool>());
    const Json& pts = frames[0]["points"];
    ASSERT_EQ(pts.size(), 5u);
    // Counter-clockwise from the lower left, with the first corner repeated as a fifth point
    // although the polyline is also marked closed.
    const double corners[5][2] = {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}, {0, 0}};
    for (int i = 0; i < 5; ++i)
        expect_point(pts[i], corners[i][0], corners[i][1]);

    // text_h = 6000 × 0.02; both texts red, bottom-centre aligned, outside the frame.
    const Json width_text = text_entity(doc, "6.00m (6000.0mm Realmass)");
    EXPECT_EQ(width_text["layer"], "TEXT");
    EXPECT_EQ(width_text["color"], 1);
    EXPECT_DOUBLE_EQ(width_text["height"].get<double>(), 120.0);
    EXPECT_DOUBLE_EQ(width_text["rotation"].get<double>(), 0.0);
    EXPECT_EQ(width_text["halign"], 1);
    EXPECT_EQ(width_text["valign"], 1);
    // Centred on the width and one text height above the top edge: 4000 + 120.
    expect_point(width_text["align_point"], 3000, 4120);

    const Json height_text = text_entity(doc, "4.00m (4000.0mm Realmass)");
    EXPECT_EQ(height_text["color"], 1);
    EXPECT_DOUBLE_EQ(height_text["rotation"].get<double>(), 90.0);
    EXPECT_EQ(height_text["halign"], 1);
    EXPECT_EQ(height_text["valign"], 1);
    // One text height to the right of the frame, at half its height. The distance is again 120, as
    // the text height derives from the width and not from the 4000 of this side.
    expect_point(height_text["align_point"], 6120, 2000);
}

TEST_F(DxfExport, ModelScaleShrinksDrawingAndLabelsInMillimetres)
{
    Project p = facade();
    // At 1:1000 the 6 m facade is 6 mm wide, so the numbers in metres and in drawing units agree.
    p.model_scale = 1000;
    p.reference_points = {{0, 350}, {600, 350}};
    p.reference_length_m = 6.0;
    p.add_measurement("A", {{100, 100}, {350, 100}}, p.pixels_per_meter);
    p.add_measurement("Tür", {{0, 0}, {0, 100}}, p.pixels_per_meter);
    CHECKED(doc, p);

    text_entity(doc, "6.00m (6.0mm 1:1000 Modellmass)");
    text_entity(doc, "4.00m (4.0mm 1:1000 Modellmass)");
    const auto frames = entities_of(doc, "LWPOLYLINE", "RAHMEN");
    ASSERT_EQ(frames.size(), 1u);
    // The third frame point is the corner opposite the origin, so it shows width and height at
    // once.
    expect_point(frames[0]["points"][2], 6.0, 4.0);

    // One drawing unit per metre here: px_to_mm = 0.01, text_h = 0.12.
    const Json ref = text_entity(doc, "Ref: 6.0mm");
    EXPECT_EQ(ref["layer"], "REFERENZ");
    EXPECT_EQ(ref["color"], 30);
    EXPECT_NEAR(ref["height"].get<double>(), 0.12 * 0.7, 1e-12);
    // The reference lies on row 350, which is (400 − 350) · 0.01 = 0.5 above the lower edge. Its
    // label is centred on the line and raised by half of text_h, 0.06.
    expect_point(ref["align_point"], 3.0, 0.5 + 0.06, 1e-12);
    const auto ref_lines = entities_of(doc, "LINE", "REFERENZ");
    ASSERT_EQ(ref_lines.size(), 1u);
    EXPECT_EQ(ref_lines[0]["color"], 30);
    expect_point(ref_lines[0]["start"], 0.0, 0.5, 1e-12);
    expect_point(ref_lines[0]["end"], 6.0, 0.5, 1e-12);

    const Json a = text_entity(doc, "A: 2.5mm");
    EXPECT_EQ(a["layer"], "MESSUNGEN");
    EXPECT_EQ(a["color"], 3);
    EXPECT_NEAR(a["height"].get<double>(), 0.12 * 0.6, 1e-12);
    // The middle of 1.0 and 3.5 is 2.25; row 100 lies at (400 − 100) · 0.01 = 3.0, and the label
    // is raised by 0.4 · text_h = 0.048.
    expect_point(a["align_point"], 2.25, 3.0 + 0.048, 1e-12);
    text_entity(doc, "Tür: 1.0mm");  // UTF-8 read back unchanged

    const auto lines = entities_of(doc, "LINE", "MESSUNGEN");
    const auto circles = entities_of(doc, "CIRCLE", "MESSUNGEN");
    // Two measurements give one line each and a circle at both ends, so index 1 of the circles is
    // the end point of "A".
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(circles.size(), 4u);
    expect_point(lines[0]["start"], 1.0, 3.0, 1e-12);
    expect_point(lines[0]["end"], 3.5, 3.0, 1e-12);
    expect_point(circles[1]["center"], 3.5, 3.0, 1e-12);
    EXPECT_NEAR(circles[1]["radius"].get<double>(), 0.12 * 0.2, 1e-12);
    for (const Json& e : lines)
        EXPECT_EQ(e["color"], 3);
}

TEST_F(DxfExport, RealSizeReferenceAndMeasurementTextsInMetres)
{
    Project p = facade();
    p.reference_points = {{0, 350}, {600, 350}};
    p.reference_length_m = 6.0;
    p.add_measurement("A", {{100, 100}, {350, 100}}, p.pixels_per_meter);
    CHECKED(doc, p);
    // Without a model scale the labels are in metres, with two decimals for the reference and
    // three for a measurement: 250 px at 100 px/m are 2.500 m.
    text_entity(doc, "Ref: 6.00m");
    text_entity(doc, "A: 2.500m");
}

TEST_F(DxfExport, VerticalReferenceOnlyInAnisotropicMode)
{
    Project p = facade();
    p.calibration_mode = CALIBRATION_ANISOTROPIC;
    p.pixels_per_meter_v = 50.0;  // 400 rows are 8 m
    p.reference_points = {{0, 350}, {600, 350}};
    p.reference_length_m = 6.0;
    p.reference_points_v = {{50, 0}, {50, 400}};
    p.reference_length_m_v = 8.0;
    {
        // The blocks give each CHECKED its own `doc`, so one project can be exported again after
        // its settings change.
        CHECKED(doc, p);
        text_entity(doc, "8.00m (8000.0mm Realmass)");
        const auto images = entities_of(doc, "IMAGE");
        ASSERT_EQ(images.size(), 1u);
        // One row is 1000 / 50 = 20 mm high while one column stays 10 mm wide.
        expect_point(images[0]["v_pixel"], 0, 20);  // the raster is stretched to the frame
        const Json v = text_entity(doc, "Ref V: 8.00m");
        EXPECT_EQ(v["layer"], "REFERENZ");
        EXPECT_EQ(v["color"], 4);
        const auto lines = entities_of(doc, "LINE", "REFERENZ");
        // The horizontal reference comes first and the vertical one second, told apart by colour
        // 4.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1]["color"], 4);
        // Column 50 lies at X = 500; row 0 is the top edge at 400 · 20 = 8000 and row 400 the
        // bottom at 0.
        expect_point(lines[1]["start"], 500, 8000);
        expect_point(lines[1]["end"], 500, 0);
    }
    p.model_scale = 100;
    {
        CHECKED(doc, p);
        // 8 m at 1:100 are 80 mm.
        text_entity(doc, "Ref V: 80.0mm");
    }
    // Back in isotropic mode the leftover vertical points and scale are ignored.
    p.calibration_mode = CALIBRATION_ISOTROPIC;
    p.model_scale = 0;
    {
        CHECKED(doc, p);
        EXPECT_EQ(entities_of(doc, "LINE", "REFERENZ").size(), 1u);
        // `rfind` with position 0 can match only at the start, so this asks that no text begins
        // with "Ref V".
        for (const Json& t : entities_of(doc, "TEXT"))
            EXPECT_EQ(t["text"].get<std::string>().rfind("Ref V", 0), std::string::npos) << t["text"];
        // The height is now worked out with the horizontal 100 px/m: 400 rows are 4 m again, not 8
        // m.
        text_entity(doc, "4.00m (4000.0mm Realmass)");
    }
}

TEST_F(DxfExport, CroppedProjectUsesTheCroppedImage)
{
    Project p = facade();
    // cv::Mat takes rows before columns, so this crop is 300 px wide and 100 px high. It takes
    // precedence over the full image: 300 px at 100 px/m give the 3.00 m below.
    p.rectified_cropped = cv::Mat(100, 300, CV_8UC3, cv::Scalar(0, 0, 0));
    CHECKED(doc, p);
    text_entity(doc, "3.00m (3000.0mm Realmass)");
    const auto images = entities_of(doc, "IMAGE");
    ASSERT_EQ(images.size(), 1u);
    expect_point(images[0]["image_size"], 300, 100);
}

TEST_F(DxfExport, ImageLeftOutWithoutPathFileStillValid)
{
    Project p = facade();
    // An empty image path drops both the IMAGE and its definition, while the frame is still drawn
    // from the project's image size.
    CHECKED(doc, p, "");
    EXPECT_TRUE(entities_of(doc, "IMAGE").empty());
    EXPECT_EQ(doc["image_defs"], 0);
    EXPECT_EQ(entities_of(doc, "LWPOLYLINE", "RAHMEN").size(), 1u);
}

TEST_F(DxfExport, DrawingLayersMappedToNamesAndNearestColours)
{
    Project p = facade();
    // Replaces the default layers by an empty model, so that only the layers added here can turn
    // up in the table.
    p.drawing = DrawingModel();
    const LayerPtr text = p.drawing.add_layer("Text", "#FF0000");
    const LayerPtr obere = p.drawing.add_layer("Obere Fenster", "#FE0101");
    const LayerPtr hidden = p.drawing.add_layer("Gravuren", "#FF8000");
    hidden->visible = false;
    hidden->locked = true;
    const LayerPtr clash = p.drawing.add_layer("Obere_Fenster", "#0000FF");  // same DXF name as "Obere Fenster"
    p.drawing.add_element(std::make_shared<LineElement>("", text->id, 0, 0, 10, 10));
    p.drawing.add_element(std::make_shared<LineElement>("", obere->id, 0, 0, 10, 10));
    p.drawing.add_element(std::make_shared<LineElement>("", hidden->id, 0, 0, 10, 10));
    p.drawing.add_element(std::make_shared<LineElement>("", clash->id, 0, 0, 10, 10));
    // An element whose layer id is unknown is kept and lands on layer "0" with colour 7.
    p.drawing.add_element(std::make_shared<LineElement>("", "no-such-layer", 0, 0, 10, 10));
    CHECKED(doc, p);

    const std::vector<std::pair<std::string, int>> expected_layers = {
        {"0", 7},         {"BILD", 7},          {"RAHMEN", 1},  {"MESSUNGEN", 3}, {"REFERENZ", 30},
        {"TEXT", 7},      {"Z_Text", 1},        {"Obere_Fenster", 1}, {"Gravuren", 30}};
    // "Obere_Fenster" appears once, with the colour of the first layer that took the name. The
    // hidden layer is exported too, unlike in the cutting SVG.
    EXPECT_EQ(layers_of(doc), expected_layers);

    const auto lines = entities_of(doc, "LINE");
    ASSERT_EQ(lines.size(), 5u);
    // The fourth line shares the DXF layer "Obere_Fenster" but has colour 5 and not 1: the entity
    // carries the colour of its own drawing layer, so the two stay distinguishable.
    const std::pair<const char*, int> expected[5] = {
        {"Z_Text", 1}, {"Obere_Fenster", 1}, {"Gravuren", 30}, {"Obere_Fenster", 5}, {"0", 7}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i]["layer"], expected[i].first) << i;
        EXPECT_EQ(lines[i]["color"], expected[i].second) << i;
    }
}

TEST(DxfLayerName, BlanksReplacedAndReservedNamesPrefixed)
{
    // The reserved names are compared as a whole and without regard to case: "bild" gets the
    // prefix, "Referenz Linien" does not. Blanks are replaced and not trimmed, so "Rahmen "
    // becomes "Rahmen_", which no longer collides. An empty name becomes "_", since a layer needs
    // a name.
    const std::pair<std::string, std::string> cases[] = {
        {"Text", "Z_Text"},         {"Obere Fenster", "Obere_Fenster"}, {"bild", "Z_bild"},
        {"Messungen", "Z_Messungen"}, {"Referenz Linien", "Referenz_Linien"}, {"Rahmen ", "Rahmen_"},
        {" text", "_text"},         {"Fenster 1/2: alt", "Fenster_1_2__alt"}, {"", "_"},
        {"Öffnungen", "Öffnungen"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(_dxf_layer_name(name), expected) << name;
}

TEST(DxfColor, NearestAciFirstOfEqualDistanceWins)
{
    // Black gives 8, the dark grey, as 7 stands for white here. A missing or doubled "#" is
    // accepted and digits after the sixth are ignored, while too few or invalid digits fall back
    // to 7.
    const std::pair<std::string, int> cases[] = {
        {"#FF0000", 1},   {"#FE0101", 1},   {"#ffff00", 2},  {"#00FF00", 3}, {"#00FFFF", 4},
        {"#0000FF", 5},   {"#FF00FF", 6},   {"#FFFFFF", 7},  {"#808080", 8}, {"#C0C0C0", 9},
        {"#0080FF", 130}, {"#FF8000", 30},  {"#80FF00", 50}, {"#000000", 8}, {"##FF0000", 1},
        {"FF0000", 1},    {"#FF000080", 1}, {"#F00", 7},     {"", 7},        {"#GG0000", 7},
    };
    for (const auto& [color, aci] : cases)
        EXPECT_EQ(_hex_to_aci(color), aci) << color;
}

// Every element type on a facade of 600 × 400 pixels at 100 px/m, so that
// X = 10 x and Y = 10 (400 − y).
TEST_F(DxfExport, EveryElementTypeMapped)
{
    Project p = facade();
    p.drawing = DrawingModel();
    const LayerPtr layer = p.drawing.add_layer("Fassade", "#808080");
    const std::string id = layer->id;
    p.drawing.add_element(std::make_shared<LineElement>("", id, 10, 20, 30, 40));
    p.drawing.add_element(std::make_shared<RectangleElement>("", id, 200, 300, 100, 50));  // corners in any order
    p.drawing.add_element(std::make_shared<PolygonElement>("", id, PointList{{1, 2}}));  // too short: left out
    // Two points are enough for a polygon to be drawn, as a closed polyline with two vertices.
    p.drawing.add_element(std::make_shared<PolygonElement>("", id, PointList{{0, 0}, {10, 0}}));
    p.drawing.add_element(std::make_shared<PolygonElement>("", id, PointList{{0, 0}, {10, 0}, {10, 10}}));
    p.drawing.add_element(std::make_shared<CircleElement>("", id, 300, 200, 25));
    p.drawing.add_element(std::make_shared<ArcElement>("", id, 300, 200, 50, 0.0, 90.0));
    p.drawing.add_element(std::make_shared<ArcElement>("", id, 300, 200, 50, 0.0, -90.0));  // clockwise
    p.drawing.add_element(std::make_shared<ArcElement>("", id, 300, 200, 50, 30.0, 360));
    // A segment is its end point and a bulge, which is 0 when left out; the path itself starts at
    // (0, 0).
    p.drawing.add_element(std::make_shared<PathElement>(
        "", id, 0, 0, std::vector<PathSegment>{{10, 0, 0.5}, {10, 10}, {0, 10, -1.0}}, false));
    // A path without segments has nothing to draw and adds no polyline, which is why four are
    // expected further down.
    p.drawing.add_element(std::make_shared<PathElement>("", id, 5, 5, std::vector<PathSegment>{}, true));
    CHECKED(doc, p);

    for (const Json& e : doc["entities"]) {
        if (e["layer"] == "Fassade") {
            EXPECT_EQ(e["color"], 8) << e.dump();
        }
    }

    const auto lines = entities_of(doc, "LINE", "Fassade");
    ASSERT_EQ(lines.size(), 1u);
    expect_point(lines[0]["start"], 100, 3800);
    expect_point(lines[0]["end"], 300, 3600);

    const auto polylines = entities_of(doc, "LWPOLYLINE", "Fassade");
    ASSERT_EQ(polylines.size(), 4u);  // rectangle, two polygons, one path
    const Json& rect = polylines[0]["points"];
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_TRUE(polylines[0]["closed"].get<bool>());
    // Counter-clockwise from the lower left, whichever corners the element was given: (100, 300)
    // px becomes (1000, 1000) and (200, 50) px becomes (2000, 3500).
    const double rect_corners[4][2] = {{1000, 1000}, {2000, 1000}, {2000, 3500}, {1000, 3500}};
    for (int i = 0; i < 4; ++i)
        expect_point(rect[i], rect_corners[i][0], rect_corners[i][1]);
    EXPECT_EQ(polylines[1]["points"].size(), 2u);
    EXPECT_TRUE(polylines[1]["closed"].get<bool>());
    EXPECT_EQ(polylines[2]["points"].size(), 3u);

    const Json& path = polylines[3];
    EXPECT_FALSE(path["closed"].get<bool>());
    ASSERT_EQ(path["points"].size(), 4u);
    // DXF keeps a bulge at the vertex where its segment starts, so 0.5 stands at the first vertex
    // although the element stores it with the end point (10, 0). The last vertex of the open path
    // has none.
    const double path_points[4][3] = {{0, 4000, 0.5}, {100, 4000, 0.0}, {100, 3900, -1.0}, {0, 3900, 0.0}};
    for (int i = 0; i < 4; ++i) {
        const Json& v = path["points"][i];  // x, y, start width, end width, bulge
        expect_point(v, path_points[i][0], path_points[i][1]);
        EXPECT_EQ(v[2].get<double>(), 0.0);
        EXPECT_EQ(v[3].get<double>(), 0.0);
        EXPECT_EQ(v[4].get<double>(), path_points[i][2]) << i;
    }
    // Bulge 0.5 from (0, 0) to (10, 0) has its apex below the chord on screen
    // (y = 2.5); in the upright DXF it lies below as well.
    ASSERT_EQ(path["apexes"].size(), 2u);
    // The height of the arc is bulge times half the chord: 0.5 · 5 px = 2.5 px, so Y = 10 · (400 −
    // 2.5) = 3975.
    expect_point(path["apexes"][0]["apex"], 50, 3975, 1e-9);
    // Bulge −1 from (10, 10) to (0, 10): on screen the half circle hangs below
    // (y = 15), so in the DXF its apex is at Y = 10 · (400 − 15).
    expect_point(path["apexes"][1]["apex"], 50, 3850, 1e-9);

    const auto circles = entities_of(doc, "CIRCLE", "Fassade");
    ASSERT_EQ(circles.size(), 1u);
    expect_point(circles[0]["center"], 3000, 2000);
    EXPECT_DOUBLE_EQ(circles[0]["radius"].get<double>(), 250.0);

    const auto arcs = entities_of(doc, "ARC", "Fassade");
    ASSERT_EQ(arcs.size(), 3u);
    // 0° to 90° counter-clockwise on screen is the upper-right quarter.
    EXPECT_DOUBLE_EQ(arcs[0]["start_angle"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(arcs[0]["end_angle"].get<double>(), 90.0);
    EXPECT_DOUBLE_EQ(arcs[0]["radius"].get<double>(), 500.0);
    // The middle of a quarter circle lies at 45°, so it is 500 · √0.5 ≈ 353.55 away from the
    // centre in X and in Y. A DXF arc runs counter-clockwise from start to end, so a clockwise
    // element with its angles left unswapped would show its middle on the wrong side.
    const double q = 500.0 * std::sqrt(0.5);
    expect_point(arcs[0]["mid"], 3000 + q, 2000 + q, 1e-6);
    // 0° clockwise by 90° on screen is the lower-right quarter.
    expect_point(arcs[1]["mid"], 3000 + q, 2000 - q, 1e-6);
    // A span of 360 is the full circle.
    EXPECT_NEAR(arcs[2]["end_angle"].get<double>() - arcs[2]["start_angle"].get<double>(), 360.0, 1e-9);
}

TEST_F(DxfExport, RoundArchWindowKeepsItsArchOnTop)
{
    Project p = facade();
    p.drawing = DrawingModel();
    const LayerPtr layer = p.drawing.add_layer("Fenster", "#0080FF");
    p.drawing.add_element(create_rundbogen_fenster(layer->id, 100, 100, 200, 300));
    p.drawing.add_element(create_spitzbogen_fenster(layer->id, 300, 100, 400, 300));
    CHECKED(doc, p);

    const auto polylines = entities_of(doc, "LWPOLYLINE", "Fenster");
    ASSERT_EQ(polylines.size(), 2u);
    const Json& round = polylines[0];
    EXPECT_EQ(round["color"], 130);
    EXPECT_TRUE(round["closed"].get<bool>());
    // Two lower corners and the two springing points; the arch itself is only the bulge at the
    // third vertex, and the fourth closes straight down the left side.
    ASSERT_EQ(round["points"].size(), 4u);
    // Springing at y = 150 (Y = 2500); bulge +1 from the right to the left end.
    EXPECT_EQ(round["points"][2][4].get<double>(), 1.0);
    EXPECT_EQ(round["points"][3][4].get<double>(), 0.0);
    ASSERT_EQ(round["apexes"].size(), 1u);
    expect_point(round["apexes"][0]["apex"], 1500, 3000, 1e-9);  // the top of the box, y = 100

    // The pointed arch: both arcs bend outwards, each apex above its chord.
    const Json& pointed = polylines[1];
    ASSERT_EQ(pointed["apexes"].size(), 2u);
    // The box reaches from 300 to 400 px, so its middle is X = 3500. The apexes lie 450 to either
    // side of it at the same height, mirror images of each other and still within the half width
    // of 500.
    expect_point(pointed["apexes"][0]["apex"], 3500 + 450, 2200 + 525, 1e-6);
    expect_point(pointed["apexes"][1]["apex"], 3500 - 450, 2200 + 525, 1e-6);
}

TEST(DxfExportInput, RefusesProjectWithoutImageOrCalibration)
{
    // Each project lacks just one thing, the first the calibration and the second the image, so
    // either gap alone must be refused.
    Project uncalibrated = facade();
    uncalibrated.pixels_per_meter = 0.0;
    EXPECT_THROW(build_project_dxf(uncalibrated, "/tmp/x.png"), std::invalid_argument);
    Project no_image;
    no_image.pixels_per_meter = 100.0;
    EXPECT_THROW(build_project_dxf(no_image, "/tmp/x.png"), std::invalid_argument);
}

TEST(DxfWriter, LayerNamesUniqueCaseInsensitiveAndValid)
{
    dxf::Document doc;
    // `add_layer` tells by its result whether the name was taken. Refused are a name that differs
    // only in case, umlauts included, the built-in "0", a name with a slash and an empty one.
    EXPECT_TRUE(doc.add_layer("Öffnungen", 5));
    EXPECT_FALSE(doc.add_layer("ÖFFNUNGEN", 1));
    EXPECT_FALSE(doc.add_layer("0"));
    EXPECT_FALSE(doc.add_layer("a/b"));
    EXPECT_FALSE(doc.add_layer(""));
    EXPECT_TRUE(doc.has_layer("öffnungen"));
    // A refused name must not leave a layer behind.
    EXPECT_FALSE(doc.has_layer("a/b"));
}

TEST(DxfWriter, NumbersIgnoreLocaleAndTextsStayOnOneLine)
{
    dxf::Document doc;
    doc.add_line(0.1, 1e-7, 12345.5, 2.0 / 3.0);
    // DXF pairs a line with a group code with one line of value, so a line break inside a text
    // would shift all that follows. It is written as a blank.
    doc.add_text("zwei\nZeilen", 0, 0, 2.5);
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied, because the string returned by `setlocale` may be overwritten by the next call.
    const std::string saved = old ? old : "C";
    // The German locale has a decimal comma, which would show up in the output if numbers were
    // formatted by locale.
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // no effect where the locale is missing
    const std::string text = doc.to_string();
    // Restored before the checks, so that later tests in this process do not inherit the locale.
    std::setlocale(LC_ALL, saved.c_str());

    // Group codes 10 and 20 hold the start of the line, 11 and 21 its end. The digits are those
    // needed to read the same double back, hence 1e-07 and sixteen sixes.
    EXPECT_NE(text.find("\n 10\n0.1\n 20\n1e-07\n"), std::string::npos);
    EXPECT_NE(text.find("\n 11\n12345.5\n 21\n0.6666666666666666\n"), std::string::npos);
    EXPECT_NE(text.find("\n  1\nzwei Zeilen\n"), std::string::npos);
    // The end marker is 8 characters long, so finding it at size − 8 means that nothing follows
    // it.
    EXPECT_EQ(text.rfind("  0\nEOF\n"), text.size() - 8);
}

TEST(DxfWriter, HandseedLiesBeyondEveryHandle)
{
    dxf::Document doc;
    doc.add_layer("L", 3);
    doc.add_circle(1, 2, 3, {"L", 1});
    ASSERT_TRUE(doc.add_image("/tmp/a.png", 10, 20, 0, 0, 100, 200));
    // A width of zero pixels is refused, and the count of image definitions at the end shows that
    // the attempt left nothing in the document.
    EXPECT_FALSE(doc.add_image("/tmp/a.png", 0, 20, 0, 0, 100, 200));
    const std::string text = doc.to_string();
    const auto seed_at = text.find("$HANDSEED\n  5\n");
    ASSERT_NE(seed_at, std::string::npos);
    const auto seed_end = text.find('\n', seed_at + 14);
    // Handles are hexadecimal. The offset 14 is the length of the searched text, "$HANDSEED" with
    // its line end and the line for group code 5.
    const unsigned seed = std::stoul(text.substr(seed_at + 14, seed_end - seed_at - 14), nullptr, 16);
    unsigned highest = 0;
    // Handles stand under group code 5 or 105. Both patterns are five characters long, so the
    // value starts at `pos + 5` in either case.
    for (const char* code : {"\n  5\n", "\n105\n"})
        for (auto pos = text.find(code); pos != std::string::npos; pos = text.find(code, pos + 1)) {
            // The seed is itself written under code 5: the match begins at the line end after the
            // nine characters of "$HANDSEED". Counting it would make the seed its own highest
            // handle and the check below would fail.
            if (pos == seed_at + 9)
                continue;  // the seed itself
            const auto end = text.find('\n', pos + 5);
            highest = std::max(highest, static_cast<unsigned>(std::stoul(text.substr(pos + 5, end - pos - 5),
                                                                          nullptr, 16)));
        }
    // A program that edits the drawing takes new handles from the seed on, so a seed at or below a
    // used handle would lead to duplicates.
    EXPECT_GT(seed, highest);

    // Comes last, so that the handle check above also runs where ezdxf is missing.
    const CheckResult result = check_dxf(text);
    if (!result.available)
        GTEST_SKIP() << result.skip_reason;
    EXPECT_TRUE(result.doc["ok"].get<bool>()) << result.doc["problems"].dump();
    EXPECT_EQ(result.doc["image_defs"], 1);
}

}  // namespace
}  // namespace trevanox
