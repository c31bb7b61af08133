// Printing the template: the dialog's page overview, and the PDF checked from
// outside with poppler's pdfinfo and pdftoppm (page count, page size, the
// 50 mm test bar and the template's size on paper).

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/geometry/template_geometry.h"
#include "dialogs/print_dialog.h"
#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

// Prints a template through the real print dialog and measures the resulting PDF with external
// programs, or inspects the dialog while it is open. make_facade() must come first, since it
// supplies the image and calibration; print_pdf() then queues the answers for the print and save
// dialogs and triggers the action that consumes them. run() reports a failed program as text
// instead of failing the test, so callers see it in their own checks. The page overview widget is
// tested by itself, fed with a computed plan.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() is also false when the program could not start or is still running after
    // 60 seconds.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<failed: %1 %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Both programs are looked up in the search path, so that tests needing them are skipped rather
// than failed on a machine without poppler.
bool have_poppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// Page 1 of the PDF rendered in grey or colour at `dpi`.
cv::Mat render_page(const QString& pdf, int dpi, bool colour)
{
    // With -singlefile, pdftoppm adds no page number to the prefix, so the output is page.png
    // beside the PDF. Each call writes the same name, which is why the image is read at once.
    const QString prefix = QFileInfo(pdf).absolutePath() + QStringLiteral("/page");
    QStringList args{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png")};
    if (!colour)
        args << QStringLiteral("-gray");
    // The result text is dropped here; an image that cannot be read arrives as an empty Mat, which
    // the callers assert against.
    run(QStringLiteral("pdftoppm"), args << pdf << prefix);
    return cv::imread((prefix + QStringLiteral(".png")).toStdString(), colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
}

class PrintTest : public WindowTest {
protected:
    // A rectified facade of 870 × 435 px in flat grey, 100 px/m across.
    void make_facade(double ppm_v = 0)
    {
        open_and_rectify();
        Project& p = *window->project;
        // Replaces the rectified image so that the sizes are round: 870 px at 100 px/m are 8.70 m,
        // and 435 px are 4.35 m.
        p.rectified_full = cv::Mat(435, 870, CV_8UC3, cv::Scalar(200, 200, 200));
        p.pixels_per_meter = 100.0;
        // Zero keeps one scale for both axes. A positive value gives the vertical its own: at 50
        // px/m the 435 px stand for 8.70 m instead of 4.35 m.
        if (ppm_v > 0) {
            p.calibration_mode = CALIBRATION_ANISOTROPIC;
            p.pixels_per_meter_v = ppm_v;
        }
        // The fields were set directly, so the window has to be refreshed before the print action
        // becomes enabled.
        window->_update_ui();
    }

    // Runs the print dialog with these settings and saves the PDF.
    QString print_pdf(int scale, int paper, int orientation, int overlap = 10)
    {
        const QString path = dir.filePath(QStringLiteral("vorlage"));
        // Runs later, inside trigger(), hence the capture by value. Index 0 means A4 and upright,
        // index 1 A3 and across. The reference cast throws if some other dialog opens.
        dialogs->dialog_answers.push_back([=](QDialog& dialog) {
            auto& d = dynamic_cast<PrintDialog&>(dialog);
            d.scale_field()->setValue(scale);
            d.paper_box()->setCurrentIndex(paper);
            d.orientation_box()->setCurrentIndex(orientation);
            d.overlap_field()->setValue(overlap);
            d.pdf_button()->click();
            return dialog.result();
        });
        // The name is given without an extension; the file is expected under the same name with
        // .pdf added.
        dialogs->save_answers.push_back(path);
        window->act_print->trigger();
        return path + QStringLiteral(".pdf");
    }
};

}  // namespace

TEST_F(PrintTest, NeedsACalibratedImage)
{
    open_and_rectify();
    // The image is rectified at this point but has no scale yet, and without one a size on paper
    // cannot be computed.
    EXPECT_FALSE(window->act_print->isEnabled());
    make_facade();
    EXPECT_TRUE(window->act_print->isEnabled());
    EXPECT_EQ(window->act_print->text(), QString::fromUtf8("Vorlage &drucken / als PDF…"));
}

TEST_F(PrintTest, DialogShowsThePagesAndRefusesTooManyOfThem)
{
    make_facade();
    QString summary;
    // Starts with the value the test rejects, so a callback that never runs makes the test fail;
    // the page count of 0 works the same way.
    bool pdf_enabled_at_real_size = true;
    int pages_at_20 = 0;
    double overlap = 0.0;
    dialogs->dialog_answers.push_back([&](QDialog& dialog) {
        auto& d = dynamic_cast<PrintDialog&>(dialog);
        d.scale_field()->setValue(1);  // 8.7 m at real size
        pdf_enabled_at_real_size = d.pdf_button()->isEnabled();
        d.scale_field()->setValue(20);  // 435 × 217.5 mm
        summary = d.summary_label()->text();
        // 435 mm is more than two A4 widths (420 mm), so three columns are needed, while 217.5 mm
        // fits the sheet's height in one row. A missing job counts as 0 pages instead of being
        // dereferenced.
        pages_at_20 = d.job() ? static_cast<int>(d.job()->plan.tiles.size()) : 0;
        d.overlap_field()->selectAll();
        QTest::keyClicks(d.overlap_field(), "2,5");  // a decimal comma, as typed in German
        overlap = d.options().layout.overlap_mm;
        return int(QDialog::Rejected);
    });
    window->act_print->trigger();
    EXPECT_EQ(overlap, 2.5);
    EXPECT_FALSE(pdf_enabled_at_real_size);
    EXPECT_EQ(pages_at_20, 3);
    EXPECT_TRUE(summary.startsWith(QString::fromUtf8("3 Seite(n): 1 Zeile(n) × 3 Spalte(n). Vorlage 435.0 × 217.5 mm")))
        << summary.toStdString();
    // The dialog was rejected, so no file name may have been asked for.
    EXPECT_EQ(dialogs->file_dialogs_run, 0);
}

TEST_F(PrintTest, PdfHasThePlannedPagesOfTheChosenPaper)
{
    if (!have_poppler())
        GTEST_SKIP() << "pdfinfo/pdftoppm fehlen (Paket poppler-utils)";
    make_facade();
    // Sheet sizes in points (1/72 inch); Qt writes A3 rounded to whole points.
    const struct {
        int paper, orientation;
        // The blanks belong to pdfinfo's column layout and must match exactly. Across on A4, 435
        // mm exceeds 297 mm and 217.5 mm exceeds 210 mm, which gives 2 × 2 = 4 pages; A3 upright
        // needs two columns and one row.
        const char* pages;
        double width_pt, height_pt;
        const char* name;
    } cases[] = {
        {0, 0, "Pages:           3", 595.276, 841.89, "(A4)"},
        {0, 1, "Pages:           4", 841.89, 595.276, "(A4)"},
        {1, 0, "Pages:           2", 841.89, 1190.55, "(A3)"},
    };
    for (const auto& c : cases) {
        const QString pdf = print_pdf(20, c.paper, c.orientation);
        ASSERT_TRUE(QFileInfo::exists(pdf)) << status().toStdString();
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QString::fromLatin1(c.pages))) << info.toStdString();
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts (\\(A[34]\\))")).match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        // Half a point leaves room for the rounding: an A3 height of 1190.55 written as 1191 is
        // off by 0.45.
        EXPECT_NEAR(size.captured(1).toDouble(), c.width_pt, 0.5);
        EXPECT_NEAR(size.captured(2).toDouble(), c.height_pt, 0.5);
        EXPECT_EQ(size.captured(3), QString::fromLatin1(c.name));
        EXPECT_TRUE(status().startsWith(QStringLiteral("Vorlage als PDF gespeichert: ") + pdf)) << status().toStdString();
    }
}

