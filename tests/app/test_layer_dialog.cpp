/*
 * Exercises LayerDialog through its own widgets: text goes into the name field, buttons are
 * pressed with simulated mouse clicks, and the outcome is read from the result code, the
 * visibility and the name and colour getters. The colour chooser is a replaceable callback, so a
 * test can answer it directly. Each test builds its own dialog and shares no state with the
 * others.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "dialogs/layer_dialog.h"

using trevanox::LayerDialog;

namespace {

void click_ok(LayerDialog& dialog)
{
    QTest::mouseClick(dialog.button_box()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

}  // namespace

TEST(LayerDialog, DefaultsOfANewLayer)
{
    LayerDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Neue Ebene");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_GE(dialog.minimumWidth(), 300);
    EXPECT_EQ(dialog.layer_name(), "");
    EXPECT_EQ(dialog.layer_color(), "#808080");
    EXPECT_EQ(dialog.color_button()->size(), QSize(60, 24));
    EXPECT_EQ(dialog.color_button()->styleSheet(), "background-color: #808080; border: 1px solid #888;");

    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Name:"));
    EXPECT_TRUE(labels.contains("Farbe:"));
}

TEST(LayerDialog, EditingStartsWithTheNameSelectedAndFocused)
{
    LayerDialog dialog("Fassade", "#FF0000", "Ebene bearbeiten");
    EXPECT_EQ(dialog.windowTitle(), "Ebene bearbeiten");
    EXPECT_EQ(dialog.name_edit()->text(), "Fassade");
    EXPECT_EQ(dialog.name_edit()->selectedText(), "Fassade");
    // focusWidget() reports the child that will get the focus, so this holds although the dialog
    // is never shown.
    EXPECT_EQ(dialog.focusWidget(), dialog.name_edit());
}

TEST(LayerDialog, BlankNameCannotBeConfirmed)
{
    LayerDialog dialog;
    // Shown first so that the visibility checks below can tell a refused Ok from one that closed
    // the dialog.
    dialog.show();
    dialog.name_edit()->setText("   ");
    click_ok(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.name_edit()->setText("  Dach  ");
    click_ok(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.layer_name(), "Dach");
}

TEST(LayerDialog, CancelRejects)
{
    LayerDialog dialog("Dach");
    dialog.show();
    QTest::mouseClick(dialog.button_box()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // A new QDialog already has the result Rejected, so only the lost visibility proves that the
    // click closed it.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(LayerDialog, ColorComesBackInLowerCase)
{
    LayerDialog dialog("Fenster", "#0080FF", "Ebene bearbeiten");
    EXPECT_EQ(dialog.layer_color(), "#0080ff");
    EXPECT_EQ(dialog.color_button()->styleSheet(), "background-color: #0080ff; border: 1px solid #888;");
}

TEST(LayerDialog, ColorButtonAsksForAColourAndKeepsItOnCancel)
{
    LayerDialog dialog("Fenster", "#0080ff");
    QColor asked_with;
    QWidget* asked_parent = nullptr;
    QString asked_caption;
    QColor answer("#AABBCC");
    // Captures by reference: the arguments outlive the call for checking, and reassigning answer
    // changes what the next click receives.
    dialog.pick_color = [&](const QColor& current, QWidget* parent, const QString& caption) {
        asked_with = current;
        asked_parent = parent;
        asked_caption = caption;
        return answer;
    };

    QTest::mouseClick(dialog.color_button(), Qt::LeftButton);
    EXPECT_EQ(asked_with, QColor("#0080ff"));
    EXPECT_EQ(asked_parent, &dialog);
    EXPECT_EQ(asked_caption, "Ebenenfarbe wählen");
    EXPECT_EQ(dialog.layer_color(), "#aabbcc");
    EXPECT_EQ(dialog.color_button()->styleSheet(), "background-color: #aabbcc; border: 1px solid #888;");

    // A default-constructed QColor is invalid, which the dialog must take as no choice.
    answer = QColor();  // the colour dialog was cancelled
    QTest::mouseClick(dialog.color_button(), Qt::LeftButton);
    // The second request starts from the colour just picked, not from the constructor's #0080ff.
    EXPECT_EQ(asked_with, QColor("#aabbcc"));
    EXPECT_EQ(dialog.layer_color(), "#aabbcc");
}

TEST(LayerDialog, UnreadableColourTextFallsBackToGrey)
{
    LayerDialog dialog("Fenster", "kein Farbwert");
    EXPECT_EQ(dialog.layer_color(), "#808080");
}
