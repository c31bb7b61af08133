#pragma once
// The project file's JSON text: two spaces of indentation per level, every
// object member and array element on a line of its own (arrays of numbers
// too), ": " after keys, "[]" and "{}" for empty containers, text outside
// ASCII written as it is, integers without and doubles with a decimal point
// or exponent in their shortest exact form. No line end after the closing
// brace. The text is the same under every locale.

#include <stdexcept>
#include <string>

#include "core/io/json_values.h"

namespace trevanox {

// The platform's text line end, used for every text file the program writes.
#ifdef _WIN32
inline constexpr const char* TEXT_LINE_END = "\r\n";
#else
inline constexpr const char* TEXT_LINE_END = "\n";
#endif

// A value that cannot go into a file: a number that is not finite, text that
// is not UTF-8. The German message names the offending member.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole JSON text of `value`; throws WriteError for a value it cannot write.
std::string write_json(const Json& value);

}  // namespace trevanox
