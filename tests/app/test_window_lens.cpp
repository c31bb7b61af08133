// The "Linien begradigen" mode and switching the lens correction, driven
// through the window with real mouse and key events, on a photograph whose
// straight edges a lens with known k1 has bent.

#include <QAction>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>

#include "core/io/json_writer.h"
#include "core/lens/lens_correction.h"
#include "support/window_fixture.h"
#include "tools/lens_lines_tool.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

// Both the opened photographs and the lens in photographed() are built for this size, so the
// synthetic clicks fit only a photograph of 800×600.
const cv::Size kPhoto(800, 600);
// The fit has to find this value again from clicks rounded to whole pixels, so the tests compare
// k1 with a tolerance and not exactly.
constexpr double kTrueK = -0.2;

class WindowLens : public WindowTest {
protected:
    // Asks the tool set and not window->tool(), so the lines can also be read after the mode has
    // been left, as the test of straight lines does after Escape. The cast is unchecked and relies
    // on the LensLines entry being a LensLinesTool.
    const std::vector<PointList>& lens_lines() const
    {
        return static_cast<const LensLinesTool&>(window->tools().get(ToolKind::LensLines)).lines();
    }

    // Where a point of the undistorted scene shows in the photograph.
    static Point photographed(double x, double y)
    {
        // Built once, on the first call, and shared by all later calls.
        static const LensCorrection truth = LensCorrection::division(kPhoto, kTrueK);
        // The offset turns a scene point into the coordinates that distort() expects. The result
        // is dereferenced without a check, so callers must pass points that the lens can map.
        const cv::Point2d p = *truth.distort(cv::Point2d(x, y) + truth.offset);
        // Clicks land on whole pixels, so the point is rounded to the nearest one. That moves it
        // by at most half a pixel along each axis.
        return {Num(static_cast<int>(std::lround(p.x))), Num(static_cast<int>(std::lround(p.y)))};
    }

    // A straight scene line from (x1, y1) to (x2, y2), as `n` clicks in the photograph.
    static PointList bent_line(double x1, double y1, double x2, double y2, int n = 6)
    {
        PointList line;
        for (int i = 0; i < n; ++i) {
            // Runs from 0 to 1 with both ends included, so n must be at least 2 or the division is
            // by zero. With n = 6 the top edge from x = 60 to 740 is sampled at 60, 196, 332, 468,
            // 604 and 740.
            const double t = static_cast<double>(i) / (n - 1);
            line.push_back(photographed(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t));
        }
        return line;
    }

    // The four edges of a scene rectangle near the photograph's border.
    static std::vector<PointList> edges()
    {
        // The edges run round the rectangle, each starting at the scene point where the one before
        // ended. The first test clicks them by index, with the top edge as number 0.
        return {bent_line(60, 50, 740, 50), bent_line(740, 50, 740, 550), bent_line(740, 550, 60, 550),
                bent_line(60, 550, 60, 50)};
    }

    // The cast cuts fractions off. The points from photographed() are whole already, so they reach
    // the view unchanged.
    void click_source(const Point& p) { click_image(window->source_viewport, int(p.x), int(p.y)); }

    void click_lines(const std::vector<PointList>& lines)
    {
        for (const PointList& line : lines) {
            for (const Point& p : line)
                click_source(p);
            // Ends the current line and keeps it. The fit is not started here: it takes one more
            // Return with no points pending, which the tests send themselves.
            key(Qt::Key_Return);
        }
    }

    // Needs the corners mode to be active. The fourth click starts the rectification, with no key
    // to confirm it.
    void rectify_at(const PointList& corners)
    {
        for (const Point& p : corners)
            click_source(p);
        // A failed ASSERT in a helper returns from the helper only, so the calling test would
        // still run on.
        ASSERT_FALSE(window->project->rectified_full.empty());
    }

    static PointList scene_corners()
    {
        // Ordered top left, top right, bottom right, bottom left, as the corners mode asks for
        // them. The values are pixels of the uncorrected photograph; convert_points() takes them
        // to the corrected one.
        return {photographed(200, 150), photographed(650, 120), photographed(680, 480), photographed(170, 500)};
    }
};

}  // namespace

