#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <limits>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "core/format.h"
#include "core/io/json_values.h"
#include "core/io/json_writer.h"
#include "core/io/paths.h"
#include "core/project/project.h"
#include "support/text_files.h"

using namespace trevanox;
using trevanox::testing::read_text;
using trevanox::testing::write_text;

namespace {

bool exists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

// A temporary folder named by its resolved path, as the project files record it.
struct Folder {
    QTemporaryDir dir;
    std::string root = absolute_path(dir.path().toStdString());
    std::string path(const std::string& name) const { return QDir(QString::fromStdString(root)).filePath(QString::fromStdString(name)).toStdString(); }
    QStringList entries() const { return QDir(QString::fromStdString(root)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
};

cv::Mat gradient(int w, int h)
{
    cv::Mat image(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 7), uchar(y * 11), uchar((x + y) * 3));
    return image;
}

bool same_image(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

Project calibrated(int w = 60, int h = 40, double ppm = 100.0)
{
    Project p;
    p.rectified_full = gradient(w, h);
    p.pixels_per_meter = ppm;
    p.reference_length_m = 2.0;
    p.reference_points = {{Num(1), Num(2)}, {Num(51), Num(2)}};
    return p;
}

Json parsed(const std::string& path)
{
    return Json::parse(read_text(path));
}

// The project whose file is tests/data/golden_project.json: anisotropic
// calibration, cropped, two measurements, a model scale and every element
// type, with names outside ASCII and numbers of both kinds.
Project golden_project(const Folder& folder)
{
    Project p;
    const std::string source = folder.path("facade.png");
    EXPECT_TRUE(cv::imwrite(source, gradient(16, 12)));
    p.source_image_path = source;
    p.source_image = cv::imread(source);
    p.corners = {{Num(412), Num(88)}, {Num(95), Num(102)}, {Num(88), Num(610.5)}, {Num(420), Num(598)}};
    p.rectified_full = gradient(50, 30);
    p.crop_rect = CropRect{Num(10), Num(5), Num(40), Num(25)};
    p.rectified_cropped = p.rectified_full(cv::Rect(10, 5, 30, 20)).clone();
    p.calibration_mode = CALIBRATION_ANISOTROPIC;
    p.pixels_per_meter = 12.5;
    p.reference_length_m = 2.5;
    p.reference_points = {{Num(2), Num(3)}, {Num(27), Num(3)}};
    p.pixels_per_meter_v = 9.75;
    p.reference_length_m_v = 1.75;
    p.reference_points_v = {{Num(5), Num(1)}, {Num(5.5), Num(18.25)}};
    p.add_measurement("Fenster \"A\" – Öffnung", {{Num(2), Num(4)}, {Num(26), Num(15)}}, p.pixels_per_meter,
                      p.pixels_per_meter_v);
    p.add_measurement("Sockel", {{Num(0.5), Num(19.25)}, {Num(29.75), Num(19.25)}}, p.pixels_per_meter);
    p.model_scale = 87;
    p.export_dxf = true;

    p.drawing = DrawingModel();
    for (const char* layer : {
             R"({"id": "layer-fassade", "name": "Fassade", "color": "#808080", "visible": true, "locked": false})",
             R"({"id": "layer-oeffnungen", "name": "Öffnungen", "color": "#0080FF", "visible": false, "locked": true})",
         })
        p.drawing.layers.push_back(std::make_shared<Layer>(Layer::from_dict(Json::parse(layer))));
    for (const char* element : {
             R"({"type": "line", "id": "el-line", "layer_id": "layer-fassade", "x1": 0, "y1": 0, "x2": 30.5, "y2": 20})",
             R"({"type": "rectangle", "id": "el-rect", "layer_id": "layer-oeffnungen", "x1": 3, "y1": 4, "x2": 12, "y2": 16})",
             R"({"type": "polygon", "id": "el-poly", "layer_id": "layer-fassade", "points": [[1, 1], [5.25, 1], [3, 7]]})",
             R"({"type": "circle", "id": "el-circle", "layer_id": "layer-fassade", "cx": 15, "cy": 10, "radius": 4.5})",
             R"({"type": "arc", "id": "el-arc", "layer_id": "layer-oeffnungen", "cx": 20, "cy": 8, "radius": 3.0,
                 "start_angle": 0.0, "span_angle": 360})",
             R"({"type": "path", "id": "el-path", "layer_id": "missing-layer", "start_x": 18, "start_y": 16,
                 "segments": [[26, 16], [26, 12, 0.4142135623730951], [18, 12]], "closed": false})",
         })
        p.drawing.add_element(DrawingElement::from_dict(Json::parse(element)));
    p.is_modified = true;
    return p;
}

