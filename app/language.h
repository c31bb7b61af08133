#pragma once
// The language of the interface. German is the source language of every
// text; the other languages come from the translations embedded under
// :/i18n. The window's choice is remembered in the settings under
// "language"; without one, the system's UI languages decide.

#include <QSettings>
#include <QString>
#include <QStringList>

namespace trevanox {

inline const QString kGerman = QStringLiteral("de");
inline const QString kEnglish = QStringLiteral("en");
// The settings key of the remembered choice ("de", "en"; absent: the system's).
inline const QString kLanguageSetting = QStringLiteral("language");

// The language for the system's UI languages (QLocale::uiLanguages(), most
// preferred first): the first that is German or English wins; the plain C and
// POSIX locales count as German (the program's own language), every other
// language as English.
QString language_for(const QStringList& ui_languages);

// The remembered choice, or empty when the system decides.
QString remembered_language(const QSettings& settings);

// The language to start in: the remembered choice, else the system's.
QString startup_language(const QSettings& settings);

// Installs the program's and Qt's own translations for `language` on the
// running application, replacing those installed before. German needs no
// catalogue of ours; Qt's own texts (standard buttons, file dialogs) are
// English at their source and take Qt's German catalogue when it is installed.
// Returns false when the program's catalogue for the language is missing.
bool install_translations(const QString& language);

// The language installed last ("de" before any call).
QString current_language();

}  // namespace trevanox
