// The side panels' side of the window: refreshing them from the project and
// taking over what the user changed in them.

#include "image_viewport.h"
#include "main_window.h"
#include "panels/layers_panel.h"
#include "panels/measurements_panel.h"
#include "panels/properties_panel.h"

namespace trevanox {

namespace {

// The name of a change of the layers, for the undo entry.
QString layer_change_text(const std::vector<Layer>& before, const std::vector<LayerPtr>& after)
{
    if (after.size() > before.size())
        return MainWindow::tr("Ebene hinzufügen");
    if (after.size() < before.size())
        return MainWindow::tr("Ebene löschen");
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i]->visible != before[i].visible)
            return after[i]->visible ? MainWindow::tr("Ebene einblenden") : MainWindow::tr("Ebene ausblenden");
        if (after[i]->locked != before[i].locked)
            return after[i]->locked ? MainWindow::tr("Ebene sperren") : MainWindow::tr("Ebene entsperren");
    }
    return MainWindow::tr("Ebene bearbeiten");
}

}  // namespace

void MainWindow::_refresh_panels()
{
    if (!project)
        return;
    properties_panel->update_from_project(project.get());
    std::vector<std::optional<double>> sigmas;
    for (const Measurement& m : project->measurements)
        sigmas.push_back(m.points.size() == 2 ? project->distance_sigma_m(m.points[0], m.points[1]) : std::nullopt);
    measurements_panel->update_measurements(project->measurements, sigmas);
    layers_panel->set_layers(project->drawing.layers, layers_panel->get_active_layer_id());
}

std::string MainWindow::_active_layer_id() const
{
    return layers_panel->get_active_layer_id();
}

std::optional<QString> MainWindow::_active_layer_refusal() const
{
    const std::string id = _active_layer_id();
    const LayerPtr layer = id.empty() || !project ? nullptr : project->drawing.get_layer(id);
    if (!layer)
        return tr("Kein aktiver Layer!");
    // An element on a layer that is not shown would be created unseen, and a
    // locked layer is closed to changes.
    const QString name = QString::fromStdString(layer->name);
    if (!layer->visible)
        return tr("Ebene „%1“ ist ausgeblendet – erst einblenden (Auge) oder eine andere Ebene wählen.")
            .arg(name);
    if (layer->locked)
        return tr("Ebene „%1“ ist gesperrt – erst entsperren oder eine andere Ebene wählen.").arg(name);
    return std::nullopt;
}

void MainWindow::_on_measurement_deleted(int index)
{
    if (!project)
        return;
    const auto removed = project->remove_measurement(index);
    if (!removed)
        return;
    document->record_state(tr("Messung löschen"));
    _show_status(tr("Messung gelöscht: \"%1\"").arg(QString::fromStdString(removed->label)));
}

void MainWindow::_on_dxf_export_changed(bool flag)
{
    if (!project)
        return;
    project->export_dxf = flag;
    project->is_modified = true;
    document->record_state(tr("DXF-Export umschalten"));
}

void MainWindow::_on_model_scale_changed(int value)
{
    if (!project)
        return;
    project->model_scale = value;
    project->is_modified = true;
    // Stepping through the values is one change.
    document->record_state(tr("Maßstab ändern"), std::nullopt, MERGE_MODEL_SCALE);
}

void MainWindow::_on_layers_changed()
{
    if (!project)
        return;
    const std::vector<LayerPtr>& kept = layers_panel->layers();
    DrawingModel& drawing = project->drawing;
    // The panel has changed the shared records already; the layers before
    // are those of the last recorded change.
    const std::vector<Layer> layers_before = document->last_recorded(false).layers;
    std::optional<ProjectState> before;
    std::vector<std::string> removed;
    for (const LayerPtr& layer : drawing.layers) {
        const bool still_there =
            std::any_of(kept.begin(), kept.end(), [&](const LayerPtr& k) { return k->id == layer->id; });
        if (!still_there)
            removed.push_back(layer->id);
    }
    if (!removed.empty())
        before = document->last_recorded(true);  // the layer's elements go with it
    for (const std::string& id : removed)
        drawing.remove_layer(id);
    drawing.layers = kept;
    project->is_modified = true;
    document->record_state(layer_change_text(layers_before, kept), std::move(before));
}

}  // namespace trevanox
