#pragma once
// File paths as the project files record them: absolute, normalised, with
// symbolic links resolved, in the platform's own notation.

#include <string>

namespace trevanox {

// Absolute, normalised path with symbolic links resolved. A file that does
// not exist yet keeps its name after its resolved folder; a folder that does
// not exist either is only made absolute and cleaned.
std::string absolute_path(const std::string& path);

// `path` with its last extension replaced by `extension` (".json"), or with
// `extension` appended when the file name has none. Leading dots of a file
// name do not start an extension (".hidden" has none).
std::string with_extension(const std::string& path, const std::string& extension);

// The last extension of the file name including its dot (".png"), or empty.
std::string extension_of(const std::string& path);

// `path` made absolute against the current folder and cleaned; links are kept.
std::string made_absolute(const std::string& path);

// The folder part of `path` made absolute (not resolved).
std::string folder_of(const std::string& path);

// `path` taken relative to `folder` unless it is absolute.
std::string resolve_against(const std::string& folder, const std::string& path);

// True when `path` names an existing regular file (after following links).
bool is_existing_file(const std::string& path);

}  // namespace trevanox
