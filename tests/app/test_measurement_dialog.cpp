/*
 * Builds the measurement dialog with a distance in metres and centimetres plus an optional
 * suggested label, then drives its widgets as a user would. The checks follow the path from the
 * constructor's numbers to the shown text, and from the typed label to what label() answers. The
 * tests share no dialog; the default locale is the one global they touch, and it is put back.
 */
#include "dialogs/measurement_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using trevanox::MeasurementDialog;

TEST(MeasurementDialog, ShowsTheDistanceWithPointDecimalsInAnyLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The German default, which has a decimal comma, applies only while the dialog is built.
    // 1.23456 m must still become 1.235 and 123.456 cm become 123.5.
    MeasurementDialog dialog(1.23456, 123.456);
    QLocale::setDefault(before);
    EXPECT_EQ(dialog.distance_label()->text(), "<b>Gemessener Abstand: 1.235 m (123.5 cm)</b>");
    EXPECT_EQ(dialog.distance_label()->textFormat(), Qt::RichText);
    EXPECT_EQ(dialog.windowTitle(), "Messung speichern");
    EXPECT_EQ(dialog.minimumWidth(), 350);
    EXPECT_EQ(dialog.label_edit()->placeholderText(), "z.B. Fensterbreite EG links");
    EXPECT_TRUE(dialog.label_edit()->text().isEmpty());
}

TEST(MeasurementDialog, LabelIsTrimmedAndAbsentWhenBlank)
{
    const struct {
        const char* typed;
        // Blank input is expected as nullopt, not as an empty string.
        std::optional<QString> label;
    } cases[] = {
        {"Fensterbreite", QString("Fensterbreite")},
        {"  Tür EG \t", QString::fromUtf8("Tür EG")},
        {"", std::nullopt},
        {"   \t ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        MeasurementDialog dialog(1.0, 100.0);
        dialog.label_edit()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.label(), c.label);
    }
}

TEST(MeasurementDialog, SuggestionIsSelectedSoTypingReplacesIt)
{
    MeasurementDialog dialog(2.0, 200.0, "Messung 3");
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus needs an active window, so the focus check below has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.label_edit());
    EXPECT_EQ(dialog.label_edit()->selectedText(), "Messung 3");

    QTest::keyClicks(dialog.label_edit(), "Sockel");
    EXPECT_EQ(dialog.label(), QString("Sockel"));

    // The suggestion alone is a valid answer too.
    MeasurementDialog untouched(2.0, 200.0, "Messung 3");
    EXPECT_EQ(untouched.label(), QString("Messung 3"));
}

TEST(MeasurementDialog, OkAcceptsAndCancelRejects)
{
    for (auto [button, result] : {std::pair{QDialogButtonBox::Ok, QDialog::Accepted},
                                  std::pair{QDialogButtonBox::Cancel, QDialog::Rejected}}) {
        MeasurementDialog dialog(1.0, 100.0, "x");
        dialog.show();
        dialog.findChild<QDialogButtonBox*>()->button(button)->click();
        EXPECT_EQ(dialog.result(), result);
        EXPECT_FALSE(dialog.isVisible());
    }
}
