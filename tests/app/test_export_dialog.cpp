/*
 * Drives a save dialog built in memory and checks what its accessors answer, using child widgets
 * as a user would and never running a modal loop. Constructor arguments, typed keys and clicks go
 * in; the path, scale, DXF and result values come out. The file chooser is replaced by a function
 * the test supplies, so browsing opens no real window. Each test, and each table row, builds its
 * own dialog, so no state carries over.
 */
#include "dialogs/export_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using trevanox::ExportDialog;

TEST(ExportDialog, DefaultsShowNoScaleAndNoDxf)
{
    ExportDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Speichern");
    EXPECT_EQ(dialog.minimumWidth(), 450);
    EXPECT_EQ(dialog.output_path(), "");
    EXPECT_EQ(dialog.model_scale(), 0);
    EXPECT_FALSE(dialog.export_dxf());
    EXPECT_EQ(dialog.scale_field()->text(), QString::fromUtf8("kein Maßstab"));
    EXPECT_EQ(dialog.browse_button()->text(), "...");
    EXPECT_EQ(dialog.browse_button()->minimumWidth(), 40);
    EXPECT_EQ(dialog.browse_button()->maximumWidth(), 40);
    EXPECT_EQ(dialog.dxf_box()->text(), QString::fromUtf8("DXF-Datei erzeugen (für CAD-Programme)"));
    EXPECT_FALSE(dialog.drawing_svg_box()->isChecked());
    dialog.set_export_drawing_svg(true);
    EXPECT_TRUE(dialog.export_drawing_svg());

    QStringList groups;
    // The comparison below is ordered, and findChildren follows the order of the child widgets, so
    // moving a group in the dialog changes this list.
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
        groups << box->title();
    EXPECT_EQ(groups, QStringList({"Ausgabedatei", QString::fromUtf8("Modellmaßstab (optional)"),
                                   "Zusätzliche Exportformate"}));
    bool info_found = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        info_found |= label->text() == "<small>Es werden gespeichert: PNG (Bild), JSON (Projekt), "
                                       "SVG (Vorlage wenn kalibriert), optional DXF und Schneidevorlage</small>";
    EXPECT_TRUE(info_found);
    const auto* buttons = dialog.button_box();
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Save | QDialogButtonBox::Cancel);
}

TEST(ExportDialog, AnswersTheGivenValuesWithTheScaleClamped)
{
    // The scale is held within 0 to 1000: 1500 becomes 1000, while -5 becomes 0, which the field
    // shows as words instead of "1:0".
    const struct {
        int scale;
        int want;
        const char* text;
    } cases[] = {{160, 160, "1:160"}, {1000, 1000, "1:1000"}, {1500, 1000, "1:1000"}, {-5, 0, "kein Maßstab"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        // The leading and inner spaces have to come back unchanged; a trimmed path would name
        // another file.
        ExportDialog dialog(" /tmp/a b/Haus_rectified.png", c.scale, true);
        EXPECT_EQ(dialog.output_path(), " /tmp/a b/Haus_rectified.png");
        EXPECT_EQ(dialog.model_scale(), c.want);
        EXPECT_EQ(dialog.scale_field()->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(dialog.export_dxf());
    }
}

TEST(ExportDialog, TypedValuesAreAnsweredAsTyped)
{
    ExportDialog dialog("alt.png", 0, false);
    // Selecting first makes the typed keys replace "alt.png"; otherwise they would be inserted
    // into it.
    dialog.path_edit()->selectAll();
    QTest::keyClicks(dialog.path_edit(), "neu ohne Endung");
    dialog.scale_field()->selectAll();
    // No Enter or focus change follows, so the scale must already count as 87 while it is being
    // typed.
    QTest::keyClicks(dialog.scale_field(), "87");
    dialog.dxf_box()->click();
    EXPECT_EQ(dialog.output_path(), "neu ohne Endung");
    EXPECT_EQ(dialog.model_scale(), 87);
    EXPECT_TRUE(dialog.export_dxf());
}

TEST(ExportDialog, BrowseReplacesThePathUnlessCancelled)
{
    ExportDialog dialog("/daten/haus_rectified.png");
    QString caption, dir, filter, answer = "/anders/fassade.png";
    int calls = 0;
    // The lambda holds the locals by reference, so it hands out its arguments and a later change
    // to the answer takes effect on the next click.
    dialog.set_browse_function([&](QWidget* parent, const QString& c, const QString& d, const QString& f) {
        EXPECT_EQ(parent, &dialog);
        caption = c;
        dir = d;
        filter = f;
        ++calls;
        return answer;
    });
    dialog.browse_button()->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(caption, "Speichern unter");
    EXPECT_EQ(dir, "/daten/haus_rectified.png");
    EXPECT_EQ(filter, "PNG Dateien (*.png);;Alle Dateien (*)");
    EXPECT_EQ(dialog.output_path(), "/anders/fassade.png");

    answer.clear();  // cancelled
    dialog.browse_button()->click();
    // The second call starts from the path chosen by the first, and the empty answer leaves that
    // path in place.
    EXPECT_EQ(dir, "/anders/fassade.png");
    EXPECT_EQ(dialog.output_path(), "/anders/fassade.png");
}

TEST(ExportDialog, SaveAcceptsAndCancelRejects)
{
    for (auto [button, result] : {std::pair{QDialogButtonBox::Save, QDialog::Accepted},
                                  std::pair{QDialogButtonBox::Cancel, QDialog::Rejected}}) {
        ExportDialog dialog;
        dialog.show();
        // The click sets the result synchronously, so no event loop is needed before reading it.
        dialog.button_box()->button(button)->click();
        EXPECT_EQ(dialog.result(), result);
    }
}
