/*
 * Checks the cutting template that `cutting_svg_document` makes from a project, by pulling the
 * path data out of the SVG text and comparing it in millimetres. The tests start from a blank
 * facade of known size, put elements on its layers and compare page size, layer groups and path
 * commands with values worked out by hand. The last test goes through `Project::save` and the file
 * system, to show when the template is written and that the request survives loading.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/io/json_writer.h"
#include "core/io/paths.h"
#include "core/drawing/presets.h"
#include "core/project/project.h"
#include "core/io/svg_export.h"

using namespace trevanox;

namespace {

// 870 × 435 px at 100 px/m: a facade of 8.70 × 4.35 m, 100 × 50 mm at 1:87.
Project facade(int model_scale = 87)
{
    Project p;
    p.rectified_full = cv::Mat(435, 870, CV_8UC3, cv::Scalar(90, 90, 90));
    p.pixels_per_meter = 100.0;
    p.model_scale = model_scale;
    return p;
}

// The lookup result is dereferenced unchecked, so `name` must be a layer that the project's
// drawing already has.
std::string layer_id(const Project& p, const std::string& name)
{
    return p.drawing.get_layer_by_name(name)->id;
}

// The path data of every <path> element, in document order.
std::vector<std::string> path_data(const std::string& svg)
{
    std::vector<std::string> out;
    // The pattern contains `)"`, which would end a plain raw string, hence the `re` delimiter. A
    // path element with further attributes would not match and would be missing from the result.
    const std::regex path(R"re(<path d="([^"]*)"/>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

// The numbers of path data, without its command letters.
std::vector<double> numbers_of(const std::string& d)
{
    std::vector<double> values;
    std::istringstream in(d);
    std::string token;
    // Tokens are split at blanks and those that are not numbers are dropped: "M 0.0000 0.0000 L
    // 10.0000 0.0000" gives 0, 0, 10, 0.
    while (in >> token) {
        double v = 0;
        if (parse_double(token, v))
            values.push_back(v);
    }
    return values;
}

}  // namespace

TEST(CuttingSvg, PageIsTheModelSizeAndARectangleKeepsItsSizeAt87)
{
    Project p = facade();
    // 174 × 87 px = 1.74 × 0.87 m: 20 × 10 mm at 1:87.
    p.drawing.add_element(std::make_shared<RectangleElement>("", layer_id(p, "Fassade"), 274, 137, 100, 50));
    const std::string svg = cutting_svg_document(p);

    // The viewBox has the same numbers as the size in mm, so one user unit is one millimetre and
    // path coordinates can be read as millimetres.
    EXPECT_NE(svg.find(R"(width="100.0000mm" height="50.0000mm" viewBox="0 0 100.0000 50.0000")"),
              std::string::npos)
        << svg;
    const std::vector<std::string> paths = path_data(svg);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].back(), 'Z');
    const std::vector<double> v = numbers_of(paths[0]);
    ASSERT_EQ(v.size(), 8u);
    // Four corners as x, y pairs; the closing Z saves repeating the first. Taking minimum and
    // maximum keeps the check independent of the corner order.
    const auto [min_x, max_x] = std::minmax({v[0], v[2], v[4], v[6]});
    const auto [min_y, max_y] = std::minmax({v[1], v[3], v[5], v[7]});
    EXPECT_NEAR(max_x - min_x, 20.0, 0.01);
    EXPECT_NEAR(max_y - min_y, 10.0, 0.01);
    // The left edge at 100 px is 1 m, so 1000 / 87 = 11.49 mm on the model.
    EXPECT_NEAR(min_x, 100 / 100.0 * 1000 / 87, 0.01);

    // "1:-87" in a file loads as -87, which is no model scale: real size, as with 0 (found by fuzzing).
    p.model_scale = -87;
    const std::string negative = cutting_svg_document(p);
    p.model_scale = 0;
    EXPECT_EQ(negative, cutting_svg_document(p));
}

TEST(CuttingSvg, OneInkscapeLayerPerVisibleLayerWithNameAndColour)
{
    Project p = facade();
    p.drawing.get_layer_by_name("Gravuren")->visible = false;
    const LayerPtr named = p.drawing.add_layer("Tür & \"Tor\"", "#FF8000");
    p.drawing.add_element(std::make_shared<LineElement>("", named->id, 0, 0, 87, 0));
    p.drawing.add_element(std::make_shared<LineElement>("", layer_id(p, "Gravuren"), 0, 0, 10, 10));
    const std::string svg = cutting_svg_document(p);

    // Group 1 is the label, group 2 the id and group 3 the colour; `\s+` lets the tag continue on
    // a new line.
    const std::regex group(R"re(<g inkscape:groupmode="layer" inkscape:label="([^"]*)" id="([^"]*)")re"
                           R"re(\s+fill="none" stroke="([^"]*)" stroke-width="0.01">)re");
    std::vector<std::string> labels, colours;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), group); it != std::sregex_iterator(); ++it) {
        labels.push_back((*it)[1]);
        colours.push_back((*it)[3]);
    }
    // Labels follow the layer order, with the added layer last. `&` and the quotes must be escaped
    // inside an attribute, while umlauts stay as they are.
    EXPECT_EQ(labels, (std::vector<std::string>{"Fassade", "Öffnungen", "Tür &amp; &quot;Tor&quot;"}));
    EXPECT_EQ(colours.back(), "#FF8000");
    EXPECT_NE(svg.find(R"(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape")"), std::string::npos);
    // The hidden layer's line is left out; the visible one is 10 mm long.
    EXPECT_EQ(path_data(svg), (std::vector<std::string>{"M 0.0000 0.0000 L 10.0000 0.0000"}));
}

TEST(CuttingSvg, ArcsAreTrueArcsOnTheSideSeenOnScreen)
{
    // Anisotropic: 100 px/m across, 50 px/m up; real size (1 px = 10 × 20 mm).
    Project p = facade(0);
    p.calibration_mode = CALIBRATION_ANISOTROPIC;
    p.pixels_per_meter_v = 50.0;
    const std::string layer = layer_id(p, "Fassade");
    // Expected values are x · 10 and y · 20: the centre (10, 10) becomes (100, 200) and radius 5
    // becomes the half axes 50 and 100. The circle takes two half arcs, because an SVG arc whose
    // end equals its start is not drawn.
    const struct {
        ElementPtr element;
        std::string expected;
    } cases[] = {
        // A quarter from 0° to 90° counter-clockwise on screen: from the right
        // end up to the top, SVG sweep 0.
        {std::make_shared<ArcElement>("", layer, 10, 10, 5, 0, 90),
         "M 150.0000 200.0000 A 50.0000 100.0000 0 0 0 100.0000 100.0000"},
        // Clockwise three quarters: large arc, sweep 1.
        {std::make_shared<ArcElement>("", layer, 10, 10, 5, 0, -270),
         "M 150.0000 200.0000 A 50.0000 100.0000 0 1 1 100.0000 100.0000"},
        {std::make_shared<CircleElement>("", layer, 10, 10, 5),
         "M 150.0000 200.0000 A 50.0000 100.0000 0 1 0 50.0000 200.0000 "
         "A 50.0000 100.0000 0 1 0 150.0000 200.0000 Z"},
        // Round arch over a 20 × 30 px box: the half circle from the right
        // spring point over the top to the left one, counter-clockwise.
        {create_rundbogen_fenster(layer, 0, 0, 20, 30),
         "M 0.0000 600.0000 L 200.0000 600.0000 L 200.0000 200.0000 A 100.0000 200.0000 0 0 0 0.0000 200.0000 Z"},
    };
    // A fresh project per case keeps it to one path. The element was built with a layer id from
    // `p`, so it is moved to the layer of `q` before it is added.
    for (const auto& c : cases) {
        Project q = facade(0);
        q.calibration_mode = CALIBRATION_ANISOTROPIC;
        q.pixels_per_meter_v = 50.0;
        c.element->layer_id = layer_id(q, "Fassade");
        q.drawing.add_element(c.element);
        const std::vector<std::string> paths = path_data(cutting_svg_document(q));
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0], c.expected) << c.element->element_type();
    }
}

TEST(CuttingSvg, WrittenOnRequestBesideTheImageAndRemembered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = absolute_path(dir.path().toStdString());
    const std::string image = QDir(QString::fromStdString(root)).filePath("haus_rectified.png").toStdString();
    const std::string drawing_svg = QDir(QString::fromStdString(root)).filePath("haus_rectified_zeichnung.svg").toStdString();
    EXPECT_EQ(cutting_svg_path(image), drawing_svg);

    Project p = facade();
    ASSERT_TRUE(p.save(image).ok());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(drawing_svg)));
    // While the option is off its key is left out of the project data altogether.
    EXPECT_FALSE(p._project_dict(image).contains("export_drawing_svg"));

    p.export_drawing_svg = true;
    ASSERT_TRUE(p.save(image).ok());
    QFile file(QString::fromStdString(drawing_svg));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file must equal the document built in memory, byte for byte.
    EXPECT_EQ(file.readAll().toStdString(), cutting_svg_document(p));
    EXPECT_TRUE(Project::load(with_extension(image, ".json")).export_drawing_svg);

    // Uncalibrated: no millimetres, so no cutting template; the save still succeeds.
    Project uncalibrated = facade();
    uncalibrated.pixels_per_meter = 0;
    uncalibrated.export_drawing_svg = true;
    // Called directly, the export throws; `save` does not pass that on as a failure and leaves no
    // file behind.
    EXPECT_THROW(cutting_svg_document(uncalibrated), WriteError);
    const std::string other = QDir(QString::fromStdString(root)).filePath("u.png").toStdString();
    ASSERT_TRUE(uncalibrated.save(other).ok());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(cutting_svg_path(other))));
}
