// How sure the shape of a rectification is, known sizes, and reopening a
// project with the estimate that made its image.

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QStatusBar>
#include <opencv2/imgcodecs.hpp>

#include "core/format.h"
#include "core/geometry/rectification.h"
#include "core/drawing/elements.h"
#include "dialogs/known_size_dialog.h"
#include "panels/properties_panel.h"
#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

using WindowShape = WindowTest;

// Clockwise from the upper left, inside a 1000 × 800 photograph. The tests rely on this order:
// corners 0 and 1 span the width, 0 and 3 the height, 0 and 2 the diagonal.
const PointList kWorkedExample = {{Num(250), Num(200)}, {Num(750), Num(150)}, {Num(760), Num(650)}, {Num(240), Num(600)}};

// Clicks go to whole pixels, so a fractional coordinate would be cut off here. The fourth click
// starts the rectification.
void click_corners(MainWindow& window, const PointList& corners)
{
    for (const Point& p : corners)
        click_image(window.source_viewport, int(p.x), int(p.y));
}

// Compares the nine entries exactly and without tolerance. Callers use it to show that a
// homography was computed again in the same way, not merely that it comes out close.
bool same_matrix(const cv::Matx33d& a, const cv::Matx33d& b)
{
    return std::equal(std::begin(a.val), std::end(a.val), std::begin(b.val));
}

}  // namespace

