#pragma once
// Whole files as text, for tests that compare or plant project files.

#include <gtest/gtest.h>

#include <QFile>
#include <string>

namespace trevanox::testing {

// The file's bytes; a marker naming the path when it cannot be read, so a
// comparison shows what went wrong.
inline std::string read_text(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable " + path + ">";
    return file.readAll().toStdString();
}

inline void write_text(const std::string& path, const std::string& text)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    file.write(text.data(), static_cast<qint64>(text.size()));
}

}  // namespace trevanox::testing
