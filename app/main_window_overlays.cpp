// The rectified view's annotations: saved measurements, the calibration's
// references, the pending points of the current mode, the drawing and the grid.

#include <QAction>

#include "image_viewport.h"
#include "main_window.h"
#include "ui_text.h"
#include "panels/measurements_panel.h"

namespace trevanox {

namespace {

void add_labelled_points(std::vector<OverlayPoint>& out, const PointList& points, const QColor& color,
                         const QString& prefix)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        out.push_back(OverlayPoint{points[i].x, points[i].y, color, prefix + QString::number(i + 1)});
}

OverlayLine line_between(const Point& a, const Point& b, const QColor& color, const QString& label = {})
{
    return OverlayLine{a.x, a.y, b.x, b.y, color, 2, label};
}

}  // namespace

void MainWindow::_update_rectified_overlays()
{
    std::vector<OverlayPoint> points;
    std::vector<OverlayLine> lines;
    std::vector<OverlayRect> rects;

    if (project) {
        const auto& measurements = project->measurements;
        for (int index : measurements_panel->get_visible_indices()) {
            if (index < 0 || index >= static_cast<int>(measurements.size()))
                continue;
            const Measurement& m = measurements[index];
            if (m.points.size() < 2)
                continue;
            lines.push_back(line_between(m.points[0], m.points[1], COLOR_MEASURE_SAVED,
                                         QString::fromStdString(m.label) + QStringLiteral(": ") +
                                             num_text(m.dist_m, 3) + QStringLiteral("m")));
            for (int k = 0; k < 2; ++k)
                points.push_back(OverlayPoint{m.points[k].x, m.points[k].y, COLOR_MEASURE_SAVED, {}});
        }

        add_labelled_points(points, project->reference_points, COLOR_REFERENCE, QStringLiteral("R"));
        if (project->reference_points.size() == 2) {
            QString label = num_text(project->reference_length_m, 2) + QStringLiteral(" m");
            if (project->is_anisotropic())
                label += QStringLiteral(" (H)");
            lines.push_back(
                line_between(project->reference_points[0], project->reference_points[1], COLOR_REFERENCE, label));
        }
        if (project->is_anisotropic()) {
            add_labelled_points(points, project->reference_points_v, COLOR_REFERENCE_V, QStringLiteral("RV"));
            if (project->reference_points_v.size() == 2)
                lines.push_back(line_between(project->reference_points_v[0], project->reference_points_v[1],
                                             COLOR_REFERENCE_V,
                                             num_text(project->reference_length_m_v, 2) + QStringLiteral(" m (V)")));
        }
    }

    const bool two = _temp_points.size() == 2;
    if (mode == MODE_CROP) {
        add_labelled_points(points, _temp_points, COLOR_CROP, QStringLiteral("C"));
        if (two) {
            const Point& a = _temp_points[0];
            const Point& b = _temp_points[1];
            rects.push_back(OverlayRect{std::min<double>(a.x, b.x), std::min<double>(a.y, b.y),
                                        std::max<double>(a.x, b.x), std::max<double>(a.y, b.y), COLOR_CROP, 2});
        }
    } else if (mode == MODE_REFERENCE) {
        add_labelled_points(points, _temp_points, COLOR_REFERENCE, QStringLiteral("R"));
        if (two)
            lines.push_back(line_between(_temp_points[0], _temp_points[1], COLOR_REFERENCE));
    } else if (mode == MODE_REFERENCE_V) {
        add_labelled_points(points, _temp_points, COLOR_REFERENCE_V, QStringLiteral("RV"));
        if (two)
            lines.push_back(line_between(_temp_points[0], _temp_points[1], COLOR_REFERENCE_V));
    } else if (mode == MODE_MEASURE) {
        add_labelled_points(points, _temp_points, COLOR_MEASURE_ACTIVE, QStringLiteral("M"));
        if (two && project && project->is_calibrated()) {
            const double d = _calc_distance_m(_temp_points[0], _temp_points[1]);
            lines.push_back(line_between(_temp_points[0], _temp_points[1], COLOR_MEASURE_ACTIVE,
                                         QStringLiteral("%1 m (%2 cm)").arg(num_text(d, 3), num_text(d * 100, 1))));
        }
    }

    rectified_viewport->set_points(points);
    rectified_viewport->set_lines(lines);
    rectified_viewport->set_rects(rects);
}

void MainWindow::_update_drawing_overlays()
{
    if (!project) {
        rectified_viewport->set_drawing_data({}, {}, std::nullopt);
        return;
    }
    std::map<std::string, Layer> layers;
    for (const LayerPtr& layer : project->drawing.layers)
        layers.emplace(layer->id, *layer);
    rectified_viewport->set_drawing_data(project->drawing.get_visible_elements(), std::move(layers),
                                         _selected_element_id);
}

void MainWindow::_toggle_grid(bool checked)
{
    if (!project || !project->is_calibrated())
        return;
    if (checked)
        rectified_viewport->set_grid(project->pixels_per_meter, project->ppm_v());
    else
        rectified_viewport->set_grid(0, 0);
}

}  // namespace trevanox