// The golden text with the folder of this run in place of @DIR@.
std::string expected_golden_text(const Folder& folder)
{
    std::string text = read_text(std::string(TREVANOX_TEST_DATA) + "/golden_project.json");
    std::string dir = write_json(Json(folder.root));
    dir = dir.substr(1, dir.size() - 2);  // JSON-escaped, without quotes
    for (std::size_t at = text.find("@DIR@"); at != std::string::npos; at = text.find("@DIR@", at + dir.size()))
        text.replace(at, 5, dir);
    if (std::string(TEXT_LINE_END) != "\n") {
        std::string converted;
        for (char c : text)
            converted += c == '\n' ? std::string(TEXT_LINE_END) : std::string(1, c);
        text = converted;
    }
    return text;
}

void expect_same_points(const PointList& a, const PointList& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(same_kind_and_value(a[i].x, b[i].x)) << what << "[" << i << "].x";
        EXPECT_TRUE(same_kind_and_value(a[i].y, b[i].y)) << what << "[" << i << "].y";
    }
}

void check_golden_round_trip()
{
    Folder folder;
    Project original = golden_project(folder);
    const std::string image_path = folder.path("facade_rectified.png");
    const std::string json_path = folder.path("facade_rectified.json");

    const SaveResult saved = original.save(image_path);
    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_FALSE(original.is_modified);
    EXPECT_EQ(original.rectified_image_path, image_path);
    const std::string text = read_text(json_path);
    EXPECT_EQ(text, expected_golden_text(folder));
    EXPECT_TRUE(same_image(cv::imread(image_path), original.rectified_cropped));
    EXPECT_TRUE(exists(folder.path("facade_rectified.svg")));

    Project loaded = Project::load(json_path);
    EXPECT_EQ(loaded.source_image_path, original.source_image_path);
    EXPECT_TRUE(same_image(loaded.source_image, original.source_image));
    EXPECT_EQ(loaded.rectified_image_path, image_path);
    EXPECT_TRUE(loaded.rectified_full.empty());
    EXPECT_TRUE(same_image(loaded.rectified_cropped, original.rectified_cropped));
    expect_same_points(loaded.corners, original.corners, "corners");
    ASSERT_TRUE(loaded.crop_rect.has_value());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(same_kind_and_value((*loaded.crop_rect)[i], (*original.crop_rect)[i])) << i;
    EXPECT_EQ(loaded.calibration_mode, CALIBRATION_ANISOTROPIC);
    EXPECT_EQ(loaded.pixels_per_meter, 12.5);
    EXPECT_EQ(loaded.pixels_per_meter_v, 9.75);
    EXPECT_EQ(loaded.reference_length_m, 2.5);
    EXPECT_EQ(loaded.reference_length_m_v, 1.75);
    expect_same_points(loaded.reference_points, original.reference_points, "reference_points");
    expect_same_points(loaded.reference_points_v, original.reference_points_v, "reference_points_v");
    ASSERT_EQ(loaded.measurements.size(), 2u);
    EXPECT_EQ(loaded.measurements[0].label, "Fenster \"A\" – Öffnung");
    // Recomputed from the points and the scales read, not the rounded text.
    EXPECT_DOUBLE_EQ(loaded.measurements[0].dist_m, std::hypot(24 / 12.5, 11 / 9.75));
    EXPECT_EQ(loaded.measurements[1].dist_px, 29.25);
    EXPECT_EQ(loaded.model_scale, 87);
    EXPECT_TRUE(loaded.export_dxf);
    ASSERT_EQ(loaded.drawing.layers.size(), 2u);
    EXPECT_EQ(loaded.drawing.layers[1]->name, "Öffnungen");
    EXPECT_FALSE(loaded.drawing.layers[1]->visible);
    ASSERT_EQ(loaded.drawing.elements.size(), 6u);
    EXPECT_EQ(loaded.drawing.elements[5]->element_type(), "path");
    EXPECT_EQ(loaded.drawing.elements[5]->layer_id, "missing-layer");
    EXPECT_FALSE(loaded.transform_matrix.has_value());
    EXPECT_FALSE(loaded.is_modified);

    // Saving the loaded project again gives the same bytes.
    const SaveResult again = loaded.save(image_path);
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(read_text(json_path), text);
}

}  // namespace

TEST(ProjectFile, GoldenFileRoundTrip)
{
    check_golden_round_trip();
}

TEST(ProjectFile, GoldenFileRoundTripUnderGermanLocale)
{
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 not installed";
    check_golden_round_trip();
    std::setlocale(LC_ALL, "C");
}

