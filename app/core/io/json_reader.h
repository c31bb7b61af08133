#pragma once
// Reading JSON files from outside without trusting them: only regular files
// (a FIFO would block forever) of a bounded size are read, and the nesting
// depth is checked before parsing, since a deeply nested text exhausts the
// stack of the recursive JSON values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/io/json_values.h"

namespace trevanox {

// Far above what the project format needs (about ten levels).
inline constexpr int MAX_JSON_DEPTH = 512;
// The largest project file that is read.
inline constexpr std::int64_t MAX_PROJECT_FILE_BYTES = std::int64_t(256) << 20;

// Byte offset of the bracket that opens level max_depth + 1 of `text`, or
// absent when the text stays within max_depth levels. Brackets inside
// strings do not count; the text need not be valid JSON.
std::optional<std::size_t> json_too_deep_at(std::string_view text, int max_depth = MAX_JSON_DEPTH);

// The bytes of a regular file of at most `max_bytes`; absent with a German
// `error` (naming the path) when it is no regular file, too large or unreadable.
std::optional<std::string> read_regular_file(const std::string& path, std::int64_t max_bytes, std::string* error = nullptr);

// Parses `text` after the depth check; absent when it is not JSON or too deep.
std::optional<Json> parse_json_quietly(const std::string& text);

}  // namespace trevanox
