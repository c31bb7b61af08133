// Times what a pointer move over a 24 MP photograph costs the viewport: the
// repaint of the crosshair, with and without the loupe, against repainting
// the whole view. Each figure covers the move event and the repaint it causes.
//
//   build/bench/bench_viewport_repaint [moves]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <opencv2/core.hpp>

#include "core/format.h"
#include "image_viewport.h"

using namespace trevanox;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const std::string& what, const std::vector<double>& ms)
{
    const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
    std::printf("%-46s median %9s ms   min %9s ms   max %9s ms   (%zu moves)\n", what.c_str(),
                fixed(median(ms), 3).c_str(), fixed(*lo, 3).c_str(), fixed(*hi, 3).c_str(), ms.size());
}

void move_to(ImageViewport& view, QPointF pos)
{
    QMouseEvent ev(QEvent::MouseMove, pos, view.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &ev);
}

// Moves the pointer along a diagonal, one widget pixel per step, and times
// each move together with the repaint it leads to.
std::vector<double> time_moves(ImageViewport& view, int moves, bool whole_view)
{
    std::vector<double> ms;
    for (int i = 0; i < moves; ++i) {
        const QPointF pos(300.0 + i % 600, 200.0 + i % 400);
        const auto start = Clock::now();
        move_to(view, pos);
        if (whole_view)
            view.update();
        QApplication::processEvents();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int moves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    cv::Mat photo(4000, 6000, CV_8UC3);
    cv::randu(photo, cv::Scalar::all(0), cv::Scalar::all(256));

    ImageViewport view;
    view.resize(1600, 1000);
    view.show();
    view.set_image(photo);
    QApplication::processEvents();
    std::printf("photo %d x %d in a %d x %d view\n", photo.cols, photo.rows, view.width(), view.height());

    for (const auto& [label, zoom] : {std::pair<const char*, double>{"fitted", 0.0}, {"1:1", 1.0}}) {
        if (zoom > 0.0)
            view.set_zoom_level(zoom);
        else
            view.fit_in_view();
        const std::string at = std::string(" (") + label + ")";
        view.set_loupe_enabled(false);
        report("move, crosshair only" + at, time_moves(view, moves, false));
        view.set_loupe_enabled(true);
        report("move, crosshair and loupe" + at, time_moves(view, moves, false));
        report("move, loupe, whole view repainted" + at, time_moves(view, moves, true));
    }
    return 0;
}