TEST(ProjectFile, NothingToSaveWithoutActiveImage)
{
    Folder folder;
    Project p;
    p.pixels_per_meter = 100;
    p.is_modified = true;
    const SaveResult result = p.save(folder.path("x.png"));
    EXPECT_EQ(result.status, SaveStatus::NothingToSave);
    EXPECT_TRUE(p.is_modified);
    EXPECT_TRUE(folder.entries().isEmpty());
}

TEST(ProjectFile, UncalibratedWritesImageAndJsonOnly)
{
    Folder folder;
    Project p;
    p.rectified_full = gradient(8, 6);
    p.model_scale = 100;
    p.export_dxf = true;
    p.corners = {{Num(1), Num(1)}, {Num(2), Num(2)}};
    ASSERT_TRUE(p.save(folder.path("u.png")).ok());
    EXPECT_EQ(folder.entries(), QStringList({"u.json", "u.png"}));
    const Json d = parsed(folder.path("u.json"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : d.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "source_image_path", "rectified_image_path",
                                              "source_corners_original_px", "source_corners_ordered",
                                              "output_size_px", "is_cropped", "export_dxf", "drawing"}));
    EXPECT_EQ(d["source_corners_ordered"], Json::array());  // only four corners are ordered
    EXPECT_EQ(d["export_dxf"], true);
    EXPECT_EQ(d["source_image_path"], "");
    // A fresh project's drawing: the three default layers, no elements.
    EXPECT_EQ(d["drawing"]["layers"].size(), 3u);
    EXPECT_EQ(d["drawing"]["elements"], Json::array());
}

TEST(ProjectFile, CalibrationKeysFollowTheMode)
{
    Folder folder;
    // Anisotropic before the vertical step: the vertical scale is stored as
    // 0.0 and the height uses the horizontal scale.
    Project a = calibrated(60, 40, 100.0);
    a.calibration_mode = CALIBRATION_ANISOTROPIC;
    ASSERT_TRUE(a.save(folder.path("a.png")).ok());
    Json d = parsed(folder.path("a.json"));
    EXPECT_EQ(write_json(d["pixels_per_meter_v"]), "0.0");
    EXPECT_EQ(d["reference_points_v_px"], Json::array());
    EXPECT_EQ(d["facade_height_m"], 0.4);
    EXPECT_FALSE(d.contains("model_scale"));

    // Isotropic with leftovers of an earlier anisotropic calibration: none written.
    Project i = calibrated(60, 40, 100.0);
    i.pixels_per_meter_v = 50.0;
    i.reference_points_v = {{Num(1), Num(1)}, {Num(1), Num(9)}};
    i.model_scale = 50;
    ASSERT_TRUE(i.save(folder.path("i.png")).ok());
    d = parsed(folder.path("i.json"));
    EXPECT_FALSE(d.contains("pixels_per_meter_v"));
    EXPECT_FALSE(d.contains("reference_points_v_px"));
    EXPECT_EQ(d["facade_height_m"], 0.4);
    EXPECT_EQ(d["model_scale"], "1:50");
    EXPECT_EQ(d["model_width_mm"], 12.0);
    EXPECT_EQ(d["model_height_mm"], 8.0);
}

TEST(ProjectFile, HalfwayScaleIsStoredRoundedToEvenAndUsedAfterLoading)
{
    Folder folder;
    Project p = calibrated(60, 40, 12.125);  // exactly halfway between 12.12 and 12.13
    ASSERT_TRUE(p.save(folder.path("h.png")).ok());
    EXPECT_EQ(write_json(parsed(folder.path("h.json"))["pixels_per_meter"]), "12.12");
    const Project loaded = Project::load(folder.path("h.json"));
    EXPECT_EQ(loaded.pixels_per_meter, 12.12);
    ASSERT_TRUE(loaded.facade_size_m().has_value());
    EXPECT_EQ(loaded.facade_size_m()->first, 60 / 12.12);
}

