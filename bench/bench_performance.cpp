// The program's own work on a 24-megapixel photograph, each figure beside the
// kernel it cannot beat, measured in the same run (medians of interleaved
// repetitions):
//   rectify_ratio        the window's rectification (warp, display, repaint) vs the bare Lanczos warp
//   open_ratio           the window's opening of a saved project until both views show their images
//                        vs decoding its two images
//   save_ratio           the window's save (PNG, JSON, SVG, DXF) vs one level-3 PNG encode
//   max_stall_ms         the longest gap of a 10 ms timer on the GUI thread during open, rectify and save,
//                        and at 100 MP (a photograph of 12000 × 8000) during open, rectify, undo, redo and save
//   max_stall_100mp_ms   the 100 MP part of it alone
//   repaint_24mp_vs_1mp  a repaint at fit, 100 % and 800 % of 24 MP vs 1 MP (the worst of the three)
//   hit_test_10k_ms      a hit test over 10,000 drawing elements that hits none of them
//   peak_rss_ratio       peak memory of open, reset (Ctrl+R), rectify and save above the shown empty
//                        window, over the bytes of the images the program holds (photo and rectified
//                        image; the views show those buffers); measured in a child process of its own.
//                        A second figure also counts the rectification the undo history keeps.
// The last line of the output is one JSON object with these figures.
//
//   build/bench/bench_performance [repetitions]      (offscreen unless QT_QPA_PLATFORM says otherwise)
//   build/bench/bench_performance stall              only the 100 MP stall case

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/drawing/drawing_model.h"
#include "core/drawing/elements.h"
#include "core/format.h"
#include "core/project/project.h"
#include "core/geometry/rectification.h"
#include "dialog_host.h"
#include "image_viewport.h"
#include "main_window.h"
#include "work_pool.h"

using namespace trevanox;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, const std::vector<double>& ms)
{
    std::printf("%-40s median %10s ms  (%zu runs)\n", what, fixed(median(ms), 2).c_str(), ms.size());
    std::fflush(stdout);
}

// Answers every box without showing it; a failure is printed.
class QuietHost : public DialogHost {
public:
    QMessageBox::StandardButton show_box(BoxKind kind, QWidget*, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        if (kind == BoxKind::Critical || kind == BoxKind::Warning)
            std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
        if (buttons.testFlag(QMessageBox::Yes))
            return QMessageBox::Yes;
        return buttons.testFlag(QMessageBox::Discard) ? QMessageBox::Discard : QMessageBox::Ok;
    }
    int exec_dialog(QDialog&) override { return 0; }
    QString open_file_name(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString save_file_name(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList open_file_names(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

// The facade's corners in the photograph: seen from below and to the left.
const PointList kCorners = {{Num(1100), Num(650)}, {Num(4700), Num(1050)}, {Num(4800), Num(3350)},
                            {Num(1000), Num(3600)}};

// A deterministic 6000 × 4000 photograph of a facade: a textured wall with
// rows of windows, seen in strong perspective in front of a sky.
cv::Mat make_photo()
{
    cv::Mat facade(3000, 4200, CV_8UC3, cv::Scalar(150, 180, 205));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 7; ++col) {
            const cv::Rect window(250 + col * 560, 300 + row * 680, 300, 420);
            cv::rectangle(facade, window, cv::Scalar(235, 235, 235), 40);
            cv::rectangle(facade, window, cv::Scalar(70, 60, 50), cv::FILLED);
            cv::line(facade, {window.x + 150, window.y}, {window.x + 150, window.y + 420}, cv::Scalar(235, 235, 235),
                     12);
        }
    cv::Mat noise(facade.size(), CV_8UC3);
    cv::RNG rng(20261216);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 24);
    facade += noise;

    cv::Mat photo(4000, 6000, CV_8UC3);
    for (int y = 0; y < photo.rows; ++y)
        photo.row(y).setTo(cv::Scalar(230 - y / 40, 200 - y / 50, 160 - y / 60));
    const std::vector<cv::Point2f> from = {{0, 0}, {4200, 0}, {4200, 3000}, {0, 3000}};
    std::vector<cv::Point2f> to;
    for (const Point& p : kCorners)
        to.emplace_back(static_cast<float>(double(p.x)), static_cast<float>(double(p.y)));
    cv::warpPerspective(facade, photo, cv::getPerspectiveTransform(from, to), photo.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    return photo;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The longest gap between ticks of a 10 ms timer (and the ends of the run) while `work` runs.
struct StallWatch {
    QTimer timer;
    std::vector<Clock::time_point> ticks;
    StallWatch()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { ticks.push_back(Clock::now()); });
    }
    double run(const std::function<void()>& work)
    {
        ticks.clear();
        timer.start();
        ticks.push_back(Clock::now());
        work();
        ticks.push_back(Clock::now());
        timer.stop();
        double longest = 0;
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            const double gap = std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count();
            if (gap > longest) {
                longest = gap;
                longest_from_ms = std::chrono::duration<double, std::milli>(ticks[i - 1] - ticks[0]).count();
            }
        }
        return longest;
    }
    double longest_from_ms = 0;  // when the longest gap began, from the start of the run
};

long status_kb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == key) {
            status >> value;
            return value;
        }
        std::getline(status, name);
    }
    return 0;
}

