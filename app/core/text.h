#pragma once
// The core's texts that reach the user (refusals, errors, reports, the names
// of a new project's layers): German at their source and translated when they
// are made, through Qt's translation functions (QtCore only). Without an
// installed translation they stay exactly as written.
//
//     throw WriteError(CoreText::tr("Die Datei ist zu groß: %1").arg(name).toStdString());
//
// Texts with numbers are whole sentences with %1 placeholders; use
// CoreText::str for the std::string of a QString.

#include <QCoreApplication>
#include <QString>
#include <string>

namespace trevanox {

struct CoreText {
    Q_DECLARE_TR_FUNCTIONS(CoreText)

public:
    static std::string str(const QString& text) { return text.toStdString(); }
    static QString q(const std::string& text) { return QString::fromStdString(text); }
};

}  // namespace trevanox
