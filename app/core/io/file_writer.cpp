/*
 * Saves a set of files so that either all of them are replaced or the previous ones stay. New
 * contents are first written to hidden files beside their targets, then commit keeps backups,
 * renames the staged files over the targets and puts the old set back if a step fails. Errors
 * travel as message strings, where an empty string means success. Staged and backup names are
 * derived from the target alone, which lets recover_interrupted_save find them after a crash and
 * finish or undo the work.
 */
#include "core/io/file_writer.h"
#include "core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace trevanox {

namespace {

namespace fs = std::filesystem;

// Paths are held as UTF-8. On Windows they go through wide strings, because a narrow path would be
// read in the system's code page; elsewhere Qt encodes them as it does for its own file access.
fs::path fs_path(const std::string& path)
{
#ifdef _WIN32
    return fs::path(QString::fromStdString(path).toStdWString());
#else
    return fs::path(QFile::encodeName(QString::fromStdString(path)).toStdString());
#endif
}

std::string shown(const std::string& path)
{
    return QDir::toNativeSeparators(QString::fromStdString(path)).toStdString();
}

int system_rename(const std::string& from, const std::string& to)
{
    std::error_code error;
    fs::rename(fs_path(from), fs_path(to), error);  // replaces `to` in one step
    return error.value();
}

// One function for the whole process, shared by all StagedFiles objects, so it may be changed only
// while no commit is running.
StagedFiles::RenameFunction& rename_function()
{
    static StagedFiles::RenameFunction function = system_rename;
    return function;
}

void remove_quietly(const std::string& path)
{
    std::error_code ignored;
    fs::remove(fs_path(path), ignored);
}

// "plans/house.json" with ".neu~" becomes "plans/.house.json.neu~". The file stays in the target's
// folder, and so on its file system, since a rename cannot cross to another.
// recover_interrupted_save takes this pattern apart again and depends on the leading dot and the
// five-character suffix.
std::string hidden_beside(const std::string& path, const char* suffix)
{
    const QFileInfo info(QString::fromStdString(path));
    const QString name = QLatin1Char('.') + info.fileName() + QLatin1String(suffix);
    return info.dir().filePath(name).toStdString();
}

std::string failure(const std::string& what, const std::string& path, int error_number)
{
    return CoreText::str(CoreText::tr("%1: %2 (%3)").arg(CoreText::q(what), CoreText::q(shown(path)), CoreText::q(describe_system_error(error_number))));
}

// Keeps the current content of `path` under `backup` while `path` stays in
// place: a second name for the same file, or a copy where the file system has
// no such names. Returns 0 or the system error number.
int keep_backup(const std::string& path, const std::string& backup)
{
    // Both the link and the copy fail if the backup name is already taken.
    remove_quietly(backup);
    std::error_code error;
    fs::create_hard_link(fs_path(path), fs_path(backup), error);
    if (!error)
        return 0;
    // The failed link is no error yet; only the result of the copy counts.
    error.clear();
    fs::copy_file(fs_path(path), fs_path(backup), error);
    return error.value();
}

}  // namespace

std::string describe_system_error(int error_number)
{
    switch (error_number) {
    case ENOSPC:
        return CoreText::str(CoreText::tr("Kein Speicherplatz mehr"));
#ifdef EDQUOT
    case EDQUOT:
        return CoreText::str(CoreText::tr("Speicherkontingent erschöpft"));
#endif
    case EACCES:
    case EPERM:
        return CoreText::str(CoreText::tr("Keine Berechtigung"));
    case EROFS:
        return CoreText::str(CoreText::tr("Das Dateisystem ist schreibgeschützt"));
    case ENOENT:
        return CoreText::str(CoreText::tr("Der Ordner existiert nicht"));
    case ENOTDIR:
        return CoreText::str(CoreText::tr("Ein Teil des Pfades ist kein Ordner"));
    case EISDIR:
        return CoreText::str(CoreText::tr("Das Ziel ist ein Ordner"));
    case ENAMETOOLONG:
        return CoreText::str(CoreText::tr("Der Dateiname ist zu lang"));
    case EFBIG:
        return CoreText::str(CoreText::tr("Die Datei ist zu groß für das Dateisystem"));
    case EIO:
        return CoreText::str(CoreText::tr("Ein-/Ausgabefehler des Datenträgers"));
    case EBUSY:
        return CoreText::str(CoreText::tr("Die Datei ist in Benutzung"));
    case EXDEV:
        return CoreText::str(CoreText::tr("Das Ziel liegt auf einem anderen Dateisystem"));
    case EMFILE:
    case ENFILE:
        return CoreText::str(CoreText::tr("Zu viele offene Dateien"));
    case EEXIST:
        return CoreText::str(CoreText::tr("Die Datei existiert bereits"));
    // Reached when a file operation failed without setting errno, which write_staged resets to 0
    // beforehand.
    case 0:
        return CoreText::str(CoreText::tr("Unbekannte Ursache"));
    default:
        return "Systemfehler " + std::to_string(error_number);
    }
}

