#pragma once
// Runs the built trevanox-cli as its own process and collects what it says,
// and reads the files a save left in a folder.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>
#include <string>

#include "support/text_files.h"

namespace trevanox::testing {

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

inline std::ostream& operator<<(std::ostream& os, const CliRun& run)
{
    return os << "status " << run.status << "\nstdout: " << run.out.toStdString()
              << "\nstderr: " << run.err.toStdString();
}

// The program with `arguments`, without a display, in `locale` (empty: as
// inherited), speaking `language` whatever the system's languages are.
inline CliRun run_cli(const QStringList& arguments, const QString& locale = {},
                      const QString& language = QStringLiteral("de"))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!locale.isEmpty())
        environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANGUAGE"), language);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TREVANOX_CLI), arguments);
    if (!process.waitForFinished(120000))
        return {};
    CliRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Every file of `folder` but those named in `keep`, by name, with its bytes.
inline std::map<QString, std::string> files_in(const QString& folder, const QStringList& keep = {})
{
    std::map<QString, std::string> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (!keep.contains(name))
            files[name] = read_text(QDir(folder).filePath(name).toStdString());
    return files;
}

// The text with every UUID replaced by its number in the order of first
// appearance: a new project's layers get random ids, so two saves of the
// same clicks differ in them and in nothing else.
inline std::string with_numbered_ids(const std::string& text)
{
    static const QRegularExpression uuid(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    QString out = QString::fromStdString(text);
    QStringList seen;
    for (auto it = uuid.globalMatch(out); it.hasNext();) {
        const QString id = it.next().captured();
        if (!seen.contains(id))
            seen << id;
    }
    for (int i = 0; i < seen.size(); ++i)
        out.replace(seen[i], QStringLiteral("id-%1").arg(i + 1));
    return out.toStdString();
}

inline void remove_files(const QString& folder, const std::map<QString, std::string>& files)
{
    for (const auto& [name, bytes] : files)
        QFile::remove(QDir(folder).filePath(name));
}

}  // namespace trevanox::testing
