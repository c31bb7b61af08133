// Outside data cannot take the window down (images with lying headers,
// FIFOs and deeply nested JSON beside a photograph), and unsaved work
// survives a crash through the recovery copy.

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <opencv2/imgcodecs.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/image_io.h"
#include "core/io/json_writer.h"
#include "core/io/paths.h"
#include "core/project/recovery.h"
#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList folders_in(const QString& root)
{
    return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

class WindowRobustness : public WindowTest {
protected:
    // Work in progress: a rectified, calibrated photograph with a measurement.
    void work()
    {
        open_and_rectify();
        calibrate(2.0, 100, 100, 600, 100);
        ASSERT_TRUE(window->project->is_modified);
    }
};

}  // namespace

TEST_F(WindowRobustness, APhotoOpensBesideAFifoAndADeeplyNestedJson)
{
    alarm(20);  // the FIFO would block the lookup forever
    ASSERT_EQ(mkfifo(dir.filePath("house_rectified.json").toLocal8Bit().constData(), 0600), 0);
    write_bytes(dir.filePath("notizen.json"),
                "{\"a\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + ",\"b\":0}");
    open_photo(300, 200);
    alarm(0);
    ASSERT_TRUE(window->project);
    EXPECT_EQ(window->project->source_image.cols, 300);
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);
    EXPECT_TRUE(dialogs->boxes.empty());
}

TEST_F(WindowRobustness, AnImageClaimingBillionsOfPixelsGivesAGermanMessage)
{
    open_photo(300, 200);
    // A real JPEG whose frame header claims 60000 × 60000 pixels.
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", make_photo(16, 16), jpeg);
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = 0xEA;
            jpeg[i + 6] = jpeg[i + 8] = 0x60;
            break;
        }
    const QString huge = dir.filePath("riesig.jpg");
    write_bytes(huge, QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size())));
    window->load_file(huge);

    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].text,
              QStringLiteral("Bild konnte nicht geladen werden:\n%1\n\nDas Bild ist zu groß: 60000 × 60000 Pixel, "
                             "höchstens %2 Millionen Pixel sind möglich.")
                  .arg(huge)
                  .arg(decoded_pixel_limit() / 1000000));
    EXPECT_EQ(window->project->source_image.cols, 300);  // the open project stays
}

TEST_F(WindowRobustness, UnsavedWorkKeepsACopyUntilSavedOrClosed)
{
    work();
    window->_update_recovery();
    window->_wait_for_recovery();
    const QString root = window->recovery_root;
    ASSERT_EQ(folders_in(root).size(), 1);
    const QString folder = QDir(root).filePath(folders_in(root)[0]);
    QFile copy(QDir(folder).filePath("projekt.json"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll().toStdString(), window->_recovery_snapshot().project_json);
    copy.close();

    ASSERT_TRUE(window->save_project());
    window->_update_recovery();
    EXPECT_TRUE(folders_in(root).isEmpty());

    // New changes get a new copy; a normal close removes it.
    click_image(window->rectified_viewport, 10, 10);
    window->project->is_modified = true;
    window->_update_recovery();
    window->_wait_for_recovery();
    EXPECT_EQ(folders_in(root).size(), 1);
    dialogs->box_answers.push_back(QMessageBox::Discard);
    window->close();
    EXPECT_TRUE(folders_in(root).isEmpty());
}

TEST_F(WindowRobustness, ACrashedProgramsWorkIsRestoredExactlyOrDeclined)
{
    work();
    // A known size shapes the homography: the restored project must be
    // rebuilt the way it was made, not with the plain estimate.
    window->project->known_size_m = std::array<double, 2>{12.0, 3.0};
    ASSERT_TRUE(window->_rectify_with_known_size());
    window->output_path = dir.filePath("anders_rectified.png");
    const RecoverySnapshot before = window->_recovery_snapshot();
    const cv::Mat image = window->project->active_image().clone();
    const QString root = window->recovery_root;
    {
        RecoverySession crashed(root);
        ASSERT_EQ(crashed.write(before), "");
    }  // never removed: as after a kill

    const auto restart = [](QMessageBox::StandardButton answer, ScriptedDialogHost*& host_out) {
        auto host = std::make_unique<ScriptedDialogHost>();
        host->box_answers.push_back(answer);
        host_out = host.get();
        return std::make_unique<MainWindow>(std::move(host));
    };

    ScriptedDialogHost* asked = nullptr;
    auto restarted = restart(QMessageBox::Yes, asked);
    ASSERT_TRUE(restarted->offer_recovery());
    ASSERT_EQ(asked->boxes.size(), 1u);
    const QString question = QStringLiteral("Ungespeicherte Arbeit von %1 wiederherstellen?")
                                 .arg(QDateTime::fromString(QString::fromStdString(before.saved_at), Qt::ISODate)
                                          .toString("dd.MM.yyyy HH:mm"));
    // The question names the work: the project a save writes, and the photograph.
    ASSERT_TRUE(window->project->source_image_path.ends_with("/house.png"));
    EXPECT_EQ(asked->boxes[0].text, question + QStringLiteral("\nProjekt: %1\nFoto: %2")
                                                   .arg(dir.filePath("anders_rectified.json"),
                                                        QString::fromStdString(window->project->source_image_path)));
    ASSERT_TRUE(restarted->project);
    EXPECT_EQ(restarted->_recovery_snapshot().project_json, before.project_json);
    EXPECT_EQ(cv::norm(restarted->project->active_image(), image, cv::NORM_INF), 0.0);
    ASSERT_TRUE(restarted->project->transform_matrix);
    EXPECT_EQ(cv::norm(cv::Mat(*restarted->project->transform_matrix), cv::Mat(*window->project->transform_matrix),
                       cv::NORM_INF),
              0.0);
    EXPECT_EQ(restarted->output_path, window->output_path);
    EXPECT_TRUE(restarted->project->is_modified);
    EXPECT_TRUE(restarted->act_grid->isChecked());
    // The old copy is gone; the restored work has a copy of the new program.
    ASSERT_EQ(folders_in(root).size(), 1);
    restarted.reset();
    EXPECT_TRUE(folders_in(root).isEmpty());

    // Declining deletes the copy: it is not offered again.
    {
        RecoverySession crashed(root);
        ASSERT_EQ(crashed.write(before), "");
    }
    restarted = restart(QMessageBox::No, asked);
    EXPECT_FALSE(restarted->offer_recovery());
    EXPECT_EQ(asked->boxes.size(), 1u);
    EXPECT_FALSE(restarted->project);
    EXPECT_TRUE(folders_in(root).isEmpty());

    // A copy that knows neither (never saved, left by an older version) asks by its date alone.
    RecoverySnapshot anonymous = before;
    anonymous.output_path.clear();
    anonymous.source_path.clear();
    {
        RecoverySession crashed(root);
        ASSERT_EQ(crashed.write(anonymous), "");
    }
    restarted = restart(QMessageBox::No, asked);
    EXPECT_FALSE(restarted->offer_recovery());
    ASSERT_EQ(asked->boxes.size(), 1u);
    EXPECT_EQ(asked->boxes[0].text, question);
}