// The file keeps the scales rounded to two decimals; reopened, the scales come
// from the reference points and lengths again, so every measurement shows the
// digits it showed when saved (735 px at 123.456 px/m is 5.954 m, at the
// rounded 123.46 px/m 5.953 m). A stored figure that is not the rounding of
// its reference (the golden file's) stands as stored.
TEST(ProjectFile, ReopenedMeasurementsKeepEveryShownDigit)
{
    for (const bool anisotropic : {false, true}) {
        SCOPED_TRACE(anisotropic ? "anisotropic" : "isotropic");
        Folder folder;
        Project p = calibrated(900, 500);
        p.reference_points = {{Num(10), Num(10)}, {Num(318.64), Num(10)}};
        p.reference_length_m = 2.5;
        p.pixels_per_meter = 308.64 / 2.5;
        if (anisotropic) {
            p.calibration_mode = CALIBRATION_ANISOTROPIC;
            p.reference_points_v = {{Num(20), Num(5)}, {Num(20), Num(176.3)}};
            p.reference_length_m_v = 1.9;
            p.pixels_per_meter_v = 171.3 / 1.9;
        }
        p.add_measurement("waagrecht", {{Num(0), Num(0)}, {Num(735), Num(0)}}, p.pixels_per_meter, p.ppm_v());
        p.add_measurement("senkrecht", {{Num(3), Num(0)}, {Num(3), Num(366)}}, p.pixels_per_meter, p.ppm_v());
        p.add_measurement("schräg", {{Num(1), Num(2)}, {Num(745.5), Num(399)}}, p.pixels_per_meter, p.ppm_v());
        ASSERT_TRUE(p.save(folder.path("m.png")).ok());
        const Json d = parsed(folder.path("m.json"));
        EXPECT_EQ(write_json(d["pixels_per_meter"]), "123.46");  // the file keeps its format
        if (anisotropic) {
            EXPECT_EQ(write_json(d["pixels_per_meter_v"]), "90.16");
        }

        const Project loaded = Project::load(folder.path("m.json"));
        EXPECT_EQ(loaded.pixels_per_meter, p.pixels_per_meter);
        EXPECT_EQ(loaded.ppm_v(), p.ppm_v());
        ASSERT_EQ(loaded.measurements.size(), p.measurements.size());
        for (std::size_t i = 0; i < p.measurements.size(); ++i) {
            EXPECT_EQ(loaded.measurements[i].dist_m, p.measurements[i].dist_m) << p.measurements[i].label;
            EXPECT_EQ(fixed(loaded.measurements[i].dist_m, 3), fixed(p.measurements[i].dist_m, 3));
        }
        EXPECT_EQ(fixed(loaded.measurements[0].dist_m, 3), "5.954");
        ASSERT_TRUE(loaded.facade_size_m());
        EXPECT_EQ(*loaded.facade_size_m(), *p.facade_size_m());
    }
}

TEST(ProjectFile, SavedPathsAreResolvedAndSiblingsShareTheStem)
{
    Folder folder;
    ASSERT_TRUE(QDir(QString::fromStdString(folder.root)).mkdir("real"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(folder.path("real")), QString::fromStdString(folder.path("link"))));
    Project p = calibrated();
    ASSERT_TRUE(p.save(folder.path("link") + "/../link/facade_rectified.png").ok());
    const std::string real = folder.path("real/facade_rectified.png");
    EXPECT_EQ(p.rectified_image_path, real);
    EXPECT_EQ(parsed(folder.path("real/facade_rectified.json"))["rectified_image_path"], real);
    EXPECT_TRUE(exists(folder.path("real/facade_rectified.svg")));

    const struct {
        const char* path;
        const char* json;
    } names[] = {
        {"a/b.png", "a/b.json"},       {"a/b", "a/b.json"},           {"a.d/b", "a.d/b.json"},
        {"a/.hidden", "a/.hidden.json"}, {"a/b.tar.gz", "a/b.tar.json"}, {"b.", "b.json"},
    };
    for (const auto& n : names)
        EXPECT_EQ(with_extension(n.path, ".json"), n.json) << n.path;
}

TEST(ProjectFile, FailedSavesAreReportedAndChangeNothing)
{
    Folder folder;
    write_text(folder.path("file.txt"), "x");
    const std::string cases[] = {
        "",
        folder.path("file.txt/sub/out.png"),  // a folder below a regular file
        folder.path("missing/out.png"),
        folder.path("out.xyz"),  // no image writer for this extension
        folder.path("out"),      // no extension at all
        folder.path("file.txt"),
    };
    for (const std::string& path : cases) {
        Project p = calibrated();
        p.is_modified = true;
        p.rectified_image_path = "/before.png";
        const SaveResult result = p.save(path);
        EXPECT_EQ(result.status, SaveStatus::Failed) << path;
        EXPECT_FALSE(result.error.empty()) << path;
        EXPECT_TRUE(p.is_modified) << path;
        EXPECT_EQ(p.rectified_image_path, "/before.png") << path;
    }
    EXPECT_EQ(folder.entries(), QStringList({"file.txt"}));
    EXPECT_EQ(read_text(folder.path("file.txt")), "x");
}