TEST_F(PrintTest, TestBarIsFiftyMillimetresAndEachAxisKeepsItsScale)
{
    if (!have_poppler())
        GTEST_SKIP() << "pdfinfo/pdftoppm fehlen (Paket poppler-utils)";
    // 100 px/m across, 50 px/m up: 8.70 × 8.70 m, at 1:87 a 100 × 100 mm square.
    make_facade(50.0);
    const QString pdf = print_pdf(87, 0, 0);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << status().toStdString();

    // 508 dpi: 20 pixels per millimetre.
    const cv::Mat grey = render_page(pdf, 508, false);
    ASSERT_FALSE(grey.empty());
    // The bar lies in the footer below the content (A4 portrait: 273 mm down).
    int longest = 0;
    // Rows 5500 to 5799 are 275 to 290 mm down the page; the second condition guards against a
    // shorter image.
    for (int y = 275 * 20; y < 290 * 20 && y < grey.rows; ++y) {
        int run_length = 0;
        for (int x = 0; x < grey.cols; ++x) {
            // Counts neighbouring dark pixels and starts again at a light one. The bar is the
            // longest such run, 1000 pixels for 50 mm, as the strokes of the footer's text are far
            // shorter.
            run_length = grey.at<uchar>(y, x) < 128 ? run_length + 1 : 0;
            longest = std::max(longest, run_length);
        }
    }
    EXPECT_NEAR(longest / 20.0, 50.0, 0.2);

    // The red frame around the template: 100 mm wide and 100 mm high.
    const cv::Mat colour = render_page(pdf, 254, true);  // 10 pixels per millimetre
    ASSERT_FALSE(colour.empty());
    cv::Mat red;
    // OpenCV stores blue, green, red, so this keeps strong red with little blue and green. The
    // facade's grey of 200 fails the limit of 90 and stays out of the mask.
    cv::inRange(colour, cv::Scalar(0, 0, 180), cv::Scalar(90, 90, 255), red);
    const cv::Rect frame = cv::boundingRect(red);
    EXPECT_NEAR(frame.width / 10.0, 100.0, 0.5);
    EXPECT_NEAR(frame.height / 10.0, 100.0, 0.5);
    EXPECT_NEAR(frame.x / 10.0, 10.0, 0.5);  // at the content area's corner
}

