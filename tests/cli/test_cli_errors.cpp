// Bad input and wrong usage: each ends with its exit status (1 for input
// that cannot be used or a failed write, 2 for a command line that cannot be
// understood), its German reason on standard error, and no file written.

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <unistd.h>

#include "cli/cli_process.h"
#include "support/window_fixture.h"

namespace trevanox::testing {
namespace {

// Runs the built program on a temporary folder that the fixture prepares, and checks exit status,
// both output streams and the folder's contents. The first test sends a table of failing command
// lines through one shared folder, so a file left behind by one case also upsets the count in the
// cases after it. The second test is a chain of three runs whose order matters: the first must
// leave an occupied project file alone, the second replaces it with --force, and the third is
// refused although --force is given.
const QString kCorners = QStringLiteral("62,48,338,71,326,251,70,236");

QString crasher(const char* name)
{
    // The macro has to expand to a string literal, because the compiler joins it with the folder
    // name beside it.
    return QStringLiteral(TREVANOX_FUZZ_CRASHERS "/image_decode/") + QString::fromLatin1(name);
}

class CliErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so nothing runs without a
        // folder.
        ASSERT_TRUE(dir.isValid());
        photo = write_photo(dir.filePath(QStringLiteral("house.png")), 200, 150);
        blank = dir.filePath(QStringLiteral("leer.png"));
        // One flat colour leaves the refinement no edge to find, while 400 × 300 pixels leave room
        // for kCorners, whose largest values are 338 and 251.
        cv::imwrite(blank.toStdString(), cv::Mat(300, 400, CV_8UC3, cv::Scalar(120, 130, 140)));
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString photo;
    QString blank;  // a photograph without edges
};

TEST_F(CliErrors, EachEndsWithItsStatusAndReasonAndWritesNothing)
{
    // A folder no file can be created in: read-only, or for root (whom
    // permissions do not stop) the kernel's own.
    QString unwritable = path(QStringLiteral("nur_lesen"));
    QDir().mkpath(unwritable);
    // Read and execute let the owner list and enter the folder but create nothing in it.
    QFile::setPermissions(unwritable, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (geteuid() == 0)
        unwritable = QStringLiteral("/sys");

    const struct {
        const char* what;
        QStringList arguments;
        int status;
        // A fragment searched for anywhere in standard error, not the whole message.
        QString says;
    } cases[] = {
        {"missing photo", {"rectify", path("fehlt.jpg"), "--corners", kCorners}, 1,
         "fehlt.jpg: Bild konnte nicht geladen werden: Die Datei existiert nicht."},
        {"three corners", {"rectify", photo, "--corners", "62,48,338,71,326,251"}, 2,
         "--corners: 8 Zahlen erwartet (X1,Y1,X2,Y2,X3,Y3,X4,Y4), 6 angegeben."},
        {"a non-number", {"rectify", photo, "--corners", "62,48,338,7l,326,251,70,236"}, 2,
         "--corners: „7l“ ist keine Zahl."},
        {"a length the reference dialog refuses",
         {"rectify", photo, "--corners", kCorners, "--calibrate", "0,0,90,0,1.125"}, 2,
         "--calibrate: die Länge „1.125“ muss zwischen 0.01 und 999.99 m liegen"},
        {"unwritable folder", {"rectify", photo, "--corners", kCorners, "-o", unwritable + "/aus.png"}, 1,
         "Projekt konnte nicht gespeichert werden: Datei konnte nicht angelegt werden"},
        {"hostile image: a header of 60000 × 60000 pixels",
         {"rectify", crasher("jpeg_60000x60000.jpg"), "--corners", kCorners}, 1,
         "Bild konnte nicht geladen werden: Das Bild ist zu groß: 60000 × 60000 Pixel"},
        {"hostile image: a medical image behind a WebP header", {"info", crasher("webp_kaputt_dicom_marke.webp")}, 1,
         "trevanox-cli: Bild konnte nicht geladen werden."},
        {"corners on one line", {"rectify", photo, "--corners", "10,10,50,50,90,90,130,130"}, 1,
         "Entzerrung fehlgeschlagen (Bereich zu klein)."},
        {"reference points on one pixel", {"rectify", photo, "--corners", kCorners, "--calibrate", "5,5,5,5,2"}, 1,
         "Referenzpunkte zu nah beieinander."},
        {"no lens profile for the photo", {"rectify", photo, "--corners", kCorners, "--lens-profile"}, 1,
         "Kein Objektivprofil für dieses Foto"},
        {"DXF without a calibration", {"rectify", photo, "--corners", kCorners, "--dxf"}, 2,
         "--dxf braucht eine Kalibrierung"},
        {"known size and a calibration",
         {"rectify", photo, "--corners", kCorners, "--known-size", "4.5,3", "--calibrate", "0,0,90,0,1"}, 2,
         "--known-size kalibriert schon"},
        {"a project that is no JSON", {"export", photo.chopped(3) + "json", "--svg"}, 1,
         "Projekt konnte nicht geladen werden:"},
        {"an unknown option", {"rectify", photo, "--corners", kCorners, "--merge", photo}, 2,
         "Hilfe: trevanox-cli --help"},
        {"no command", {}, 2, "Kein Befehl angegeben"},
        {"no straight edges to refine from", {"rectify", blank, "--corners", kCorners, "--auto-refine"}, 1,
         "Zu wenige gerade Kanten gefunden"},
    };
    // The case "a project that is no JSON" looks for this file: chopped(3) cuts house.png to
    // "house." and adding "json" gives house.json. It has to exist before the loop, since the file
    // count below includes it.
    write_text(path(QStringLiteral("house.json")).toStdString(), "{\"version\": ");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = run_cli(c.arguments);
        // run_cli reports -1 for a crash, a failed start or a run of more than 120 seconds. No
        // case expects that, so a hostile image that brings the program down fails here.
        EXPECT_EQ(run.status, c.status) << run;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("trevanox-cli: "))) << run;
        EXPECT_TRUE(run.err.contains(c.says)) << run;
        EXPECT_TRUE(run.out.isEmpty()) << run;
        // files_in counts files and not folders, so nur_lesen does not add to the three and is
        // checked separately below.
        EXPECT_EQ(files_in(dir.path()).size(), 3u) << run;  // the two photos and the broken project only
        EXPECT_TRUE(QDir(path(QStringLiteral("nur_lesen"))).isEmpty());
    }
}

