/*
 * Runs the edge-based refinement on a worker and applies its result to the project as a single
 * step. The worker gets local copies of the inputs, and the project is changed only after it has
 * returned a refined result. The new lens and corners are then tried out by rectifying; if that
 * fails, the old values come back and nothing is recorded. The edges kept for the overlay are
 * those of a run that was applied in full.
 */
#include "tools/auto_refiner.h"

#include "core/lens/lens_correction.h"
#include "core/lens/lens_from_photos.h"
#include "core/project/project.h"
#include "dialog_host.h"
#include "document.h"
#include "tools/tool_host.h"
#include "tools/work_carrier.h"

namespace trevanox {

namespace {

const QColor kHorizontalEdge(255, 80, 80);
const QColor kVerticalEdge(80, 160, 255);
const QColor kLensEdge(255, 200, 0);

}  // namespace

bool AutoRefiner::available() const
{
    const Project* project = host_.project();
    return project && !project->source_image.empty() && project->corners.size() == 4;
}

void AutoRefiner::run()
{
    if (!available())
        return;
    Project& project = *host_.project();
    // Cleared up front, so a run that finds nothing or fails does not leave an earlier run's edges
    // on display.
    edges_.clear();
    // The background work reads these locals and not the project. Copying a cv::Mat shares its
    // pixels, so this costs little, but the pixels must not be written to meanwhile. The lambda
    // captures by reference, which works because run() waits for the result.
    const cv::Mat photo = project.source_image;
    const PointList corners = project.corners;
    const std::optional<LensCorrection> current = project.lens_correction;
    std::vector<PointList> manual;  // lines marked by hand belong to the correction in force
    AutoRefineOptions options;
    options.aspect = project.aspect_options();
    // The photographs added to the mosaic that the same camera took lend
    // their edges to the lens fit.
    std::vector<std::pair<std::string, cv::Mat>> added;
    for (const MosaicPhoto& p : project.added_photos)
        added.emplace_back(p.path, p.image);
    const std::string path = project.source_image_path;
    const AutoRefineResult result =
        host_.in_background(tr("Verfeinere aus den Kanten des Fotos …"), [&] {
            options.same_camera = same_camera_edges(path, photo.size(), added);
            return auto_refine(photo, corners, manual, current ? &*current : nullptr, options);
        });
    if (result.status != AutoRefineStatus::Refined) {
        host_.show_status(QString::fromStdString(result.message));
        return;
    }

    // One step: the lens, the corners and the rectification with the work carried.
    ProjectState before = host_.document().capture(true);
    // Needed twice: as the frame the existing work is carried from, and as the value to restore on
    // failure.
    const PointList old_corners = project.corners;
    std::optional<LensCorrection> old_lens = project.lens_correction;
    const std::optional<AutoRefinement> old_refinement = project.auto_refinement;
    // The lens is replaced only when the refinement changed it; corners and refinement data are
    // replaced in any case.
    if (result.lens_changed)
        project.lens_correction = result.lens;
    project.corners = result.corners;
    project.auto_refinement = AutoRefinement{result.edges_used, result.corner_sigma_px};
    project.is_modified = true;
    bool ok = true;
    // With a rectified image present, the work drawn on it has to move into the new frame. Without
    // one there is no frame to carry from, and a plain rectification is enough.
    if (project.transform_matrix && !project.rectified_full.empty()) {
        ok = host_.rerectify_carrying_work(old_corners);
    } else if (auto rectified = host_.rectify()) {
        take_project_rectification(project, std::move(*rectified));
    } else {
        ok = false;
        if (!host_.rectify_cancelled())
            host_.dialogs().warning(host_.dialog_parent(), tr("Warnung"),
                                    host_.rectify_failure_text(tr("Entzerrung fehlgeschlagen.")));
    }
    // Lens, corners and refinement data go back together, because corners refined for one lens do
    // not fit another. Returning here also skips the recording.
    if (!ok) {
        project.lens_correction = std::move(old_lens);
        project.corners = old_corners;
        project.auto_refinement = old_refinement;
        host_.refresh_overlays(View::Source);
        return;
    }
    edges_ = result.edges;
    // Recorded after the rectification, with the state captured before the first change, so one
    // undo covers lens, corners and image.
    host_.document().record_state(tr("Automatisch verfeinern"), std::move(before));
    QString message = QString::fromStdString(result.message);
    if (!result.warning.empty())
        message += QStringLiteral(" – ") + QString::fromStdString(result.warning);
    host_.refresh_overlays(View::Source);
    host_.show_status(message);
}

void AutoRefiner::add_overlays(View view, ToolOverlays& out) const
{
    if (view != View::Source)
        return;
    for (const RefinementEdge& edge : edges_) {
        // Any role other than horizontal or vertical gets the lens colour.
        const QColor& color = edge.role == EdgeRole::Horizontal ? kHorizontalEdge
                              : edge.role == EdgeRole::Vertical ? kVerticalEdge
                                                                : kLensEdge;
        out.lines.push_back(OverlayLine{edge.a.x, edge.a.y, edge.b.x, edge.b.y, color, 2, {}});
    }
}

}  // namespace trevanox
