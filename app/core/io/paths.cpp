/*
 * Resolves, joins and splits file paths, taking and returning std::string while Qt does the work
 * on the file system. Functions that return a whole path built by Qt convert it to native
 * separators last. The extension functions work on the text alone and share one search for the
 * dot, so replacing and reading an extension agree on where it starts.
 */
#include "core/io/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace trevanox {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

// Index where the file name starts (after the last separator).
std::size_t name_start(const std::string& path)
{
#ifdef _WIN32
    // The colon counts too: in "C:pic.png" the name starts at index 2.
    const std::size_t sep = path.find_last_of("/\\:");
#else
    const std::size_t sep = path.rfind('/');
#endif
    return sep == std::string::npos ? 0 : sep + 1;
}

// Index of the dot that starts the extension, or npos.
std::size_t extension_start(const std::string& path)
{
    const std::size_t name = name_start(path);
    const std::size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: in "a.b/pic" the dot is at 1 and the name starts
    // at 4, so there is no extension.
    if (dot == std::string::npos || dot < name)
        return std::string::npos;
    // Only a dot that follows some other character of the name counts.
    for (std::size_t i = name; i < dot; ++i)
        if (path[i] != '.')
            return dot;
    return std::string::npos;
}

}  // namespace

std::string absolute_path(const std::string& path)
{
    const QFileInfo info(q(path));
    // Qt returns an empty string here when the file doesn't exist, which leads to the two
    // fallbacks below.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return native(canonical);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return native(QDir(folder).filePath(info.fileName()));
    return native(QDir::cleanPath(info.absoluteFilePath()));
}

std::string with_extension(const std::string& path, const std::string& extension)
{
    const std::size_t dot = extension_start(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

std::string extension_of(const std::string& path)
{
    const std::size_t dot = extension_start(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string made_absolute(const std::string& path)
{
    return native(QDir::cleanPath(QFileInfo(q(path)).absoluteFilePath()));
}

std::string folder_of(const std::string& path)
{
    return native(QFileInfo(q(path)).absolutePath());
}

std::string resolve_against(const std::string& folder, const std::string& path)
{
    // filePath() returns an absolute `path` unchanged and only joins otherwise, so ".." parts stay
    // in the result.
    return native(QDir(q(folder)).filePath(q(path)));
}

bool is_existing_file(const std::string& path)
{
    return !path.empty() && QFileInfo(q(path)).isFile();
}

}  // namespace trevanox
