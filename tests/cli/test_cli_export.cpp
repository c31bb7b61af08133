// trevanox-cli export and info on a project saved by the window: the
// templates equal those of the window's Save after reopening the project,
// the PDF has the pages of the print plan, and info tells what the window
// shows, the optical centre that the refinement took from the photo's edges
// included.

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>

#include "cli/cli_process.h"
#include "core/geometry/template_geometry.h"
#include "core/io/print_tiling.h"
#include "dialogs/export_dialog.h"
#include "shape_text.h"
#include "support/synthetic_facade.h"
#include "support/window_fixture.h"
#include "ui_text.h"

namespace trevanox::testing {
namespace {

// Lets the window produce a project through simulated clicks, then runs the program on the saved
// files and compares its output with the window's own files, its project in memory or values
// worked out by the core functions. The CliExport tests start with make_project, which leaves the
// path of the photo and of the project in the fixture for the runs that follow. The CliRefine
// tests need no window: they render facades whose lens is known, rectify them on the command line
// and read the stored lens back through info.
class CliExport : public WindowTest {
protected:
    // A calibrated project with a traced line and a measurement, saved at
    // 1:87 with DXF and cutting template.
    void make_project()
    {
        photo = open_photo(400, 300);
        // The four corner clicks come first, because the calibration, the line and the measurement
        // below are all clicked in the rectified view.
        for (auto [x, y] : {std::pair{62, 48}, {338, 71}, {326, 251}, {70, 236}})
            click_image(window->source_viewport, x, y);
        // 4.5 m between (10, 20) and (210, 24): the line is about 200.04 pixels long, which makes
        // about 44.45 px/m.
        calibrate(4.5, 10, 20, 210, 24);
        window->act_draw_line->trigger();
        click_image(window->rectified_viewport, 30, 30);
        click_image(window->rectified_viewport, 120, 90);
        window->act_measure->trigger();
        click_image(window->rectified_viewport, 20, 40);
        click_image(window->rectified_viewport, 180, 40);
        // The answer is queued before the Return key that ends the measurement, so it is waiting
        // when the dialog asks for a label.
        dialogs->dialog_answers.push_back([](QDialog& dialog) {
            fill_measurement_dialog(dialog, QStringLiteral("Breite"));
            return int(QDialog::Accepted);
        });
        key(Qt::Key_Return);
        ASSERT_EQ(window->project->measurements.size(), 1u);
        dialogs->dialog_answers.push_back([](QDialog& dialog) {
            // The proposed path is handed back unchanged, so the files get the default name that
            // json is set to below.
            fill_export_dialog(dialog, dynamic_cast<ExportDialog&>(dialog).path_edit()->text(), 87, true);
            dynamic_cast<ExportDialog&>(dialog).drawing_svg_box()->setChecked(true);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(window->save_project_as());
        json = dir.filePath(QStringLiteral("house_rectified.json"));
    }

    QString photo;
    QString json;
};

TEST_F(CliExport, TemplatesEqualTheWindowsSaveOfTheReopenedProject)
{
    make_project();
    // Reopened, a project's scale comes from its file: the window's next Save
    // writes the templates from there.
    window->load_file(json);
    ASSERT_TRUE(window->save_project());
    const QStringList templates = {QStringLiteral("house_rectified.svg"), QStringLiteral("house_rectified.dxf"),
                                   QStringLiteral("house_rectified_zeichnung.svg")};
    // The snapshot holds the photo, the rectified image and the project as well as the templates,
    // so the comparison at the end also notices a change to files that export should leave alone.
    const auto saved = files_in(dir.path());
    for (const QString& name : templates) {
        ASSERT_TRUE(saved.count(name)) << name.toStdString();
        // With the window's templates gone, a match below can come only from files that this run
        // wrote.
        QFile::remove(dir.filePath(name));
    }

    // No --scale is passed, so the 1:87 has to come from the project file.
    const CliRun run = run_cli({QStringLiteral("export"), json, QStringLiteral("--svg"), QStringLiteral("--dxf"),
                                QStringLiteral("--cut")});
    ASSERT_EQ(run.status, 0) << run;
    for (const QString& name : templates)
        EXPECT_TRUE(run.out.contains(QStringLiteral("Gespeichert: ") + dir.filePath(name))) << run;
    const auto written = files_in(dir.path());
    // Equal counts rule out extra files; the loop below then looks up each saved name, and at()
    // throws if one is missing.
    ASSERT_EQ(written.size(), saved.size());
    for (const auto& [name, bytes] : saved)
        EXPECT_TRUE(written.at(name) == bytes) << name.toStdString() << " differs";  // image and JSON untouched too
}

TEST_F(CliExport, PdfHasThePagesOfThePrintPlan)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    make_project();
    // Given without an extension: the program appends .pdf, as the expected message below shows.
    const QString pdf = dir.filePath(QStringLiteral("vorlage"));
    // The overlap is typed with a decimal comma and has to arrive as the 7.5 used in the layout
    // below; --scale 20 takes the place of the 1:87 stored in the project.
    CliRun run = run_cli({QStringLiteral("export"), json, QStringLiteral("--pdf"), pdf, QStringLiteral("--paper"),
                          QStringLiteral("a3"), QStringLiteral("--landscape"), QStringLiteral("--overlap"),
                          QStringLiteral("7,5"), QStringLiteral("--scale"), QStringLiteral("20")});
    ASSERT_EQ(run.status, 0) << run;

    const Project project = Project::load(json.toStdString());
    // The expected page count is worked out from the same project file, with the scale, paper,
    // orientation and overlap of the command line. A change to one of these there has to be made
    // here too.
    const auto size = template_size(project, 20);
    ASSERT_TRUE(size);
    const PrintLayout layout{PaperFormat::A3, PageOrientation::Landscape, 7.5};
    const auto plan = plan_tiles(size->width_mm, size->height_mm, layout);
    ASSERT_TRUE(plan);
    const int pages = static_cast<int>(plan->tiles.size());
    // A plan of one page would not show that the template is split over several sheets.
    ASSERT_GT(pages, 1);
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("Vorlage als PDF gespeichert: %1.pdf (%2 Seiten)").arg(pdf).arg(pages));

