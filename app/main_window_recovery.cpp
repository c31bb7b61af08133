// Crash recovery: a copy of unsaved work kept while the program runs, and
// the offer to restore it at the next start after a crash or kill.

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include "core/io/image_io.h"
#include "core/io/json_reader.h"
#include "core/io/json_writer.h"
#include "core/io/paths.h"
#include "core/geometry/rectification.h"
#include "image_viewport.h"
#include "main_window.h"

namespace trevanox {

void MainWindow::_setup_recovery()
{
    recovery_root = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                        .filePath(QStringLiteral("wiederherstellung"));
    recovery_pool_ = std::make_unique<QThreadPool>();
    recovery_pool_->setMaxThreadCount(1);  // copies are written one after the other
    recovery_timer_ = new QTimer(this);
    recovery_timer_->setInterval(RECOVERY_INTERVAL_MS);
    connect(recovery_timer_, &QTimer::timeout, this, &MainWindow::_update_recovery);
    recovery_timer_->start();
}

RecoverySnapshot MainWindow::_recovery_snapshot() const
{
    RecoverySnapshot snapshot;
    if (!project)
        return snapshot;
    // Exactly what a save to the output path would write.
    const std::string image_path = output_path ? absolute_path(output_path->toStdString()) : std::string();
    snapshot.project_json = write_json(project->_project_dict(image_path));
    snapshot.image = project->active_image();
    snapshot.image_changed = snapshot.image.data != recovery_image_.data || snapshot.image.size != recovery_image_.size;
    snapshot.output_path = output_path ? output_path->toStdString() : std::string();
    snapshot.source_path = project->source_image_path;
    snapshot.saved_at = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    return snapshot;
}

void MainWindow::_update_recovery()
{
    if (is_busy()) {
        // The project is being changed or written: the copy follows the work.
        _recovery_deferred = true;
        return;
    }
    if (!project || !project->is_modified) {
        // Saved or nothing open: the copy has done its work.
        if (recovery_ && recovery_->has_copy())
            _discard_recovery();
        return;
    }
    RecoverySnapshot snapshot;
    try {
        snapshot = _recovery_snapshot();
    } catch (const std::exception&) {
        return;  // a value a save would refuse too: keep the last good copy
    }
    if (!snapshot.image_changed && snapshot.project_json == recovery_json_)
        return;
    if (!recovery_)
        recovery_ = std::make_unique<RecoverySession>(recovery_root);
    recovery_json_ = snapshot.project_json;
    recovery_image_ = snapshot.image;
    RecoverySession* session = recovery_.get();
    recovery_pool_->start([session, snapshot = std::move(snapshot), hook = recovery_write_hook] {
        if (hook)
            hook();
        session->write(snapshot);
    });
}

void MainWindow::_wait_for_recovery()
{
    if (recovery_pool_)
        recovery_pool_->waitForDone();
}

void MainWindow::_discard_recovery()
{
    _wait_for_recovery();
    if (recovery_)
        recovery_->remove();
    recovery_.reset();
    recovery_json_.clear();
    recovery_image_ = cv::Mat();
}

bool MainWindow::offer_recovery()
{
    for (const FoundRecovery& found : find_abandoned_recoveries(recovery_root)) {
        const QDateTime when = QDateTime::fromString(QString::fromStdString(found.saved_at), Qt::ISODate);
        // Which work it is: the project file a save would write, and the photograph.
        QString question = tr("Ungespeicherte Arbeit von %1 wiederherstellen?")
                               .arg(when.toString(tr("dd.MM.yyyy HH:mm")));
        if (!found.output_path.empty())
            question += tr("\nProjekt: %1").arg(QDir::toNativeSeparators(
                            QString::fromStdString(with_extension(found.output_path, ".json"))));
        if (!found.source_path.empty())
            question += tr("\nFoto: %1").arg(QDir::toNativeSeparators(
                            QString::fromStdString(found.source_path)));
        const auto answer = dialogs_->show_box(BoxKind::Question, this, tr("Wiederherstellung"), question,
                                               QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            remove_recovery(found);
            continue;
        }

        std::optional<Project> restored;
        bool cropped = false;
        try {
            restored.emplace(Project::load(found.json_path().toStdString()));
            const auto text = read_regular_file(found.json_path().toStdString(), MAX_PROJECT_FILE_BYTES);
            const auto data = text ? parse_json_quietly(*text) : std::nullopt;
            cropped = data && data->is_object() && data->value("is_cropped", false) == true;
        } catch (const std::exception& error) {
            dialogs_->critical(this, tr("Fehler"),
                               tr("Die Wiederherstellung ist fehlgeschlagen:\n%1")
                                   .arg(QString::fromUtf8(error.what())));
            remove_recovery(found);
            continue;
        }
        // The image of the copy, not whatever lies at the output path.
        restored->rectified_full.release();
        restored->rectified_cropped.release();
        if (QFileInfo(found.image_path()).isFile())
            (cropped ? restored->rectified_cropped : restored->rectified_full) =
                read_image_file(found.image_path().toStdString()).image;

        project = std::make_unique<Project>(std::move(*restored));
        project->is_modified = true;
        output_path.reset();
        if (!found.output_path.empty())
            output_path = QString::fromStdString(found.output_path);
        // The same homography, lens correction and views as opening the file.
        _show_loaded_project();

        // The restored work gets a copy of this program before the old one goes.
        _update_recovery();
        _wait_for_recovery();
        remove_recovery(found);
        _show_status(tr("Ungespeicherte Arbeit wiederhergestellt."));
        return true;
    }
    return false;
}

}  // namespace trevanox
