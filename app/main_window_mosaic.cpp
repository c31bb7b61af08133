// Several photographs of one facade plane on the window's side: "Foto
// hinzufügen…" (features matched automatically, point pairs by hand when
// they fail), the photo selector above the source view and "Foto
// entfernen". Each change of the photographs is one undoable step; the
// mosaic itself is made off the GUI thread by the core.

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "core/io/image_io.h"
#include "core/mosaic/mosaic_project.h"
#include "image_viewport.h"
#include "main_window.h"
#include "panels/photo_selector.h"
#include "tools/control_points_tool.h"

namespace trevanox {

// Adds photographs to the rectified image, removes them and selects which one the source view
// shows. A change is computed in the background from a snapshot, and the project is altered only
// when a result comes back. The earlier state is captured just before that, so each change can be
// undone. _shown_photo is shared by these methods: 0 stands for the first photograph, and n for
// entry n - 1 of added_photos.
void MainWindow::_setup_mosaic_actions(QMenu* file_menu, QMenu* tools_menu)
{
    act_add_photo = new QAction(tr("Foto &hinzufügen…"), this);
    act_add_photo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    act_add_photo->setToolTip(
        tr("Ein weiteres Foto derselben Fassadenebene in das entzerrte Bild einfügen (Ctrl+Shift+O)"));
    act_add_photo->setEnabled(false);
    connect(act_add_photo, &QAction::triggered, this, &MainWindow::add_photo);
    file_menu->addAction(act_add_photo);  // the caller places it

    act_control_points = tools_menu->addAction(tr("&Passpunkte"), this,
                                               [this] { start_tool(ToolKind::ControlPoints); });
    act_control_points->setShortcut(QKeySequence(QStringLiteral("Shift+P")));
    act_control_points->setToolTip(
        tr("Ein Foto über Paare gleicher Punkte in Foto und entzerrtem Bild einpassen (Shift+P)"));
    act_control_points->setEnabled(false);
}

MosaicOptions MainWindow::_mosaic_options() const
{
    MosaicOptions options;
    // A positive canvas_pixel_limit takes precedence; otherwise the limit for decoded images
    // applies to the mosaic too.
    options.max_pixels = canvas_pixel_limit > 0 ? canvas_pixel_limit : decoded_pixel_limit();
    return options;
}

// Reads the file in the background and reports a failure itself, so callers can simply stop on an
// empty result. The project must exist, as it is read without a check.
std::optional<MosaicPhoto> MainWindow::_read_photo_to_add(const QString& path)
{
    // The photograph gets its lens profile when the first photograph's lens is corrected.
    const bool lens_profile = project->lens_correction.has_value();
    std::string reason;
    std::string profile;
    // The work writes into local variables by reference, and they are read directly below, so the
    // call has to last until the work is done.
    auto photo = _in_background(tr("Lade %1 …").arg(QFileInfo(path).fileName()), [&] {
        return read_photo_to_add(path.toStdString(), lens_profile, &reason, &profile);
    });
    if (!photo) {
        QString text = tr("Bild konnte nicht geladen werden:\n%1").arg(path);
        // The reason is added only if the reader gave one; otherwise the path alone has to do.
        if (!reason.empty())
            text += QStringLiteral("\n\n") + QString::fromStdString(reason);
        dialogs_->critical(this, tr("Fehler"), text);
        return std::nullopt;
    }
    if (!profile.empty())
        _show_status(tr("Objektivprofil angewendet: %1").arg(QString::fromStdString(profile)));
    return photo;
}

namespace {

// Asks for the photograph to add; empty when the user declines.
QString ask_photo_to_add(MainWindow& window)
{
    // The texts go through MainWindow::tr, so this free function shares the translation context of
    // the class.
    return window.dialogs().open_file_name(
        &window, MainWindow::tr("Foto hinzufügen"), window._open_dialog_folder(),
        MainWindow::tr("Bilddateien (*.jpg *.jpeg *.png *.bmp *.tif *.tiff);;Alle Dateien (*)"));
}

}  // namespace

// Empty both when the user declines and when the file cannot be read; only the second case has
// shown a message.
std::optional<MosaicPhoto> MainWindow::_choose_photo_to_add()
{
    const QString path = ask_photo_to_add(*this);
    if (path.isEmpty())
        return std::nullopt;
    return _read_photo_to_add(path);
}

void MainWindow::add_photo()
{
    // Checked before the dialog opens, so the user is not asked for a file that could not be used.
    if (_refuse_while_busy() || !project)
        return;
    if (const QString path = ask_photo_to_add(*this); !path.isEmpty())
        add_photo_file(path);
}

// Returns true only if the photograph became part of the mosaic. Handing it over to the control
// points counts as false, since nothing has been added by then.
bool MainWindow::add_photo_file(const QString& path)
{
    if (_refuse_while_busy() || !project)
        return false;
    // A running operation is ended first, whereas a drawing tool may stay active.
    if (tool_->kind() != ToolKind::Idle && !tool_->is_drawing_tool())
        set_tool(ToolKind::Idle);
    // A project stored cropped gets its full image back first: the mosaic grows around it.
    if (project->rectified_full.empty() && project->transform_matrix && !_rebuild_full_rectified())
        return false;
    // Taken after the full image has been rebuilt, so the snapshot includes it. The background
    // work reads this snapshot and not the project.
    const auto snapshot = mosaic_snapshot(*project);
    if (!snapshot) {
        _show_status(tr("Fotos hinzufügen geht erst, wenn das erste Foto entzerrt ist: 4 Ecken klicken."));
        return false;
    }
    auto photo = _read_photo_to_add(path);
    if (!photo)
        return false;
    const MosaicOptions options = _mosaic_options();
    // The namespace is spelled out because the member function add_photo would otherwise hide the
    // free one.
    MosaicChangeResult result =
        _in_background(tr("Suche übereinstimmende Merkmale in %1 …").arg(QFileInfo(path).fileName()),
                       [&] { return trevanox::add_photo(*snapshot, *photo, options); });
    if (!result.change) {
        const auto answer = dialogs_->show_box(
            BoxKind::Question, this, tr("Foto hinzufügen"),
            QString::fromStdString(result.refusal) +
                tr("\n\nDas Foto stattdessen über Passpunkte einpassen (je ein Punkt im Foto und "
                               "derselbe im entzerrten Bild, mindestens 4 Paare)?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // The photograph has already been read, so it is moved into the tool and need not be
        // loaded again.
        if (answer == QMessageBox::Yes)
            tools_.control_points().begin_with(std::move(*photo));
        else
            _show_status(QString::fromStdString(result.refusal));
        return false;
    }
    // Captured only now that the matching has succeeded; a refusal leaves the project and its
    // history as they were.
    ProjectState before = document->capture(true);
    take_mosaic_change(*project, std::move(*result.change));
    // The new photograph is the last entry, so the new size is its index in the selector. The user
    // counts from 1 with the first photograph included: the first one added has index 1 and is
    // called number 2.
    const std::size_t number = project->added_photos.size();
    document->record_state(tr("Foto hinzufügen"), std::move(before));
    show_photo(number);
    _show_status(QString::fromStdString(added_photo_status(project->added_photos.back(), number + 1)));
    return true;
}

void MainWindow::remove_shown_photo()
{
    // Index 0 is the first photograph, which cannot be removed here. The upper check keeps the
    // subtraction below inside added_photos.
    if (_refuse_while_busy() || !project || _shown_photo == 0 || _shown_photo > project->added_photos.size())
        return;
    if (tool_->kind() != ToolKind::Idle && !tool_->is_drawing_tool())
        set_tool(ToolKind::Idle);
    const auto snapshot = mosaic_snapshot(*project);
    if (!snapshot)
        return;
    // With _shown_photo at 2 this is entry 1 of the list, and the texts call it Foto 3.
    const std::size_t index = _shown_photo - 1;
    const MosaicOptions options = _mosaic_options();
    MosaicChangeResult result = _in_background(tr("Setze das Bild ohne Foto %1 neu zusammen …")
                                                   .arg(_shown_photo + 1),
                                               [&] { return remove_photo(*snapshot, index, options); });
    if (!result.change) {
        dialogs_->warning(this, tr("Warnung"), QString::fromStdString(result.refusal));
        return;
    }
    // Kept in a variable because show_photo may change _shown_photo before the last message is
    // built.
    const std::size_t removed = _shown_photo;
    ProjectState before = document->capture(true);
    take_mosaic_change(*project, std::move(*result.change));
    document->record_state(tr("Foto entfernen"), std::move(before));
    // The next photograph moves up into the free index; after removing the last one the view steps
    // back. Removing index 3 of three leaves two, so index 2 is shown.
    show_photo(std::min(removed, project->added_photos.size()));
    _show_status(tr("Foto %1 entfernt.").arg(removed + 1));
}

void MainWindow::show_photo(std::size_t index)
{
    if (!project)
        return;
    // An index past the end selects the last photograph instead of failing.
    index = std::min(index, project->added_photos.size());
    if (index != _shown_photo) {
        // Points of a tool belong to the photograph they were placed on.
        if (tool_->kind() != ToolKind::Idle && !tool_->is_drawing_tool())
            set_tool(ToolKind::Idle);
        _shown_photo = index;
    }
    // Runs even if the index is unchanged, since after a removal the same index can stand for
    // another photograph.
    _update_photo_selector();
    _show_source_photo(false);
    _update_source_overlays();
}

void MainWindow::_update_photo_selector()
{
    // The first photograph always counts, so the selector has at least one entry even without a
    // project.
    const std::size_t count = project ? project->added_photos.size() + 1 : 1;
    // Undo or a reset may leave fewer photographs than before, so the index is brought back into
    // range before it is used.
    _shown_photo = std::min(_shown_photo, count - 1);
    photo_selector->set_photos(_shown_photo, count);
    // Both ways of adding a photograph need a finished rectification to fit it into.
    const bool rectified = project && project->transform_matrix && project->corners.size() == 4 &&
                           !project->source_image.empty() && project->has_active_image();
    act_add_photo->setEnabled(rectified);
    act_control_points->setEnabled(rectified);
}

// Chooses what the source view shows. A photograph waiting for its control points comes before the
// selected one, as it is not yet in the project. Without one, the project must exist.
std::pair<cv::Mat, std::optional<LensCorrection>> MainWindow::_source_content() const
{
    if (const MosaicPhoto* pending = tools_.control_points().pending_photo())
        return {pending->image, pending->lens_correction};
    if (_shown_photo > 0 && _shown_photo <= project->added_photos.size()) {
        const MosaicPhoto& photo = project->added_photos[_shown_photo - 1];
        // Copying a cv::Mat copies only its header, so the returned image shares its pixels with
        // the stored one and must not be written to.
        return {photo.image, photo.lens_correction};
    }
    return {project->source_image, project->lens_correction};
}

}  // namespace trevanox
