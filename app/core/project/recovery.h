#pragma once
// Recovery copies of unsaved work. Each running program keeps its copy in a
// folder of its own below a common root, marked by a lock file it holds
// while it runs. A folder whose lock nobody holds any more belongs to a
// program that crashed or was killed: its copy can be offered at the next
// start. A copy is the project's JSON text exactly as a save would write it,
// the active image as PNG and a small description (time, output path, the
// photograph).

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

class QLockFile;

namespace trevanox {

// What one recovery copy holds.
struct RecoverySnapshot {
    std::string project_json;  // the bytes a save would write
    cv::Mat image;             // the active image; written only when `image_changed`
    bool image_changed = true;
    std::string output_path;   // where a save would write the image; may be empty
    std::string source_path;   // the photograph the work started from; may be empty
    std::string saved_at;      // ISO date and time, local
};

// A copy left by a program that is no longer running.
struct FoundRecovery {
    QString folder;
    std::string saved_at;
    std::string output_path;
    std::string source_path;  // empty when unknown (also for copies of older versions)
    QString json_path() const;
    QString image_path() const;
};

class RecoverySession {
public:
    // The copies of this program live in a new folder below `root`.
    explicit RecoverySession(QString root);
    // Keeps the copy, which then counts as abandoned: only remove() deletes it.
    ~RecoverySession();
    RecoverySession(const RecoverySession&) = delete;
    RecoverySession& operator=(const RecoverySession&) = delete;

    // Writes the copy, the description last, each file replaced atomically.
    // Safe to call from a worker thread; empty on success, else the reason.
    std::string write(const RecoverySnapshot& snapshot);
    // Deletes this program's copy and its folder.
    void remove();
    bool has_copy() const { return has_copy_; }
    const QString& folder() const { return folder_; }

private:
    QString root_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    bool has_copy_ = false;
};

// The copies below `root` whose programs no longer run (their lock is free
// or stale), newest first. Folders without a complete copy are removed.
std::vector<FoundRecovery> find_abandoned_recoveries(const QString& root);

// Deletes a found copy.
void remove_recovery(const FoundRecovery& recovery);

}  // namespace trevanox
