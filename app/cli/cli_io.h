#pragma once
// What the command-line program says and how it ends: exit statuses, the
// two kinds of failure, messages on standard error, results on standard
// output, and the progress line of long steps.

#include <QString>
#include <stdexcept>

namespace trevanox::cli {

// Exit statuses: success, bad input or a failed write, wrong usage.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_BAD_INPUT = 1;
inline constexpr int EXIT_USAGE = 2;

// A command line that cannot be understood (unknown option, missing or
// malformed value, options that exclude each other): exit status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Input that cannot be used or a file that cannot be written: exit status 1.
class InputError : public std::runtime_error {
public:
    explicit InputError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// "trevanox-cli: " and the text on standard error, after the progress line
// is cleared.
void print_error(const QString& text);

// A line on standard output.
void print_line(const QString& text);

// The text of a failure thrown as UTF-8.
inline QString error_text(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// The progress of long steps, shown on standard error only when that is a
// terminal: one line, overwritten by the next step and cleared at the end.
class Progress {
public:
    static Progress& instance();
    void show(const QString& text);
    void clear();
    bool enabled() const { return enabled_; }

private:
    Progress();
    bool enabled_ = false;
    bool shown_ = false;
};

}  // namespace trevanox::cli
