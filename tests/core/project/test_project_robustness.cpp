// Project files from outside and saves that go wrong: nothing crashes or
// blocks, a project that loads can be saved, and a save replaces the whole
// set of files or none of them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <map>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/io/file_writer.h"
#include "core/io/json_reader.h"
#include "core/io/paths.h"
#include "core/project/project.h"
#include "support/text_files.h"

using namespace trevanox;
using trevanox::testing::read_text;
using trevanox::testing::write_text;

namespace {

struct Folder {
    QTemporaryDir dir;
    std::string root = absolute_path(dir.path().toStdString());
    std::string path(const std::string& name) const
    {
        return QDir(QString::fromStdString(root)).filePath(QString::fromStdString(name)).toStdString();
    }
    QStringList entries() const
    {
        return QDir(QString::fromStdString(root)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

std::string load_error(const std::string& path)
{
    try {
        Project::load(path);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "<loaded>";
}

Project calibrated_project(int w, int h)
{
    Project p;
    p.rectified_full = cv::Mat(h, w, CV_8UC3, cv::Scalar(10, 200, 30));
    p.pixels_per_meter = 100;
    p.reference_length_m = 1;
    p.reference_points = {{Num(0), Num(0)}, {Num(100), Num(0)}};
    p.export_dxf = true;
    return p;
}

// Restores the real rename when a test ends, also on failure.
struct RenameGuard {
    ~RenameGuard() { StagedFiles::set_rename_function(nullptr); }
};

}  // namespace

TEST(JsonNesting, DeepNestingIsRefusedBeforeParsing)
{
    // 100,000 levels overflowed the stack of the recursive JSON values.
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"b\":0}";
    EXPECT_EQ(json_too_deep_at(deep), std::size_t(5 + MAX_JSON_DEPTH - 1));
    EXPECT_FALSE(parse_json_quietly(deep));

    Folder folder;
    write_text(folder.path("notizen.json"), deep);
    const std::string error = load_error(folder.path("notizen.json"));
    EXPECT_NE(error.find("zu tief verschachtelt (Zeile 1, Spalte"), std::string::npos) << error;

    // Brackets in texts do not count, escaped quotes do not end a text, and
    // the limit itself is allowed.
    const std::string in_text = "{\"a\": \"" + std::string(1000, '[') + "\\\"[[[\"}";
    EXPECT_FALSE(json_too_deep_at(in_text));
    EXPECT_TRUE(parse_json_quietly(in_text));
    const std::string at_limit = std::string(MAX_JSON_DEPTH, '[') + std::string(MAX_JSON_DEPTH, ']');
    EXPECT_FALSE(json_too_deep_at(at_limit));
    EXPECT_TRUE(json_too_deep_at("[" + at_limit + "]"));
}

TEST(ProjectFileLimits, FifosAndHugeFilesAreNotRead)
{
    Folder folder;
    alarm(20);  // opening a FIFO for reading would block forever
    ASSERT_EQ(mkfifo(folder.path("haus_rectified.json").c_str(), 0600), 0);
    EXPECT_NE(load_error(folder.path("haus_rectified.json")).find("keine gewöhnliche Datei"), std::string::npos);
    alarm(0);

    std::string error;
    write_text(folder.path("gross.json"), std::string(2048, ' ') + "{}");
    EXPECT_FALSE(read_regular_file(folder.path("gross.json"), 2000, &error));
    EXPECT_NE(error.find("zu groß"), std::string::npos) << error;
    EXPECT_TRUE(read_regular_file(folder.path("gross.json"), 2050));
}

TEST(ProjectFileLimits, ValuesThatCouldNeverBeSavedAreRefusedAtLoadByName)
{
    Folder folder;
    const struct {
        const char* content;
        const char* member;
    } cases[] = {
        {R"({"pixels_per_meter": 5e-324})", "\"pixels_per_meter\""},
        {R"({"pixels_per_meter": 100, "calibration_mode": "anisotropic", "pixels_per_meter_v": 1e-300})",
         "\"pixels_per_meter_v\""},
        {R"({"source_corners_original_px": [[0, 0], [1e308, 0], [1e308, -1e308], [0, 1]]})",
         "\"source_corners_original_px\""},
        {R"({"crop_rect_xywh": [0, 0, 1e300, 10]})", "\"crop_rect_xywh\""},
        {R"({"measurements": [{"points": [[0, 0], [-2e9, 0]]}]})", "\"measurements\"[0]"},
        {R"({"drawing": {"elements": [{"type": "line", "x1": 0, "y1": 0, "x2": -1e300, "y2": 0}]}})", "\"drawing\""},
        // Values that made absurd files: a 0.00 × 0.00 SVG, 1e+300 in the DXF,
        // a model scale silently dropped, a size of three numbers taken.
        {R"({"pixels_per_meter": 1e300})", "\"pixels_per_meter\": Maßstab 1e+300 Pixel pro Meter ist zu groß"},
        {R"({"pixels_per_meter": 100, "calibration_mode": "anisotropic", "pixels_per_meter_v": 2e7})",
         "\"pixels_per_meter_v\""},
        {R"({"model_scale": "1:0"})", "\"model_scale\""},
        {R"({"model_scale": "1:1e300"})", "\"model_scale\""},
        {R"({"known_size_m": [2.0, 3.0, 4.0]})", "\"known_size_m\": zwei positive Zahlen erwartet, 3 Werte"},
        {R"({"drawing": {"elements": [{"type": "arc", "radius": 5, "start_angle": 1e300, "span_angle": 90}]}})",
         "\"start_angle\": Winkel 1e+300"},
        {R"({"drawing": {"elements": [{"type": "arc", "radius": 5, "start_angle": 0, "span_angle": -2e6}]}})",
         "\"span_angle\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = folder.path("case" + std::to_string(n++) + ".json");
        write_text(path, c.content);
        const std::string error = load_error(path);
        EXPECT_NE(error.find(c.member), std::string::npos) << c.content << "\n" << error;
    }

    // At the limits the project loads and saves.
    write_text(folder.path("rand.json"),
               R"({"pixels_per_meter": 0.001, "model_scale": "1:1", "export_dxf": true,)"
               R"( "source_corners_original_px": [[-1e9, -1e9], [1e9, -1e9], [1e9, 1e9], [-1e9, 1e9]],)"
               R"( "measurements": [{"points": [[-1e9, 0], [1e9, 0]], "dist_px": 2e9}]})");
    write_text(folder.path("rand_gross.json"),
               R"({"pixels_per_meter": 1e7, "model_scale": "1:1000000", "export_dxf": true,)"
               R"( "known_size_m": [1e-9, 1e9], "drawing": {"layers": [], "elements": [)"
               R"( {"type": "arc", "radius": 5, "start_angle": -1e6, "span_angle": 1e6}]}})");
    for (const char* name : {"rand.json", "rand_gross.json"}) {
        Project p = Project::load(folder.path(name));
        p.rectified_full = cv::Mat(20, 30, CV_8UC3, cv::Scalar::all(90));
        const SaveResult result = p.save(folder.path("rand_out.png"));
        EXPECT_TRUE(result.ok()) << name << ": " << result.error;
    }
}

TEST(AllOrNothingSave, AFailingRenameRestoresThePreviousSet)
{
    Folder folder;
    const std::string png = folder.path("p.png");
    Project p = calibrated_project(40, 30);
    ASSERT_TRUE(p.save(png).ok());
    QStringList names = {"p.dxf", "p.json", "p.png", "p.svg"};
    ASSERT_EQ(folder.entries(), names);
    std::map<std::string, std::string> before;
    for (const QString& name : names)
        before[name.toStdString()] = read_text(folder.path(name.toStdString()));

    // Every rename of the switch fails in turn; the JSON is switched last, so
    // its failure comes after all other files were replaced.
    RenameGuard guard;
    for (const char* failing : {"p.png", "p.svg", "p.dxf", "p.json"}) {
        StagedFiles::set_rename_function([&](const std::string& from, const std::string& to) {
            if (QFileInfo(QString::fromStdString(to)).fileName() == QLatin1String(failing))
                return EIO;
            return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
        });
        p.rectified_full = cv::Mat(50, 60, CV_8UC3, cv::Scalar(1, 2, 3));
        p.pixels_per_meter = 120;
        p.is_modified = true;
        const SaveResult result = p.save(png);
        EXPECT_FALSE(result.ok()) << failing;
        EXPECT_NE(result.error.find(failing), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("Ein-/Ausgabefehler"), std::string::npos) << result.error;
        EXPECT_TRUE(p.is_modified);
        EXPECT_EQ(folder.entries(), names) << failing;  // nothing left behind
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(read_text(folder.path(name)), bytes) << name << " after failing " << failing;
    }

    // A file that did not exist before goes again.
    StagedFiles::set_rename_function([](const std::string& from, const std::string& to) {
        if (to.size() >= 5 && to.compare(to.size() - 5, 5, ".json") == 0)
            return EIO;
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    });
    EXPECT_FALSE(p.save(folder.path("neu.png")).ok());
    EXPECT_EQ(folder.entries(), names);
}

// The files are written side by side; one that cannot be written fails the
// save with its name, and none of the others written beside it stays.
TEST(AllOrNothingSave, AFileThatCannotBeWrittenTakesTheOthersWrittenBesideItAlong)
{
    Folder folder;
    const std::string png = folder.path("p.png");
    Project p = calibrated_project(40, 30);
    ASSERT_TRUE(p.save(png).ok());
    const std::string json_before = read_text(folder.path("p.json"));
    const std::string png_before = read_text(png);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(folder.path("p.dxf"))));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder.path("p.dxf"))));  // in the way of the DXF

