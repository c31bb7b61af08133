/*
 * Measures the distance between two clicks in the rectified view and stores it under a name.
 * press() fills points_ and reports the distance, add_overlays() draws the same pair, and
 * confirm() asks for a label and only then adds the measurement to the project. Distances need a
 * calibrated project, which each step checks for itself before working one out.
 */
#include "tools/measure_tool.h"

#include "core/project/project.h"
#include "dialog_host.h"
#include "dialogs/measurement_dialog.h"
#include "document.h"
#include "tools/annotation_style.h"
#include "tools/tool_host.h"
#include "ui_text.h"

namespace trevanox {

void MeasureTool::start()
{
    const Project* project = host_.project();
    if (!project || !project->is_calibrated())
        return;
    host_.set_tool(ToolKind::Measure, tr("MESSEN: Klicke 2 Punkte, dann Enter zum Speichern."));
}

QString MeasureTool::metres_text(const Project& project, double metres, const Point& p1, const Point& p2)
{
    // The limit is half of the last decimal shown: 0.0004 would print as 0.000 and is left out,
    // while 0.012 is added as ± 0.012. With no sigma at all the distance stands alone.
    const auto sigma = project.distance_sigma_m(p1, p2);
    // An uncertainty that rounds to nothing (a distance parallel to the
    // reference) is not shown.
    return sigma && *sigma >= 0.0005 ? num_text(metres, 3) + QStringLiteral(" ± ") + num_text(*sigma, 3)
                                     : num_text(metres, 3);
}

void MeasureTool::press(View view, int x, int y)
{
    if (view != View::Rectified)
        return Tool::press(view, x, y);
    const Project& project = *host_.project();
    // A third click starts the next pair, so it becomes point 1 and points_ never grows past two
    // here.
    if (points_.size() >= 2)
        points_.clear();
    points_.push_back(Point{x, y});
    if (points_.size() == 2) {
        if (project.is_calibrated()) {
            const double d = project.distance_m(points_[0], points_[1]);
            host_.show_status(tr("Abstand: %1 m (%2 cm). Enter zum Speichern, neue Punkte klicken für "
                                             "nächste Messung.")
                                  .arg(metres_text(project, d, points_[0], points_[1]), num_text(d * 100, 1)));
        }
    } else {
        host_.show_status(tr("Messpunkt 1: (%1, %2). Klicke zweiten Punkt.").arg(x).arg(y));
    }
    host_.refresh_overlays(View::Rectified);
}

void MeasureTool::confirm()
{
    Project* project = host_.project();
    // Checked again although start() asked for a calibration, as the project may have changed
    // since.
    if (points_.size() != 2 || !project || !project->is_calibrated())
        return;
    const double d = project->distance_m(points_[0], points_[1]);
    // Formatted now because the closing status needs it after points_ has been cleared.
    const QString metres = metres_text(*project, d, points_[0], points_[1]);
    // Follows the number stored, not the names in use: with three measurements it suggests 4.
    const QString suggestion = tr("Messung %1").arg(project->measurements.size() + 1);
    MeasurementDialog dialog(d, d * 100, suggestion, host_.dialog_parent());
    // Cancelling, or a dialog without a label, keeps both points, so Return can open it again.
    if (host_.dialogs().exec_dialog(dialog) != QDialog::Accepted)
        return;
    const auto label = dialog.label();
    if (!label)
        return;
    std::optional<double> ppm_vertical;
    // Passed only when the two directions have different scales; otherwise it stays empty and
    // pixels_per_meter is the one scale given.
    if (project->is_anisotropic())
        ppm_vertical = project->ppm_v();
    project->add_measurement(label->toStdString(), points_, project->pixels_per_meter, ppm_vertical);
    points_.clear();
    // Recorded after the measurement has been added, so that the recorded state contains it.
    host_.document().record_state(tr("Messung hinzufügen"));
    host_.show_status(tr("Messung gespeichert: \"%1\" = %2 m. Klicke nächste 2 Punkte oder Esc.")
                          .arg(*label, metres));
}

void MeasureTool::add_overlays(View view, ToolOverlays& out) const
{
    if (view != View::Rectified)
        return;
    annotation::add_labelled_points(out.points, points_, annotation::MEASURE_ACTIVE, QStringLiteral("M"));
    const Project* project = host_.project();
    if (points_.size() == 2 && project && project->is_calibrated()) {
        // Worked out anew for each drawing; the label leaves out the uncertainty that the status
        // text shows.
        const double d = project->distance_m(points_[0], points_[1]);
        out.lines.push_back(annotation::line_between(
            points_[0], points_[1], annotation::MEASURE_ACTIVE,
            tr("%1 m (%2 cm)").arg(num_text(d, 3), num_text(d * 100, 1))));
    }
}

}  // namespace trevanox