// Takes a project that is already rectified and calibrated through the fit and back again, so that
// the corners, the matrix and the scale all have something to carry over.
TEST_F(WindowLens, StraighteningFromLinesCorrectsPhotoCornersAndWork)
{
    open_photo(kPhoto.width, kPhoto.height);
    rectify_at(scene_corners());
    calibrate(4.0, 100, 100, 400, 100);
    ASSERT_TRUE(window->project->is_calibrated());
    const double ppm_before = window->project->pixels_per_meter;
    // Cleared here so that the check for is_modified further down can be met only by what happens
    // after this point.
    window->project->is_modified = false;

    window->act_straighten_lines->trigger();
    EXPECT_EQ(window->tool_kind(), ToolKind::LensLines);

    // Return on two points does not end the line; Ctrl+Z takes back the last point.
    const std::vector<PointList> lines = edges();
    click_source(lines[0][0]);
    click_source(lines[0][1]);
    key(Qt::Key_Return);
    EXPECT_EQ(status(), QStringLiteral("Eine Linie braucht mindestens 3 Punkte (bisher 2)."));
    key(Qt::Key_Z, Qt::ControlModifier);
    // One point is left after one undo, which also shows that the refused Return had kept both.
    EXPECT_EQ(window->tool().pending_points().size(), 1u);
    // Takes back the other point too. Otherwise it would become an extra first point of the line
    // clicked next.
    key(Qt::Key_Z, Qt::ControlModifier);

    // One line is not enough to fit.
    click_lines({lines[0]});
    // click_lines() has already ended the line, so this Return finds nothing pending and asks for
    // the fit, which is refused with one line of the two it needs.
    key(Qt::Key_Return);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Mindestens 2 Linien nötig (bisher 1)")));
    EXPECT_FALSE(window->project->lens_correction);

    // The lines are shown dashed while the mode lasts.
    click_lines({lines[1], lines[2], lines[3]});
    // The first line outlived the refused fit, so three more make four.
    EXPECT_EQ(lens_lines().size(), 4u);
    const auto& shown = window->source_viewport->lines();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const OverlayLine& l) { return l.dashed; }));

    key(Qt::Key_Return);
    ASSERT_TRUE(window->project->lens_correction);
    // A reference into the project, valid only while this correction is in place. It must not be
    // used after the removal below.
    const LensCorrection& lens = *window->project->lens_correction;
    EXPECT_EQ(lens.model, LENS_MODEL_DIVISION);
    // The tolerance is 0.05 × 0.2 = 0.01, so k1 may lie between −0.21 and −0.19.
    EXPECT_NEAR(lens.k1, kTrueK, 0.05 * std::abs(kTrueK));
    EXPECT_EQ(lens.lines.size(), 4u);
    // Stricter than the tolerance above, since a value written as −0.19… would not match. The
    // minus is the typographic sign, not the hyphen of the keyboard.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Objektiv korrigiert: k1 = −0.2")));
    EXPECT_TRUE(status().contains(QStringLiteral(", Restabweichung ")));
    EXPECT_TRUE(dialogs->boxes.empty());

    // The source view shows the corrected photograph; corners are in its pixels.
    EXPECT_EQ(window->source_viewport->image_width(), lens.corrected_size.width);
    EXPECT_EQ(window->source_viewport->image_height(), lens.corrected_size.height);
    // The null pointer stands for the photograph without a correction, so this converts from its
    // own pixels to those of the corrected image.
    const PointList expected = convert_points(scene_corners(), nullptr, &lens);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(window->project->corners[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(window->project->corners[i].y, expected[i].y);
    }
    // Rectified anew from the corrected corners; the calibration followed.
    EXPECT_EQ(*window->project->transform_matrix,
              *photo_homography(kPhoto, window->project->lens_correction, window->project->corners));
    EXPECT_NE(window->project->pixels_per_meter, ppm_before);
    // The reference length stays the same while its end points move with the new rectification, so
    // the scale has to be their new distance divided by that length.
    EXPECT_NEAR(distance(window->project->reference_points[0], window->project->reference_points[1]) /
                    window->project->reference_length_m,
                window->project->pixels_per_meter, 1e-9);
    EXPECT_TRUE(window->project->is_modified);
    EXPECT_NE(window->tool_kind(), ToolKind::LensLines);
    EXPECT_TRUE(window->act_remove_lens_correction->isEnabled());

    // Removing the correction returns to the photograph's own pixels.
    window->act_remove_lens_correction->trigger();
    EXPECT_FALSE(window->project->lens_correction);
    EXPECT_EQ(window->source_viewport->image_width(), kPhoto.width);
    const PointList back = scene_corners();
    for (std::size_t i = 0; i < 4; ++i) {
        // The corners have gone through the conversion and back in floating point, so they are
        // compared with a small tolerance and not bit for bit.
        EXPECT_NEAR(window->project->corners[i].x, back[i].x, 1e-6);
        EXPECT_NEAR(window->project->corners[i].y, back[i].y, 1e-6);
    }
    EXPECT_EQ(status(), QStringLiteral("Objektivkorrektur entfernt."));
}