    p.rectified_full = cv::Mat(50, 60, CV_8UC3, cv::Scalar(1, 2, 3));
    const SaveResult result = p.save(png);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("p.dxf"), std::string::npos) << result.error;
    EXPECT_EQ(folder.entries(), QStringList({"p.dxf", "p.json", "p.png", "p.svg"}));
    EXPECT_EQ(read_text(folder.path("p.json")), json_before);
    EXPECT_EQ(read_text(png), png_before);
}

// Saved with DXF and cutting template, then an element deleted and both
// switches off: the old DXF and cutting template, which still hold the
// element, must not stay beside the project. They go in the same switch as
// the rest, so a failed save keeps them with the old set.
TEST(AllOrNothingSave, FilesTheNewSaveNoLongerWritesLeaveWithTheOldSet)
{
    Folder folder;
    const std::string png = folder.path("p.png");
    Project p = calibrated_project(40, 30);
    p.export_drawing_svg = true;
    p.drawing.add_element(std::make_shared<LineElement>("", p.drawing.layers[0]->id, 2, 3, 30, 20));
    ASSERT_TRUE(p.save(png).ok());
    const QStringList full = {"p.dxf", "p.json", "p.png", "p.svg", "p_zeichnung.svg"};
    ASSERT_EQ(folder.entries(), full);
    const std::string old_dxf = read_text(folder.path("p.dxf"));
    const std::string old_json = read_text(folder.path("p.json"));

    p.drawing.elements.clear();
    p.export_dxf = false;
    p.export_drawing_svg = false;
    {
        // The switch fails at the JSON, the last file: the old set is whole again.
        RenameGuard guard;
        StagedFiles::set_rename_function([](const std::string& from, const std::string& to) {
            if (QFileInfo(QString::fromStdString(to)).fileName() == QLatin1String("p.json"))
                return EIO;
            return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
        });
        EXPECT_FALSE(p.save(png).ok());
        EXPECT_EQ(folder.entries(), full);
        EXPECT_EQ(read_text(folder.path("p.dxf")), old_dxf);
        EXPECT_EQ(read_text(folder.path("p.json")), old_json);
    }
    ASSERT_TRUE(p.save(png).ok());
    EXPECT_EQ(folder.entries(), QStringList({"p.json", "p.png", "p.svg"}));

    p.pixels_per_meter = 0;  // no longer calibrated: no SVG template either
    ASSERT_TRUE(p.save(png).ok());
    EXPECT_EQ(folder.entries(), QStringList({"p.json", "p.png"}));

    // Files of the same stem beside a set saved for the first time are not
    // the project's, and a folder in the way of the DXF is no file to remove.
    write_text(folder.path("q.dxf"), "eigene Zeichnung");
    write_text(folder.path("q.svg"), "eigene Vorlage");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder.path("p.dxf"))));
    ASSERT_TRUE(p.save(folder.path("q.png")).ok());
    ASSERT_TRUE(p.save(png).ok());
    EXPECT_EQ(read_text(folder.path("q.dxf")), "eigene Zeichnung");
    EXPECT_EQ(read_text(folder.path("q.svg")), "eigene Vorlage");
    EXPECT_EQ(folder.entries(), QStringList({"p.dxf", "p.json", "p.png", "q.dxf", "q.json", "q.png", "q.svg"}));
}

