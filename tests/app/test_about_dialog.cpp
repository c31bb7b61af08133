/*
 * Builds the about dialog over a base folder and checks what its widgets then show. The dialog
 * finds its icon under icons and its two texts under resources in that folder, so a test sets up
 * the folder first, constructs the dialog after that and reads the result through the dialog's
 * accessors. Empty, complete and broken folders cover the fallbacks, and one test points the
 * dialog at the shipped texts. The last tests show the dialog, because visibility, height and the
 * result of closing only mean something once it is on screen.
 */
#include "dialogs/about_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using trevanox::AboutDialog;

namespace {

// Compared as whole strings with the text in the dialog, so a change of wording there, even of the
// brackets, has to be repeated here.
const QString LICENSE_FALLBACK = QString::fromUtf8("(Lizenztext konnte nicht geladen werden.)");
const QString THIRD_PARTY_FALLBACK = QString::fromUtf8("(Drittanbieter-Lizenzen konnten nicht geladen werden.)");

// Creates the parent folder first, since QFile does not create missing folders. The ASSERT needs a
// void function and on failure leaves only this helper; the calling test runs on. The file is
// closed when the helper returns, so a dialog built afterwards reads the complete bytes.
void write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(AboutDialog, WithoutFilesShowsTheHeaderTextAndTheFallbacks)
{
    // Removes its folder when it goes out of scope; declared before the dialog, it outlives it.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    AboutDialog dialog(empty.path(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Über Trevanox"));
    EXPECT_EQ(dialog.minimumWidth(), 480);
    EXPECT_TRUE(dialog.icon_label()->pixmap().isNull());
    // Only the beginning is compared, because the header goes on inside the last paragraph.
    EXPECT_TRUE(dialog.header_label()->text().startsWith(
        QString::fromUtf8("<h2>Trevanox</h2><p>Version 1.1</p><p>Perspektivische Entzerrung von Gebäudefassaden</p><p>")));
    EXPECT_EQ(dialog.license_text()->toPlainText(), LICENSE_FALLBACK);
    EXPECT_EQ(dialog.third_party_text()->toPlainText(), THIRD_PARTY_FALLBACK);
    EXPECT_TRUE(dialog.license_text()->isReadOnly());
    EXPECT_EQ(dialog.license_text()->minimumHeight(), 250);
    EXPECT_EQ(dialog.third_party_text()->minimumHeight(), 250);
}

TEST(AboutDialog, ReadsTheInstalledFilesAndScalesTheIcon)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    QImage icon(128, 64, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QDir().mkpath(base.filePath("icons"));
    ASSERT_TRUE(icon.save(base.filePath("icons/icon.png")));
    write_file(base.filePath("resources/LICENSE_DE.txt"), QString::fromUtf8("Lizenz für Trevanox – äöüß\n").toUtf8());
    // A byte order mark is not part of the text.
    write_file(base.filePath("resources/THIRD_PARTY_LICENSES_DE.txt"),
               QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Qt, OpenCV, JSON – Übersicht").toUtf8());

    AboutDialog dialog(base.path(), nullptr);
    // The 128 × 64 picture is halved: the longer side comes down to 64 and the 2:1 ratio is kept,
    // where stretching to a square would give 64 × 64.
    EXPECT_EQ(dialog.icon_label()->pixmap().size(), QSize(64, 32));
    // The umlauts, the dash and the final line break must all survive the reading.
    EXPECT_EQ(dialog.license_text()->toPlainText(), QString::fromUtf8("Lizenz für Trevanox – äöüß\n"));
    EXPECT_EQ(dialog.third_party_text()->toPlainText(), QString::fromUtf8("Qt, OpenCV, JSON – Übersicht"));
}

TEST(AboutDialog, UnreadableOrBrokenTextsShowTheFallbacks)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // Latin-1 bytes are not UTF-8; a folder in place of a file cannot be read.
    write_file(base.filePath("resources/LICENSE_DE.txt"), QByteArray("Lizenz f\xFCr alle"));
    QDir().mkpath(base.filePath("resources/THIRD_PARTY_LICENSES_DE.txt"));
    // The file exists but holds no image data; the icon must stay empty just as if the file were
    // missing.
    write_file(base.filePath("icons/icon.png"), QByteArray("not a picture"));

    AboutDialog dialog(base.path(), nullptr);
    EXPECT_EQ(dialog.license_text()->toPlainText(), LICENSE_FALLBACK);
    EXPECT_EQ(dialog.third_party_text()->toPlainText(), THIRD_PARTY_FALLBACK);
    EXPECT_TRUE(dialog.icon_label()->pixmap().isNull());
}

TEST(AboutDialog, ShippedTextsAreValidUtf8AndNameTheLibraries)
{
    // The repository's resources folder, as installed beside the program.
    const QString root = QDir(QStringLiteral(TREVANOX_TEST_DATA "/../..")).absolutePath();
    AboutDialog dialog(root, nullptr);
    const QString licence = dialog.license_text()->toPlainText();
    const QString third_party = dialog.third_party_text()->toPlainText();
    EXPECT_NE(licence, LICENSE_FALLBACK);
    EXPECT_TRUE(licence.contains(QString::fromUtf8("GEWÄHRLEISTUNG")));
    // The names also show that the file was loaded, since the fallback text contains none of them.
    for (const char* name : {"Qt 6", "LGPL", "OpenCV", "Apache License, Version 2.0", "nlohmann/json", "MIT"})
        EXPECT_TRUE(third_party.contains(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(dialog.icon_label()->pixmap().isNull());
}

TEST(AboutDialog, ButtonsToggleTheirAreasAndTheDialogFitsItsContents)
{
    QTemporaryDir empty;
    AboutDialog dialog(empty.path(), nullptr);
    dialog.show();
    // Baseline for the height checks; the last step must come back to exactly this value.
    const int closed_height = dialog.height();
    EXPECT_FALSE(dialog.license_text()->isVisible());
    EXPECT_FALSE(dialog.third_party_text()->isVisible());
    EXPECT_EQ(dialog.license_button()->text(), "Lizenzbedingungen anzeigen");
    EXPECT_EQ(dialog.third_party_button()->text(), "Drittanbieter-Lizenzen anzeigen");

    dialog.license_button()->click();
    EXPECT_TRUE(dialog.license_text()->isVisible());
    EXPECT_EQ(dialog.license_button()->text(), "Lizenzbedingungen ausblenden");
    const int one_open = dialog.height();
    // Each text area has a minimum height of 250, so opening one must add at least that much to
    // the dialog; with both open it is at least 500 taller than closed.
    EXPECT_GE(one_open, closed_height + 250);

    dialog.third_party_button()->click();
    // Opening the second area must not close the first.
    EXPECT_TRUE(dialog.license_text()->isVisible());
    EXPECT_TRUE(dialog.third_party_text()->isVisible());
    EXPECT_EQ(dialog.third_party_button()->text(), "Drittanbieter-Lizenzen ausblenden");
    EXPECT_GT(dialog.third_party_text()->y(), dialog.license_text()->y());
    const int both_open = dialog.height();
    EXPECT_GE(both_open, one_open + 250);

    dialog.license_button()->click();
    EXPECT_FALSE(dialog.license_text()->isVisible());
    EXPECT_EQ(dialog.license_button()->text(), "Lizenzbedingungen anzeigen");
    EXPECT_LT(dialog.height(), both_open);

    dialog.third_party_button()->click();
    EXPECT_EQ(dialog.third_party_button()->text(), "Drittanbieter-Lizenzen anzeigen");
    // Hiding both areas must give all the added height back, not leave an empty gap.
    EXPECT_EQ(dialog.height(), closed_height);
}

TEST(AboutDialog, CloseAccepts)
{
    QTemporaryDir empty;
    AboutDialog dialog(empty.path(), nullptr);
    dialog.show();
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->click();
    // Qt gives the Close button the reject role, so the dialog has to turn the click into an
    // accept itself for this result.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}