// Compares the whole project as saved text, so a single undo has to bring back the corners and the
// calibration along with the correction itself.
TEST_F(WindowLens, ApplyingAndRemovingTheCorrectionAreUndoneAsOneStepEach)
{
    open_photo(kPhoto.width, kPhoto.height);
    rectify_at(scene_corners());
    calibrate(4.0, 100, 100, 400, 100);
    // Reads the project anew at each call. The path is the same each time, so two results can
    // differ only through the project.
    const auto saved = [&] { return write_json(window->project->_project_dict("/p/house_rectified.png")); };
    const std::string plain = saved();

    window->act_straighten_lines->trigger();
    click_lines(edges());
    key(Qt::Key_Return);
    ASSERT_TRUE(window->project->lens_correction);
    const std::string corrected = saved();
    const int corrected_width = window->source_viewport->image_width();
    EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig: Objektivkorrektur"));

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(saved(), plain);
    EXPECT_EQ(window->source_viewport->image_width(), kPhoto.width);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(saved(), corrected);
    EXPECT_EQ(window->source_viewport->image_width(), corrected_width);

    window->act_remove_lens_correction->trigger();
    EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig: Objektivkorrektur entfernen"));
    key(Qt::Key_Z, Qt::ControlModifier);
    // Undoing the removal must give the same text as before it, so a correction that came back
    // with one digit changed would fail here.
    EXPECT_EQ(saved(), corrected);
    EXPECT_EQ(window->source_viewport->image_width(), corrected_width);
}

TEST_F(WindowLens, LinesThatAreStraightAlreadyAreRefused)
{
    open_photo(kPhoto.width, kPhoto.height);
    window->act_straighten_lines->trigger();
    PointList a, b;
    for (int i = 0; i < 5; ++i) {
        // Line a runs along y = 40 with x from 50 to 650 and line b along x = 30 with y from 60 to
        // 540, so all points lie inside the photograph.
        a.push_back({Num(50 + 150 * i), Num(40)});
        b.push_back({Num(30), Num(60 + 120 * i)});
    }
    // Two lines are enough to start the fit, so the refusal comes from their shape and not from
    // their number.
    click_lines({a, b});
    key(Qt::Key_Return);
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].title, QStringLiteral("Warnung"));
    EXPECT_TRUE(dialogs->boxes[0].text.contains(QStringLiteral("Keine Korrektur angewendet.")));
    EXPECT_FALSE(window->project->lens_correction);
    // The refusal does not end the mode, so the user can go on from there.
    EXPECT_EQ(window->tool_kind(), ToolKind::LensLines);

    // Escape leaves the mode; without a rectification the corners come next.
    key(Qt::Key_Escape);
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);
    EXPECT_TRUE(lens_lines().empty());
}