    QProcess info;
    info.start(pdfinfo, {pdf + QStringLiteral(".pdf")});
    ASSERT_TRUE(info.waitForFinished(30000));
    ASSERT_EQ(info.exitCode(), 0);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // The line break in the pattern closes the number; without it an expected 4 would also match
    // 40.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Title:\\s+Vorlage 1:20\\n")))) << text.toStdString();
    // pdfinfo gives the size in points, 72 to the inch: 420 mm make about 1190.6 and 297 mm about
    // 841.9. The larger value standing first is what shows the landscape format.
    const auto page = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(text);
    ASSERT_TRUE(page.hasMatch()) << text.toStdString();
    EXPECT_NEAR(page.captured(1).toDouble(), 420 / 25.4 * 72, 0.5);  // A3 across
    EXPECT_NEAR(page.captured(2).toDouble(), 297 / 25.4 * 72, 0.5);

    // An existing PDF is replaced only when asked to.
    run = run_cli({QStringLiteral("export"), json, QStringLiteral("--pdf"), pdf + QStringLiteral(".pdf")});
    // The name now carries its extension and still meets the existing file, so .pdf is not
    // appended a second time.
    EXPECT_EQ(run.status, 1) << run;
    EXPECT_TRUE(run.err.contains(QStringLiteral("Die Datei gibt es schon"))) << run;
}

TEST_F(CliExport, InfoTellsWhatTheWindowShows)
{
    make_project();
    const Project& p = *window->project;
    // A German locale writes decimal commas where formatting follows it; the expected "4.50 m"
    // requires a point all the same.
    CliRun run = run_cli({QStringLiteral("info"), json}, QStringLiteral("de_DE.UTF-8"));
    ASSERT_EQ(run.status, 0) << run;
    const auto facade = p.facade_size_m();
    // The fragments are looked up one by one, so neither their order nor further lines matter. For
    // the measurement the label is checked, not its value.
    for (const QString& line :
         {QStringLiteral("Ecken: (62, 48) (338, 71) (326, 251) (70, 236)"),
          QStringLiteral("Seitenverhältnis: ") + aspect_value_text(*p.aspect_estimate),
          QStringLiteral("Schätzung: abgesicherte Schätzung"),
          QStringLiteral("Maßstab: %1 px/m (isotrop; Referenz 4.50 m)").arg(num_text(p.pixels_per_meter, 1)),
          QStringLiteral("Fassade: %1 × %2 m").arg(num_text(facade->first, 2), num_text(facade->second, 2)),
          QStringLiteral("Modellmaßstab: 1:87"), QStringLiteral("Messungen: 1"), QStringLiteral("  Breite: ")})
        EXPECT_TRUE(run.out.contains(line)) << line.toStdString() << "\n" << run;

    run = run_cli({QStringLiteral("info"), json, QStringLiteral("--json")});
    ASSERT_EQ(run.status, 0) << run;
    const Json d = Json::parse(run.out.toStdString());
    EXPECT_EQ(d["corners"], Json::parse("[[62, 48], [338, 71], [326, 251], [70, 236]]"));
    EXPECT_EQ(d["output_size_px"], Json::array({p.rectified_full.cols, p.rectified_full.rows}));
    EXPECT_EQ(d["aspect"]["source"], "assumed_focal");  // these corners leave the vanishing points unsure
    EXPECT_EQ(d["aspect"]["uncertain"], true);
    // The ratio has to survive the JSON practically unrounded, unlike the pixels per metre below.
    EXPECT_DOUBLE_EQ(d["aspect"]["ratio"].get<double>(), p.aspect_estimate->ratio);
    EXPECT_NEAR(d["pixels_per_meter"].get<double>(), p.pixels_per_meter, 0.005);  // stored to two decimals
    EXPECT_EQ(d["model_scale"], "1:87");
    ASSERT_EQ(d["measurements"].size(), 1u);
    EXPECT_EQ(d["measurements"][0]["label"], "Breite");

    run = run_cli({QStringLiteral("info"), photo});
    ASSERT_EQ(run.status, 0) << run;
    // The whole output is compared here, so an additional line fails the test as well.
    EXPECT_EQ(run.out, QStringLiteral("Foto: %1\nGröße: 400 × 300 px\nBrennweite: unbekannt\n"
                                      "Objektivprofil: keines gefunden\n")
                           .arg(photo));
}

TEST(CliRefine, OpticalCentreFromTheEdgesIsStoredAndTold)
{
    QTemporaryDir dir;
    synthetic::FacadeView view;
    view.k1 = -0.15;
    view.optical_center_shift = {40, -28};
    const synthetic::FacadePhoto truth = synthetic::render_facade(view);
    const QString photo = dir.filePath(QStringLiteral("facade.png"));
    ASSERT_TRUE(cv::imwrite(photo.toStdString(), truth.photo));
    QStringList corners;
    // The true corners are rounded to whole pixels, as a user's clicks would be; --auto-refine
    // then works from there.
    for (const cv::Point2d& c : truth.corners)
        corners << QString::number(std::lround(c.x)) << QString::number(std::lround(c.y));
    CliRun run = run_cli({QStringLiteral("rectify"), photo, QStringLiteral("--corners"), corners.join(','),
                          QStringLiteral("--auto-refine")});
    ASSERT_EQ(run.status, 0) << run;

    const QString json = dir.filePath(QStringLiteral("facade_rectified.json"));
    run = run_cli({QStringLiteral("info"), json, QStringLiteral("--json")});
    ASSERT_EQ(run.status, 0) << run;
    const Json lens = Json::parse(run.out.toStdString())["lens_correction"];
    EXPECT_EQ(lens["optical_center"], true);
    const cv::Point2d center(lens["center"][0].get<double>(), lens["center"][1].get<double>());
    // The tolerance is small beside the shift put into the view, whose length is about 48.8 (the
    // root of 40² + 28²).
    EXPECT_LT(cv::norm(center - truth.lens.center), 6.0);

    run = run_cli({QStringLiteral("info"), json}, QStringLiteral("de_DE.UTF-8"));
    ASSERT_EQ(run.status, 0) << run;
    // The centre read from the JSON is formatted again here, so the text and the JSON form of info
    // have to agree to one decimal.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Optische Mitte: (%1, %2) px, aus den Kanten des Fotos")
                                     .arg(num_text(center.x, 1), num_text(center.y, 1))))
        << run;
}

