/*
 * Saves files in two phases on top of QSaveFile. stage() opens, writes and flushes a temporary
 * file and keeps it in `files_`; commit() then renames the kept files one after another. Both
 * report through the returned text, so callers must stage everything and see only empty results
 * before they commit.
 */
#include "core/file_writer.h"

#include <QDir>
#include <QSaveFile>
#include <QString>

namespace trevanox {

namespace {

std::string failure(const char* what, const QSaveFile& file)
{
    return std::string(what) + ": " + QDir::toNativeSeparators(file.fileName()).toStdString() + " (" +
           file.errorString().toStdString() + ")";
}

}  // namespace

StagedFiles::StagedFiles() = default;
// Defined here because destroying the unique_ptrs needs the complete QSaveFile type, which the
// header only declares.
StagedFiles::~StagedFiles() = default;

std::string StagedFiles::stage(const std::string& path, std::string_view bytes)
{
    if (path.empty())
        return "Kein Dateiname angegeben";
    auto file = std::make_unique<QSaveFile>(QString::fromStdString(path));
    // Never fall back to writing the target in place: a failure must leave it intact.
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly))
        return failure("Datei konnte nicht angelegt werden", *file);
    const qint64 size = static_cast<qint64>(bytes.size());
    // Flushing here brings a full disk to light before any file is replaced.
    if (file->write(bytes.data(), size) != size || !file->flush()) {
        // Take the text first: cancelWriting() sets an error of its own on the file.
        std::string error = failure("Datei konnte nicht geschrieben werden", *file);
        file->cancelWriting();
        return error;
    }
    files_.push_back(std::move(file));
    return {};
}

std::string StagedFiles::commit()
{
    std::string error;
    // After the first failure the remaining files are cancelled; those already renamed keep their
    // new contents.
    for (auto& file : files_) {
        if (error.empty() && !file->commit())
            error = failure("Datei konnte nicht gespeichert werden", *file);
        else if (!error.empty())
            file->cancelWriting();
    }
    files_.clear();
    return error;
}

std::string write_file_safely(const std::string& path, std::string_view bytes)
{
    StagedFiles files;
    std::string error = files.stage(path, bytes);
    return error.empty() ? files.commit() : error;
}

}  // namespace trevanox
