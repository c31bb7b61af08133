/*
 * Cuts the rectified image to a rectangle given by two clicks and moves all work with the new
 * origin. start() sets an existing cut aside and shifts the work back to the full image, so
 * picking happens in full-image coordinates. Confirming applies the new cut, while leaving without
 * one brings back the old cut and its shift. cut_set_aside_ marks which coordinates the work is
 * in, so it must change together with each shift.
 */
#include "tools/crop_tool.h"

#include <algorithm>

#include "core/geometry/rectification.h"
#include "dialog_host.h"
#include "document.h"
#include "image_viewport.h"
#include "tools/annotation_style.h"
#include "tools/tool_host.h"

namespace trevanox {

namespace {

void shift_points(PointList& points, Num dx, Num dy)
{
    for (Point& p : points)
        p = Point{shifted(p.x, dx), shifted(p.y, dy)};
}

// A crop is a translation: the work moves with the image's origin so it stays
// on the same spot of the facade, and the scale does not change.
void shift_work(Project& project, Num dx, Num dy)
{
    for (Measurement& m : project.measurements)
        shift_points(m.points, dx, dy);
    shift_points(project.reference_points, dx, dy);
    shift_points(project.reference_points_v, dx, dy);
    for (const ElementPtr& element : project.drawing.elements)
        element->translate(dx, dy);
}

// -n of the same kind, so whole offsets keep whole coordinates.
Num negated(Num n)
{
    return n.is_integer() ? Num(static_cast<long long>(-n.value())) : Num(-n.value());
}

}  // namespace

void CropTool::start()
{
    Project* project = host_.project();
    if (!project || !project->has_active_image())
        return;
    if (project->rectified_full.empty() && !host_.rebuild_full_rectified())
        return;
    // The crop is picked on the full image; the cut applied at the end is one
    // change from the project as it is now.
    if (!cut_set_aside_)
        change_before_ = host_.document().capture(true);
    if (project->crop_rect && !cut_set_aside_) {
        cut_set_aside_ = std::make_pair(*project->crop_rect, project->rectified_cropped);
        shift_work(*project, (*project->crop_rect)[0], (*project->crop_rect)[1]);
    }
    project->rectified_cropped = cv::Mat();
    project->crop_rect.reset();
    host_.viewport(View::Rectified).set_image(project->rectified_full);
    host_.set_tool(ToolKind::Crop, tr("ZUSCHNEIDEN: Klicke oben-links, dann unten-rechts."));
    // The panels still name the set-aside cut.
    host_.update_ui();
}

void CropTool::deactivate(LeaveReason reason)
{
    Tool::deactivate(reason);
    if (reason == LeaveReason::Done)
        restore_cut_set_aside();
    else if (reason == LeaveReason::Interrupted)
        cut_set_aside_.reset();
}

void CropTool::restore_cut_set_aside()
{
    Project* project = host_.project();
    if (!cut_set_aside_ || !project) {
        cut_set_aside_.reset();
        return;
    }
    auto [rect, cut] = std::move(*cut_set_aside_);
    cut_set_aside_.reset();
    project->crop_rect = rect;
    project->rectified_cropped = std::move(cut);
    shift_work(*project, negated(rect[0]), negated(rect[1]));
    host_.viewport(View::Rectified).set_image(project->rectified_cropped);
    host_.refresh_panels();
}

void CropTool::press(View view, int x, int y)
{
    if (view != View::Rectified)
        return Tool::press(view, x, y);
    if (points_.size() < 2)
        points_.push_back(Point{x, y});
    else
        points_[1] = Point{x, y};
    if (points_.size() == 1)
        host_.show_status(tr("Zuschneiden oben-links: (%1, %2). Klicke unten-rechts.").arg(x).arg(y));
    else
        host_.show_status(
            tr("Zuschneiden unten-rechts: (%1, %2). Enter zum Anwenden, Esc zum Abbrechen.").arg(x).arg(y));
    host_.refresh_overlays(View::Rectified);
}

void CropTool::confirm()
{
    if (points_.size() == 2)
        apply();
}

void CropTool::apply()
{
    Project* project = host_.project();
    if (!project || points_.size() != 2)
        return;
    const Point& a = points_[0];
    const Point& b = points_[1];
    const int x1 = static_cast<int>(std::min<double>(a.x, b.x));
    const int y1 = static_cast<int>(std::min<double>(a.y, b.y));
    const int x2 = static_cast<int>(std::max<double>(a.x, b.x));
    const int y2 = static_cast<int>(std::max<double>(a.y, b.y));
    const cv::Mat full = project->rectified_full;
    auto cut = host_.in_background(tr("Schneide zu: %1×%2 px …").arg(x2 - x1).arg(y2 - y1),
                                   [&] { return crop_image(full, x1, y1, x2, y2); });
    if (!cut) {
        host_.dialogs().warning(host_.dialog_parent(), tr("Warnung"),
                                tr("Zuschnitt zu klein."));
        return;
    }
    project->rectified_cropped = std::move(*cut);
    project->crop_rect = CropRect{Num(x1), Num(y1), Num(x2), Num(y2)};
    project->is_modified = true;
    cut_set_aside_.reset();  // the new cut replaces the one set aside
    shift_work(*project, Num(-x1), Num(-y1));
    host_.set_tool(ToolKind::Idle, tr("Zugeschnitten: %1×%2 px.")
                                       .arg(project->rectified_cropped.cols)
                                       .arg(project->rectified_cropped.rows));
    // One change from the project as it was when cropping began; the views follow it.
    host_.document().record_state(tr("Zuschneiden"), std::exchange(change_before_, std::nullopt));
}

void CropTool::add_overlays(View view, ToolOverlays& out) const
{
    if (view != View::Rectified)
        return;
    annotation::add_labelled_points(out.points, points_, annotation::CROP, QStringLiteral("C"));
    if (points_.size() == 2) {
        const Point& a = points_[0];
        const Point& b = points_[1];
        out.rects.push_back(OverlayRect{std::min<double>(a.x, b.x), std::min<double>(a.y, b.y),
                                        std::max<double>(a.x, b.x), std::max<double>(a.y, b.y), annotation::CROP, 2});
    }
}

}  // namespace trevanox