TEST(ProjectFile, FailedSaveKeepsThePreviousFiles)
{
    Folder folder;
    const std::string png = folder.path("f.png");
    Project p = calibrated();
    p.pixels_per_meter = 0;  // first save without calibration: image and JSON only
    ASSERT_TRUE(p.save(png).ok());
    const std::string old_png = read_text(png);
    const std::string old_json = read_text(folder.path("f.json"));

    // The SVG cannot be written (a folder is in its place): image and JSON stay as they were.
    ASSERT_TRUE(QDir(QString::fromStdString(folder.root)).mkdir("f.svg"));
    p.pixels_per_meter = 100;
    p.rectified_full = gradient(20, 10);
    p.is_modified = true;
    SaveResult result = p.save(png);
    EXPECT_EQ(result.status, SaveStatus::Failed);
    EXPECT_NE(result.error.find("f.svg"), std::string::npos) << result.error;
    EXPECT_EQ(read_text(png), old_png);
    EXPECT_EQ(read_text(folder.path("f.json")), old_json);
    EXPECT_TRUE(p.is_modified);

    // A value that is not finite fails before any file is touched and names the key.
    ASSERT_TRUE(QDir(QString::fromStdString(folder.root)).rmdir("f.svg"));
    p.pixels_per_meter = std::numeric_limits<double>::infinity();
    result = p.save(png);
    EXPECT_EQ(result.status, SaveStatus::Failed);
    EXPECT_NE(result.error.find("pixels_per_meter"), std::string::npos) << result.error;
    p.pixels_per_meter = 100;
    p.add_measurement("M", {{Num(0), Num(0)}, {Num(3), Num(4)}}, 100);
    p.measurements[0].dist_m = std::nan("");
    result = p.save(png);
    EXPECT_EQ(result.status, SaveStatus::Failed);
    EXPECT_NE(result.error.find("\"measurements\"[0]"), std::string::npos) << result.error;

    EXPECT_EQ(read_text(png), old_png);
    EXPECT_EQ(read_text(folder.path("f.json")), old_json);
    EXPECT_EQ(folder.entries(), QStringList({"f.json", "f.png"}));  // no temporary files left
}

TEST(ProjectFile, MalformedFilesGiveReadableErrors)
{
    Folder folder;
    const struct {
        const char* content;  // nullptr: no file at all
        const char* message_part;
    } cases[] = {
        {nullptr, "kann nicht gelesen werden"},
        {"", "kein gültiges JSON"},
        {"{\"a\": 1,,}", "kein gültiges JSON (Zeile 1, Spalte 9)"},
        {"{\n  \"a\": tru\n}", "Zeile 2"},
        {"{\"label\": \"\xC3\x28\"}", "kein gültiges JSON"},
        {"[1, 2]", "kein JSON-Objekt"},
        {"\"text\"", "kein JSON-Objekt"},
        {R"({"pixels_per_meter": "100"})", "\"pixels_per_meter\": Zahl erwartet, Text gefunden"},
        {R"({"rectified_image_path": 7})", "\"rectified_image_path\""},
        {R"({"source_image_path": []})", "\"source_image_path\""},
        {R"({"is_cropped": "yes"})", "\"is_cropped\""},
        {R"({"source_corners_original_px": 5})", "\"source_corners_original_px\""},
        {R"({"source_corners_original_px": [[1]]})", "\"source_corners_original_px\""},
        {R"({"source_corners_original_px": [[1, "2"]]})", "\"source_corners_original_px\""},
        {R"({"crop_rect_xywh": [1, 2, 3]})", "\"crop_rect_xywh\""},
        {R"({"crop_rect_xywh": "0 0 10 10"})", "\"crop_rect_xywh\""},
        {R"({"crop_rect_xywh": [1, 2, 3, null]})", "\"crop_rect_xywh\""},
        {R"({"pixels_per_meter": 100, "reference_points_px": "a"})", "\"reference_points_px\""},
        {R"({"pixels_per_meter": 100, "reference_length_m": "2"})", "\"reference_length_m\""},
        {R"({"pixels_per_meter": 100, "calibration_mode": "schief"})", "\"calibration_mode\""},
        {R"({"pixels_per_meter": 100, "calibration_mode": "anisotropic", "pixels_per_meter_v": [1]})",
         "\"pixels_per_meter_v\""},
        {R"({"measurements": {}})", "\"measurements\""},
        {R"({"measurements": [{"label": "a"}, 5]})", "\"measurements\"[1]"},
        {R"({"measurements": [{"points": [[0, 0], "x"]}]})", "\"measurements\"[0]"},
        {R"({"model_scale": ["1:5"]})", "\"model_scale\""},
        {R"({"export_dxf": 1})", "\"export_dxf\""},
        {R"({"drawing": 5})", "\"drawing\""},
        {R"({"drawing": {"layers": 3}})", "\"drawing\""},
        {R"({"drawing": {"elements": [{"type": "line", "x1": "a"}]}})", "\"drawing\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = folder.path("case" + std::to_string(n++) + ".json");
        if (c.content)
            write_text(path, c.content);
        try {
            Project::load(path);
            ADD_FAILURE() << "loaded: " << (c.content ? c.content : "<no file>");
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos)
                << "content: " << (c.content ? c.content : "<no file>") << "\nmessage: " << e.what();
        }
    }
    EXPECT_THROW(Project::load(folder.root), FormatError);  // a folder
}

