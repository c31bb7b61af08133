// The cutting template chosen in the save dialog: written beside the image,
// remembered for the next Save, and offered again by the dialog.

#include <QCheckBox>
#include <QFileInfo>

#include "dialogs/export_dialog.h"
#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

TEST_F(WindowTest, SaveDialogAsksForTheCuttingTemplate)
{
    open_and_rectify();
    calibrate(4.0, 10, 10, 110, 10);
    const QString image = dir.filePath(QStringLiteral("haus_rectified.png"));
    const QString cutting = dir.filePath(QStringLiteral("haus_rectified_zeichnung.svg"));
    dialogs->dialog_answers.push_back([&](QDialog& dialog) {
        fill_export_dialog(dialog, image, 87, false);
        dynamic_cast<ExportDialog&>(dialog).drawing_svg_box()->setChecked(true);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(window->save_project_as());
    EXPECT_TRUE(QFileInfo::exists(cutting));
    EXPECT_TRUE(window->project->export_drawing_svg);

    // A plain Save writes it again; the dialog shows the switch as set.
    ASSERT_TRUE(QFile::remove(cutting));
    ASSERT_TRUE(window->save_project());
    EXPECT_TRUE(QFileInfo::exists(cutting));
    bool shown_checked = false;
    dialogs->dialog_answers.push_back([&](QDialog& dialog) {
        shown_checked = dynamic_cast<ExportDialog&>(dialog).drawing_svg_box()->isChecked();
        return int(QDialog::Rejected);
    });
    window->save_project_as();
    EXPECT_TRUE(shown_checked);
}
