/*
 * Loads text from disk and turns it into JSON while refusing bad input through empty optionals
 * instead of exceptions. The file function checks existence, kind and size before it opens
 * anything, then checks again after reading. The parse function scans the nesting first and hands
 * the text to the recursive parser only when that scan finds no bracket beyond the limit. The file
 * and parse steps don't call each other, so a caller passes the bytes from one to the other.
 */
#include "core/io/json_reader.h"
#include "core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace trevanox {

std::optional<std::size_t> json_too_deep_at(std::string_view text, int max_depth)
{
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;  // the escaped character cannot end the string
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // The depth is compared right after counting the opener: with max_depth 2, "[{["
            // returns 2, the index of the third bracket, while "[][][]" never goes above depth 1.
            if (++depth > max_depth)
                return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

std::optional<std::string> read_regular_file(const std::string& path, std::int64_t max_bytes, std::string* error)
{
    const auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString name = QString::fromStdString(path);
    const std::string shown = QDir::toNativeSeparators(name).toStdString();
    const QFileInfo info(name);
    if (!info.exists())
        return fail(CoreText::str(CoreText::tr("Die Datei kann nicht gelesen werden: %1 (Die Datei existiert nicht)")
                                        .arg(CoreText::q(shown))));
    // This test has to stay ahead of open(), because opening a FIFO could already block.
    if (!info.isFile())
        return fail(CoreText::str(CoreText::tr("Das ist keine gewöhnliche Datei: %1").arg(CoreText::q(shown))));
    if (info.size() > max_bytes)
        return fail(CoreText::str(CoreText::tr("Die Datei ist zu groß (%1 MB, höchstens %2 MB): %3")
                                      .arg(info.size() >> 20)
                                      .arg(max_bytes >> 20)
                                      .arg(CoreText::q(shown))));
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return fail(CoreText::str(
            CoreText::tr("Die Datei kann nicht gelesen werden: %1 (%2)").arg(CoreText::q(shown), file.errorString())));
    // One byte more than the size found: the file may have grown meanwhile.
    const QByteArray bytes = file.read(std::min<qint64>(info.size(), max_bytes) + 1);
    // An empty result stands for both an empty file and a failed read; only error() tells them
    // apart.
    if (file.error() != QFileDevice::NoError)
        return fail(CoreText::str(
            CoreText::tr("Die Datei kann nicht gelesen werden: %1 (%2)").arg(CoreText::q(shown), file.errorString())));
    // Reached only when the size found was exactly max_bytes: any smaller size asks for at most
    // max_bytes bytes.
    if (bytes.size() > max_bytes)
        return fail(CoreText::str(CoreText::tr("Die Datei ist zu groß: %1").arg(CoreText::q(shown))));
    return bytes.toStdString();
}

std::optional<Json> parse_json_quietly(const std::string& text)
{
    if (json_too_deep_at(text))
        return std::nullopt;
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

}  // namespace trevanox