TEST_F(WindowLens, CorrectionBeforeTheCornersAndReopenedProject)
{
    open_photo(kPhoto.width, kPhoto.height);
    window->act_straighten_lines->trigger();
    click_lines(edges());
    key(Qt::Key_Return);
    ASSERT_TRUE(window->project->lens_correction);
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);

    // Corners are now clicked in the corrected photograph.
    const LensCorrection lens = *window->project->lens_correction;
    PointList corners;
    for (const Point& p : convert_points(scene_corners(), nullptr, &lens))
        corners.push_back({Num(static_cast<int>(std::lround(p.x))), Num(static_cast<int>(std::lround(p.y)))});
    rectify_at(corners);
    const cv::Matx33d h = *window->project->transform_matrix;
    // cv::Mat shares its pixels when it is copied. The clone keeps an image of its own for the
    // comparison after the project is gone.
    const cv::Mat rectified = window->project->rectified_full.clone();

    const QString out = dir.filePath(QStringLiteral("house_rectified.png"));
    ASSERT_TRUE(window->_write_project(out));
    // Drops the project, so that what is compared afterwards has to come from the files.
    window->project.reset();
    ASSERT_TRUE(window->_load_project(dir.filePath(QStringLiteral("house_rectified.json"))));
    ASSERT_TRUE(window->project->lens_correction);
    // Exact equality: k1 must pass through the JSON text without being rounded.
    EXPECT_EQ(window->project->lens_correction->k1, lens.k1);
    EXPECT_EQ(*window->project->transform_matrix, h);  // bit for bit
    EXPECT_EQ(window->source_viewport->image_width(), lens.corrected_size.width);
    // Rectifying again from the reopened project gives the same image.
    const auto again = rectify_photo(window->project->source_image, window->project->lens_correction,
                                     window->project->corners);
    ASSERT_TRUE(again);
    // The infinity norm is the largest difference of any one value, so zero means that the two
    // images agree in each pixel and channel.
    EXPECT_EQ(cv::norm(again->image, rectified, cv::NORM_INF), 0.0);
}

TEST_F(WindowLens, LensProfileFromTheTagsIsOfferedAndApplied)
{
    // A photograph without tags offers no profile.
    open_photo(kPhoto.width, kPhoto.height);
    EXPECT_FALSE(window->act_lens_profile->isVisible());

    const QString path = dir.filePath(QStringLiteral("tagged.jpg"));
    cv::imwrite(path.toStdString(), make_photo(kPhoto.width, kPhoto.height));
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS 5D Mark II";
    exif["Exif.Photo.LensModel"] = "Canon EF 24-105mm f/4L IS USM";
    // A rational number, 24 divided by 1, which appears as 24 mm in the text of the action.
    exif["Exif.Photo.FocalLength"] = "24/1";
    image->setExifData(exif);
    // setExifData() changes only the image object in memory. The tags reach the file here, so this
    // must come before load_file().
    image->writeMetadata();
    window->load_file(path);

    EXPECT_TRUE(window->act_lens_profile->isVisible());
    EXPECT_EQ(window->act_lens_profile->text(),
              QStringLiteral("Objektivprofil anwenden: Canon EOS 5D Mark II / Canon EF 24-105mm f/4L IS USM @ 24 mm"));
    EXPECT_FALSE(window->project->lens_correction);  // never applied silently

    // Corners clicked before the profile is applied move with the photograph.
    click_source({Num(100), Num(80)});
    window->act_lens_profile->trigger();
    ASSERT_TRUE(window->project->lens_correction);
    EXPECT_EQ(window->project->lens_correction->model, LENS_MODEL_PROFILE);
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);
    // The click was made in the uncorrected photograph. The point must still be pending after the
    // correction, but at its new place.
    ASSERT_EQ(window->tool().pending_points().size(), 1u);
    const cv::Point2d moved = window->project->lens_correction->undistort({100, 80});
    EXPECT_DOUBLE_EQ(window->tool().pending_points()[0].x, moved.x);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Objektivprofil angewendet: Canon EOS 5D Mark II")));
}
