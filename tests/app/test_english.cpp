// The interface in English: the window at 1000 × 600 with its menus, tool
// bars and panels, every dialog and the message boxes through the dialog seam
// show no German text, and no label or button is narrower than its text. The
// language follows the system or the choice in Hilfe → "Sprache / Language".

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include "language.h"
#include "main_window.h"
#include "panels/layers_panel.h"
#include "support/window_fixture.h"

namespace trevanox::testing {
namespace {

// German-only letters, and common German words that no English text holds.
bool looks_german(const QString& text)
{
    static const QRegularExpression german(QStringLiteral(
        "[äöüßÄÖÜ]|\\b(und|oder|der|die|das|den|nicht|ist|ein|eine|kein|keine|mit|für|von|zu|wird|werden|"
        "Datei|Bild|Ebene|Ebenen|Ecken|Klicke|Fehler|Speichern|Messung|Zeichnung|Vorlage|Seite|Seiten|Foto|"
        "Abbrechen|Neu|Bearbeiten|Warnung|anzeigen|Breite|Kalibrieren|Entzerren|Zuschneiden|Werkzeuge|Hilfe)\\b"));
    return german.match(text).hasMatch();
}

void add_action_texts(QAction* action, QStringList& out)
{
    out << action->text() << action->toolTip() << action->statusTip() << action->iconText();
    if (QMenu* menu = action->menu()) {
        out << menu->title();
        for (QAction* inner : menu->actions())
            add_action_texts(inner, out);
    }
}

// Every text a user can see or hover in `root`: captions, labels, buttons,
// fields, lists, headers, menus and actions with their tool tips.
QStringList texts_of(QWidget* root)
{
    QStringList out;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        out << w->windowTitle() << w->toolTip() << w->statusTip();
        if (auto* label = qobject_cast<QLabel*>(w))
            out << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            out << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w))
            out << group->title();
        if (auto* field = qobject_cast<QLineEdit*>(w))
            out << field->placeholderText();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            out << spin->specialValueText();
        if (auto* spin = qobject_cast<QSpinBox*>(w))
            out << spin->prefix() << spin->suffix();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
        if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            for (int c = 0; c < tree->columnCount(); ++c)
                out << tree->headerItem()->text(c) << tree->headerItem()->toolTip(c);
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                for (int c = 0; c < tree->columnCount(); ++c)
                    out << tree->topLevelItem(i)->toolTip(c);
        }
        if (auto* menu = qobject_cast<QMenu*>(w))
            out << menu->title();
        for (QAction* action : w->actions())
            add_action_texts(action, out);
    }
    out.removeAll(QString());
    return out;
}

QStringList german_texts(QWidget* root)
{
    QStringList found;
    for (const QString& text : texts_of(root))
        if (looks_german(text))
            found << text;
    found.removeDuplicates();
    return found;
}

// Visible one-line labels and buttons that are narrower than their text.
QStringList cut_off_texts(QWidget* root)
{
    QStringList found;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // A tool bar moves what does not fit into its extension menu; a widget
        // held narrower than its hint on purpose (a "..." button) is no text cut off.
        if (!w->isVisible() || qobject_cast<QToolBar*>(w->parentWidget()) ||
            w->maximumWidth() < w->sizeHint().width())
            continue;
        const auto* label = qobject_cast<QLabel*>(w);
        const auto* button = qobject_cast<QAbstractButton*>(w);
        if (label && !label->wordWrap() && !label->text().isEmpty() && w->width() < w->sizeHint().width())
            found << label->text();
        if (!button || button->text().isEmpty())
            continue;
        // A push button's hint has the style's minimum width beyond its text;
        // the text itself needs its width and the button's margins.
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        const int text_needs = button->fontMetrics().horizontalAdvance(text) + 8 +
                               (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
        const int needed = qobject_cast<const QPushButton*>(button) ? std::min(w->sizeHint().width(), text_needs)
                                                                    : w->sizeHint().width();
        if (w->width() < needed)
            found << QStringLiteral("%1 (%2 of %3 px)").arg(button->text()).arg(w->width()).arg(needed);
    }
    return found;
}

class English : public WindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install_translations(kEnglish));
        WindowTest::SetUp();
        window->setMinimumSize(0, 0);
        window->resize(1000, 600);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        install_translations(kGerman);
    }

    // Answers the next dialog: shows it at its own size, collects its German
    // and cut-off texts under its class name, and cancels it.
    void inspect_next_dialog()
    {
        dialogs->dialog_answers.push_back([this](QDialog& dialog) {
            dialog.resize(dialog.sizeHint());
            dialog.show();
            QApplication::processEvents();
            const QString name = QString::fromLatin1(dialog.metaObject()->className());
            for (const QString& text : german_texts(&dialog))
                german << name + QStringLiteral(": ") + text;
            for (const QString& text : cut_off_texts(&dialog))
                cut_off << name + QStringLiteral(": ") + text;
            inspected << name;
            dialog.hide();
            return int(QDialog::Rejected);
        });
    }
    void check_status()
    {
        if (looks_german(status()))
            german << QStringLiteral("status: ") + status();
    }

    QStringList german;
    QStringList cut_off;
    QStringList inspected;
};