std::string staging_path(const std::string& path)
{
    return hidden_beside(path, ".neu~");
}

std::string backup_path(const std::string& path)
{
    return hidden_beside(path, ".alt~");
}

// One file of the set. The paths also record its state: staged is what discard has to remove, and
// backup is what commit has to put back or clean up.
struct StagedFiles::Entry {
    std::string target;
    std::string staged;  // empty for a file that goes
    std::string backup;  // empty while no previous file is kept
    bool removal = false;
};

StagedFiles::StagedFiles() = default;

StagedFiles::~StagedFiles()
{
    discard();
}

void StagedFiles::set_rename_function(RenameFunction rename)
{
    // An empty function restores the real rename.
    rename_function() = rename ? std::move(rename) : RenameFunction(system_rename);
}

// Removes staged files only, never targets or backups. After a successful commit the staged names
// are gone already, so nothing is lost here.
void StagedFiles::discard()
{
    for (const auto& entry : files_)
        if (!entry->staged.empty())
            remove_quietly(entry->staged);
    files_.clear();
}

// Sets `staged` only on success; on failure it cleans up itself, because no entry is left through
// which discard could find the file. It touches no member, which lets stage_together run it in
// several threads.
std::string StagedFiles::write_staged(const std::string& path, std::string_view bytes, std::unique_ptr<Entry>& staged)
{
    if (path.empty())
        return CoreText::str(CoreText::tr("Kein Dateiname angegeben"));
    const QFileInfo target(QString::fromStdString(path));
    if (target.exists() && !target.isFile())
        return CoreText::str(CoreText::tr("Das Ziel ist keine gewöhnliche Datei: %1").arg(CoreText::q(shown(path))));

    auto entry = std::make_unique<Entry>();
    entry->target = path;
    entry->staged = staging_path(path);
    // What a killed save left behind is of no use any more.
    remove_quietly(entry->staged);
    remove_quietly(backup_path(path));

    QFile file(QString::fromStdString(entry->staged));
    errno = 0;
    // NewOnly makes open fail if the name still exists, so the content always goes into a newly
    // created file. The message names the target, which the user knows, and not the hidden file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failure(CoreText::str(CoreText::tr("Datei konnte nicht angelegt werden")), path, errno);
    const qint64 size = static_cast<qint64>(bytes.size());
    errno = 0;
    bool written = file.write(bytes.data(), size) == size && file.flush();
#ifndef _WIN32
    // On the disk before any target is replaced: a full disk shows here.
    written = written && ::fsync(file.handle()) == 0;
#endif
    // Saved before close, which may change errno. A failed write skips the fsync, so the number is
    // still that of the first failure.
    const int error_number = errno;
    file.close();
    if (!written) {
        remove_quietly(entry->staged);
        return failure(CoreText::str(CoreText::tr("Datei konnte nicht geschrieben werden")), path, error_number);
    }
    staged = std::move(entry);
    return {};
}

std::string StagedFiles::stage(const std::string& path, std::string_view bytes)
{
    std::unique_ptr<Entry> entry;
    std::string error = write_staged(path, bytes, entry);
    if (entry)
        files_.push_back(std::move(entry));
    return error;
}

void StagedFiles::stage_removal(const std::string& path)
{
    auto entry = std::make_unique<Entry>();
    entry->target = path;
    entry->removal = true;
    files_.push_back(std::move(entry));
}

// Writes all files at the same time, the first one in the calling thread. The targets must differ,
// since equal ones would share a staging name.
std::string StagedFiles::stage_together(const std::vector<std::pair<std::string, std::string_view>>& files)
{
    // Each thread writes only to the elements at its own index, so no lock is needed. Both vectors
    // are sized beforehand and outlive the inner block, at whose end the jthreads are joined.
    std::vector<std::unique_ptr<Entry>> entries(files.size());
    std::vector<std::string> errors(files.size());
    {
        std::vector<std::jthread> writers;
        for (std::size_t i = 1; i < files.size(); ++i)
            writers.emplace_back([&, i] { errors[i] = write_staged(files[i].first, files[i].second, entries[i]); });
        if (!files.empty())
            errors[0] = write_staged(files[0].first, files[0].second, entries[0]);
    }
    // Files that were written are kept even if another one failed, so that discard or the
    // destructor removes them. The error returned is the first in the order of `files`, not in
    // time.
    for (auto& entry : entries)
        if (entry)
            files_.push_back(std::move(entry));
    for (const std::string& error : errors)
        if (!error.empty())
            return error;
    return {};
}

