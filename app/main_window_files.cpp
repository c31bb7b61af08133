// Project files in the window: opening, finding the project of a photograph,
// saving, the recent-files list and drag and drop.

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "core/lens/lens_correction.h"
#include "core/io/json_reader.h"
#include "core/geometry/rectification.h"
#include "dialogs/export_dialog.h"
#include "image_viewport.h"
#include "main_window.h"

namespace trevanox {

namespace {

// Absolute path with symbolic links resolved; for a path that does not exist
// (yet), the cleaned absolute path.
QString resolved_path(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString json_path_for(const QString& output)
{
    const QFileInfo info(output);
    const QString suffix = info.suffix();
    QString base = output;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".json");
}

// The rectified image is written as PNG unless the name asks for another
// image format: "Fassade" and "Haus.Ost" become "Fassade.png", "Haus.Ost.png".
QString with_image_extension(const QString& path)
{
    static const QStringList image_suffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                               QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff")};
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty())
        return {};
    if (image_suffixes.contains(info.suffix().toLower()))
        return path;
    return path + QStringLiteral(".png");
}

}  // namespace

bool MainWindow::_load_project(const QString& json_path)
{
    std::optional<Project> loaded;
    LoadReport report;
    try {
        loaded.emplace(_in_background(
            tr("Lade Projekt %1 …").arg(QFileInfo(json_path).fileName()),
            [&] { return Project::load(json_path.toStdString(), &report, cancel_check()); }, Stop::DropResult));
    } catch (const Cancelled&) {
        return false;  // the open project stays as it was
    } catch (const std::exception& error) {
        dialogs_->critical(this, tr("Fehler"),
                           tr("Projekt konnte nicht geladen werden:\n%1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    project = std::make_unique<Project>(std::move(*loaded));
    _drop_interrupted_state();
    output_path.reset();
    if (!project->rectified_image_path.empty())
        output_path = QString::fromStdString(project->rectified_image_path);

    _show_loaded_project();
    _add_recent_file(json_path);
    // A moved or renamed project folder: say which files stood in for the
    // stored paths, and warn about those found nowhere.
    QStringList used;
    for (const std::string& path : {report.rectified_found, report.source_found})
        if (!path.empty())
            used << QString::fromStdString(path);
    for (const std::string& path : report.photos_found)
        used << QString::fromStdString(path);
    _load_note = used.isEmpty() ? QString()
                                : tr(" – gespeicherter Pfad fehlt, verwendet: %1").arg(used.join(", "));
    _show_status(tr("Projekt geladen: %1").arg(QFileInfo(json_path).fileName()) + _load_note);
    QStringList missing;
    if (!report.rectified_missing.empty())
        missing << tr("Entzerrtes Bild: %1").arg(QString::fromStdString(report.rectified_missing));
    if (!report.source_missing.empty())
        missing << tr("Foto: %1").arg(QString::fromStdString(report.source_missing));
    for (const std::string& path : report.photos_missing)
        missing << tr("Hinzugefügtes Foto: %1").arg(QString::fromStdString(path));
    if (!missing.isEmpty())
        dialogs_->warning(this, tr("Dateien nicht gefunden"),
                          tr("Diese Dateien des Projekts fehlen am gespeicherten Ort und liegen auch "
                                         "nicht neben der Projektdatei:\n%1")
                              .arg(missing.join("\n")));
    return true;
}

void MainWindow::_show_loaded_project()
{
    _stored_canvas_mismatch = false;
    if (!project->source_image.empty() && project->corners.size() == 4)
        _rebuild_loaded_homography();

    _find_lens_profile();
    _shown_photo = 0;
    _show_source_photo();
    _update_source_overlays();
    rectified_viewport->set_image(project->active_image());

    _switch_tool(&tools_.get(ToolKind::Idle), LeaveReason::Interrupted);
    _update_loupe();
    _update_all();

    if (project->is_calibrated()) {
        rectified_viewport->set_grid(project->pixels_per_meter, project->ppm_v());
        act_grid->setChecked(true);
    } else {
        rectified_viewport->set_grid(0, 0);
    }
    document->reset();
}

void MainWindow::_rebuild_loaded_homography()
{
    AspectOptions options = project->aspect_options();
    const cv::Size photo = working_size(project->source_image.size(), project->lens_correction);
    // An uncropped image shows which estimate made it: its canvas size.
    if (!project->is_cropped() && !project->rectified_full.empty()) {
        // A mosaic's canvas holds the added photographs too.
        const auto method = project->added_photos.empty()
                                ? method_for_canvas(photo, project->corners, project->rectified_full.size(), options)
                                : method_for_mosaic(photo, project->corners, project->added_photos,
                                                    project->rectified_full.size(), project->mosaic_offset, options);
        if (method) {
            options.method = *method;
            project->aspect_method = *method == AspectMethod::Angles  ? "angles"
                                     : *method == AspectMethod::Exact ? "exact"
                                                                      : "";
        } else {
            _stored_canvas_mismatch = true;
        }
    }
    if (const auto geometry = rectification_geometry(photo, project->corners, options)) {
        project->transform_matrix = geometry->homography;
        project->aspect_estimate = geometry->aspect;
    }
}

std::optional<QString> MainWindow::_find_existing_project(const QString& image_path) const
{
    const QString photo = resolved_path(image_path);
    const QFileInfo info(photo);
    const QDir folder = info.dir();
    const QString stem = info.completeBaseName();
    // Only regular files of a sane size take part: a FIFO would block the
    // window forever, and a huge or deeply nested file must not take it down.
    const auto usable = [](const QFileInfo& file) { return file.isFile() && file.size() <= MAX_PROJECT_FILE_BYTES; };
    for (const QString& candidate : {stem + QStringLiteral("_rectified.json"), stem + QStringLiteral(".json")}) {
        const QString path = folder.filePath(candidate);
        if (usable(QFileInfo(path)))
            return path;
    }

    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        if (!usable(QFileInfo(folder.filePath(name))))
            continue;
        const auto text = read_regular_file(folder.filePath(name).toStdString(), MAX_PROJECT_FILE_BYTES);
        const std::optional<Json> parsed = text ? parse_json_quietly(*text) : std::nullopt;
        if (!parsed || !parsed->is_object())
            continue;
        const Json& document = *parsed;
        const auto it = document.find("source_image_path");
        if (it == document.end() || !it->is_string())
            continue;
        const QString source = QString::fromStdString(it->get<std::string>());
        if (!source.isEmpty() && resolved_path(source) == photo)
            return folder.filePath(name);
    }
    return std::nullopt;
}

bool MainWindow::_write_project(const QString& path)
{
    // Picking a crop has set the earlier cut aside; the files get the project
    // as it stands, so the picking ends first and brings that cut back.
    if (tool_->kind() == ToolKind::Crop)
        set_tool(ToolKind::Idle);
    _save_cancelled = false;
    SaveResult result;
    try {
        result = _in_background(
            tr("Speichere %1 …").arg(QFileInfo(path).fileName()),
            [&] {
                // A recovery copy being written finishes first: none is written while the save runs.
                _wait_for_recovery();
                return project->save(path.toStdString(), cancel_check());
            },
            Stop::ByWork);
    } catch (const Cancelled&) {
        // Stopped before the files were switched: the previous set is untouched.
        _save_cancelled = true;
        _update_ui();
        return false;
    }
    if (result.status == SaveStatus::Failed) {
        dialogs_->critical(this, tr("Fehler"),
                           tr("Projekt konnte nicht gespeichert werden:\n%1")
                               .arg(QString::fromStdString(result.error)));
        _update_ui();
        return false;
    }
    if (result.status == SaveStatus::Saved)
        document->mark_saved();
    return result.status == SaveStatus::Saved;
}

bool MainWindow::save_project()
{
    if (!project || _refuse_while_busy())
        return false;
    if (!output_path || output_path->isEmpty())
        return save_project_as();
    if (!_write_project(*output_path))
        return false;
    _add_recent_file(json_path_for(*output_path));
    _update_ui();
    _show_status(tr("Gespeichert: %1").arg(*output_path));
    return true;
}

bool MainWindow::save_project_as()
{
    if (!project || _refuse_while_busy())
        return false;
    // A failed attempt opens the dialog again with what was typed, so a
    // mistyped folder costs one correction, not the whole form.
    ExportEntries entries{output_path.value_or(QString()), project->model_scale, project->export_dxf,
                          project->export_drawing_svg};
    for (;;) {
        ExportDialog dialog(entries, this);
        dialog.set_browse_function([this](QWidget* parent, const QString& caption, const QString& dir,
                                          const QString& filter) {
            return dialogs_->save_file_name(parent, caption, dir, filter);
        });
        if (dialogs_->exec_dialog(dialog) != QDialog::Accepted)
            return false;
        entries = dialog.entries();
        const QString path = with_image_extension(entries.output_path.trimmed());
        if (path.isEmpty()) {
            dialogs_->warning(this, tr("Warnung"), tr("Kein Ausgabepfad angegeben."));
            continue;
        }
        const QString folder = ExportDialog::missing_folder(path);
        if (!folder.isEmpty()) {
            const auto answer = dialogs_->show_box(
                BoxKind::Question, this, tr("Ordner anlegen?"),
                tr("Der Ordner existiert nicht:\n%1\n\nSoll er angelegt werden?")
                    .arg(QDir::toNativeSeparators(folder)),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer != QMessageBox::Yes)
                continue;
            if (!QDir().mkpath(folder)) {
                dialogs_->critical(this, tr("Fehler"),
                                   tr("Der Ordner konnte nicht angelegt werden:\n%1")
                                       .arg(QDir::toNativeSeparators(folder)));
                continue;
            }
        }

        // The dialog's choices take effect only with the files written; a
        // failed save leaves path, scale and switches as they were, so the
        // title and the close question still tell the truth.
        const int old_scale = project->model_scale;
        const bool old_dxf = project->export_dxf;
        const bool old_drawing_svg = project->export_drawing_svg;
        project->model_scale = entries.model_scale;
        project->export_dxf = entries.export_dxf;
        project->export_drawing_svg = entries.export_drawing_svg;
        if (!_write_project(path)) {
            project->model_scale = old_scale;
            project->export_dxf = old_dxf;
            project->export_drawing_svg = old_drawing_svg;
            _update_ui();
            if (!project->has_active_image() || _save_cancelled)
                return false;  // nothing to save, or stopped by the user: no entry can change that
            continue;
        }
        output_path = path;
        _add_recent_file(json_path_for(path));
        _update_ui();
        _show_status(tr("Gespeichert: %1").arg(path));
        return true;
    }
}

// --- Recent files ------------------------------------------------------------

QStringList MainWindow::_get_recent_files() const
{
    QStringList files;
    for (const QString& path : settings.value(QStringLiteral("recent_files")).toStringList())
        if (QFileInfo::exists(path) && QFileInfo(path).suffix().toLower() == QLatin1String("json"))
            files.append(path);
    return files;
}

void MainWindow::_add_recent_file(const QString& path)
{
    const QString absolute = resolved_path(path);
    QStringList files = _get_recent_files();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > MAX_RECENT)
        files.removeLast();
    settings.setValue(QStringLiteral("recent_files"), files);
    _update_recent_menu();
}

void MainWindow::_update_recent_menu()
{
    recent_menu->clear();
    const QStringList files = _get_recent_files();
    if (files.isEmpty()) {
        recent_menu->addAction(tr("(keine)"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < files.size(); ++i) {
        const QFileInfo info(files[i]);
        const QString folder = info.dir().dirName();
        const QString display = folder.isEmpty() || info.dir().isRoot() ? info.fileName()
                                                                          : folder + QLatin1Char('/') + info.fileName();
        // An "&" of a name is shown as such, not taken as a mnemonic.
        QString shown = display;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = recent_menu->addAction(QStringLiteral("&%1  %2").arg(QString::number(i + 1), shown));
        action->setData(files[i]);
        const QString path = files[i];
        connect(action, &QAction::triggered, this, [this, path] { _on_recent_file_clicked(path); });
    }
    recent_menu->addSeparator();
    recent_menu->addAction(tr("Liste leeren"), this, &MainWindow::_clear_recent_files);
}

void MainWindow::_on_recent_file_clicked(const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        load_file(path);
        return;
    }
    dialogs_->warning(this, tr("Datei nicht gefunden"),
                      tr("Die Datei existiert nicht mehr:\n%1").arg(path));
    _update_recent_menu();
}

void MainWindow::_clear_recent_files()
{
    settings.setValue(QStringLiteral("recent_files"), QStringList());
    _update_recent_menu();
}

// --- Drag and drop -----------------------------------------------------------

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // A first URL without a local file (a web link) opens nothing.
    const QString path = urls.first().toLocalFile();
    if (!path.isEmpty())
        load_file(path);
}

}  // namespace trevanox
