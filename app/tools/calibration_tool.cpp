/*
 * Turns two clicked points and a known length into a scale in pixels per metre, once for an
 * isotropic calibration and twice, horizontal then vertical, for an anisotropic one. start()
 * stores the lengths and the mode from the dialog, and press() collects points until the second
 * click completes a reference. The vertical_ flag tells which reference the clicks belong to. Two
 * further flags steer Escape: reused_horizontal_ says that an earlier reference stands in for the
 * horizontal one, reclicking_horizontal_ that the user has rejected it and is clicking anew.
 */
#include "tools/calibration_tool.h"

#include <cmath>

#include "core/format.h"
#include "core/project/project.h"
#include "dialog_host.h"
#include "dialogs/reference_dialog.h"
#include "document.h"
#include "tools/annotation_style.h"
#include "tools/scale_rules.h"
#include "tools/tool_host.h"
#include "ui_text.h"

namespace trevanox {

QString CalibrationTool::label() const
{
    return vertical_ ? tr("Kalibrieren (V)") : tr("Kalibrieren");
}

// Empty when the project has no facade size, so callers can append the result without a check.
QString CalibrationTool::facade_size_suffix(const Project& project)
{
    if (const auto size = project.facade_size_m())
        return tr(" – Fassade: %1 × %2 m").arg(num_text(size->first, 2), num_text(size->second, 2));
    return {};
}

// Every change of the scale or of the distance rule renews the stored
// distances at once, and the panel shows them.
void CalibrationTool::measurements_follow_scale()
{
    // The distances are renewed before the panels are redrawn, or the panels would show the old
    // ones.
    host_.project()->update_measurement_distances();
    host_.refresh_panels();
}

void CalibrationTool::start()
{
    Project* project = host_.project();
    if (!project || !project->has_active_image())
        return;
    ReferenceDialog dialog(project->reference_length_m, project->reference_length_m_v,
                           QString::fromStdString(project->calibration_mode), host_.dialog_parent());
    // Nothing has been written to the project up to here, so cancelling the dialog leaves an
    // existing calibration as it was.
    if (host_.dialogs().exec_dialog(dialog) != QDialog::Accepted)
        return;

    project->reference_length_m = dialog.value();
    // Stored before is_anisotropic() is asked below.
    project->calibration_mode = dialog.calibration_mode().toStdString();
    // The mode decides the distance rule, so the measurements follow it now.
    measurements_follow_scale();
    if (!project->is_anisotropic()) {
        host_.set_tool(ToolKind::Calibrate,
                       tr("KALIBRIEREN: Klicke 2 Endpunkte der Referenzstrecke (%1 m).")
                           .arg(num_text(dialog.value(), 2)));
        return;
    }

    // The vertical length is taken over only in anisotropic mode; an isotropic calibration leaves
    // the stored one alone.
    project->reference_length_m_v = dialog.value_v();
    reclicking_horizontal_ = false;
    // The reference of an earlier calibration serves as the horizontal one
    // only when it lies within 30° of horizontal: a vertical one would give
    // both scales from vertical distances.
    const PointList& earlier = project->reference_points;
    // A reference from (0,0) to (100,50) lies about 27° off horizontal and is reused; one from
    // (0,0) to (100,100) lies at 45° and has to be clicked again.
    const bool near_horizontal = earlier.size() == 2 && axis_angle_deg(earlier[0], earlier[1], false) <= 30.0;
    // The scale is computed afresh from the old points, because the dialog may have changed their
    // length. A reference of 400 pixels gives 200 px/m at 2 m, but 100 px/m once 4 m is entered.
    const auto reused_scale = near_horizontal && project->pixels_per_meter > 0
                                  ? scale_from(distance(earlier[0], earlier[1]), project->reference_length_m)
                                  : std::nullopt;
    if (reused_scale) {
        project->pixels_per_meter = *reused_scale;
        measurements_follow_scale();
        // Makes the first Escape in the vertical step lead back to clicking the horizontal
        // reference instead of ending the calibration.
        reused_horizontal_ = true;
        host_.set_tool(ToolKind::CalibrateVertical,
                       tr("Bisherige Referenz wird als horizontale übernommen – Escape: neu klicken. "
                                      "KALIBRIEREN (V): Klicke 2 Endpunkte der vertikalen Referenzstrecke (%1 m).")
                           .arg(num_text(dialog.value_v(), 2)));
    } else {
        reused_horizontal_ = false;
        host_.set_tool(ToolKind::Calibrate,
                       tr("KALIBRIEREN: Klicke 2 Endpunkte der horizontalen Referenzstrecke (%1 m).")
                           .arg(num_text(dialog.value(), 2)));
    }
}

// The first click is only shown; the second one checks the direction, stores the reference and
// moves on to the next step or to the end. A rejected pair is cleared and the step continues, so
// the user can click again without restarting.
void CalibrationTool::press(View view, int x, int y)
{
    if (view != View::Rectified)
        return Tool::press(view, x, y);
    Project& project = *host_.project();
    points_.push_back(Point{x, y});
    const int n = static_cast<int>(points_.size());
    host_.show_status((vertical_ ? tr("Vertikaler Referenzpunkt %1/2: (%2, %3)")
                                 : tr("Referenzpunkt %1/2: (%2, %3)"))
                          .arg(n)
                          .arg(x)
                          .arg(y));
    if (n != 2) {
        host_.refresh_overlays(View::Rectified);
        return;
    }
    // Direction matters only when each axis has its own scale; an isotropic reference may lie at
    // any angle. The question comes before anything is stored, so declining it changes no
    // reference.
    if (project.is_anisotropic() && !direction_accepted())
        return;
    // The vertical reference is the last step, so taking it completes the calibration with both
    // scales.
    if (vertical_) {
        if (!take_reference_points(project.reference_points_v, project.pixels_per_meter_v,
                                   project.reference_length_m_v))
            return;
        host_.calibration_finished(
            tr("Kalibriert (anisotrop): H=%1 V=%2 px/m")
                .arg(num_text(project.pixels_per_meter, 1), num_text(project.pixels_per_meter_v, 1)) +
            facade_size_suffix(project));
        return;
    }
    if (!take_reference_points(project.reference_points, project.pixels_per_meter, project.reference_length_m))
        return;
    // From here on the earlier horizontal reference is replaced. If the flag stayed set, Escape in
    // the vertical step would report the earlier calibration as kept.
    reclicking_horizontal_ = false;
    if (project.is_anisotropic()) {
        host_.set_tool(ToolKind::CalibrateVertical,
                       tr("KALIBRIEREN (V): Klicke 2 Endpunkte der vertikalen Referenzstrecke (%1 m).")
                           .arg(num_text(project.reference_length_m_v, 2)));
        return;
    }
    host_.calibration_finished(tr("Kalibriert: %1 px/m").arg(num_text(project.pixels_per_meter, 1)) +
                               facade_size_suffix(project));
}

// Two points at least one pixel apart become the reference `target` with the
// scale from `length_m`. Otherwise the points are dropped with a warning and
// the step stays.
bool CalibrationTool::take_reference_points(PointList& target, double& scale, double length_m)
{
    if (points_.size() != 2)
        return false;
    const double d = distance(points_[0], points_[1]);
    // Two clicks on the same spot have distance 0, which cannot yield a usable scale.
    if (d < 1) {
        host_.dialogs().warning(host_.dialog_parent(), tr("Warnung"),
                                tr("Referenzpunkte zu nah beieinander."));
        points_.clear();
        host_.refresh_overlays(View::Rectified);
        return false;
    }
    const auto new_scale = scale_from(d, length_m);
    if (!new_scale)
        return false;
    // Points and scale are written together once both checks have passed, so a failed attempt
    // leaves the previous reference intact. For example, 500 pixels for 2.5 m give 200 px/m.
    target = points_;
    scale = *new_scale;
    // `scale` refers to a field of the project, so the distances computed here already use the new
    // value.
    measurements_follow_scale();
    host_.project()->is_modified = true;
    return true;
}

// What Escape does depends on the step. In the vertical step with a reused reference it goes back
// to clicking the horizontal one, and a second Escape there drops the anisotropic attempt but
// keeps the earlier reference. In the vertical step after a freshly clicked horizontal reference,
// both references are removed.
void CalibrationTool::escape()
{
    Project& project = *host_.project();
    if (vertical_ && reused_horizontal_) {
        // The reused reference is not the one wanted: the horizontal one is clicked anew.
        reused_horizontal_ = false;
        reclicking_horizontal_ = true;
        host_.set_tool(ToolKind::Calibrate,
                       tr("KALIBRIEREN: Klicke 2 Endpunkte der horizontalen Referenzstrecke (%1 m). "
                                      "Escape: Kalibrierung abbrechen.")
                           .arg(num_text(project.reference_length_m, 2)));
        return;
    }
    // In a first horizontal step this run has not stored a reference yet, so there is none to
    // clear and no step to record.
    if (!vertical_ && !reclicking_horizontal_) {
        host_.set_tool(ToolKind::Idle, tr("Abgebrochen."));
        return;
    }
    // The vertical reference and the mode are reset first, so that the scales and distances
    // recomputed below follow the isotropic rule.
    project.reference_points_v.clear();
    project.pixels_per_meter_v = 0.0;
    project.calibration_mode = CALIBRATION_ISOTROPIC;
    if (reclicking_horizontal_) {
        // The earlier (isotropic) calibration was never replaced.
        reclicking_horizontal_ = false;
        recompute_scales(project);
        host_.set_tool(ToolKind::Idle,
                       tr("Anisotrope Kalibrierung abgebrochen. Die bisherige Kalibrierung bleibt erhalten."));
    } else {
        // The horizontal points were clicked in this run and have replaced any earlier ones, so
        // there is no previous reference to fall back on and the scale goes to zero with them.
        project.reference_points.clear();
        project.pixels_per_meter = 0.0;
        host_.set_tool(ToolKind::Idle, tr("Kalibrierung abgebrochen."));
    }
    // Comes after both branches have settled the scale and before the recording, so the recorded
    // state holds matching distances.
    measurements_follow_scale();
    host_.document().record_state(tr("Kalibrierung abbrechen"));
}

bool CalibrationTool::direction_accepted()
{
    // Angles from the axis the step asks for: a horizontal reference steeper
    // than 45°, or a vertical one flatter, is most likely the other one.
    const double off_axis = axis_angle_deg(points_[0], points_[1], vertical_);
    // Exactly 45° still passes. A line from (0,0) to (100,30) is about 17° off the horizontal and
    // accepted there, but 73° off the vertical, where it raises the question.
    if (off_axis <= 45.0)
        return true;
    const QString text =
        vertical_ ? tr("Die vertikale Referenzstrecke ist flacher als 45° (%1° von der Senkrechten).\n\n"
                                   "Trotzdem als vertikale Referenz übernehmen? Nein: neu klicken.")
                  : tr("Die horizontale Referenzstrecke ist steiler als 45° (%1° von der Waagerechten).\n\n"
                                   "Trotzdem als horizontale Referenz übernehmen? Nein: neu klicken.");
    const auto answer = host_.dialogs().show_box(BoxKind::Question, host_.dialog_parent(),
                                                 tr("Referenzrichtung prüfen"),
                                                 text.arg(num_text(off_axis, 0)), QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::No);
    // Any answer but Yes counts as No, which is also the default button. The points are then
    // dropped and the same step waits for two new clicks.
    if (answer == QMessageBox::Yes)
        return true;
    points_.clear();
    host_.refresh_overlays(View::Rectified);
    host_.show_status((vertical_ ? tr("Klicke die vertikale Referenzstrecke neu (%1 m).")
                                 : tr("Klicke die horizontale Referenzstrecke neu (%1 m)."))
                          .arg(num_text(vertical_ ? host_.project()->reference_length_m_v
                                                  : host_.project()->reference_length_m,
                                        2)));
    return false;
}

void CalibrationTool::add_overlays(View view, ToolOverlays& out) const
{
    if (view != View::Rectified)
        return;
    // Colour and prefix follow the step, so the points being clicked read R1 and R2 or RV1 and
    // RV2. The connecting line needs both points.
    const QColor& color = vertical_ ? annotation::REFERENCE_V : annotation::REFERENCE;
    annotation::add_labelled_points(out.points, points_, color, vertical_ ? QStringLiteral("RV") : QStringLiteral("R"));
    if (points_.size() == 2)
        out.lines.push_back(annotation::line_between(points_[0], points_[1], color));
}

}  // namespace trevanox
