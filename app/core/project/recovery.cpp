/*
 * Keeps a crash-recovery copy of unsaved work in one folder per session, under a common root.
 * RecoverySession writes project text, image and an info file there and holds a lock file for as
 * long as it lives. A later start calls find_abandoned_recoveries, which uses the lock to tell a
 * running session from one that ended without remove(), and then reads the info file. A copy found
 * this way stays on disk until remove_recovery deletes it.
 */
#include "core/project/recovery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>
#include <opencv2/imgcodecs.hpp>

#include "core/io/file_writer.h"
#include "core/io/image_codecs.h"
#include "core/io/json_reader.h"
#include "core/io/json_writer.h"
#include "core/text.h"

namespace trevanox {

namespace {

constexpr const char* PROJECT_FILE = "projekt.json";
constexpr const char* IMAGE_FILE = "bild.png";
constexpr const char* INFO_FILE = "info.json";
constexpr const char* LOCK_FILE = "sitzung.lock";

std::string file_in(const QString& folder, const char* name)
{
    return QDir(folder).filePath(QString::fromLatin1(name)).toStdString();
}

}  // namespace

QString FoundRecovery::json_path() const
{
    return QDir(folder).filePath(QString::fromLatin1(PROJECT_FILE));
}

QString FoundRecovery::image_path() const
{
    return QDir(folder).filePath(QString::fromLatin1(IMAGE_FILE));
}

// Only the name is fixed here; nothing touches the disk until the first write(). Process id plus
// milliseconds keeps a reused process id from landing in an older session's folder.
RecoverySession::RecoverySession(QString root) : root_(std::move(root))
{
    const QString name = QStringLiteral("sitzung-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    folder_ = QDir(root_).filePath(name);
}

// Destroying the lock releases it but leaves the folder, so a copy survives unless remove() ran
// first.
RecoverySession::~RecoverySession() = default;

// Returns an empty string on success, otherwise a message for the user. The lock is taken on the
// first call and kept for later ones.
std::string RecoverySession::write(const RecoverySnapshot& snapshot)
{
    if (!lock_) {
        if (!QDir().mkpath(folder_))
            return CoreText::str(CoreText::tr("Der Ordner für die Wiederherstellung kann nicht angelegt werden: %1").arg(folder_));
        lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(QString::fromLatin1(LOCK_FILE)));
        // Zero turns off expiry by age, so a session that runs for hours keeps its lock.
        lock_->setStaleLockTime(0);
        if (!lock_->tryLock(0)) {
            // With lock_ empty again, the next write() retries from the start.
            lock_.reset();
            return CoreText::str(CoreText::tr("Die Wiederherstellung ist gesperrt: %1").arg(folder_));
        }
    }
    std::string error;
    // An unchanged image is not encoded again; the file from an earlier write stays in place.
    if (snapshot.image_changed) {
        std::vector<uchar> png;
        if (snapshot.image.empty()) {
            remove_save_leftovers(file_in(folder_, IMAGE_FILE));
            QFile::remove(QString::fromStdString(file_in(folder_, IMAGE_FILE)));
        } else if (!encode_image_bytes(".png", snapshot.image, png, {cv::IMWRITE_PNG_COMPRESSION, 1})) {
            return CoreText::str(CoreText::tr("Das Bild kann nicht für die Wiederherstellung gespeichert werden"));
        } else {
            error = write_file_safely(file_in(folder_, IMAGE_FILE),
                                      {reinterpret_cast<const char*>(png.data()), png.size()});
        }
    }
    if (error.empty())
        error = write_file_safely(file_in(folder_, PROJECT_FILE), snapshot.project_json);
    // Written last: if a first write breaks off earlier, the folder has no info file and the
    // search discards it as incomplete.
    if (error.empty()) {
        Json info = Json::object();
        info["saved_at"] = snapshot.saved_at;
        info["output_path"] = snapshot.output_path;
        if (!snapshot.source_path.empty())
            info["source_image_path"] = snapshot.source_path;
        error = write_file_safely(file_in(folder_, INFO_FILE), write_json(info));
    }
    if (error.empty())
        has_copy_ = true;
    return error;
}

// The lock is released before the folder goes, because Windows refuses to delete a file that is
// still open. A later write() creates and locks the same folder again.
void RecoverySession::remove()
{
    if (lock_)
        lock_->unlock();
    lock_.reset();
    QDir(folder_).removeRecursively();
    has_copy_ = false;
}

std::vector<FoundRecovery> find_abandoned_recoveries(const QString& root)
{
    std::vector<FoundRecovery> found;
    const QDir dir(root);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = dir.filePath(name);
        QLockFile lock(QDir(folder).filePath(QString::fromLatin1(LOCK_FILE)));
        // A lock whose program has died counts as free at once.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;  // a running program's copy
        FoundRecovery recovery;
        recovery.folder = folder;
        const auto info_text = read_regular_file(file_in(folder, INFO_FILE), 1 << 20);
        const auto info = info_text ? parse_json_quietly(*info_text) : std::nullopt;
        // A missing key yields null, which is not a string, so it counts as incomplete instead of
        // throwing. Incomplete folders are deleted, so the root must hold nothing but session
        // folders.
        const bool complete = info && info->is_object() && QFileInfo(recovery.json_path()).isFile() &&
                              info->value("saved_at", Json()).is_string() &&
                              info->value("output_path", Json()).is_string();
        if (!complete) {
            lock.unlock();
            QDir(folder).removeRecursively();
            continue;
        }
        recovery.saved_at = (*info)["saved_at"].get<std::string>();
        recovery.output_path = (*info)["output_path"].get<std::string>();
        if (const Json source = info->value("source_image_path", Json()); source.is_string())
            recovery.source_path = source.get<std::string>();
        // Keep the lock file in place while the copy waits for an answer.
        lock.unlock();
        found.push_back(std::move(recovery));
    }
    // Compares the times as text, so newest comes first only if saved_at has a form whose text
    // order is time order.
    std::sort(found.begin(), found.end(),
              [](const FoundRecovery& a, const FoundRecovery& b) { return a.saved_at > b.saved_at; });
    return found;
}

// Does not check the lock; pass only entries that find_abandoned_recoveries returned.
void remove_recovery(const FoundRecovery& recovery)
{
    QDir(recovery.folder).removeRecursively();
}

}  // namespace trevanox
