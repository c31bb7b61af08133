// "Maße bekannt…": the user gives the real width and height of the clicked
// rectangle; the rectification takes exactly that shape and the project is
// calibrated from the rectangle's own edges. The end of every calibration.

#include <QAction>
#include <cmath>

#include "core/lens/lens_correction.h"
#include "core/geometry/rectification.h"
#include "dialogs/known_size_dialog.h"
#include "image_viewport.h"
#include "main_window.h"
#include "tools/scale_rules.h"
#include "ui_text.h"

namespace trevanox {

namespace {

// A mapped corner lands on a whole pixel up to rounding noise: keep it whole.
Num snapped(double value)
{
    const double whole = std::round(value);
    return std::abs(value - whole) < 1e-6 ? Num::whole_if_integral(whole) : Num(value);
}

}  // namespace

void MainWindow::_enter_known_size()
{
    if (!project || project->source_image.empty() || project->corners.size() != 4)
        return;
    const auto& current = project->known_size_m;
    KnownSizeDialog dialog(current ? (*current)[0] : 0.0, current ? (*current)[1] : 0.0, this);
    if (dialogs_->exec_dialog(dialog) != QDialog::Accepted)
        return;
    const auto width = dialog.width_m();
    const auto height = dialog.height_m();
    if (!width || !height)
        return;

    // The new shape moves the image and the work on it: one change.
    ProjectState before = document->capture(true);
    const auto previous = project->known_size_m;
    project->known_size_m = std::array<double, 2>{*width, *height};
    if (!_rectify_with_known_size()) {
        project->known_size_m = previous;
        // A re-rectification that could not take the size may still have replaced the image.
        document->record_state(tr("Entzerren"), std::move(before));
        return;
    }
    _calibration_in_larger_change = true;
    _calibrate_from_reference_rectangle(*width, *height);
    _calibration_in_larger_change = false;
    document->record_state(tr("Maße bekannt"), std::move(before));
}

bool MainWindow::_rectify_with_known_size()
{
    if (!project->rectified_full.empty() && project->transform_matrix) {
        // Existing work moves with the new shape, as in a corner adjustment.
        carrier_.rerectify(*host_, project->corners);
        return project->aspect_estimate && project->aspect_estimate->source == AspectSource::Known;
    }
    auto result = _rectify_in_background();
    if (!result) {
        if (!_rectify_cancelled)
            dialogs_->warning(this, tr("Warnung"),
                              _rectify_failure_text(tr("Entzerrung fehlgeschlagen (Bereich zu klein).")));
        return false;
    }
    take_project_rectification(*project, std::move(*result));
    project->rectified_cropped = cv::Mat();
    project->crop_rect.reset();
    project->is_modified = true;
    return true;
}

void MainWindow::_calibrate_from_reference_rectangle(double width_m, double height_m)
{
    const OrderedCorners o = order_points(project->corners);
    const PointList corners = {{Num(double(o[0].x)), Num(double(o[0].y))},
                               {Num(double(o[1].x)), Num(double(o[1].y))},
                               {Num(double(o[3].x)), Num(double(o[3].y))}};
    PointList mapped = transform_points(corners, *project->transform_matrix);
    const double dx = project->crop_rect ? double((*project->crop_rect)[0]) : 0.0;
    const double dy = project->crop_rect ? double((*project->crop_rect)[1]) : 0.0;
    for (Point& p : mapped)
        p = Point{snapped(p.x - dx), snapped(p.y - dy)};
    const Point& top_left = mapped[0];

    // The top edge is the horizontal reference, the left edge the vertical one.
    project->calibration_mode = CALIBRATION_ANISOTROPIC;
    project->reference_points = {top_left, mapped[1]};
    project->reference_points_v = {top_left, mapped[2]};
    project->reference_length_m = width_m;
    project->reference_length_m_v = height_m;
    project->pixels_per_meter = distance(top_left, mapped[1]) / width_m;
    project->pixels_per_meter_v = distance(top_left, mapped[2]) / height_m;
    recompute_scales(*project);
    project->is_modified = true;
    _finish_calibration(tr("Maße bekannt: %1 × %2 m – kalibriert (anisotrop): H=%3 V=%4 px/m")
                            .arg(num_text(width_m, 2), num_text(height_m, 2), num_text(project->pixels_per_meter, 1),
                                 num_text(project->pixels_per_meter_v, 1)));
}

void MainWindow::_finish_calibration(const QString& message)
{
    set_tool(ToolKind::Idle, message);
    act_grid->setChecked(true);  // a new scale shows its grid
    // Within a larger change the views follow when that change is recorded.
    if (!_calibration_in_larger_change)
        document->record_state(tr("Kalibrieren"));
}

}  // namespace trevanox
