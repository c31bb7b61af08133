// Lens correction on the window's side: its menu entries, the lens profile
// from the photograph's metadata, and switching the working frame of the
// source view (which carries the corners and, by re-rectification, all later
// work). The "Linien begradigen" tool lives in app/tools/.

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

#include "core/lens/lens_correction.h"
#include "core/lens/lens_from_photos.h"
#include "image_viewport.h"
#include "main_window.h"
#include "ui_text.h"

namespace trevanox {

namespace {


// Applying a profile, measuring the lens from several photographs and removing the correction
// share one path: each prepares the next correction, or none, ends any tool other than Corners and
// Idle, and calls _switch_lens_correction. That converts the corners from the old frame to the
// new, re-rectifies if there is a rectification, and records the result as one change. Only when
// it returns true does _leave_lens_mode choose the tool to go on with. _show_source_photo decides
// separately whether the source view needs a new picture.
QString focal_text(double focal_mm)
{
    QString text = num_text(focal_mm, 1);
    // A text of "35.0" is cut to "35", while "10.5" keeps its decimal.
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

// The three values go into one arg() call, which fills the markers in a single pass: a "%1" inside
// a camera or lens name stays plain text.
QString profile_text(const LensProfile& profile)
{
    return QStringLiteral("%1 / %2 @ %3 mm")
        .arg(QString::fromStdString(profile.camera), QString::fromStdString(profile.lens), focal_text(profile.focal_mm));
}

// Points into the project, or is null without a correction; the pointer holds only until
// project->lens_correction is next replaced or reset.
const LensCorrection* in_force(const Project& project)
{
    return project.lens_correction ? &*project.lens_correction : nullptr;
}

}  // namespace

void MainWindow::_setup_lens_menu(QMenu* tools_menu)
{
    tools_menu->addSeparator();
    act_straighten_lines = tools_menu->addAction(tr("&Linien begradigen"), this,
                                                 [this] { start_tool(ToolKind::LensLines); });
    act_straighten_lines->setShortcut(QKeySequence(QStringLiteral("D")));
    // The entries start disabled or hidden until _update_lens_actions finds a photograph; a
    // disabled action does not react to its shortcut either.
    act_straighten_lines->setEnabled(false);
    act_lens_profile = tools_menu->addAction(tr("Objektivprofil anwenden"), this,
                                             &MainWindow::_apply_lens_profile);
    act_lens_profile->setVisible(false);
    act_lens_from_photos = tools_menu->addAction(tr("Objektiv aus weiteren Fotos…"), this,
                                                 &MainWindow::_lens_from_photos);
    act_lens_from_photos->setToolTip(
        tr("Das Objektiv aus den geraden Kanten mehrerer Fotos derselben Kamera bestimmen: "
           "die optische Mitte wird genauer als aus einem Foto"));
    act_lens_from_photos->setEnabled(false);
    act_remove_lens_correction = tools_menu->addAction(tr("Korrektur entfernen"), this,
                                                       &MainWindow::_remove_lens_correction);
    act_remove_lens_correction->setEnabled(false);
}

void MainWindow::_update_lens_actions()
{
    const bool has_source = project && !project->source_image.empty();
    act_straighten_lines->setEnabled(has_source);
    act_lens_from_photos->setEnabled(has_source);
    // has_source already implies a project, so the test order here keeps a null project from being
    // read.
    act_remove_lens_correction->setEnabled(has_source && project->lens_correction.has_value());
    act_lens_profile->setVisible(has_source && _lens_profile.has_value());
    act_lens_profile->setEnabled(has_source && _lens_profile.has_value());
    if (_lens_profile)
        act_lens_profile->setText(tr("Objektivprofil anwenden: %1").arg(profile_text(*_lens_profile)));
}

void MainWindow::_find_lens_profile()
{
    // Cleared first, so that a profile found for an earlier photograph does not survive when there
    // is no project, image or path to look up.
    _lens_profile.reset();
    if (project && !project->source_image.empty() && !project->source_image_path.empty())
        _lens_profile = lens_profile_for_photo(project->source_image_path, project->source_image.size());
}

void MainWindow::_show_source_photo(bool force)
{
    if (!project) {
        _source_shown_photo = cv::Mat();
        _source_shown_lens.clear();
        source_viewport->set_image(cv::Mat());
        return;
    }
    auto [photo, correction] = _source_content();
    const std::string lens = correction ? correction->to_dict().dump() : std::string();
    // Compares the buffer address, the size and the serialized correction instead of pixels.
    // Pixels changed in place within the same buffer therefore go unnoticed unless force is set.
    // The remembered Mat shares the buffer it refers to.
    if (!force && photo.data == _source_shown_photo.data && photo.size == _source_shown_photo.size &&
        lens == _source_shown_lens)
        return;
    // Remembers the uncorrected photograph and its lens, not the corrected picture, because the
    // next call compares against these inputs.
    _source_shown_photo = photo;
    _source_shown_lens = lens;
    if (correction && correction->is_prepared() && !photo.empty()) {
        const LensCorrection& prepared = *correction;
        source_viewport->set_image(_in_background(
            tr("Korrigiere Objektivverzeichnung: %1×%2 px …").arg(photo.cols).arg(photo.rows),
            [&] { return corrected_photo(photo, prepared); }));
    } else {
        // Also reached with a correction that is not prepared: the photograph is then shown
        // uncorrected.
        source_viewport->set_image(photo);
    }
}

// --- Switching the working frame ------------------------------------------------

void MainWindow::_leave_lens_mode(const QString& message)
{
    if (tool_->kind() == ToolKind::Corners) {
        _show_status(message);  // corners clicked so far stay, carried into the new frame
    } else if (project && project->rectified_full.empty() && project->rectified_cropped.empty()) {
        // With neither a full nor a cropped rectified image, the corners are the next step, so the
        // window goes straight to picking them.
        set_tool(ToolKind::Corners, message);
    } else {
        set_tool(ToolKind::Idle, message);
        _update_all();
        _show_status(message);
    }
    _update_source_overlays();
    _update_ui();
}

void MainWindow::_apply_lens_profile()
{
    if (!project || project->source_image.empty() || !_lens_profile)
        return;
    LensCorrection correction = LensCorrection::profile(project->source_image.size(), _lens_profile->coefficients,
                                                        _lens_profile->camera, _lens_profile->lens,
                                                        _lens_profile->focal_mm);
    // Checked before any tool is ended, so a profile that does not fit this image leaves the
    // running tool and the project as they were.
    if (!correction.is_prepared()) {
        dialogs_->warning(this, tr("Warnung"),
                          tr("Das Objektivprofil lässt sich auf dieses Bild nicht anwenden."));
        return;
    }
    // Corners may keep running because _switch_lens_correction hands its points to
    // source_frame_changed for conversion; other tools end before the frame changes under them.
    if (tool_->kind() != ToolKind::Corners && tool_->kind() != ToolKind::Idle)
        set_tool(ToolKind::Idle);
    if (_switch_lens_correction(std::move(correction)))
        _leave_lens_mode(tr("Objektivprofil angewendet: %1").arg(profile_text(*_lens_profile)));
}

void MainWindow::_lens_from_photos()
{
    if (!project || project->source_image.empty())
        return;
    const std::string own_path = project->source_image_path;
    const QString folder =
        own_path.empty() ? _open_dialog_folder() : QFileInfo(QString::fromStdString(own_path)).absolutePath();
    const QStringList chosen = dialogs_->open_file_names(
        this, tr("Weitere Fotos derselben Kamera"), folder,
        tr("Bilddateien (*.jpg *.jpeg *.png *.bmp *.tif *.tiff);;Alle Dateien (*)"));
    if (chosen.isEmpty())
        return;
    std::vector<std::string> others;
    for (const QString& path : chosen)
        others.push_back(path.toStdString());
    // Lines marked by hand on this photograph count with the edges.
    const std::vector<PointList> lines = project->lens_correction && project->lens_correction->model == LENS_MODEL_DIVISION
                                             ? project->lens_correction->lines
                                             : std::vector<PointList>{};
    // Copies only the Mat header: the pixels are shared and stay allocated for as long as the
    // search uses them.
    const cv::Mat photo = project->source_image;
    // The count includes the open photograph: three chosen files are announced as 4 photos.
    LensFromPhotos found = _in_background(tr("Suche gerade Kanten in %1 Fotos …").arg(chosen.size() + 1),
                                          [&] { return lens_from_photos(photo, own_path, others, lines); });
    const QString message = QString::fromStdString(found.message);
    // Without a lens the message gives the outcome as a warning, and neither tool nor project has
    // been touched yet.
    if (!found.lens) {
        dialogs_->warning(this, tr("Objektiv aus weiteren Fotos"), message);
        return;
    }
    if (tool_->kind() != ToolKind::Corners && tool_->kind() != ToolKind::Idle)
        set_tool(ToolKind::Idle);
    if (_switch_lens_correction(std::move(*found.lens)))
        _leave_lens_mode(message);
}

void MainWindow::_remove_lens_correction()
{
    if (!project || !project->lens_correction)
        return;
    if (tool_->kind() != ToolKind::Corners && tool_->kind() != ToolKind::Idle)
        set_tool(ToolKind::Idle);
    if (_switch_lens_correction(std::nullopt))
        _leave_lens_mode(tr("Objektivkorrektur entfernt."));
}

bool MainWindow::_switch_lens_correction(std::optional<LensCorrection> next)
{
    const LensCorrection* from = in_force(*project);
    const LensCorrection* to = next ? &*next : nullptr;
    const PointList old_corners = project->corners;
    // A null lens on either side stands for the uncorrected frame, so applying, replacing and
    // removing a correction all use this one conversion.
    const PointList new_corners = convert_points(old_corners, from, to);
    const bool rectified = project->corners.size() == 4 && project->transform_matrix.has_value();
    // Tries the geometry in the new frame before anything is changed, so a refusal here needs no
    // rollback. Without four corners and a transform there is nothing to re-rectify, and the test
    // is skipped.
    if (rectified && !rectification_geometry(working_size(project->source_image.size(), next), new_corners, project->aspect_options())) {
        dialogs_->warning(this, tr("Warnung"),
                          tr("Entzerrung mit dieser Korrektur fehlgeschlagen. Keine Korrektur angewendet."));
        return false;
    }
    // Must come before the moves below: "from" points into project->lens_correction and "to" into
    // next, and both lose their contents there.
    tool_->source_frame_changed([&](const PointList& points) { return convert_points(points, from, to); });

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Captured ahead of the first change to the project, since record_state needs the state from
    // before the switch.
    ProjectState before = document->capture(true);
    std::optional<LensCorrection> previous = std::move(project->lens_correction);
    const std::optional<AutoRefinement> previous_refinement = project->auto_refinement;
    project->lens_correction = std::move(next);
    project->corners = new_corners;
    project->auto_refinement.reset();  // the lens is no longer the one the edges gave
    project->is_modified = true;
    bool ok = true;
    // Without a rectification the converted corners are the whole job, and ok stays true.
    if (rectified) {
        // Re-rectification carries crop, calibration, measurements and
        // drawing into the new frame; on failure it puts the corners back.
        ok = carrier_.rerectify(*host_, old_corners);
        // Puts back the lens, the refinement and the corners together, because corners are valid
        // only in the frame of their own lens. Nothing is recorded in this case.
        if (!ok) {
            project->lens_correction = std::move(previous);
            project->auto_refinement = previous_refinement;
            project->corners = old_corners;
        }
    }
    // The views follow the recorded change: the corrected photograph, the new rectification.
    if (ok)
        document->record_state(project->lens_correction ? tr("Objektivkorrektur")
                                                        : tr("Objektivkorrektur entfernen"),
                               std::move(before));
    _update_source_overlays();
    // Qt stacks override cursors, so each set needs its restore: a return added between the two
    // would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    return ok;
}

}  // namespace trevanox
