// Enter (Return or the keypad's Enter) confirms every dialog, wherever the
// keyboard focus is; the dialogs' side buttons answer only to a click or Space.

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "dialogs/about_dialog.h"
#include "dialogs/export_dialog.h"
#include "dialogs/layer_dialog.h"

using namespace trevanox;

namespace {

// One dialog under test. The dialog may keep a reference to the flag passed to `make`, so that
// flag must outlive it.
struct Case {
    const char* name;
    // Makes the dialog; `side_used` is set when its side button acts.
    std::function<std::unique_ptr<QDialog>(bool& side_used)> make;
    std::function<QPushButton*(QDialog&)> side_button;
};

// The casts in the `side_button` functions hold only because each one is given the dialog made by
// the `make` of its own row.
const Case cases[] = {
    {"layer dialog",
     [](bool& side_used) {
         auto dialog = std::make_unique<LayerDialog>(QStringLiteral("Fenster"));
         // Takes the place of the colour picker: it records the call and answers at once, so no
         // nested dialog can block the test.
         dialog->pick_color = [&side_used](const QColor&, QWidget*, const QString&) {
             side_used = true;
             return QColor(Qt::red);
         };
         return std::unique_ptr<QDialog>(std::move(dialog));
     },
     [](QDialog& d) { return static_cast<LayerDialog&>(d).color_button(); }},
    {"export dialog",
     [](bool& side_used) {
         auto dialog = std::make_unique<ExportDialog>(QStringLiteral("/tmp/haus.png"));
         // Replaces the file chooser in the same way; being called at all is what counts as a
         // failure in the Enter test.
         dialog->set_browse_function([&side_used](QWidget*, const QString&, const QString&, const QString&) {
             side_used = true;
             return QString();
         });
         return std::unique_ptr<QDialog>(std::move(dialog));
     },
     [](QDialog& d) { return static_cast<ExportDialog&>(d).browse_button(); }},
    {"about dialog", [](bool&) { return std::unique_ptr<QDialog>(std::make_unique<AboutDialog>()); },
     [](QDialog& d) { return static_cast<AboutDialog&>(d).license_button(); }},
};

}  // namespace

// Runs three dialogs with two focus positions and two keys, twelve combinations in all. A new
// dialog is made for each, because a confirmed one is already closed.
TEST(DialogEnter, EnterConfirmsFromTheFirstFieldAndFromASideButton)
{
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                              {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const Case& c : cases) {
        for (const bool on_side_button : {false, true}) {
            for (const auto& [key, modifiers] : keys) {
                // Declared before the dialog so that it is destroyed after it; the replaced
                // functions write to it by reference.
                bool side_used = false;
                std::unique_ptr<QDialog> dialog = c.make(side_used);
                dialog->show();
                // Keyboard focus belongs to the active window, so the dialog is activated before
                // the focus is set and read.
                QApplication::setActiveWindow(dialog.get());
                QPushButton* side = c.side_button(*dialog);
                if (on_side_button)
                    side->setFocus();
                // Without a focused child the key goes to the dialog itself; keyClick needs a
                // widget to send to.
                QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
                QTest::keyClick(target, key, modifiers);
                EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.name << " side " << on_side_button;
                EXPECT_FALSE(dialog->isVisible()) << c.name;
                EXPECT_FALSE(side_used) << c.name;
                // The about dialog never sets `side_used`, so its side button is judged by its
                // effect, the opened licence text. The dialog is hidden by now and isVisible()
                // would be false in either case; isVisibleTo() tells whether the text itself was
                // opened.
                if (auto* about = qobject_cast<AboutDialog*>(dialog.get())) {
                    EXPECT_FALSE(about->license_text()->isVisibleTo(about)) << c.name;
                }
            }
        }
    }
}

// The side buttons still work from the keyboard.
TEST(DialogEnter, SpaceStillPressesTheColourButton)
{
    bool picked = false;
    LayerDialog dialog(QStringLiteral("Fenster"));
    dialog.pick_color = [&picked](const QColor&, QWidget*, const QString&) {
        picked = true;
        return QColor(Qt::red);
    };
    dialog.show();
    dialog.color_button()->setFocus();
    QTest::keyClick(dialog.color_button(), Qt::Key_Space);
    EXPECT_TRUE(picked);
    // The colour returned by the replaced picker, Qt::red, arrives as its hex name.
    EXPECT_EQ(dialog.layer_color(), QStringLiteral("#ff0000"));
    // Space acts on the button only and must not confirm the dialog as Enter does.
    EXPECT_TRUE(dialog.isVisible());
}