TEST(AllOrNothingSave, LeftoversOfAnInterruptedSaveGoAtTheNextSave)
{
    Folder folder;
    const std::string png = folder.path("p.png");
    for (const char* leftover : {".p.svg.neu~", ".p.json.alt~", ".p.png.neu~", ".p.dxf.alt~"})
        write_text(folder.path(leftover), "halb geschrieben");
    write_text(folder.path("notiz.txt"), "bleibt");
    Project p = calibrated_project(40, 30);
    p.export_dxf = false;  // leftovers of files this save does not write go too
    ASSERT_TRUE(p.save(png).ok());
    EXPECT_EQ(folder.entries(), QStringList({"notiz.txt", "p.json", "p.png", "p.svg"}));
}

TEST(AllOrNothingSave, AFullFileSystemIsNamedAsTheReason)
{
    Folder folder;
    write_text(folder.path("p.json"), "alt");
    // A file size limit makes the write fail as a full disk does, with the
    // system's reason instead of an unknown error.
    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit limit = old_limit;
    limit.rlim_cur = 1024;
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string error = write_file_safely(folder.path("p.json"), std::string(4096, 'x'));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_NE(error.find("p.json (Die Datei ist zu groß für das Dateisystem)"), std::string::npos) << error;
    EXPECT_EQ(read_text(folder.path("p.json")), "alt");
    EXPECT_EQ(folder.entries(), QStringList({"p.json"}));
}

