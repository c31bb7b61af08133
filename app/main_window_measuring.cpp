// Measuring distances on the calibrated image and keeping them as labelled
// measurements.

#include "dialogs/measurement_dialog.h"
#include "image_viewport.h"
#include "main_window.h"
#include "ui_text.h"
#include "panels/measurements_panel.h"

namespace trevanox {

// Turns pairs of clicks on the calibrated image into distances in metres and stores them as
// labelled measurements once the user confirms. The clicks wait in _temp_points, which other modes
// also use, so saving checks their count and the calibration again. Saving and deleting change the
// project first and record the undo state after that.
void MainWindow::_start_measure()
{
    if (!project || !project->is_calibrated())
        return;
    _set_mode(MODE_MEASURE, QStringLiteral("MESSEN: Klicke 2 Punkte, dann Enter zum Speichern."));
}

// The limit is half of the last digit shown: with three decimals a sigma of 0.0004 m would read as
// ± 0.000, while 0.0006 m still reads as ± 0.001.
QString MainWindow::_metres_text(double metres, const Point& p1, const Point& p2) const
{
    const auto sigma = project->distance_sigma_m(p1, p2);
    // An uncertainty that rounds to nothing (a distance parallel to the
    // reference) is not shown.
    return sigma && *sigma >= 0.0005 ? num_text(metres, 3) + QStringLiteral(" ± ") + num_text(*sigma, 3)
                                     : num_text(metres, 3);
}

void MainWindow::_add_measure_point(int x, int y)
{
    // A third click starts a new pair: the count goes from 2 to 0 and then to 1, so it does not
    // pass two.
    if (_temp_points.size() >= 2)
        _temp_points.clear();
    _temp_points.push_back(Point{x, y});
    if (_temp_points.size() == 2) {
        if (project->is_calibrated()) {
            const double d = _calc_distance_m(_temp_points[0], _temp_points[1]);
            _show_status(QStringLiteral("Abstand: %1 m (%2 cm). Enter zum Speichern, neue Punkte klicken für "
                                        "nächste Messung.")
                             .arg(_metres_text(d, _temp_points[0], _temp_points[1]), num_text(d * 100, 1)));
        }
    } else {
        _show_status(QStringLiteral("Messpunkt 1: (%1, %2). Klicke zweiten Punkt.").arg(x).arg(y));
    }
    _update_rectified_overlays();
}

void MainWindow::_save_measurement()
{
    if (_temp_points.size() != 2 || !project || !project->is_calibrated())
        return;
    const double d = _calc_distance_m(_temp_points[0], _temp_points[1]);
    const QString metres = _metres_text(d, _temp_points[0], _temp_points[1]);
    const QString suggestion = QStringLiteral("Messung %1").arg(project->measurements.size() + 1);
    MeasurementDialog dialog(d, d * 100, suggestion, this);
    // Declining leaves both points in place, so Enter can open the dialog again for the same pair.
    if (dialogs_->exec_dialog(dialog) != QDialog::Accepted)
        return;
    const auto label = dialog.label();
    if (!label)
        return;
    // Stays empty for an isotropic project, where one scale serves both axes.
    std::optional<double> ppm_vertical;
    if (project->is_anisotropic())
        ppm_vertical = project->ppm_v();
    project->add_measurement(label->toStdString(), _temp_points, project->pixels_per_meter, ppm_vertical);
    // With the points gone, a second Enter cannot store the same pair twice.
    _temp_points.clear();
    document->record_state(QStringLiteral("Messung hinzufügen"));
    _show_status(QStringLiteral("Messung gespeichert: \"%1\" = %2 m. Klicke nächste 2 Punkte oder Esc.")
                     .arg(*label, metres));
}

void MainWindow::_on_measurement_deleted(int index)
{
    if (!project)
        return;
    // The removed entry is handed back, so its label is still there for the status text.
    const auto removed = project->remove_measurement(index);
    if (!removed)
        return;
    document->record_state(QStringLiteral("Messung löschen"));
    _show_status(QStringLiteral("Messung gelöscht: \"%1\"").arg(QString::fromStdString(removed->label)));
}

}  // namespace trevanox