TEST(ProjectFile, MissingKeysTakeDefaults)
{
    Folder folder;
    // Calibration keys of any kind are ignored without a positive scale.
    write_text(folder.path("d.json"),
               R"({"pixels_per_meter": 0, "reference_points_px": "junk", "calibration_mode": 5, "model_scale": 160})");
    const Project p = Project::load(folder.path("d.json"));
    EXPECT_EQ(p.pixels_per_meter, 0.0);
    EXPECT_TRUE(p.reference_points.empty());
    EXPECT_EQ(p.calibration_mode, CALIBRATION_ISOTROPIC);
    EXPECT_EQ(p.model_scale, 0);
    EXPECT_TRUE(p.corners.empty());
    EXPECT_FALSE(p.crop_rect.has_value());
    EXPECT_TRUE(p.measurements.empty());
    EXPECT_FALSE(p.export_dxf);
    EXPECT_TRUE(p.source_image_path.empty());
    EXPECT_TRUE(p.rectified_image_path.empty());
    EXPECT_FALSE(p.has_active_image());
    ASSERT_EQ(p.drawing.layers.size(), 3u);  // a fresh default drawing
    EXPECT_EQ(p.drawing.layers[0]->name, "Fassade");
    EXPECT_FALSE(p.is_modified);

    // Anisotropic keys are read only in anisotropic mode.
    write_text(folder.path("c.json"), R"({"pixels_per_meter": 50, "pixels_per_meter_v": 20, "model_scale": "1:160"})");
    const Project c = Project::load(folder.path("c.json"));
    EXPECT_EQ(c.pixels_per_meter, 50.0);
    EXPECT_EQ(c.pixels_per_meter_v, 0.0);
    EXPECT_EQ(c.reference_length_m, 0.0);
    EXPECT_EQ(c.model_scale, 160);
    EXPECT_TRUE(c.is_calibrated());
    EXPECT_FALSE(c.facade_size_m().has_value());  // calibrated, but no image
}

// Stored distances that no longer fit the scale (another program, an older
// version, hand editing) follow the points and the scale on loading.
TEST(ProjectFile, MeasurementsFollowTheLoadedScale)
{
    Folder folder;
    write_text(folder.path("m.json"), R"({"pixels_per_meter": 50.0, "measurements": [
        {"label": "a", "points": [[0, 0], [100, 0]], "dist_px": 1.0, "dist_m": 9.0, "dist_cm": 900.0},
        {"label": "b", "points": [[0, 0]], "dist_px": 1.0, "dist_m": 9.0, "dist_cm": 900.0}]})");
    const Project p = Project::load(folder.path("m.json"));
    ASSERT_EQ(p.measurements.size(), 2u);
    EXPECT_EQ(p.measurements[0].dist_px, 100.0);
    EXPECT_EQ(p.measurements[0].dist_m, 2.0);
    EXPECT_EQ(p.measurements[0].dist_cm, 200.0);
    EXPECT_EQ(p.measurements[1].dist_m, 9.0);  // no second point: nothing to measure, kept as read

    // Without a calibration the metres cannot follow anything and stay.
    write_text(folder.path("u.json"), R"({"measurements": [
        {"label": "a", "points": [[0, 0], [100, 0]], "dist_px": 1.0, "dist_m": 9.0, "dist_cm": 900.0}]})");
    const Project u = Project::load(folder.path("u.json"));
    EXPECT_EQ(u.measurements[0].dist_px, 100.0);
    EXPECT_EQ(u.measurements[0].dist_m, 9.0);
}