TEST_F(WindowShape, StatusAndPanelSayHowSureTheShapeIs)
{
    const struct {
        PointList corners;
        QString said;
        QString panel;
        std::optional<double> camera_focal_px = std::nullopt;  // as read from the photo's EXIF tags
    } cases[] = {
        {kWorkedExample, QStringLiteral("1.159 ± 0.009 (aus den Fluchtpunkten)"),
         QStringLiteral("1.159 ± 0.009\n(aus den Fluchtpunkten)")},
        // Nearly frontal, each corner a pixel off: the clicks cannot decide the focal length.
        {{{Num(300), Num(250)}, {Num(701), Num(249)}, {Num(700), Num(550)}, {Num(299), Num(551)}},
         QStringLiteral("unsicher – anisotrope Kalibrierung empfohlen (1.33 mit angenommener Brennweite)"),
         QStringLiteral("unsicher: 1.33\n(mit angenommener Brennweite)\nanisotrope Kalibrierung empfohlen")},
        // The same clicks with the camera's focal length: lifting with it is stable.
        {{{Num(300), Num(250)}, {Num(701), Num(249)}, {Num(700), Num(550)}, {Num(299), Num(551)}},
         QStringLiteral("1.332 ± 0.006 (mit der Brennweite der Kamera)"),
         QStringLiteral("1.332 ± 0.006\n(mit der Brennweite der Kamera)"), 1100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        open_photo(1000, 800);
        // Has to be set after opening the photograph and before the clicks, because the fourth
        // click computes the estimate. The second and third case share their corners and differ in
        // this value alone.
        window->project->focal_px = c.camera_focal_px;
        click_corners(*window, c.corners);
        ASSERT_FALSE(window->project->rectified_full.empty());
        // The status holds more than the ratio, so it is searched for the text, while the label in
        // the panel has to match completely.
        EXPECT_TRUE(status().contains(QStringLiteral("Seitenverhältnis ") + c.said)) << status().toStdString();
        EXPECT_EQ(window->properties_panel->aspect_label()->text(), c.panel);
    }
}

TEST_F(WindowShape, KnownSizeGivesTheExactRatioAndCalibratesFromTheRectanglesEdges)
{
    open_photo(1000, 800);
    click_corners(*window, kWorkedExample);
    // The answer is queued before the action is triggered, because it is used up when the dialog
    // opens. The cast to a reference throws if a different dialog appears.
    dialogs->dialog_answers.push_back([](QDialog& dialog) {
        auto& known = dynamic_cast<KnownSizeDialog&>(dialog);
        known.width_field()->setText(QStringLiteral("4,5"));  // a German decimal comma
        known.height_field()->setText(QStringLiteral("3"));
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(window->act_known_size->isEnabled());
    window->act_known_size->trigger();

    Project& p = *window->project;
    ASSERT_TRUE(p.known_size_m);
    EXPECT_EQ(*p.known_size_m, (std::array<double, 2>{4.5, 3.0}));
    ASSERT_TRUE(p.aspect_estimate);
    EXPECT_EQ(p.aspect_estimate->source, AspectSource::Known);
    EXPECT_EQ(window->properties_panel->aspect_label()->text(), QStringLiteral("1.50\n(aus bekannten Maßen)"));
    // Width and height are both known, so each axis gets its own reference: 4.5 m horizontally and
    // 3 m vertically. The ratio shown is 4.5 / 3 = 1.50.
    EXPECT_EQ(p.calibration_mode, CALIBRATION_ANISOTROPIC);
    EXPECT_EQ(p.reference_length_m, 4.5);
    EXPECT_EQ(p.reference_length_m_v, 3.0);
    EXPECT_TRUE(p.is_modified);

    // The clicked rectangle measures exactly its known size, across its diagonal too.
    const PointList mapped = transform_points(kWorkedExample, *p.transform_matrix);
    EXPECT_NEAR(window->project->distance_m(mapped[0], mapped[1]), 4.5, 1e-9);
    EXPECT_NEAR(window->project->distance_m(mapped[0], mapped[3]), 3.0, 1e-9);
    EXPECT_NEAR(window->project->distance_m(mapped[0], mapped[2]), std::hypot(4.5, 3.0), 1e-9);

    // It reopens with the same homography and calibration.
    const cv::Matx33d h = *p.transform_matrix;
    const QString png = dir.filePath(QStringLiteral("house_rectified.png"));
    ASSERT_TRUE(p.save(png.toStdString()).ok());
    ASSERT_TRUE(window->_load_project(dir.filePath(QStringLiteral("house_rectified.json"))));
    const Project& back = *window->project;
    ASSERT_TRUE(back.known_size_m && back.transform_matrix);
    // The homography has to come back identical, whereas the measured length below is allowed to
    // differ by a centimetre.
    EXPECT_TRUE(same_matrix(*back.transform_matrix, h));
    EXPECT_EQ(back.calibration_mode, CALIBRATION_ANISOTROPIC);
    EXPECT_NEAR(window->project->distance_m(transform_points(kWorkedExample, h)[0], transform_points(kWorkedExample, h)[1]),
                4.5, 0.01);
}

TEST_F(WindowShape, AKnownSizeOnARectifiedProjectCarriesTheWorkOntoTheSameFeatures)
{
    open_photo(1000, 800);
    click_corners(*window, kWorkedExample);
    window->act_draw_line->trigger();
    click_image(window->rectified_viewport, 100, 80);
    click_image(window->rectified_viewport, 300, 200);
    Project& p = *window->project;
    ASSERT_EQ(p.drawing.elements.size(), 1u);
    // Where the line's ends lie in the photograph.
    const cv::Matx33d before = *p.transform_matrix;
    // The inverse of the old homography takes the line's ends back into the photograph. Applying
    // the new homography to these points then gives the place where the same features lie after
    // the change, which is where the line has to be.
    const PointList in_photo = transform_points({{Num(100), Num(80)}, {Num(300), Num(200)}}, before.inv());

    dialogs->dialog_answers.push_back([](QDialog& dialog) {
        auto& known = dynamic_cast<KnownSizeDialog&>(dialog);
        known.width_field()->setText(QStringLiteral("6"));
        known.height_field()->setText(QStringLiteral("3"));
        return int(QDialog::Accepted);
    });
    window->act_known_size->trigger();
    ASSERT_EQ(p.aspect_estimate->source, AspectSource::Known);
    // If the homography stayed the same, the line would match its expected place without having
    // been moved, and the checks below would prove nothing. 6 by 3 gives a ratio of 2, far from
    // the estimated 1.159.
    ASSERT_FALSE(same_matrix(*p.transform_matrix, before));
    const PointList expected = transform_points(in_photo, *p.transform_matrix);
    const auto* line = dynamic_cast<const LineElement*>(p.drawing.elements[0].get());
    ASSERT_TRUE(line);
    EXPECT_NEAR(double(line->x1), double(expected[0].x), 0.01);
    EXPECT_NEAR(double(line->y1), double(expected[0].y), 0.01);
    EXPECT_NEAR(double(line->x2), double(expected[1].x), 0.01);
    EXPECT_NEAR(double(line->y2), double(expected[1].y), 0.01);
}

TEST_F(WindowShape, KnownSizeDialogRefusesWhatIsNoLength)
{
    // Besides empty text, words, zero, negative and infinite values, a number with both a point
    // and a comma is refused. A single comma or point is taken as the decimal separator, and
    // surrounding spaces are ignored.
    for (const QString& text : {QStringLiteral(""), QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-2"),
                                QStringLiteral("1.000,5"), QStringLiteral("inf")})
        EXPECT_FALSE(KnownSizeDialog::parse_length(text)) << text.toStdString();
    EXPECT_EQ(KnownSizeDialog::parse_length(QStringLiteral(" 14,50 ")), 14.5);
    EXPECT_EQ(KnownSizeDialog::parse_length(QStringLiteral("14.50")), 14.5);

    KnownSizeDialog dialog(0.0, 0.0);
    // Reads the button anew on each call, so it follows the edits. OK needs two valid lengths: one
    // good field beside a bad one keeps it disabled.
    const auto ok = [&] { return dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled(); };
    EXPECT_FALSE(ok());
    dialog.width_field()->setText(QStringLiteral("4,5"));
    dialog.height_field()->setText(QStringLiteral("x"));
    EXPECT_FALSE(ok());
    dialog.height_field()->setText(QStringLiteral("3"));
    EXPECT_TRUE(ok());
}

TEST_F(WindowShape, ReopeningUsesTheEstimateThatMadeTheStoredImage)
{
    const QString photo_path = write_photo(dir.filePath(QStringLiteral("photo.png")), 1000, 800);
    // Read back from the file, so the rectification works on the pixels that are on disk.
    const cv::Mat photo = cv::imread(photo_path.toStdString());
    AspectOptions by_angles;
    by_angles.method = AspectMethod::Angles;
    const auto made = rectify_full_image(photo, kWorkedExample, by_angles);
    ASSERT_TRUE(made);

    // A file as another program following the same format writes it.
    const QString png = dir.filePath(QStringLiteral("photo_rectified.png"));
    const QString json = dir.filePath(QStringLiteral("photo_rectified.json"));
    {
        // Neither the method nor the homography is set here. Reopening therefore has to find out
        // which estimate reproduces the stored image, and it has to arrive at the angles method
        // and the same matrix.
        Project other;
        other.source_image_path = photo_path.toStdString();
        other.corners = kWorkedExample;
        other.rectified_full = made->image;
        ASSERT_TRUE(other.save(png.toStdString()).ok());
    }
    ASSERT_TRUE(window->_load_project(json));
    EXPECT_EQ(window->project->aspect_method, "angles");
    ASSERT_TRUE(window->project->transform_matrix);
    EXPECT_TRUE(same_matrix(*window->project->transform_matrix, made->homography));
    // Saved again, the file says so; reopened, it needs no guessing.
    ASSERT_TRUE(window->project->save(png.toStdString()).ok());
    EXPECT_EQ(Project::load(json.toStdString()).aspect_method, "angles");

    // An image no estimate explains stays, with one warning before a corner
    // adjustment replaces it.
    {
        Project odd;
        odd.source_image_path = photo_path.toStdString();
        odd.corners = kWorkedExample;
        // cv::Mat takes rows before columns, so this is an image 400 wide and 300 high. Its even
        // grey cannot come from the photograph by any of the estimates.
        odd.rectified_full = cv::Mat(300, 400, CV_8UC3, cv::Scalar::all(90));
        ASSERT_TRUE(odd.save(png.toStdString()).ok());
    }
    ASSERT_TRUE(window->_load_project(json));
    EXPECT_EQ(window->project->rectified_full.size(), cv::Size(400, 300));
    EXPECT_TRUE(dialogs->boxes.empty());
    // Loading stays silent. The adjustment is started twice with Escape in between, and one box in
    // total shows that the warning is not repeated.
    window->act_adjust_corners->trigger();
    key(Qt::Key_Escape);
    window->act_adjust_corners->trigger();
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_TRUE(dialogs->boxes[0].text.contains(QStringLiteral("passt nicht zu den Eckpunkten")));
}

TEST_F(WindowShape, IsotropicMeasurementsCarryTheAspectUncertainty)
{
    open_photo(1000, 800);
    click_corners(*window, kWorkedExample);
    const AspectEstimate aspect = *window->project->aspect_estimate;
    ASSERT_TRUE(aspect.sigma);
    // 2 m over 200 pixels. The reference is horizontal, so an error in the aspect ratio affects
    // vertical lengths and leaves horizontal ones alone.
    calibrate(2.0, 100, 100, 300, 100);  // horizontal: 100 px/m

    // Along the reference: nothing to carry. Across it: the whole relative
    // uncertainty of the ratio.
    const Project& p = *window->project;
    EXPECT_NEAR(*p.distance_sigma_m({Num(0), Num(50)}, {Num(400), Num(50)}), 0.0, 1e-12);
    const double across = *p.distance_sigma_m({Num(50), Num(0)}, {Num(50), Num(300)});
    // 300 pixels at 100 px/m are 3 m, and the relative uncertainty of the ratio scales with that
    // length. With the 1.159 ± 0.009 of these corners this is 3 × 0.009 / 1.159, about 0.023 m.
    EXPECT_NEAR(across, 3.0 * *aspect.sigma / aspect.ratio, 1e-12);

    window->act_measure->trigger();
    click_image(window->rectified_viewport, 50, 0);
    click_image(window->rectified_viewport, 50, 300);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Abstand: 3.000 ± %1 m (300.0 cm).")
                                        .arg(QString::fromStdString(fixed(across, 3)))))
        << status().toStdString();

    // An anisotropic calibration cancels the aspect error: no ± any more.
    dialogs->dialog_answers.push_back([](QDialog& dialog) {
        fill_reference_dialog(dialog, 2.0, 1.0, QStringLiteral("anisotropic"));
        return int(QDialog::Accepted);
    });
    window->act_calibrate->trigger();
    click_image(window->rectified_viewport, 50, 100);
    click_image(window->rectified_viewport, 50, 200);
    // The result is empty here and not 0.0, unlike the horizontal distance above, where an
    // uncertainty exists and happens to be zero.
    EXPECT_FALSE(window->project->distance_sigma_m({Num(50), Num(0)}, {Num(50), Num(300)}));
}

TEST_F(WindowShape, AMovedProjectWithoutItsPhotoStillShowsTheKnownRatio)
{
    open_photo(1000, 800);
    click_corners(*window, kWorkedExample);
    // Sets the size directly and rectifies again, without going through the dialog.
    window->project->known_size_m = std::array<double, 2>{4.5, 3.0};
    ASSERT_TRUE(window->_rectify_with_known_size());
    ASSERT_TRUE(window->project->save(dir.filePath("house_rectified.png").toStdString()).ok());

    // The project moves to another folder; the photograph stays behind and is then deleted.
    ASSERT_TRUE(QDir(dir.path()).mkdir("umgezogen"));
    // The image and its JSON file move together. The target folder has to exist already, since a
    // rename does not create it.
    for (const char* name : {"house_rectified.png", "house_rectified.json"})
        ASSERT_TRUE(QFile::rename(dir.filePath(name), dir.filePath(QStringLiteral("umgezogen/") + name)));
    ASSERT_TRUE(QFile::remove(dir.filePath("house.png")));
    // Earlier messages are dropped, so the count below covers the loading alone.
    dialogs->boxes.clear();
    ASSERT_TRUE(window->_load_project(dir.filePath("umgezogen/house_rectified.json")));
    ASSERT_TRUE(window->project->source_image.empty());
    ASSERT_TRUE(window->project->has_active_image());
    ASSERT_EQ(dialogs->boxes.size(), 1u);  // the missing photograph is reported
    // There is no photograph left to estimate from, so the ratio has to come from the known size
    // stored with the project: 4.5 / 3 = 1.50.
    EXPECT_EQ(window->properties_panel->aspect_label()->text(), QStringLiteral("1.50\n(aus bekannten Maßen)"));
}
