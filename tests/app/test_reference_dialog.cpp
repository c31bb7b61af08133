/*
 * Checks the dialog that asks for one or two reference lengths and the calibration mode. The
 * constructor's values pass through defaults and range limits into the fields, the radio buttons
 * decide which rows are shown, and value(), value_v() and calibration_mode() give the answer back.
 * The rest is about typing: both decimal separators are accepted, unsuitable keys are dropped, and
 * an unfinished entry leaves the previous value standing. Tests that depend on focus first wait
 * until the window is active.
 */
#include "dialogs/reference_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using trevanox::ReferenceDialog;

namespace {

// The first three fields go into the constructor, the want_ fields are what the dialog must then
// report.
struct StartCase {
    double value, value_v;
    const char* mode;
    double want_value, want_value_v;
    const char* want_mode;
    const char* want_label;
};

}  // namespace

TEST(ReferenceDialog, StartsFromTheCurrentValuesAndMode)
{
    // Zero and negative lengths count as not set and become 1.0, while an unknown mode falls back
    // to isotropic. The 0.001 in the last case is positive, so it is raised to the minimum of 0.01
    // and not replaced by 1.0.
    const StartCase cases[] = {
        {2.5, 0.0, "isotropic", 2.5, 1.0, "isotropic", "Referenzlänge:"},
        {0.0, 3.0, "anisotropic", 1.0, 3.0, "anisotropic", "Horizontale Referenz:"},
        {-4.0, -1.0, "something else", 1.0, 1.0, "isotropic", "Referenzlänge:"},
        // Outside the field's range: clamped, not refused.
        {1500.0, 0.001, "anisotropic", 999.99, 0.01, "anisotropic", "Horizontale Referenz:"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.mode);
        ReferenceDialog dialog(c.value, c.value_v, c.mode);
        EXPECT_DOUBLE_EQ(dialog.value(), c.want_value);
        EXPECT_DOUBLE_EQ(dialog.value_v(), c.want_value_v);
        EXPECT_EQ(dialog.calibration_mode(), QString(c.want_mode));
        EXPECT_EQ(dialog.length_label()->text(), QString::fromUtf8(c.want_label));
        // The dialog is not shown in this test, so isVisible() on the field would be false in both
        // modes.
        EXPECT_EQ(dialog.vertical_row_shown(), QString(c.want_mode) == "anisotropic");
        // Exactly one of the two buttons must be checked.
        EXPECT_NE(dialog.isotropic_button()->isChecked(), dialog.anisotropic_button()->isChecked());
    }
}

TEST(ReferenceDialog, WindowAndFieldSettings)
{
    ReferenceDialog dialog(1.0, 1.0, "isotropic");
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Referenzlänge"));
    EXPECT_EQ(dialog.minimumWidth(), 350);
    for (QDoubleSpinBox* field : {dialog.length_field(), dialog.length_v_field()}) {
        EXPECT_DOUBLE_EQ(field->minimum(), 0.01);
        EXPECT_DOUBLE_EQ(field->maximum(), 999.99);
        EXPECT_EQ(field->decimals(), 2);
        EXPECT_EQ(field->suffix(), " m");
    }
    // The introduction is looked up among all the labels by how its text begins. If the wording no
    // longer starts that way, the assertion below stops the test before the null pointer is used.
    const QLabel* intro = nullptr;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text().startsWith("Gib"))
            intro = label;
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->text(), QString::fromUtf8("Gib die reale Länge der Referenzstrecke ein,\n"
                                               "die du gleich im Bild markieren wirst:"));
    EXPECT_EQ(dialog.isotropic_button()->text(), "Isotrop (eine Referenz)");
    EXPECT_EQ(dialog.anisotropic_button()->text(), "Anisotrop (H + V getrennt)");
    auto* form = dialog.findChild<QFormLayout*>();
    ASSERT_NE(form, nullptr);
    auto* v_label = qobject_cast<QLabel*>(form->labelForField(dialog.length_v_field()));
    ASSERT_NE(v_label, nullptr);
    EXPECT_EQ(v_label->text(), "Vertikale Referenz:");
    EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->standardButtons(),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

