/*
 * Moves the end points of the calibration references in the rectified view and has the scales
 * recomputed on each release. Two levels of undo work side by side: Dragged::origin returns a
 * single unreleased point, while backup_h_ and backup_v_ return whole lists to where they were at
 * the start. Leaving the tool uses the first, Escape the second. Horizontal and vertical points
 * share the same code, told apart by an axis letter that points_of() turns into the project's
 * list.
 */
#include "tools/adjust_reference_tool.h"

#include "core/project/project.h"
#include "dialog_host.h"
#include "document.h"
#include "image_viewport.h"
#include "tools/scale_rules.h"
#include "tools/tool_host.h"

namespace trevanox {

namespace {

// Labels count from one: index 0 on 'h' gives "R1 (H)", index 1 on 'v' gives "RV2 (V)".
QString point_label(char axis, int index)
{
    return axis == 'h' ? QStringLiteral("R%1 (H)").arg(index + 1) : QStringLiteral("RV%1 (V)").arg(index + 1);
}

}  // namespace

// Hands out the project's own list, so writing through the result edits the project even though
// the method is const. Any letter other than 'h' selects the vertical list, and a project must be
// open.
PointList& AdjustReferenceTool::points_of(char axis) const
{
    Project& project = *host_.project();
    return axis == 'h' ? project.reference_points : project.reference_points_v;
}

void AdjustReferenceTool::start()
{
    Project* project = host_.project();
    if (!project || !project->has_active_image())
        return;
    if (!project->is_calibrated() || project->reference_points.size() != 2) {
        host_.dialogs().warning(host_.dialog_parent(), tr("Warnung"),
                                tr("Keine Kalibrierung vorhanden."));
        return;
    }
    // Must come before the backups, which would otherwise store the unreleased position as the one
    // Escape returns to.
    put_back_dragged_point();  // restarted during a drag
    backup_h_ = project->reference_points;
    // An isotropic calibration has no vertical reference to restore. The reset drops a backup left
    // from an earlier run, which escape() would otherwise write into the project.
    if (project->is_anisotropic())
        backup_v_ = project->reference_points_v;
    else
        backup_v_.reset();
    host_.set_tool(ToolKind::AdjustReference,
                   tr("REFERENZ ANPASSEN: Ziehe einen Referenzpunkt zum Verschieben. Esc zum Abbrechen."));
    host_.refresh_overlays(View::Rectified);
}

void AdjustReferenceTool::deactivate(LeaveReason reason)
{
    Tool::deactivate(reason);
    if (reason == LeaveReason::Interrupted)
        dragged_.reset();
    else
        put_back_dragged_point();
}

// Horizontal points are tested first, so where an R and an RV point overlap, the R point is picked
// up. Vertical points can be hit only in an anisotropic calibration. The reach shrinks with the
// zoom, to 5 image pixels at zoom 3.
std::optional<std::pair<char, int>> AdjustReferenceTool::point_near(int x, int y) const
{
    const Project& project = *host_.project();
    const double tolerance = 15.0 / host_.viewport(View::Rectified).get_zoom();
    const Point p{x, y};
    for (int i = 0; i < static_cast<int>(project.reference_points.size()); ++i)
        if (distance(project.reference_points[i], p) <= tolerance)
            return std::make_pair('h', i);
    if (project.is_anisotropic())
        for (int i = 0; i < static_cast<int>(project.reference_points_v.size()); ++i)
            if (distance(project.reference_points_v[i], p) <= tolerance)
                return std::make_pair('v', i);
    return std::nullopt;
}

void AdjustReferenceTool::press(View view, int x, int y)
{
    if (view != View::Rectified)
        return Tool::press(view, x, y);
    const auto hit = point_near(x, y);
    if (!hit)
        return;
    const auto [axis, index] = *hit;
    // The origin is copied here because move() overwrites the point in the project itself.
    dragged_ = Dragged{axis, index, points_of(axis)[index]};
    host_.show_status(tr("Referenzpunkt %1 wird gezogen...").arg(point_label(axis, index)));
}

void AdjustReferenceTool::move(View view, int x, int y)
{
    if (view != View::Rectified || !host_.project())
        return;
    if (!dragged_) {
        host_.viewport(View::Rectified).setCursor(point_near(x, y) ? Qt::SizeAllCursor : Qt::CrossCursor);
        return;
    }
    PointList& points = points_of(dragged_->axis);
    // The index dates from the press, so it is checked against the list's present length before
    // writing.
    if (dragged_->index < static_cast<int>(points.size()))
        points[dragged_->index] = Point{x, y};
    host_.refresh_overlays(View::Rectified);
    host_.show_status(
        QStringLiteral("%1 → (%2, %3)").arg(point_label(dragged_->axis, dragged_->index)).arg(x).arg(y));
}

void AdjustReferenceTool::release(View view, int x, int y)
{
    if (view != View::Rectified || !dragged_)
        return;
    Project& project = *host_.project();
    PointList& points = points_of(dragged_->axis);
    if (dragged_->index < static_cast<int>(points.size()))
        points[dragged_->index] = Point{x, y};
    dragged_.reset();
    // Runs after the final position is stored and before the step is recorded, so that the
    // recorded state holds points and scales that belong together.
    recompute_scales(project);
    project.is_modified = true;
    host_.document().record_state(tr("Referenzpunkt verschieben"));
    host_.show_status(
        tr("REFERENZ ANPASSEN: Kalibrierung aktualisiert. Ziehe weitere Punkte oder Esc zum Beenden."));
}

// Scales, measurements and grid follow a reference point only on its
// release; a drag that ends any other way leaves the point where they were
// computed from.
void AdjustReferenceTool::put_back_dragged_point()
{
    if (dragged_ && host_.project()) {
        PointList& points = points_of(dragged_->axis);
        if (dragged_->index < static_cast<int>(points.size()))
            points[dragged_->index] = dragged_->origin;
        host_.refresh_overlays(View::Rectified);
    }
    dragged_.reset();
}

// Unlike a single put-back, this also reverts drags already released. Those were recorded one by
// one, so the return is recorded as a further step. Both lists are restored before the scales are
// recomputed from them.
void AdjustReferenceTool::escape()
{
    if (Project* project = host_.project()) {
        if (backup_h_)
            project->reference_points = *std::exchange(backup_h_, std::nullopt);
        if (backup_v_)
            project->reference_points_v = *std::exchange(backup_v_, std::nullopt);
        recompute_scales(*project);
        host_.document().record_state(tr("Referenzanpassung abbrechen"));
    }
    // The drag is dropped, not put back, because its origin may be newer than the backup. If a
    // point began at x = 100, was released at 120 and is dragged again, the origin is 120 while
    // the backup has just restored 100.
    dragged_.reset();
    host_.viewport(View::Rectified).set_highlight_points(false);
    host_.refresh_overlays(View::Rectified);
    host_.set_tool(ToolKind::Idle, tr("Referenzanpassung abgebrochen."));
}

// The backups predate the history step; without them escape() leaves the restored points in place.
void AdjustReferenceTool::history_moved()
{
    backup_h_.reset();
    backup_v_.reset();
}

}  // namespace trevanox
