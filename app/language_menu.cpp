/*
 * Builds the language submenu and stores the choice made in it. Nothing is translated anew here:
 * the handler only changes the setting and tells the user, and remembered_language() reads it
 * back.
 */
#include "language_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

#include "dialog_host.h"
#include "language.h"
#include "main_window.h"

namespace trevanox {

QMenu* add_language_menu(QMenu* help_menu, MainWindow& window)
{
    // The menu's name is in both languages: it must be found whatever the
    // current one is. The languages carry their own names.
    QMenu* menu = help_menu->addMenu(QStringLiteral("Sprache / Language"));
    menu->setObjectName(QStringLiteral("language_menu"));
    // The group is exclusive by default, so checking one entry unchecks the others.
    auto* group = new QActionGroup(menu);
    const QString remembered = remembered_language(window.settings);
    const auto add = [&](const QString& text, const QString& language) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        // With nothing remembered both strings are empty, which checks the system entry.
        action->setChecked(language == remembered);
        action->setData(language);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, &window, [&window, language] {
            // Reads the setting afresh, as it may have changed since the menu was built. Choosing
            // the current entry again still triggers the action, but then shows no box.
            if (language == remembered_language(window.settings))
                return;
            // Empty stands for the system entry: without the key, the system's languages decide.
            if (language.isEmpty())
                window.settings.remove(kLanguageSetting);
            else
                window.settings.setValue(kLanguageSetting, language);
            window.dialogs().show_box(BoxKind::Information, &window, QStringLiteral("Sprache / Language"),
                                      QStringLiteral("Die gewählte Sprache gilt ab dem nächsten Start.\n"
                                                     "The chosen language applies from the next start."));
        });
    };
    add(QCoreApplication::translate("LanguageMenu", "Wie das System"), QString());
    menu->addSeparator();
    add(QStringLiteral("Deutsch"), kGerman);
    add(QStringLiteral("English"), kEnglish);
    return menu;
}

}  // namespace trevanox