TEST_F(PrintTest, DialogTakesTheOrientationWithFewerSheetsUntilOneIsPicked)
{
    // 8.70 × 4.35 m at 1:32 is 271.9 × 135.9 mm: two sheets upright, one across.
    make_facade();
    // Set before the action is triggered, because the dialog is expected to open with the
    // project's scale and choose the orientation from it.
    window->project->model_scale = 32;
    int opened_with = -1;
    QString upright, across, summary, after_pick;
    int kept = -1;
    dialogs->dialog_answers.push_back([&](QDialog& dialog) {
        auto& d = dynamic_cast<PrintDialog&>(dialog);
        opened_with = d.orientation_box()->currentIndex();
        upright = d.orientation_box()->itemText(0);
        across = d.orientation_box()->itemText(1);
        summary = d.summary_label()->text();
        // Picked by the user, an orientation stays, and the summary says what it costs.
        d.orientation_box()->setCurrentIndex(0);
        // At 1:33 the width is 263.6 mm, still two sheets upright and one across. The
        // recalculation therefore has a reason to switch back, and the picked orientation must
        // withstand it.
        d.scale_field()->setValue(33);
        kept = d.orientation_box()->currentIndex();
        after_pick = d.summary_label()->text();
        return int(QDialog::Rejected);
    });
    window->act_print->trigger();
    EXPECT_EQ(opened_with, 1);
    EXPECT_EQ(upright, QStringLiteral("Hochformat (2 Seiten)"));
    EXPECT_EQ(across, QStringLiteral("Querformat (1 Seite)"));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("1 Seite(n): 1 Zeile(n) × 1 Spalte(n).")));
    EXPECT_TRUE(summary.endsWith(QStringLiteral("\nHochformat ergibt 2 Seiten, Querformat 1 Seite.")))
        << summary.toStdString();
    EXPECT_EQ(kept, 0);
    EXPECT_TRUE(after_pick.endsWith(QStringLiteral(" Querformat spart 1 Seite."))) << after_pick.toStdString();
}

TEST(PageOverviewLabels, EverySheetKeepsAReadableLabelOfItsOwn)
{
    // A template that leaves thin strips for its last row and column, one
    // of 400 sheets and a single sheet.
    const struct {
        double width_mm, height_mm;
        PageOrientation orientation;
    } cases[] = {
        {300.0, 264.0, PageOrientation::Portrait},
        {3600.0, 5000.0, PageOrientation::Portrait},
        {100.0, 80.0, PageOrientation::Landscape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width_mm);
        PrintJob job;
        job.size.width_mm = c.width_mm;
        job.size.height_mm = c.height_mm;
        job.options.layout.orientation = c.orientation;
        // The orientation has to be in the layout before planning, since the tiles are computed
        // from it.
        const auto plan = plan_tiles(c.width_mm, c.height_mm, job.options.layout);
        ASSERT_TRUE(plan);
        job.plan = *plan;
        PageOverview overview;
        overview.set_plan(job);
        // The smallest the dialog lets it get, and a large one.
        for (const QSize size : {overview.minimumSize(), QSize(1400, 900)}) {
            // A plan with many sheets may need more than 1400 × 900, so the size is raised to the
            // widget's minimum where necessary.
            overview.resize(size.expandedTo(overview.minimumSize()));
            const std::vector<PageOverview::Label> labels = overview.labels();
            // Labels come in the order of the tiles, which lets the loop compare them by index.
            ASSERT_EQ(labels.size(), job.plan.tiles.size());
            for (std::size_t i = 0; i < labels.size(); ++i) {
                const PageOverview::Label& label = labels[i];
                EXPECT_EQ(label.text.toStdString(), job.plan.tiles[i].label);
                EXPECT_GE(label.pixel_size, PageOverview::MIN_LABEL_PX);
                QFont font = overview.font();
                // Measures the text in bold at the label's own pixel size; a regular weight would
                // usually come out narrower and let a label pass that does not fit.
                font.setBold(true);
                font.setPixelSize(label.pixel_size);
                const QFontMetricsF metrics(font);
                EXPECT_LE(metrics.horizontalAdvance(label.text), label.rect.width()) << label.text.toStdString();
                EXPECT_LE(metrics.height(), label.rect.height()) << label.text.toStdString();
                EXPECT_TRUE(QRectF(overview.rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(label.rect));
                // Comparing only with earlier labels covers each pair once. Rectangles that merely
                // touch share no area, and the small limit absorbs rounding.
                for (std::size_t j = 0; j < i; ++j) {
                    const QRectF shared = label.rect.intersected(labels[j].rect);
                    EXPECT_LT(shared.width() * shared.height(), 1e-6) << label.text.toStdString();
                }
            }
        }
    }
}