TEST_F(CliErrors, ReplacesNothingWithoutForceAndGoesOnWithTheOtherPhotos)
{
    const QString second = write_photo(path(QStringLiteral("nachbar.png")), 200, 150);
    // The two characters serve as a marker: as long as they can be read back, the file has not
    // been replaced.
    write_text(path(QStringLiteral("house_rectified.json")).toStdString(), "{}");

    // The existing project of the first photo stays; the second is rectified.
    CliRun run = run_cli({QStringLiteral("rectify"), photo, path(QStringLiteral("fehlt.png")), second,
                          QStringLiteral("--corners"), kCorners, QStringLiteral("-o"), dir.path()});
    // One failed photo is enough for status 1, even though the last of the three is rectified and
    // saved.
    EXPECT_EQ(run.status, 1) << run;
    EXPECT_TRUE(run.err.contains(QStringLiteral("Die Datei gibt es schon: ") + path("house_rectified.json")))
        << run;
    EXPECT_TRUE(run.err.contains(QStringLiteral("fehlt.png: Bild konnte nicht geladen werden"))) << run;
    EXPECT_EQ(read_text(path(QStringLiteral("house_rectified.json")).toStdString()), "{}");
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("nachbar_rectified.png"))));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Gespeichert: ") + path("nachbar_rectified.png"))) << run;

    run = run_cli({QStringLiteral("rectify"), photo, QStringLiteral("--corners"), kCorners, QStringLiteral("--force")});
    EXPECT_EQ(run.status, 0) << run;
    // Without -o the output goes beside the photo, which is the same folder, so this run meets the
    // marker file and has to overwrite it.
    EXPECT_NE(read_text(path(QStringLiteral("house_rectified.json")).toStdString()), "{}");

    // Two photos that would write the same files are refused before any is read.
    run = run_cli({QStringLiteral("rectify"), photo, photo, QStringLiteral("--corners"), kCorners,
                   QStringLiteral("-o"), dir.path(), QStringLiteral("--force")});
    // With --force given, files left by the earlier runs cannot be the reason for the refusal; the
    // clash lies in the command line itself, hence 2 and not 1.
    EXPECT_EQ(run.status, 2) << run;
    EXPECT_TRUE(run.err.contains(QStringLiteral("Zwei Fotos ergäben dieselbe Ausgabedatei"))) << run;
}

}  // namespace
}  // namespace trevanox::testing