TEST(AllOrNothingSave, ASaveKilledBetweenRenamesLeavesOneWholeSetAtTheNextLoad)
{
    // The kill comes just before or just after the JSON, the last file, is
    // switched; the new set has a DXF again, or none (the old one goes).
    for (const int run : {0, 1, 2, 3}) {
        const bool json_switched = run % 2 == 1;
        const bool drop_dxf = run >= 2;
        SCOPED_TRACE(drop_dxf ? "DXF dropped" : "DXF replaced");
        Folder folder;
        const std::string png = folder.path("p.png");
        Project p = calibrated_project(40, 30);
        ASSERT_TRUE(p.save(png).ok());
        const QStringList names = folder.entries();
        std::map<std::string, std::string> old_set;
        for (const QString& name : names)
            old_set[name.toStdString()] = read_text(folder.path(name.toStdString()));

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StagedFiles::set_rename_function([json_switched](const std::string& from, const std::string& to) {
                const bool json = to.size() >= 5 && to.compare(to.size() - 5, 5, ".json") == 0;
                if (json && !json_switched)
                    _exit(9);
                const int error = std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
                if (json)
                    _exit(9);
                return error;
            });
            p.rectified_full = cv::Mat(50, 60, CV_8UC3, cv::Scalar(1, 2, 3));
            p.pixels_per_meter = 120;
            p.export_dxf = !drop_dxf;
            p.save(png);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_EQ(WEXITSTATUS(status), 9);
        ASSERT_NE(read_text(png), old_set["p.png"]);  // the image was switched already
        // The old DXF went before the JSON was switched.
        ASSERT_EQ(QFileInfo::exists(QString::fromStdString(folder.path("p.dxf"))), !drop_dxf);

        const Project loaded = Project::load(folder.path("p.json"));
        QStringList expected = names;
        if (drop_dxf && json_switched)
            expected.removeAll(QStringLiteral("p.dxf"));
        EXPECT_EQ(folder.entries(), expected) << "json switched: " << json_switched;
        EXPECT_EQ(loaded.rectified_full.cols, json_switched ? 60 : 40);
        for (const auto& [name, bytes] : old_set)
            EXPECT_EQ(read_text(folder.path(name)) == bytes, !json_switched) << name;
    }
}
