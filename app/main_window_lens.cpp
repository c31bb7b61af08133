// Lens correction on the window's side: the "Linien begradigen" mode that
// collects lines which are straight in reality, the lens profile from the
// photograph's metadata, and switching the working frame of the source view
// (which carries the corners and, by re-rectification, all later work).

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "core/lens/lens_correction.h"
#include "image_viewport.h"
#include "main_window.h"
#include "ui_text.h"

namespace trevanox {

namespace {

const QColor kLensLineColor(255, 140, 0);
const QColor kLensOpenLineColor(255, 255, 0);

// A signed number with the typographic minus sign.
QString signed_text(double value, int decimals)
{
    QString text = num_text(value, decimals);
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

QString focal_text(double focal_mm)
{
    QString text = num_text(focal_mm, 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QString profile_text(const LensProfile& profile)
{
    return QStringLiteral("%1 / %2 @ %3 mm")
        .arg(QString::fromStdString(profile.camera), QString::fromStdString(profile.lens), focal_text(profile.focal_mm));
}

const LensCorrection* in_force(const Project& project)
{
    return project.lens_correction ? &*project.lens_correction : nullptr;
}

}  // namespace

void MainWindow::_setup_lens_menu(QMenu* tools_menu)
{
    tools_menu->addSeparator();
    act_straighten_lines =
        tools_menu->addAction(QStringLiteral("&Linien begradigen"), this, &MainWindow::_start_lens_lines);
    act_straighten_lines->setShortcut(QKeySequence(QStringLiteral("D")));
    act_straighten_lines->setEnabled(false);
    act_lens_profile = tools_menu->addAction(QStringLiteral("Objektivprofil anwenden"), this,
                                             &MainWindow::_apply_lens_profile);
    act_lens_profile->setVisible(false);
    act_remove_lens_correction = tools_menu->addAction(QStringLiteral("Korrektur entfernen"), this,
                                                       &MainWindow::_remove_lens_correction);
    act_remove_lens_correction->setEnabled(false);
}

void MainWindow::_update_lens_actions()
{
    const bool has_source = project && !project->source_image.empty();
    act_straighten_lines->setEnabled(has_source);
    act_remove_lens_correction->setEnabled(has_source && project->lens_correction.has_value());
    act_lens_profile->setVisible(has_source && _lens_profile.has_value());
    act_lens_profile->setEnabled(has_source && _lens_profile.has_value());
    if (_lens_profile)
        act_lens_profile->setText(QStringLiteral("Objektivprofil anwenden: ") + profile_text(*_lens_profile));
}

void MainWindow::_find_lens_profile()
{
    _lens_profile.reset();
    if (project && !project->source_image.empty() && !project->source_image_path.empty())
        _lens_profile = lens_profile_for_photo(project->source_image_path, project->source_image.size());
}

std::string MainWindow::_lens_key() const
{
    return project && project->lens_correction ? project->lens_correction->to_dict().dump() : std::string();
}

void MainWindow::_show_source_photo()
{
    if (!project) {
        _source_shown_photo = cv::Mat();
        _source_shown_lens.clear();
        source_viewport->set_image(cv::Mat());
        return;
    }
    _source_shown_photo = project->source_image;
    _source_shown_lens = _lens_key();
    if (project->lens_correction && project->lens_correction->is_prepared() && !project->source_image.empty()) {
        const cv::Mat photo = project->source_image;
        const LensCorrection& correction = *project->lens_correction;
        source_viewport->set_image(_in_background(
            QStringLiteral("Korrigiere Objektivverzeichnung: %1×%2 px …").arg(photo.cols).arg(photo.rows),
            [&] { return corrected_photo(photo, correction); }));
    } else {
        source_viewport->set_image(project->source_image);
    }
}

// --- The straightening mode ---------------------------------------------------

void MainWindow::_start_lens_lines()
{
    if (!project || project->source_image.empty())
        return;
    _set_mode(MODE_LENS_LINES,
              QStringLiteral("LINIEN BEGRADIGEN: Klicke Punkte entlang einer in Wirklichkeit geraden Kante, "
                             "Enter beendet die Linie. Enter ohne neue Punkte wendet die Korrektur an."));
    // The lines of the correction in force are kept, shown in today's frame:
    // new lines add to them.
    _lens_lines.clear();
    if (project->lens_correction)
        for (const PointList& line : project->lens_correction->lines)
            _lens_lines.push_back(convert_points(line, nullptr, in_force(*project)));
    _update_source_overlays();
}

void MainWindow::_add_lens_point(int x, int y)
{
    _temp_points.push_back(Point{x, y});
    _show_status(QStringLiteral("Linie %1, Punkt %2: (%3, %4)")
                     .arg(_lens_lines.size() + 1)
                     .arg(_temp_points.size())
                     .arg(x)
                     .arg(y));
    _update_source_overlays();
}

void MainWindow::_undo_lens_point()
{
    // An empty line reopens the previous one.
    if (_temp_points.empty() && !_lens_lines.empty()) {
        _temp_points = std::move(_lens_lines.back());
        _lens_lines.pop_back();
    }
    if (!_temp_points.empty())
        _temp_points.pop_back();
    _update_source_overlays();
}

void MainWindow::_confirm_lens_lines()
{
    if (!_temp_points.empty()) {
        if (_temp_points.size() < 3) {
            _show_status(QStringLiteral("Eine Linie braucht mindestens 3 Punkte (bisher %1).").arg(_temp_points.size()));
            return;
        }
        _lens_lines.push_back(std::move(_temp_points));
        _temp_points.clear();
        _update_source_overlays();
        _show_status(QStringLiteral("Linie %1 erfasst. Nächste Linie klicken oder Enter zum Anwenden.")
                         .arg(_lens_lines.size()));
        return;
    }
    if (_lens_lines.size() < 2) {
        _show_status(QStringLiteral("Mindestens 2 Linien nötig (bisher %1). Klicke Punkte entlang einer weiteren Kante.")
                         .arg(_lens_lines.size()));
        return;
    }

    // The fit works in the original photograph's pixels.
    std::vector<PointList> lines;
    for (const PointList& line : _lens_lines)
        lines.push_back(convert_points(line, in_force(*project), nullptr));
    const cv::Size size = project->source_image.size();
    const auto fit = fit_division_model(size, lines);
    if (!fit || !fit->improves()) {
        const double before = fit ? fit->rms_before : 0.0;
        dialogs_->warning(this, QStringLiteral("Warnung"),
                          QStringLiteral("Die Linien werden durch keine Objektivkorrektur gerader "
                                         "(Abweichung %1 px). Keine Korrektur angewendet.\n\n"
                                         "Markiere Kanten nahe am Bildrand, die in Wirklichkeit gerade sind.")
                              .arg(num_text(before, 1)));
        return;
    }
    LensCorrection correction = LensCorrection::division(size, fit->k1, std::move(lines));
    if (!correction.is_prepared() || !_switch_lens_correction(std::move(correction)))
        return;
    _leave_lens_mode(QStringLiteral("Objektiv korrigiert: k1 = %1, Restabweichung %2 px")
                         .arg(signed_text(fit->k1, 2), num_text(fit->rms_after, 1)));
}

void MainWindow::_leave_lens_mode(const QString& message)
{
    if (mode == MODE_CORNERS) {
        _show_status(message);  // corners clicked so far stay, carried into the new frame
    } else if (project && project->rectified_full.empty() && project->rectified_cropped.empty()) {
        _set_mode(MODE_CORNERS, message);
    } else {
        _set_mode(MODE_IDLE, message);
        _update_all();
        _show_status(message);
    }
    _update_source_overlays();
    _update_ui();
}

// --- Switching the working frame ------------------------------------------------

void MainWindow::_apply_lens_profile()
{
    if (!project || project->source_image.empty() || !_lens_profile)
        return;
    LensCorrection correction = LensCorrection::profile(project->source_image.size(), _lens_profile->coefficients,
                                                        _lens_profile->camera, _lens_profile->lens,
                                                        _lens_profile->focal_mm);
    if (!correction.is_prepared()) {
        dialogs_->warning(this, QStringLiteral("Warnung"),
                          QStringLiteral("Das Objektivprofil lässt sich auf dieses Bild nicht anwenden."));
        return;
    }
    if (mode != MODE_CORNERS && mode != MODE_IDLE)
        _set_mode(MODE_IDLE);
    if (_switch_lens_correction(std::move(correction)))
        _leave_lens_mode(QStringLiteral("Objektivprofil angewendet: ") + profile_text(*_lens_profile));
}

void MainWindow::_remove_lens_correction()
{
    if (!project || !project->lens_correction)
        return;
    if (mode != MODE_CORNERS && mode != MODE_IDLE)
        _set_mode(MODE_IDLE);
    if (_switch_lens_correction(std::nullopt))
        _leave_lens_mode(QStringLiteral("Objektivkorrektur entfernt."));
}

bool MainWindow::_switch_lens_correction(std::optional<LensCorrection> next)
{
    const LensCorrection* from = in_force(*project);
    const LensCorrection* to = next ? &*next : nullptr;
    const PointList old_corners = project->corners;
    const PointList new_corners = convert_points(old_corners, from, to);
    const bool rectified = project->corners.size() == 4 && project->transform_matrix.has_value();
    if (rectified && !rectification_geometry(working_size(project->source_image.size(), next), new_corners, project->aspect_options())) {
        dialogs_->warning(this, QStringLiteral("Warnung"),
                          QStringLiteral("Entzerrung mit dieser Korrektur fehlgeschlagen. Keine Korrektur angewendet."));
        return false;
    }
    if (mode == MODE_CORNERS)
        _temp_points = convert_points(_temp_points, from, to);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProjectState before = document->capture(true);
    std::optional<LensCorrection> previous = std::move(project->lens_correction);
    project->lens_correction = std::move(next);
    project->corners = new_corners;
    project->is_modified = true;
    bool ok = true;
    if (rectified) {
        // Re-rectification carries crop, calibration, measurements and
        // drawing into the new frame; on failure it puts the corners back.
        _backup_corners = old_corners;
        _re_rectify_with_preservation();
        ok = !(same_points(project->corners, old_corners) && !same_points(old_corners, new_corners));
        _backup_corners.reset();
        if (!ok) {
            project->lens_correction = std::move(previous);
            project->corners = old_corners;
        }
    }
    // The views follow the recorded change: the corrected photograph, the new rectification.
    if (ok)
        document->record_state(project->lens_correction ? QStringLiteral("Objektivkorrektur")
                                                        : QStringLiteral("Objektivkorrektur entfernen"),
                               std::move(before));
    _update_source_overlays();
    QApplication::restoreOverrideCursor();
    return ok;
}

void MainWindow::_append_lens_overlays(std::vector<OverlayPoint>& points, std::vector<OverlayLine>& lines) const
{
    if (mode != MODE_LENS_LINES)
        return;
    const auto add = [&](const PointList& line, const QColor& color) {
        for (const Point& p : line)
            points.push_back(OverlayPoint{p.x, p.y, color, {}});
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            lines.push_back(OverlayLine{line[i].x, line[i].y, line[i + 1].x, line[i + 1].y, color, 2, {}, true});
    };
    for (const PointList& line : _lens_lines)
        add(line, kLensLineColor);
    add(_temp_points, kLensOpenLineColor);
}

}  // namespace trevanox
