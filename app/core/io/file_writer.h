#pragma once
// Writing files without ever leaving a half-written one or a mixed set
// behind. Each new file is written in full beside its target under a
// temporary name; only then are the targets switched, one rename each, the
// last staged file (the project JSON, which names the others) last. Until the
// switch has succeeded the previous files are kept under backup names, and a
// rename that fails puts them back. Temporary names are fixed per target, so
// the leftovers of a save that was killed are found and removed by the next one.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QString;

namespace trevanox {

// German reason for a system error number ("Kein Speicherplatz mehr").
std::string describe_system_error(int error_number);

// The temporary name of a new file for `path` and the backup name of the
// file it replaces, both hidden beside it: ".{name}.neu~", ".{name}.alt~".
std::string staging_path(const std::string& path);
std::string backup_path(const std::string& path);

// Removes the temporary and backup files of `path` that an interrupted save left.
void remove_save_leftovers(const std::string& path);

// Undoes a save of the set around `json_path` that was killed before its JSON
// was switched: the files already replaced get their previous content back
// from the backups and the temporary files go, so the set is the previous one
// again. After the JSON was switched the new set is complete and only the
// leftovers go. Does nothing when no save was interrupted.
void recover_interrupted_save(const std::string& json_path);

// The files of one save, replaced together: nothing is renamed into place
// before every file has been written in full.
class StagedFiles {
public:
    StagedFiles();
    ~StagedFiles();  // discards whatever was not committed
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Writes `bytes` to the temporary file of `path`, first removing what an
    // interrupted save left there. Returns an empty text on success, else a
    // German description of the failure.
    std::string stage(const std::string& path, std::string_view bytes);

    // Stages several files at once, each written on its own thread; they
    // switch in the order given. Empty when all were written, else the first
    // failure in that order (the others written are discarded with the rest).
    std::string stage_together(const std::vector<std::pair<std::string, std::string_view>>& files);

    // Marks `path` to go in the switch, at its place in the staging order: a
    // file of the previous set that the new one no longer has. Its content is
    // kept under the backup name until the switch has succeeded, and a failed
    // or killed switch brings it back. Only a regular file goes; another kind
    // of file, or none, is left alone.
    void stage_removal(const std::string& path);

    // Switches every staged file into place and removes the files marked to
    // go, in staging order. Empty on success; on failure every target holds
    // its previous content again (a target that did not exist is removed, a
    // removed one is back) and no temporary file remains.
    std::string commit();

    // The rename used for the switch (from, to); tests put a failing one in.
    // Returns 0 or the system error number.
    using RenameFunction = std::function<int(const std::string& from, const std::string& to)>;
    static void set_rename_function(RenameFunction rename);

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> files_;
    static std::string write_staged(const std::string& path, std::string_view bytes, std::unique_ptr<Entry>& entry);
    void discard();
};

// A single file written the same way. Empty on success, else the failure.
std::string write_file_safely(const std::string& path, std::string_view bytes);

}  // namespace trevanox