TEST_F(English, WindowDialogsAndBoxesShowNoGermanAndNothingCutOff)
{
    check_status();
    open_and_rectify();
    check_status();
    calibrate(2.5, 50, 50, 250, 50);
    check_status();
    window->act_measure->trigger();
    check_status();
    click_image(window->rectified_viewport, 60, 60);
    click_image(window->rectified_viewport, 200, 120);
    check_status();
    inspect_next_dialog();  // MeasurementDialog
    key(Qt::Key_Return);
    key(Qt::Key_Escape);

    // The window itself, with a project: menus, tool bars, panels, tool tips.
    german << german_texts(window.get());
    cut_off << cut_off_texts(window.get());

    for (QAction* action : {window->act_about, window->act_save_as, window->act_known_size, window->act_print}) {
        inspect_next_dialog();
        action->trigger();
        check_status();
    }
    inspect_next_dialog();  // ReferenceDialog
    window->act_calibrate->trigger();
    key(Qt::Key_Escape);
    inspect_next_dialog();  // LayerDialog
    window->layers_panel->new_button()->click();

    // Boxes through the seam: the full reset's question, deleting a layer,
    // and quitting with unsaved changes.
    dialogs->box_answers.push_back(QMessageBox::No);
    window->act_reset->trigger();
    window->layers_panel->tree()->setCurrentItem(window->layers_panel->tree()->topLevelItem(0));
    dialogs->box_answers.push_back(QMessageBox::No);
    window->layers_panel->delete_button()->click();
    dialogs->box_answers.push_back(QMessageBox::Cancel);
    window->close();

    EXPECT_EQ(inspected, (QStringList{"trevanox::MeasurementDialog", "trevanox::AboutDialog",
                                      "trevanox::ExportDialog", "trevanox::KnownSizeDialog", "trevanox::PrintDialog",
                                      "trevanox::ReferenceDialog", "trevanox::LayerDialog"}));
    QStringList titles;
    for (const BoxCall& box : dialogs->boxes)
        titles << box.title;
    EXPECT_EQ(titles, (QStringList{"Full reset", "Delete layer", "Unsaved changes"}));
    for (const BoxCall& box : dialogs->boxes)
        if (looks_german(box.title) || looks_german(box.text))
            german << QStringLiteral("box: ") + box.title + QStringLiteral(" / ") + box.text;
    EXPECT_EQ(german, QStringList());
    EXPECT_EQ(cut_off, QStringList());
    // Data stays data, and a new project's layers are named in English.
    ASSERT_FALSE(window->project->drawing.layers.empty());
    EXPECT_EQ(window->project->drawing.layers.front()->name, "Facade");
}

TEST(Language, SystemLanguagesChoose)
{
    const struct {
        QStringList ui_languages;
        QString expected;
    } cases[] = {
        {{"de-DE"}, kGerman},
        {{"de-AT", "en-GB"}, kGerman},
        {{"C"}, kGerman},
        {{"POSIX"}, kGerman},
        {{}, kGerman},
        {{"en-US"}, kEnglish},
        {{"en-GB", "de-DE"}, kEnglish},
        {{"fr-FR", "fr"}, kEnglish},
        {{"fr-FR", "de-DE"}, kGerman},
        {{"nl_NL.UTF-8"}, kEnglish},
    };
    for (const auto& c : cases)
        EXPECT_EQ(language_for(c.ui_languages), c.expected) << c.ui_languages.join(',').toStdString();
}

class LanguageMenu : public WindowTest {
protected:
    QAction* entry(const QString& text)
    {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("language_menu"));
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(LanguageMenu, ChoiceIsRememberedAndAppliesAtTheNextStart)
{
    QAction* english = entry(QStringLiteral("English"));
    QAction* system = entry(QStringLiteral("Wie das System"));
    ASSERT_TRUE(english && system && entry(QStringLiteral("Deutsch")));
    EXPECT_TRUE(system->isChecked() || remembered_language(window->settings).isEmpty());

    english->trigger();
    EXPECT_EQ(window->settings.value(kLanguageSetting).toString(), kEnglish);
    EXPECT_EQ(startup_language(window->settings), kEnglish);
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_TRUE(dialogs->boxes[0].text.contains(QStringLiteral("nächsten Start")));
    EXPECT_TRUE(dialogs->boxes[0].text.contains(QStringLiteral("next start")));
    // The window keeps its language until then.
    EXPECT_EQ(window->act_save->text(), QStringLiteral("&Speichern"));

    system->trigger();
    EXPECT_FALSE(window->settings.contains(kLanguageSetting));
    EXPECT_EQ(dialogs->boxes.size(), 2u);
}

}  // namespace
}  // namespace trevanox::testing
