/*
 * Lets the user drag one of the four source corners and renews the rectification when the corner
 * is released. While a drag is held, the project's corners run ahead of the rectified image, and
 * rectified_corners_ keeps the set that image was built from. Releasing hands that set to the host
 * as the starting frame for carrying the work over, whereas Escape or leaving the tool writes it
 * back. A snapshot taken on press becomes the "before" side of the recorded step, so press, move
 * and release must run in that order.
 */
#include "tools/adjust_corners_tool.h"

#include "core/project/project.h"
#include "dialog_host.h"
#include "document.h"
#include "image_viewport.h"
#include "tools/annotation_style.h"
#include "tools/tool_host.h"
#include "tools/work_carrier.h"

namespace trevanox {

void AdjustCornersTool::start()
{
    Project* project = host_.project();
    if (!project || project->source_image.empty())
        return;
    if (project->corners.size() != 4) {
        host_.dialogs().warning(host_.dialog_parent(), tr("Warnung"),
                                tr("Keine 4 Eckpunkte vorhanden."));
        return;
    }
    // Releasing a corner carries work from one rectification to the next, so one has to exist
    // before the first drag.
    if (project->rectified_full.empty() || !project->transform_matrix) {
        auto result = host_.rectify();
        if (!result) {
            // A cancelled rectification ends the start silently; the warning is for real failures.
            if (!host_.rectify_cancelled())
                host_.dialogs().warning(
                    host_.dialog_parent(), tr("Warnung"),
                    host_.rectify_failure_text(tr("Entzerrung konnte nicht berechnet werden.")));
            return;
        }
        take_project_rectification(*project, std::move(*result));
    }
    if (host_.take_canvas_mismatch()) {
        // The stored image was made by an estimate this program cannot
        // reproduce: the first moved corner replaces it with a new rectification.
        host_.dialogs().warning(host_.dialog_parent(), tr("Warnung"),
                                tr("Das gespeicherte entzerrte Bild passt nicht zu den Eckpunkten: "
                                               "es wurde mit einer anderen Schätzung des Seitenverhältnisses "
                                               "erstellt. Sobald eine Ecke verschoben wird, wird das Foto neu "
                                               "entzerrt; Zeichnung, Messungen und Referenzen können sich dabei "
                                               "verschieben."));
    }
    if (dragged_ && rectified_corners_)
        project->corners = *rectified_corners_;  // restarted during a drag: drop the unreleased move
    // The baseline is read after an unreleased move has been dropped. In the other order the
    // half-dragged position would pass for the rectified one, and Escape could no longer undo it.
    dragged_.reset();
    rectified_corners_ = project->corners;
    host_.work_carrier().begin(*project);
    host_.set_tool(ToolKind::AdjustCorners,
                   tr("ECKEN ANPASSEN: Ziehe einen Eckpunkt zum Verschieben. Esc zum Abbrechen."));
    host_.refresh_overlays(View::Source);
}

// An interruption forgets the baseline and leaves the project's corners as they stand. Other
// reasons restore them if a drag is still held. The drag ends either way, so a later move cannot
// go on shifting the corner.
void AdjustCornersTool::deactivate(LeaveReason reason)
{
    Tool::deactivate(reason);
    Project* project = host_.project();
    if (reason == LeaveReason::Interrupted) {
        rectified_corners_.reset();
    } else if (dragged_ && project && rectified_corners_) {
        // A drag cut short must not leave corners that the rectified image
        // does not match: they go back to the last rectification.
        project->corners = *rectified_corners_;
        host_.refresh_overlays(View::Source);
    }
    dragged_.reset();
}

// Returns the first corner within reach in index order, which need not be the nearest. The project
// is dereferenced unchecked, so callers test for it first.
std::optional<int> AdjustCornersTool::corner_near(int x, int y) const
{
    const Project& project = *host_.project();
    // Dividing by the zoom widens the reach in image pixels when zoomed out: 7.5 pixels at zoom 2,
    // but 30 at zoom 0.5.
    const double tolerance = 15.0 / host_.viewport(View::Source).get_zoom();
    for (int i = 0; i < static_cast<int>(project.corners.size()); ++i)
        if (distance(project.corners[i], Point{x, y}) <= tolerance)
            return i;
    return std::nullopt;
}

void AdjustCornersTool::press(View view, int x, int y)
{
    if (view != View::Source || !host_.project())
        return;
    const auto i = corner_near(x, y);
    if (!i)
        return;
    dragged_ = *i;
    // Taken before move() overwrites the corner, because release() records this state as the one
    // to return to.
    change_before_ = host_.document().capture(true);
    if (rectified_corners_)
        change_before_->corners = *rectified_corners_;  // drags not released were never applied
    host_.show_status(
        tr("Ecke %1 (%2) wird gezogen...").arg(*i + 1).arg(annotation::corner_label(*i)));
}

void AdjustCornersTool::move(View view, int x, int y)
{
    Project* project = host_.project();
    if (view != View::Source || !project)
        return Tool::move(view, x, y);
    if (dragged_) {
        // Only the overlay follows the pointer; the rectification waits for the release.
        project->corners[*dragged_] = Point{x, y};
        host_.refresh_overlays(View::Source);
        host_.show_status(tr("Ecke %1 → (%2, %3)").arg(*dragged_ + 1).arg(x).arg(y));
        return;
    }
    host_.viewport(View::Source).setCursor(corner_near(x, y) ? Qt::SizeAllCursor : Qt::CrossCursor);
}

void AdjustCornersTool::release(View view, int x, int y)
{
    Project* project = host_.project();
    if (view != View::Source || !dragged_ || !project)
        return;
    project->corners[*dragged_] = Point{x, y};
    // Cleared before the step is recorded, since project_changed() refuses to adopt the corners as
    // the new baseline while a drag is held.
    dragged_.reset();
    project->auto_refinement.reset();  // the corners are the user's again
    host_.refresh_overlays(View::Source);
    if (host_.rerectify_carrying_work(rectified_corners_.value_or(project->corners)))
        host_.show_status(
            tr("ECKEN ANPASSEN: Entzerrung aktualisiert. Ziehe weitere Ecken oder Esc zum Beenden."));
    // The exchange empties change_before_, so one drag's snapshot cannot end up in the next drag's
    // step.
    host_.document().record_state(tr("Ecken anpassen"), std::exchange(change_before_, std::nullopt));
}

void AdjustCornersTool::escape()
{
    Project* project = host_.project();
    // Released drags are already applied and stay; only a drag still held is undone.
    const bool drag_undone = dragged_.has_value();
    // Worked out before the baseline is given up below. If the last rectified corners differ from
    // those the carrier started with, at least one released drag took effect, and the closing
    // message says so.
    const PointList* start = host_.work_carrier().baseline_corners();
    const bool applied = project && rectified_corners_ && start && !same_points(*rectified_corners_, *start);
    // Without a held drag this normally writes back the same corners. Emptying the baseline and
    // dragged_ leaves deactivate() nothing further to restore.
    if (project && rectified_corners_)
        project->corners = *std::exchange(rectified_corners_, std::nullopt);
    dragged_.reset();
    host_.viewport(View::Source).set_highlight_points(false);
    host_.refresh_overlays(View::Source);
    QString message = tr("Eckenanpassung abgebrochen.");
    if (applied)
        message = drag_undone ? tr("Eckenanpassung beendet: die gezogene Ecke ist zurückgesetzt, "
                                               "die zuvor verschobenen Ecken bleiben übernommen.")
                              : tr("Eckenanpassung beendet: die verschobenen Ecken bleiben übernommen.");
    host_.set_tool(ToolKind::Idle, message);
}

// The check for a held drag matters: the project then contains an unreleased position, and
// adopting it as baseline would make it impossible to put back.
void AdjustCornersTool::project_changed()
{
    // A recorded change leaves the corners as rectified (a known size, a lens
    // correction applied while the tool runs).
    if (rectified_corners_ && !dragged_ && host_.project())
        rectified_corners_ = host_.project()->corners;
}

// Both values belong to the state before the history step. Dropping them keeps escape() and
// deactivate() from writing old corners over the restored ones.
void AdjustCornersTool::history_moved()
{
    change_before_.reset();
    rectified_corners_.reset();
}

}  // namespace trevanox
