/*
 * Chooses the interface language and keeps the matching translators installed. A valid remembered
 * setting wins over the system's list, and install_translations() then swaps the catalogues. The
 * translators live in file-level pointers because Qt does not take ownership of them.
 */
#include "language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace trevanox {

namespace {

std::unique_ptr<QTranslator> own_catalogue;
std::unique_ptr<QTranslator> qt_catalogue;
QString installed = kGerman;

bool known(const QString& language)
{
    return language == kGerman || language == kEnglish;
}

void remove(std::unique_ptr<QTranslator>& translator)
{
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

}  // namespace

QString language_for(const QStringList& ui_languages)
{
    for (const QString& entry : ui_languages) {
        const QString name = entry.section(QLatin1Char('.'), 0, 0).toLower();
        // "C.UTF-8" has become "c" here. An empty entry counts as German too and ends the search.
        if (name.isEmpty() || name == QLatin1String("c") || name == QLatin1String("posix"))
            return kGerman;
        // Cuts off region and script: "de-AT" and "de_at" both give "de".
        const QString language = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
        if (known(language))
            return language;
    }
    // A list of only "fr-FR" gives English; an empty list gives German.
    return ui_languages.isEmpty() ? kGerman : kEnglish;
}

QString remembered_language(const QSettings& settings)
{
    const QString value = settings.value(kLanguageSetting).toString();
    // A stored value other than the two known ones counts as no choice.
    return known(value) ? value : QString();
}

QString startup_language(const QSettings& settings)
{
    const QString remembered = remembered_language(settings);
    return remembered.isEmpty() ? language_for(QLocale::system().uiLanguages()) : remembered;
}

bool install_translations(const QString& language)
{
    remove(own_catalogue);
    remove(qt_catalogue);
    // Set before loading, so a failed load leaves the German source texts and current_language()
    // agrees with them.
    installed = kGerman;
    if (language == kGerman) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            qt_catalogue = std::move(qt);
        }
        return true;
    }
    auto own = std::make_unique<QTranslator>();
    if (!own->load(QStringLiteral(":/i18n/trevanox_%1.qm").arg(language)))
        return false;
    QCoreApplication::installTranslator(own.get());
    own_catalogue = std::move(own);
    installed = language;
    return true;
}

QString current_language()
{
    return installed;
}

}  // namespace trevanox
