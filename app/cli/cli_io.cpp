/*
 * Sends text as UTF-8 to the standard streams and keeps one overwritable progress line on standard
 * error. Both print functions clear that line first, because standard output may share the
 * terminal with it, and flush at once to keep the order of the output.
 */
#include "cli/cli_io.h"

#include <cstdio>
#include <unistd.h>

namespace trevanox::cli {

namespace {

void write(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

}  // namespace

void print_error(const QString& text)
{
    Progress::instance().clear();
    write(stderr, QStringLiteral("trevanox-cli: ") + text + QLatin1Char('\n'));
    std::fflush(stderr);
}

void print_line(const QString& text)
{
    Progress::instance().clear();
    write(stdout, text + QLatin1Char('\n'));
    std::fflush(stdout);
}

Progress& Progress::instance()
{
    static Progress progress;
    return progress;
}

// Decided once, on the first call of instance(): with standard error redirected, show() and
// clear() write nothing.
Progress::Progress() : enabled_(isatty(STDERR_FILENO) == 1) {}

void Progress::show(const QString& text)
{
    if (!enabled_)
        return;
    // Back to the line's start and erase it: the step replaces the one before.
    write(stderr, QStringLiteral("\r\x1b[K") + text);
    std::fflush(stderr);
    shown_ = true;
}

void Progress::clear()
{
    if (!enabled_ || !shown_)
        return;
    write(stderr, QStringLiteral("\r\x1b[K"));
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace trevanox::cli
