#include "tools/work_carrier.h"

#include "core/mosaic/mosaic_project.h"
#include "core/project/project.h"
#include "dialog_host.h"
#include "tools/tool_host.h"

namespace trevanox {

void WorkCarrier::begin(const Project& project)
{
    baseline_ = Baseline{project.corners, full_homography(project), CarriedWork::of(project),
                         work_fingerprint(project)};
}

bool WorkCarrier::rerectify(ToolHost& host, const PointList& corners_before)
{
    Project* project = host.project();
    if (!project || project->source_image.empty())
        return false;
    const auto refuse = [&](const QString& warning) {
        project->corners = corners_before;
        host.refresh_overlays(View::Source);
        host.dialogs().warning(host.dialog_parent(), tr("Warnung"), warning);
        return false;
    };
    if (!project->transform_matrix) {
        host.dialogs().warning(host.dialog_parent(), tr("Warnung"),
                               tr("Keine alte Transformationsmatrix vorhanden."));
        return false;
    }
    const cv::Matx33d m_old = full_homography(*project);
    auto result = host.rectify();
    if (!result && host.rectify_cancelled()) {
        project->corners = corners_before;  // stopped by the user: the corners as they were, no warning
        host.refresh_overlays(View::Source);
        return false;
    }
    if (!result)
        return refuse(
            host.rectify_failure_text(tr("Entzerrung fehlgeschlagen. Eckposition wiederhergestellt.")));
    bool invertible = false;
    m_old.inv(cv::DECOMP_LU, &invertible);
    if (!invertible)
        return refuse(tr("Matrixberechnung fehlgeschlagen. Eckposition wiederhergestellt."));
    if (!baseline_ || work_fingerprint(*project) != baseline_->fingerprint)
        baseline_ = Baseline{corners_before, m_old, CarriedWork::of(*project), {}};
    bool base_invertible = false;
    const cv::Matx33d m_base_inv = baseline_->transform.inv(cv::DECOMP_LU, &base_invertible);
    if (!base_invertible)
        return refuse(tr("Matrixberechnung fehlgeschlagen. Eckposition wiederhergestellt."));
    // Back at the start (the same corners and the same shape: a known size
    // changes the shape without moving a corner), the work is the one from
    // the start exactly, without the rounding of a round trip.
    const cv::Matx33d m_new = result->full_homography();
    const bool back_at_start = same_points(project->corners, baseline_->corners) && m_new == baseline_->transform;
    const cv::Matx33d h = back_at_start ? cv::Matx33d::eye() : cv::Matx33d(m_new * m_base_inv);
    carry_work(*project, baseline_->work, h, result->rectification.image);
    baseline_->fingerprint = work_fingerprint(*project);

    take_project_rectification(*project, std::move(*result));
    project->is_modified = true;
    // The caller records the change; the views follow it.
    return true;
}

}  // namespace trevanox
