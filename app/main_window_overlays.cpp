// The views' annotations: the corners in the source view; the saved
// measurements and the calibration's references in the rectified view; what
// the active tool adds to either; the drawing and the grid.

#include <QAction>

#include "image_viewport.h"
#include "main_window.h"
#include "panels/measurements_panel.h"
#include "tools/annotation_style.h"
#include "tools/control_points_tool.h"
#include "tools/select_tool.h"
#include "ui_text.h"

namespace trevanox {

using namespace annotation;

// Collects the marks drawn over the two views and hands them to the viewports as complete lists.
// The source and rectified updates each start from an empty ToolOverlays, add what the project
// holds, and let the active tool append its own marks before the viewport gets the result. The
// drawing takes a separate path, with its elements, layers and selected id passed together. The
// grid depends on the calibration alone. What the source view shows also depends on _shown_photo,
// so that has to be settled before its update runs.
void MainWindow::_update_source_overlays()
{
    ToolOverlays out;
    // The corners and the edges found lie on the first photograph; point
    // pairs on the photograph they are placed on.
    const bool first_shown = _shown_photo == 0 && !tools_.control_points().pending_photo();
    // A tool that draws the corners itself is left to do so, otherwise they would be added twice.
    if (project && !tool_->draws_corners() && first_shown)
        add_corner_markers(project->corners, out.points, out.lines);
    if (first_shown)
        refiner_.add_overlays(View::Source, out);
    // Marks of the other tools are held back while an added photograph is shown; only the control
    // points tool adds its own there.
    if (first_shown || tool_->kind() == ToolKind::ControlPoints)
        tool_->add_overlays(View::Source, out);
    source_viewport->set_highlight_points(tool_->highlights_points(View::Source));
    source_viewport->set_points(out.points);
    source_viewport->set_lines(out.lines);
}

void MainWindow::_update_rectified_overlays()
{
    ToolOverlays out;
    if (project) {
        const auto& measurements = project->measurements;
        for (int index : measurements_panel->get_visible_indices()) {
            // The indices come from the panel, not from this list, so one outside it is skipped:
            // with 3 measurements, -1 and 3 are both dropped.
            if (index < 0 || index >= static_cast<int>(measurements.size()))
                continue;
            const Measurement& m = measurements[index];
            // Both ends are read below, so a measurement with fewer than two points is not drawn.
            if (m.points.size() < 2)
                continue;
            out.lines.push_back(line_between(m.points[0], m.points[1], MEASURE_SAVED,
                                             QString::fromStdString(m.label) + QStringLiteral(": ") +
                                                 num_text(m.dist_m, 3) + QStringLiteral("m")));
            for (int k = 0; k < 2; ++k)
                out.points.push_back(OverlayPoint{m.points[k].x, m.points[k].y, MEASURE_SAVED, {}});
        }

        add_labelled_points(out.points, project->reference_points, REFERENCE, QStringLiteral("R"));
        // The line needs both ends. With a single reference point only its labelled marker
        // appears.
        if (project->reference_points.size() == 2) {
            QString label = num_text(project->reference_length_m, 2) + QStringLiteral(" m");
            if (project->is_anisotropic())
                label += QStringLiteral(" (H)");
            out.lines.push_back(
                line_between(project->reference_points[0], project->reference_points[1], REFERENCE, label));
        }
        // The second reference counts only in an anisotropic calibration. There the labels end in
        // (H) and (V) to tell the two lengths apart.
        if (project->is_anisotropic()) {
            add_labelled_points(out.points, project->reference_points_v, REFERENCE_V, QStringLiteral("RV"));
            if (project->reference_points_v.size() == 2)
                out.lines.push_back(line_between(project->reference_points_v[0], project->reference_points_v[1],
                                                 REFERENCE_V,
                                                 num_text(project->reference_length_m_v, 2) + QStringLiteral(" m (V)")));
        }
    }
    // The tool comes last, so its marks follow the saved ones in the lists. The rectangles come
    // from it alone.
    tool_->add_overlays(View::Rectified, out);
    rectified_viewport->set_points(out.points);
    rectified_viewport->set_lines(out.lines);
    rectified_viewport->set_rects(out.rects);
}

void MainWindow::_update_drawing_overlays()
{
    if (!project) {
        rectified_viewport->set_drawing_data({}, {}, std::nullopt);
        return;
    }
    // The map holds copies of the layers, keyed by id, so a later change to a project layer
    // reaches the view only with the next call.
    std::map<std::string, Layer> layers;
    for (const LayerPtr& layer : project->drawing.layers)
        layers.emplace(layer->id, *layer);
    rectified_viewport->set_drawing_data(project->drawing.get_visible_elements(), std::move(layers),
                                         tools_.select().selected_id());
}

void MainWindow::_toggle_grid(bool checked)
{
    if (!project || !project->is_calibrated())
        return;
    // The two scales are passed separately because they can differ between the axes; 0 and 0
    // switch the grid off.
    if (checked)
        rectified_viewport->set_grid(project->pixels_per_meter, project->ppm_v());
    else
        rectified_viewport->set_grid(0, 0);
}

}  // namespace trevanox