// Integers beyond the exact range of a double: kept as the same double when
// it holds them exactly, refused with the member named when it does not;
// never wrapped on writing.
TEST(ProjectFile, HugeIntegersKeepTheirValueOrAreRefused)
{
    // Integers beyond the exact range of a double keep their value as doubles
    // and are written back as such, never wrapped by a cast to 64 bits.
    const struct {
        const char* text;
        bool integer;
        double value;
    } numbers[] = {
        {"10000000000000000000", false, 1e19},
        {"-9223372036854775808", false, -9223372036854775808.0},
        {"9007199254740992", true, 9007199254740992.0},  // 2^53 is still exact
        {"-3", true, -3.0},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        const Num num = num_from_json(Json::parse(n.text), "\"v\"");
        EXPECT_EQ(num.is_integer(), n.integer);
        EXPECT_EQ(double(num), n.value);
        const Json written = to_json(num);
        EXPECT_EQ(written.is_number_integer(), n.integer);
        EXPECT_EQ(written.get<double>(), n.value);
    }

    // Drawing coordinates that large are refused by name, not wrapped.
    Folder folder;
    write_text(folder.path("big.json"), R"({"drawing": {"layers": [], "elements": [
        {"type": "line", "id": "a", "layer_id": "l", "x1": 10000000000000000000, "y1": 0, "x2": 1, "y2": 2}]}})");
    try {
        Project::load(folder.path("big.json"));
        ADD_FAILURE() << "a coordinate of 1e19 was accepted";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("\"x1\""), std::string::npos) << e.what();
    }

    for (const char* number : {"9007199254740993", "-9007199254740993", "18446744073709551615"}) {
        write_text(folder.path("odd.json"), std::string(R"({"crop_rect_xywh": [0, 0, )") + number + ", 5]}");
        try {
            Project::load(folder.path("odd.json"));
            ADD_FAILURE() << number << " was accepted";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find("\"crop_rect_xywh\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(number), std::string::npos) << e.what();
        }
    }
}

TEST(ProjectFile, RectifiedImageLookup)
{
    Folder folder;
    const cv::Mat image = gradient(12, 8);
    QDir root(QString::fromStdString(folder.root));

    // Saved in one folder, then the folder moved: the stored absolute path is
    // gone, and the files of the same names beside the JSON stand in.
    ASSERT_TRUE(root.mkdir("before"));
    Project saved;
    saved.rectified_full = image;
    saved.source_image_path = folder.path("before/house.png");
    ASSERT_TRUE(cv::imwrite(saved.source_image_path, image));
    ASSERT_TRUE(saved.save(folder.path("before/p.png")).ok());
    ASSERT_TRUE(root.rename("before", "after"));
    LoadReport report;
    Project moved = Project::load(folder.path("after/p.json"), &report);
    EXPECT_TRUE(same_image(moved.rectified_full, image));
    EXPECT_EQ(moved.rectified_image_path, folder.path("after/p.png"));
    EXPECT_EQ(report.rectified_found, folder.path("after/p.png"));
    EXPECT_TRUE(same_image(moved.source_image, image));
    EXPECT_EQ(moved.source_image_path, folder.path("after/house.png"));
    EXPECT_EQ(report.source_found, folder.path("after/house.png"));
    EXPECT_TRUE(report.rectified_missing.empty() && report.source_missing.empty());

    // Renamed files: the PNG of the JSON's stem, then the photograph's
    // "{stem}_rectified.png"; a Windows path gives its file name too; nothing
    // found is reported and leaves the image absent.
    const struct {
        const char* stored;
        const char* beside;  // the only PNG beside the JSON, or empty
    } renamed[] = {
        {"/gone/x.png", "after/p.png"},
        {"/gone/x.png", "after/house_rectified.png"},
        {"C:\\Fotos\\x.png", "after/x.png"},
        {"/gone/x.png", ""},
    };
    for (const auto& c : renamed) {
        for (const char* name : {"after/p.png", "after/house_rectified.png", "after/x.png"})
            QFile::remove(QString::fromStdString(folder.path(name)));
        if (*c.beside) {
            ASSERT_TRUE(cv::imwrite(folder.path(c.beside), image));
        }
        Json d = Json::object();
        d["source_image_path"] = "/gone/house.jpg";
        d["rectified_image_path"] = c.stored;
        write_text(folder.path("after/p.json"), write_json(d));
        LoadReport r;
        const Project p = Project::load(folder.path("after/p.json"), &r);
        if (*c.beside) {
            EXPECT_TRUE(same_image(p.rectified_full, image)) << c.beside;
            EXPECT_EQ(r.rectified_found, folder.path(c.beside));
        } else {
            EXPECT_FALSE(p.has_active_image());
            EXPECT_EQ(r.rectified_missing, c.stored);
        }
        EXPECT_EQ(r.source_missing, "/gone/house.jpg");
        EXPECT_TRUE(p.source_image_path.empty());
    }

    // Key missing or empty: the PNG beside the JSON.
    ASSERT_TRUE(cv::imwrite(folder.path("beside.png"), image));
    for (const char* content : {R"({})", R"({"rectified_image_path": ""})"}) {
        write_text(folder.path("beside.json"), content);
        const Project p = Project::load(folder.path("beside.json"));
        EXPECT_TRUE(same_image(p.rectified_full, image)) << content;
        EXPECT_EQ(p.rectified_image_path, folder.path("beside.png"));
    }

    // The same with the JSON named relative to the current folder.
    const QString previous = QDir::currentPath();
    const QString parent = QFileInfo(QString::fromStdString(folder.root)).absolutePath();
    ASSERT_TRUE(QDir::setCurrent(parent));
    const Project relative_json =
        Project::load(QDir(parent).relativeFilePath(QString::fromStdString(folder.path("beside.json"))).toStdString());
    QDir::setCurrent(previous);
    EXPECT_TRUE(same_image(relative_json.rectified_full, image));
    EXPECT_EQ(relative_json.rectified_image_path, folder.path("beside.png"));

    // A relative path counts from the JSON's folder, not the current one; a
    // cropped project gets only the cropped image.
    ASSERT_TRUE(root.mkdir("img"));
    ASSERT_TRUE(cv::imwrite(folder.path("img/r.png"), image));
    write_text(folder.path("rel.json"), R"({"rectified_image_path": "img/r.png", "is_cropped": true,
                                            "crop_rect_xywh": [10, 20, 310, 420]})");
    const Project rel = Project::load(folder.path("rel.json"));
    EXPECT_TRUE(rel.rectified_full.empty());
    EXPECT_TRUE(same_image(rel.rectified_cropped, image));
    EXPECT_EQ(rel.rectified_image_path, folder.path("img/r.png"));
    ASSERT_TRUE(rel.crop_rect.has_value());
    EXPECT_EQ((*rel.crop_rect)[2] - (*rel.crop_rect)[0], 300);
    EXPECT_EQ((*rel.crop_rect)[3] - (*rel.crop_rect)[1], 400);

    // A file that is not an image: no image and no error.
    write_text(folder.path("broken.png"), "not a png");
    write_text(folder.path("broken.json"), R"({"pixels_per_meter": 100})");
    const Project broken = Project::load(folder.path("broken.json"));
    EXPECT_FALSE(broken.has_active_image());
    EXPECT_TRUE(broken.rectified_image_path.empty());
}