TEST(ReferenceDialog, RadioButtonsSwitchTheRowsAtOnce)
{
    ReferenceDialog dialog(2.0, 1.5, "isotropic");
    // A child widget only counts as visible once its window is shown, so without this the checks
    // for a visible field would fail.
    dialog.show();
    EXPECT_FALSE(dialog.length_v_field()->isVisible());

    dialog.anisotropic_button()->click();
    EXPECT_FALSE(dialog.isotropic_button()->isChecked());
    EXPECT_TRUE(dialog.length_v_field()->isVisible());
    EXPECT_EQ(dialog.length_label()->text(), "Horizontale Referenz:");
    EXPECT_EQ(dialog.calibration_mode(), "anisotropic");

    dialog.isotropic_button()->click();
    EXPECT_FALSE(dialog.anisotropic_button()->isChecked());
    EXPECT_FALSE(dialog.length_v_field()->isVisible());
    EXPECT_EQ(dialog.length_label()->text(), QString::fromUtf8("Referenzlänge:"));
    EXPECT_EQ(dialog.calibration_mode(), "isotropic");
    // The hidden vertical value is still answered unchanged.
    EXPECT_DOUBLE_EQ(dialog.value_v(), 1.5);
}

TEST(ReferenceDialog, FirstFieldHasFocusWithTextSelectedAndTypingReplacesIt)
{
    ReferenceDialog dialog(2.5, 0.0, "isotropic");
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.length_field());
    // The selection lives in the line edit inside the spin box. The expected text is 2.50 without
    // the unit, so typing replaces the number and leaves the suffix alone.
    auto* edit = dialog.length_field()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), "2.50");

    QTest::keyClicks(dialog.length_field(), "12.75");
    EXPECT_DOUBLE_EQ(dialog.value(), 12.75);
}

TEST(ReferenceDialog, ShowsAndReadsPointDecimalsInAGermanLocale)
{
    // The German default stays in force for the dialog's whole life, as the typed text is read
    // under it too. The inner block destroys the dialog before the old default returns.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        ReferenceDialog dialog(1.25, 0.0, "isotropic");
        EXPECT_EQ(dialog.length_field()->text(), "1.25 m");
        dialog.length_field()->selectAll();
        QTest::keyClicks(dialog.length_field(), "3.5");
        EXPECT_DOUBLE_EQ(dialog.value(), 3.5);
    }
    QLocale::setDefault(before);
}

TEST(ReferenceDialog, LengthFieldsTakeCommaOrPointAndRefuseTheRest)
{
    struct TypingCase {
        const char* typed;
        double want_value;  // the field's value after typing over 2.50
        const char* want_text;  // what the field shows after leaving it
    };
    // In 3,5,1 the second comma is dropped and the 1 follows the 5, giving 3.51. For 9999 the
    // first three digits fit, but a fourth would pass 999.99, so 999 remains.
    const TypingCase cases[] = {
        {"14,50", 14.5, "14.50 m"},
        {"14.5", 14.5, "14.50 m"},
        {",75", 0.75, "0.75 m"},
        {"7", 7.0, "7.00 m"},
        // Refused keystrokes: the letter, a second separator, a third place.
        {"1x2", 12.0, "12.00 m"},
        {"3,5,1", 3.51, "3.51 m"},
        {"1,234", 1.23, "1.23 m"},
        // Beyond the range: the digit that would exceed it is refused.
        {"9999", 999.0, "999.00 m"},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ReferenceDialog dialog(2.5, 0.0, "isotropic");
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.length_field()->selectAll();
        QTest::keyClicks(dialog.length_field(), c.typed);
        // Read while the field still has focus, so the value must already be right during typing.
        // The tidy form with a point, two decimals and the unit is only expected after the focus
        // has moved.
        EXPECT_DOUBLE_EQ(dialog.value(), c.want_value);
        dialog.isotropic_button()->setFocus();  // leave the field
        EXPECT_EQ(dialog.length_field()->text(), QString(c.want_text));
    }
}

TEST(ReferenceDialog, UnfinishedEntryFallsBackToTheLastValue)
{
    ReferenceDialog dialog(2.5, 0.0, "isotropic");
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.length_field()->selectAll();
    // Each stage of this entry could still grow into a valid length such as 0,05, so the keys are
    // accepted but the value stays at 2.5. Leaving the field then has to bring the old text back.
    QTest::keyClicks(dialog.length_field(), "0,0");  // below the minimum, not yet a length
    EXPECT_DOUBLE_EQ(dialog.value(), 2.5);
    dialog.isotropic_button()->setFocus();
    EXPECT_EQ(dialog.length_field()->text(), "2.50 m");
}
