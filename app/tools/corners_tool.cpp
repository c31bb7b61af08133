/*
 * Collects four clicked corners in points_ and rectifies the photograph with the fourth. rectify()
 * writes the corners into the project before asking the host for the result, because the host
 * works from the project. It therefore keeps the old values, to put them back when the user
 * cancels. Only a finished rectification is recorded as a change.
 */
#include "tools/corners_tool.h"

#include "core/lens/lens_profiles.h"
#include "core/project/project.h"
#include "document.h"
#include "dialog_host.h"
#include "shape_text.h"
#include "tools/annotation_style.h"
#include "tools/tool_host.h"

namespace trevanox {

void CornersTool::press(View view, int x, int y)
{
    if (view != View::Source)
        return Tool::press(view, x, y);
    points_.push_back(Point{x, y});
    const int n = static_cast<int>(points_.size());
    // The label index is held to 0 to 3, one for each corner.
    host_.show_status(tr("Referenzpunkt %1/4 (%2): (%3, %4)")
                          .arg(n)
                          .arg(annotation::corner_label(std::min(n, 4) - 1))
                          .arg(x)
                          .arg(y));
    host_.refresh_overlays(View::Source);
    if (n == 4)
        rectify();
}

void CornersTool::move(View view, int x, int y)
{
    if (view != View::Source)
        return Tool::move(view, x, y);
    host_.show_status(
        tr("Quellbild (%1, %2) – Klicke Referenzpunkt %3/4").arg(x).arg(y).arg(points_.size() + 1));
}

void CornersTool::escape()
{
    if (!points_.empty()) {
        points_.clear();
        host_.refresh_overlays(View::Source);
        host_.show_status(tr("Referenzpunkte zurückgesetzt."));
    } else if (host_.project()) {
        // Nothing pending: the view stays ready for the corners.
        host_.show_status(tr("Klicke 4 Referenzpunkte (OL → OR → UR → UL)."));
    }
}

void CornersTool::undo_pending_input()
{
    Tool::undo_pending_input();
    // Counted after the base class has taken the point away: with three corners placed, two remain
    // and the next one asked for is corner 3.
    const int next = static_cast<int>(points_.size()) + 1;
    host_.show_status(tr("Punkt entfernt. Klicke Referenzpunkt %1/4 (%2).")
                          .arg(next)
                          .arg(annotation::corner_label(next - 1)));
}

void CornersTool::add_overlays(View view, ToolOverlays& out) const
{
    if (view == View::Source)
        annotation::add_corner_markers(points_, out.points, out.lines);
}

// Corners clicked so far are carried over into the new frame of the source image, so they stay on
// the same spots and the user need not start again.
void CornersTool::source_frame_changed(const std::function<PointList(const PointList&)>& convert)
{
    points_ = convert(points_);
}

void CornersTool::rectify()
{
    Project& project = *host_.project();
    // What a rectification stopped by the user puts back.
    const PointList old_corners = project.corners;
    const auto old_known_size = project.known_size_m;
    const auto old_refinement = project.auto_refinement;
    const std::string old_method = project.aspect_method;
    project.corners = points_;
    project.known_size_m.reset();  // a new rectangle: its size is not known yet
    project.auto_refinement.reset();
    project.aspect_method.clear();
    // Not among the values put back on a cancel: the focal length depends on the photograph, not
    // on the clicked corners.
    if (!project.focal_px)  // a project made before the camera's focal length was read
        project.focal_px = focal_px_for_photo(project.source_image_path, project.source_image.size());
    auto result = host_.rectify();
    if (!result) {
        if (host_.rectify_cancelled()) {
            // Stopped by the user: everything as before the fourth click.
            project.corners = old_corners;
            project.known_size_m = old_known_size;
            project.auto_refinement = old_refinement;
            project.aspect_method = old_method;
            // Only the fourth corner is dropped, so three stay and one more click tries again. A
            // failed rectification clears all four instead, since the rectangle itself was
            // unusable.
            points_.pop_back();
        } else {
            host_.dialogs().warning(
                host_.dialog_parent(), tr("Warnung"),
                host_.rectify_failure_text(tr("Entzerrung fehlgeschlagen (Bereich zu klein).")));
            points_.clear();
        }
        host_.refresh_overlays(View::Source);
        host_.tool_input_changed();
        return;
    }
    // The text is made first because the next step moves the result away.
    const QString shape = aspect_status_text(result->rectification.geometry.aspect);
    take_project_rectification(project, std::move(*result));
    // An earlier crop was cut from the previous rectified image and its rectangle means nothing on
    // the new one, so both go together.
    project.rectified_cropped = cv::Mat();
    project.crop_rect.reset();
    project.is_modified = true;
    const QString message =
        tr("Entzerrt: %1×%2 px. %3. [C] Zuschneiden, [K] Kalibrieren, [A] Maße bekannt, Ctrl+S Speichern.")
            .arg(project.rectified_full.cols)
            .arg(project.rectified_full.rows)
            .arg(shape);
    host_.set_tool(ToolKind::Idle, message);
    host_.document().record_state(tr("Entzerren"));  // the views follow
    // How sure the shape is stays readable after the select mode took over.
    host_.show_status(message);
    // Comes last, when the new image is in the project and the change is recorded.
    host_.corners_rectified();
}

}  // namespace trevanox
