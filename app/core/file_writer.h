#pragma once
// Writing files without ever leaving a half-written one behind: each file is
// written to a temporary file beside its target and renamed into place only
// when everything was written, so a failure keeps the previous file intact.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSaveFile;

namespace trevanox {

// The files of one save, replaced together: nothing is renamed into place
// before every file has been written in full.
class StagedFiles {
public:
    StagedFiles();
    ~StagedFiles();  // discards whatever was not committed
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Writes `bytes` to a temporary file for `path`. Returns an empty text on
    // success, else a German description of the failure.
    std::string stage(const std::string& path, std::string_view bytes);

    // Renames every staged file into place, in staging order. Empty on success.
    std::string commit();

private:
    std::vector<std::unique_ptr<QSaveFile>> files_;
};

// A single file written the same way. Empty on success, else the failure.
std::string write_file_safely(const std::string& path, std::string_view bytes);

}  // namespace trevanox