TEST(CliRefine, ASeriesTakesItsLensFromAllItsPhotographs)
{
    // A tripod series: one camera, one view, the light changing between shots;
    // and a crop of the first shot, which no camera of the series took at its size.
    QTemporaryDir dir;
    QStringList photos, corners;
    for (const unsigned seed : {1u, 2u, 3u}) {
        synthetic::FacadeView view;
        view.k1 = -0.15, view.optical_center_shift = {40, -28}, view.seed = seed;
        const synthetic::FacadePhoto truth = synthetic::render_facade(view);
        photos << dir.filePath(QStringLiteral("shot%1.png").arg(seed));
        ASSERT_TRUE(cv::imwrite(photos.back().toStdString(), truth.photo));
        // True for the first shot alone: the view is the same for all seeds, so its corners serve
        // the whole series. The crop is added right after it, giving the order shot1, crop, shot2,
        // shot3.
        if (corners.isEmpty()) {
            for (const cv::Point2d& c : truth.corners)
                corners << QString::number(std::lround(c.x)) << QString::number(std::lround(c.y));
            photos << dir.filePath(QStringLiteral("crop.png"));
            // The cut starts at the origin, so the pixel coordinates of the corners remain valid
            // in the smaller picture.
            ASSERT_TRUE(cv::imwrite(photos.back().toStdString(), truth.photo(cv::Rect(0, 0, 950, 636))));
        }
    }
    CliRun run = run_cli(QStringList{QStringLiteral("rectify")} + photos +
                         QStringList{QStringLiteral("--corners"), corners.join(','), QStringLiteral("--auto-refine")});
    ASSERT_EQ(run.status, 0) << run;
    // Three mentions of three photographs: every shot reports the shared lens, and the crop is not
    // counted among its sources.
    EXPECT_EQ(run.out.count(QStringLiteral("aus 3 Fotos, optische Mitte bei (")), 3) << run;
    const QString crop = run.out.split('\n').filter(QStringLiteral("crop.png: Verfeinert:")).join('\n');
    // An empty text would pass the check for " Fotos" below, so the line about the crop has to be
    // found first.
    EXPECT_FALSE(crop.isEmpty()) << run;
    EXPECT_FALSE(crop.contains(QStringLiteral(" Fotos"))) << run;

    // The second shot is read back to show that the shared lens is stored with a later photo of
    // the series too.
    run = run_cli({QStringLiteral("info"), dir.filePath(QStringLiteral("shot2_rectified.json"))});
    ASSERT_EQ(run.status, 0) << run;
    EXPECT_TRUE(run.out.contains(QStringLiteral("Objektivkorrektur: aus den Kanten von 3 Fotos, k1 = "))) << run;
    EXPECT_TRUE(run.out.contains(QStringLiteral(" px, aus den Kanten von 3 Fotos"))) << run;
}

}  // namespace
}  // namespace trevanox::testing
