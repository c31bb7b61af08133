/*
 * Collects points along straight edges in the source view and fits a lens correction from them.
 * The line being clicked is in points_ and the finished ones are in lines_; confirm() closes an
 * open line or, when none is open, runs the fit. Both hold pixels of the image as shown now, while
 * a correction stores its lines in the original photograph's pixels, so convert_points()
 * translates when lines are loaded and again before fitting. The project changes only when the
 * host accepts the new correction.
 */
#include "tools/lens_lines_tool.h"

#include "core/lens/lens_model.h"
#include "core/project/project.h"
#include "dialog_host.h"
#include "tools/tool_host.h"
#include "ui_text.h"

namespace trevanox {

namespace {

const QColor kLineColor(255, 140, 0);
const QColor kOpenLineColor(255, 255, 0);

// Null stands for the uncorrected photograph when given to convert_points(). The pointer leads
// into the project, so it must not be kept once the correction is replaced.
const LensCorrection* in_force(const Project& project)
{
    return project.lens_correction ? &*project.lens_correction : nullptr;
}

}  // namespace

void LensLinesTool::start()
{
    const Project* project = host_.project();
    if (!project || project->source_image.empty())
        return;
    // The tool is set before lines_ is filled: a deactivate() during the switch would empty it
    // again.
    host_.set_tool(ToolKind::LensLines,
                   tr("LINIEN BEGRADIGEN: Klicke Punkte entlang einer in Wirklichkeit geraden Kante, "
                                  "Enter beendet die Linie. Enter ohne neue Punkte wendet die Korrektur an."));
    // The lines of the correction in force are kept, shown in today's frame:
    // new lines add to them.
    lines_.clear();
    if (project->lens_correction)
        for (const PointList& line : project->lens_correction->lines)
            lines_.push_back(convert_points(line, nullptr, in_force(*project)));
    host_.refresh_overlays(View::Source);
}

void LensLinesTool::deactivate(LeaveReason reason)
{
    Tool::deactivate(reason);
    // Dropped whatever the reason for leaving; start() reads the lines of an applied correction
    // back from the project.
    if (!lines_.empty()) {
        lines_.clear();
        host_.refresh_overlays(View::Source);
    }
}

void LensLinesTool::press(View view, int x, int y)
{
    if (view != View::Source)
        return Tool::press(view, x, y);
    points_.push_back(Point{x, y});
    host_.show_status(tr("Linie %1, Punkt %2: (%3, %4)")
                          .arg(lines_.size() + 1)
                          .arg(points_.size())
                          .arg(x)
                          .arg(y));
    host_.refresh_overlays(View::Source);
}

void LensLinesTool::undo_pending_input()
{
    // An empty line reopens the previous one.
    if (points_.empty() && !lines_.empty()) {
        // The finished line becomes the open one and then loses its last point below, so a line of
        // four points is left open with three.
        points_ = std::move(lines_.back());
        lines_.pop_back();
    }
    if (!points_.empty())
        points_.pop_back();
    host_.refresh_overlays(View::Source);
    host_.show_status(tr("Punkt entfernt."));
}

void LensLinesTool::confirm()
{
    if (!points_.empty()) {
        // Two points always lie on a straight line and say nothing about bending, so three are the
        // least. The short line stays open for more clicks.
        if (points_.size() < 3) {
            host_.show_status(
                tr("Eine Linie braucht mindestens 3 Punkte (bisher %1).").arg(points_.size()));
            return;
        }
        lines_.push_back(std::move(points_));
        // A vector that was moved from has no guaranteed content, and the next confirm() relies on
        // points_ being empty to start the fit.
        points_.clear();
        host_.refresh_overlays(View::Source);
        host_.show_status(tr("Linie %1 erfasst. Nächste Linie klicken oder Enter zum Anwenden.")
                              .arg(lines_.size()));
        return;
    }
    if (lines_.size() < 2) {
        host_.show_status(
            tr("Mindestens 2 Linien nötig (bisher %1). Klicke Punkte entlang einer weiteren Kante.")
                .arg(lines_.size()));
        return;
    }

    // The fit works in the original photograph's pixels.
    const Project& project = *host_.project();
    // Taking the present correction out of the points lets the new fit describe the whole
    // distortion and replace the old one, instead of adding to it.
    std::vector<PointList> lines;
    for (const PointList& line : lines_)
        lines.push_back(convert_points(line, in_force(project), nullptr));
    const cv::Size size = project.source_image.size();
    const auto fit = fit_division_model(size, lines);
    // Failing here leaves lines_ and the tool as they are, so further lines can be added and the
    // fit tried again.
    if (!fit || !fit->improves()) {
        // Lines as straight as their clicks can tell get no correction: a
        // fit to click noise would bend what is straight.
        QString text = fit ? QString::fromStdString(lens_fit_reason(*fit))
                           : tr("Die Linien werden durch keine Objektivkorrektur gerader. "
                                            "Keine Korrektur angewendet.");
        if (!fit || fit->verdict != LensFitVerdict::NotSignificant)
            text += tr("\n\nMarkiere Kanten nahe am Bildrand, die in Wirklichkeit gerade sind.");
        host_.dialogs().warning(host_.dialog_parent(), tr("Warnung"), text);
        return;
    }
    LensCorrection correction = LensCorrection::division(size, fit->k1, std::move(lines));
    // is_prepared() is asked before the correction is moved away. If either step says no, lines_
    // is still complete.
    if (!correction.is_prepared() || !host_.switch_lens_correction(std::move(correction)))
        return;
    host_.lens_correction_done(tr("Objektiv korrigiert: k1 = %1, Restabweichung %2 px")
                                   .arg(signed_text(fit->k1, 2), num_text(fit->rms_after, 1)));
}

void LensLinesTool::escape()
{
    // Leaves by the same host call as a successful fit, but without switch_lens_correction().
    host_.lens_correction_done(tr("Linien begradigen abgebrochen."));
}

void LensLinesTool::add_overlays(View view, ToolOverlays& out) const
{
    if (view != View::Source)
        return;
    const auto add = [&](const PointList& line, const QColor& color) {
        for (const Point& p : line)
            out.points.push_back(OverlayPoint{p.x, p.y, color, {}});
        // A line of n points gives n - 1 segments. Written as i + 1 because size() - 1 would wrap
        // round for an empty line, which the open one often is.
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            out.lines.push_back(
                OverlayLine{line[i].x, line[i].y, line[i + 1].x, line[i + 1].y, color, 2, {}, true});
    };
    for (const PointList& line : lines_)
        add(line, kLineColor);
    add(points_, kOpenLineColor);
}

}  // namespace trevanox