void rectify_in_window(MainWindow& window)
{
    window.set_tool(ToolKind::Corners);
    for (const Point& p : kCorners)
        window.tool().press(View::Source, int(double(p.x)), int(double(p.y)));
    settle();
}

// The longest GUI stall at 100 MP: a 12000 × 8000 photograph (the 24 MP
// facade scaled up) opened, rectified (a canvas of about the same size),
// the rectification undone and redone, and the result saved.
double stall_at_100mp(const QString& folder)
{
    const QString photo_path = QDir(folder).filePath(QStringLiteral("fassade_100mp.jpg"));
    {
        cv::Mat large;
        cv::resize(make_photo(), large, cv::Size(12000, 8000), 0, 0, cv::INTER_LINEAR);
        cv::imwrite(photo_path.toStdString(), large, {cv::IMWRITE_JPEG_QUALITY, 92});
    }
    MainWindow window(std::make_unique<QuietHost>());
    window.resize(1400, 800);
    window.show();
    settle();
    StallWatch stall;
    double worst = 0;
    // When the long work of each step ended, to tell a stall during the work from one after it.
    QObject::connect(&window, &MainWindow::work_finished, [&] {
        std::printf("    work ended at %s ms\n",
                    fixed(std::chrono::duration<double, std::milli>(Clock::now() - stall.ticks.front()).count(), 0)
                        .c_str());
    });
    const auto step = [&](const char* what, const std::function<void()>& work) {
        const auto start = Clock::now();
        const double s = stall.run([&] {
            work();
            // Until the views' reduced copies have arrived and been painted,
            // the event loop turning meanwhile.
            while (work_pool().activeThreadCount() > 0)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            settle();
        });
        std::printf("100 MP %-20s %8s ms, longest stall %8s ms (from %s ms)\n", what,
                    fixed(ms_since(start), 0).c_str(), fixed(s, 1).c_str(), fixed(stall.longest_from_ms, 0).c_str());
        std::fflush(stdout);
        worst = std::max(worst, s);
    };
    step("open photo", [&] { window.load_file(photo_path); });
    step("rectify", [&] {
        window.set_tool(ToolKind::Corners);
        for (const Point& p : kCorners)
            window.tool().press(View::Source, int(double(p.x) * 2), int(double(p.y) * 2));
    });
    std::printf("100 MP rectified %d x %d\n", window.project->rectified_full.cols, window.project->rectified_full.rows);
    step("undo", [&] { window.act_undo->trigger(); });
    step("redo", [&] { window.act_redo->trigger(); });
    window.project->pixels_per_meter = 100;
    window.output_path = QDir(folder).filePath(QStringLiteral("ausgabe_100mp.png"));
    step("save", [&] {
        if (!window.save_project())
            std::fprintf(stderr, "save failed\n");
    });
    window.project->is_modified = false;
    return worst;
}