std::string StagedFiles::commit()
{
    // Keep every previous file until all targets are switched.
    for (const auto& entry : files_) {
        const QFileInfo target(QString::fromStdString(entry->target));
        // An empty backup has a meaning later on: for a new file, undoing means removing the
        // target; for a removal, there is nothing to do. Folders and symbolic links are left alone
        // by a removal.
        if (!target.exists() || (entry->removal && (!target.isFile() || target.isSymLink())))
            continue;  // nothing to keep; a removal of it does nothing
        const std::string backup = backup_path(entry->target);
        if (const int error_number = keep_backup(entry->target, backup)) {
            // No target has been touched yet, so dropping the backups made so far and the staged
            // files restores the starting state.
            for (const auto& kept : files_)
                if (!kept->backup.empty())
                    remove_quietly(kept->backup);
            discard();
            return failure(CoreText::str(CoreText::tr("Die bisherige Datei konnte nicht gesichert werden")), entry->target, error_number);
        }
        entry->backup = backup;
    }

    std::string error;
    // Counts the entries that are done. After a break it is the index of the failed one, whose
    // target is unchanged, so the undo loop stops before it.
    std::size_t switched = 0;
    for (; switched < files_.size(); ++switched) {
        const Entry& entry = *files_[switched];
        if (entry.removal) {
            std::error_code removed;
            // fs::remove also returns false for a file that is already gone; only a set error code
            // makes it a failure.
            if (!entry.backup.empty() && !fs::remove(fs_path(entry.target), removed) && removed) {
                error = failure(CoreText::str(CoreText::tr("Datei konnte nicht entfernt werden")), entry.target, removed.value());
                break;
            }
            continue;
        }
        if (const int error_number = rename_function()(entry.staged, entry.target)) {
            error = failure(CoreText::str(CoreText::tr("Datei konnte nicht gespeichert werden")), entry.target, error_number);
            break;
        }
    }

    if (!error.empty()) {
        // Put the previous set back: every switched target gets its old
        // content, a target that did not exist before goes again.
        for (std::size_t i = 0; i < switched; ++i) {
            Entry& entry = *files_[i];
            // There was no previous file: a newly created target goes again, and a removal that
            // did nothing needs no undoing.
            if (entry.backup.empty()) {
                if (!entry.removal)
                    remove_quietly(entry.target);
            } else if (system_rename(entry.backup, entry.target) == 0) {
                entry.backup.clear();
            } else {
                error = CoreText::str(CoreText::tr("%1; die bisherige Fassung liegt noch in %2")
                                          .arg(CoreText::q(error), CoreText::q(shown(entry.backup))));
                // Clearing the path hides the backup from the loop below, which would otherwise
                // delete it.
                entry.backup.clear();  // kept: it is the only copy now
            }
        }
    }
    // The remaining backups are second names of unchanged or replaced files.
    for (const auto& entry : files_)
        if (!entry->backup.empty())
            remove_quietly(entry->backup);
    discard();
    return error;
}

void recover_interrupted_save(const std::string& json_path)
{
    const QFileInfo json(QString::fromStdString(json_path));
    const QDir folder = json.dir();
    // The files of the set share the JSON's stem: "{stem}.png", "{stem}_zeichnung.svg", ...
    const QString prefix = QLatin1Char('.') + json.completeBaseName();
    const QStringList leftovers = folder.entryList({prefix + QStringLiteral("*.neu~"), prefix + QStringLiteral("*.alt~")},
                                                   QDir::Files | QDir::Hidden);
    if (leftovers.isEmpty())
        return;
    // commit renames the staged JSON away, so if it still exists, the switch did not get that far.
    // This speaks for the whole set only if the JSON is staged last. It is read before the loop,
    // which removes that very file.
    const bool switch_incomplete = QFileInfo::exists(QString::fromStdString(staging_path(json_path)));
    for (const QString& name : leftovers) {
        // Cuts off the leading dot and the five characters of the suffix: ".house.json.neu~" gives
        // "house.json".
        const QString target = name.mid(1, name.size() - 1 - 5);
        const QString stem = json.completeBaseName();
        // The search pattern for "house" also finds ".house2.json.neu~"; its stem "house2"
        // differs, so it is left alone.
        if (QFileInfo(target).completeBaseName() != stem && target != stem + QStringLiteral("_zeichnung.svg"))
            continue;  // another project's file with a longer stem
        const std::string path = folder.filePath(name).toStdString();
        // With the switch incomplete, backups go back over their targets. Otherwise the new set is
        // in place, and backups are deleted like the staged files.
        if (switch_incomplete && name.endsWith(QLatin1String(".alt~")) &&
            system_rename(path, folder.filePath(target).toStdString()) != 0)
            continue;  // keep the only copy of the previous file
        // A backup of a file not yet replaced is a second name of the same
        // file, which the rename leaves in place.
        remove_quietly(path);
    }
}

void remove_save_leftovers(const std::string& path)
{
    remove_quietly(staging_path(path));
    remove_quietly(backup_path(path));
}

std::string write_file_safely(const std::string& path, std::string_view bytes)
{
    StagedFiles files;
    std::string error = files.stage(path, bytes);
    // If staging fails, commit is not called and the target keeps its content.
    return error.empty() ? files.commit() : error;
}

}  // namespace trevanox