TEST(ProjectFile, SourceImageLookupCountsFromTheCurrentFolder)
{
    Folder folder;
    const QString previous = QDir::currentPath();
    QDir(QString::fromStdString(folder.root)).mkdir("photos");
    ASSERT_TRUE(cv::imwrite(folder.path("photos/house.png"), gradient(5, 4)));
    QDir(QString::fromStdString(folder.root)).mkdir("project");
    write_text(folder.path("project/p.json"), R"({"source_image_path": "photos/house.png"})");
    write_text(folder.path("project/q.json"), R"({"source_image_path": "photos/gone.png"})");

    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.root)));
    const Project found = Project::load(folder.path("project/p.json"));
    const Project gone = Project::load(folder.path("project/q.json"));
    QDir::setCurrent(previous);

    EXPECT_EQ(found.source_image_path, "photos/house.png");  // kept as stored
    EXPECT_EQ(found.source_image.size(), cv::Size(5, 4));
    EXPECT_TRUE(gone.source_image_path.empty());
    EXPECT_TRUE(gone.source_image.empty());
}

TEST(ProjectFile, ModelScaleText)
{
    const struct {
        Json value;
        int scale;
    } cases[] = {
        {"1:160", 160},     {"1:", 0},         {"1:abc", 0},        {"160", 0},       {160, 0},
        {" 1 : 200 ", 200}, {"1:+50", 50},     {"1:160:2", 160},    {"", 0},          {nullptr, 0},
        {"1:++5", 0},       {"1:+-5", 0},      {"M 1:87", 87},      {"1:1 000", 0},   {"1:1000000", 1000000},
        {0, 0},             {1e300, 0},  // a bare number is no scale, whatever its value
    };
    for (const auto& c : cases)
        EXPECT_EQ(model_scale_from_json(c.value), c.scale) << c.value.dump();
    // A number that cannot be the N of 1:N is refused by name, not dropped.
    for (const char* text : {"1:0", "1:-5", "1:16.5", "1:1e300", "1:99999999999", "1:1000001", "1: +0 "}) {
        try {
            model_scale_from_json(Json(text));
            ADD_FAILURE() << text << " was taken";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find("\"model_scale\""), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(model_scale_from_json(Json(true)), FormatError);
    EXPECT_THROW(model_scale_from_json(Json::object()), FormatError);
}