// Child process: open + rectify + save in a fresh window; prints the peak
// above the shown window and the bytes of the images held.
int peak_memory(const QString& json, const QString& out)
{
    MainWindow window(std::make_unique<QuietHost>());
    window.show();
    settle();
    const long baseline_kb = status_kb("VmRSS:");
    window.load_file(json);
    settle();
    // New corners as a user sets them: Ctrl+R drops the earlier rectification first.
    window._reset();
    settle();
    rectify_in_window(window);
    window.project->pixels_per_meter = 100;
    window.project->export_dxf = true;
    window.output_path = out;
    if (!window.save_project())
        return 1;
    const long peak_kb = status_kb("VmHWM:");
    const double images = double(window.project->source_image.total() * window.project->source_image.elemSize() +
                                 window.project->rectified_full.total() * window.project->rectified_full.elemSize());
    // The history keeps the rectification that Ctrl+R dropped, for its undo.
    const double history = double(window.document->held_image_bytes());
    std::printf("%ld %ld %.0f %.0f\n", baseline_kb, peak_kb, images, history);
    window.project->is_modified = false;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);  // the recent-files list stays out of the user's settings
    QApplication app(argc, argv);
    if (argc > 3 && std::string(argv[1]) == "--peak")
        return peak_memory(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QTemporaryDir dir;
    if (argc > 1 && std::string(argv[1]) == "stall") {
        const double stall_100mp = stall_at_100mp(dir.path());
        std::printf("{\"max_stall_100mp_ms\": %s}\n", fixed(stall_100mp, 1).c_str());
        return 0;
    }
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const QString photo_path = dir.filePath(QStringLiteral("fassade.jpg"));
    const QString saved_path = dir.filePath(QStringLiteral("fassade_rectified.png"));
    const QString json_path = dir.filePath(QStringLiteral("fassade_rectified.json"));
    const QString out_path = dir.filePath(QStringLiteral("ausgabe.png"));

    const cv::Mat photo = make_photo();
    cv::imwrite(photo_path.toStdString(), photo, {cv::IMWRITE_JPEG_QUALITY, 92});
    const cv::Mat decoded_photo = cv::imread(photo_path.toStdString(), cv::IMREAD_COLOR);
    const auto geometry = rectification_geometry(decoded_photo.size(), kCorners);
    if (!geometry) {
        std::fprintf(stderr, "no rectification\n");
        return 1;
    }
    {
        Project project;
        project.source_image = decoded_photo;
        project.source_image_path = photo_path.toStdString();
        project.corners = kCorners;
        project.rectified_full = rectify_full_image(decoded_photo, kCorners)->image;
        project.pixels_per_meter = 100;
        project.export_dxf = true;
        if (!project.save(saved_path.toStdString()).ok()) {
            std::fprintf(stderr, "project not saved\n");
            return 1;
        }
    }
    std::printf("photo %d x %d, rectified %d x %d\n", photo.cols, photo.rows, geometry->output_size.width,
                geometry->output_size.height);

    MainWindow window(std::make_unique<QuietHost>());
    window.resize(1400, 800);
    window.show();
    settle();
    StallWatch stall;
    double max_stall = 0;

    // Open: the window until both views show their images vs the two decodes.
    std::vector<double> open_ms, decode_ms;
    for (int i = 0; i < repetitions; ++i) {
        auto start = Clock::now();
        const cv::Mat a = cv::imread(photo_path.toStdString(), cv::IMREAD_COLOR);
        const cv::Mat b = cv::imread(saved_path.toStdString(), cv::IMREAD_COLOR);
        decode_ms.push_back(ms_since(start));
        start = Clock::now();
        const double s = stall.run([&] {
            window.load_file(json_path);
            while (!window.source_viewport->has_image() || !window.rectified_viewport->has_image())
                QApplication::processEvents();
            settle();
        });
        open_ms.push_back(ms_since(start));
        max_stall = std::max(max_stall, s);
    }
    report("decode photo + rectified image", decode_ms);
    report("window: open project", open_ms);
    std::printf("%-40s %10s ms\n", "longest stall so far (open)", fixed(max_stall, 1).c_str());

    // Rectify: the window's rectification vs the bare Lanczos warp.
    std::vector<double> rectify_ms, warp_ms;
    for (int i = 0; i < repetitions; ++i) {
        auto start = Clock::now();
        cv::Mat warped;
        cv::warpPerspective(window.project->source_image, warped, cv::Mat(geometry->homography),
                            geometry->output_size, cv::INTER_LANCZOS4, cv::BORDER_CONSTANT,
                            cv::Scalar(200, 200, 200));
        warp_ms.push_back(ms_since(start));
        warped.release();
        start = Clock::now();
        const double s = stall.run([&] { rectify_in_window(window); });
        rectify_ms.push_back(ms_since(start));
        max_stall = std::max(max_stall, s);
    }
    report("bare Lanczos warp", warp_ms);
    report("window: rectify", rectify_ms);
    std::printf("%-40s %10s ms\n", "longest stall so far (open, rectify)", fixed(max_stall, 1).c_str());

    // Save: PNG + JSON + SVG + DXF vs one level-3 PNG encode.
    window.project->pixels_per_meter = 100;
    window.project->export_dxf = true;
    window.output_path = out_path;
    std::vector<double> save_ms, encode_ms;
    for (int i = 0; i < repetitions; ++i) {
        auto start = Clock::now();
        std::vector<uchar> bytes;
        cv::imencode(".png", window.project->rectified_full, bytes, {cv::IMWRITE_PNG_COMPRESSION, 3});
        encode_ms.push_back(ms_since(start));
        bytes = {};
        window.project->is_modified = true;
        start = Clock::now();
        const double s = stall.run([&] {
            if (!window.save_project())
                std::fprintf(stderr, "save failed\n");
            settle();
        });
        save_ms.push_back(ms_since(start));
        max_stall = std::max(max_stall, s);
    }
    report("PNG encode (level 3)", encode_ms);
    report("window: save", save_ms);
    std::printf("%-40s %10s ms\n", "longest stall (open, rectify, save)", fixed(max_stall, 1).c_str());
    window.project->is_modified = false;

    const double stall_100mp = stall_at_100mp(dir.path());
    max_stall = std::max(max_stall, stall_100mp);
    std::printf("%-40s %10s ms\n", "longest stall at 100 MP", fixed(stall_100mp, 1).c_str());

    // Repaint of a view at three zooms: 24 MP vs 1 MP.
    ImageViewport view(QStringLiteral("Ansicht"));
    view.resize(1200, 800);
    view.show();
    settle();
    const cv::Mat small = photo(cv::Rect(2500, 1500, 1000, 1000)).clone();
    const auto repaint_ms = [&](const cv::Mat& image, int zoom) {
        view.set_image(image);
        if (zoom == 0)
            view.fit_in_view();
        else
            view.set_zoom_level(zoom);
        // Steady state: the reduced copies for far-out zooms have arrived.
        work_pool().waitForDone();
        settle();
        std::vector<double> ms;
        for (int i = 0; i < 15; ++i) {
            const auto start = Clock::now();
            view.repaint();
            ms.push_back(ms_since(start));
        }
        return median(ms);
    };
    double repaint_ratio = 0;
    for (const int zoom : {0, 1, 8}) {
        const double big = repaint_ms(photo, zoom);
        const double little = repaint_ms(small, zoom);
        std::printf("repaint at %-6s 24 MP %8s ms, 1 MP %8s ms\n", zoom == 0 ? "fit" : zoom == 1 ? "100 %" : "800 %",
                    fixed(big, 3).c_str(), fixed(little, 3).c_str());
        repaint_ratio = std::max(repaint_ratio, big / little);
    }

    // Hit test over 10,000 lines, at a point none of them is near.
    DrawingModel model;
    const std::string layer = model.add_layer("Zeichnung")->id;
    for (int i = 0; i < 10000; ++i)
        model.add_element(std::make_shared<LineElement>("e" + std::to_string(i), layer, Num(i % 100 * 50),
                                                        Num(i / 100 * 40), Num(i % 100 * 50 + 30),
                                                        Num(i / 100 * 40 + 20)));
    std::vector<double> hit_ms;
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock::now();
        const ElementPtr hit = model.hit_test(-500.0, -500.0);
        hit_ms.push_back(ms_since(start));
        if (hit)
            std::fprintf(stderr, "unexpected hit\n");
    }
    report("hit test, 10,000 elements", hit_ms);

    // Peak memory in a process of its own.
    double peak_ratio = -1;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak"), json_path, dir.filePath(QStringLiteral("peak.png"))});
    if (child.waitForFinished(600000) && child.exitCode() == 0) {
        long baseline_kb = 0, peak_kb = 0;
        double images = 0, history = 0;
        if (std::sscanf(child.readAllStandardOutput().constData(), "%ld %ld %lf %lf", &baseline_kb, &peak_kb, &images,
                        &history) == 4) {
            peak_ratio = (peak_kb - baseline_kb) * 1024.0 / images;
            std::printf("peak RSS %ld MB (empty window %ld MB), images %s MB: ratio above the window %s, "
                        "whole process %s\n",
                        peak_kb / 1024, baseline_kb / 1024, fixed(images / 1048576, 0).c_str(),
                        fixed(peak_ratio, 2).c_str(), fixed(peak_kb * 1024.0 / images, 2).c_str());
            std::printf("undo history holds %s MB of images: ratio above the window over all images held %s\n",
                        fixed(history / 1048576, 0).c_str(),
                        fixed((peak_kb - baseline_kb) * 1024.0 / (images + history), 2).c_str());
        }
    } else {
        std::fprintf(stderr, "peak memory run failed: %s\n", child.readAllStandardError().constData());
    }

    std::printf("{\"rectify_ratio\": %s, \"open_ratio\": %s, \"save_ratio\": %s, \"max_stall_ms\": %s, "
                "\"max_stall_100mp_ms\": %s, "
                "\"repaint_24mp_vs_1mp\": %s, \"hit_test_10k_ms\": %s, \"peak_rss_ratio\": %s}\n",
                fixed(median(rectify_ms) / median(warp_ms), 3).c_str(),
                fixed(median(open_ms) / median(decode_ms), 3).c_str(),
                fixed(median(save_ms) / median(encode_ms), 3).c_str(), fixed(max_stall, 1).c_str(),
                fixed(stall_100mp, 1).c_str(),
                fixed(repaint_ratio, 3).c_str(), fixed(median(hit_ms), 3).c_str(), fixed(peak_ratio, 3).c_str());
    return 0;
}
