// Cropping the rectified image and dragging the source corners, driven
// through the window with real mouse and key events.

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "core/drawing/elements.h"
#include "core/io/json_writer.h"
#include "core/geometry/rectification.h"
#include "dialogs/measurement_dialog.h"
#include "panels/properties_panel.h"
#include "support/window_fixture.h"
#include "tools/adjust_corners_tool.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

// Crops on the rectified view and drags corners on the source view, then checks that calibration,
// measurements and drawing stay on the same features. Each test begins with an opened and
// rectified image.
class WindowCrop : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        open_and_rectify();
    }

    void click(int x, int y) { click_image(window->rectified_viewport, x, y); }

    // Return applies the crop; the clicks alone only choose it. The corners are given on the full
    // rectified image, because starting the tool brings that image back if a cut is showing.
    void crop(int x1, int y1, int x2, int y2)
    {
        window->act_crop->trigger();
        click(x1, y1);
        click(x2, y2);
        key(Qt::Key_Return);
    }

    void measure(int x1, int y1, int x2, int y2)
    {
        window->act_measure->trigger();
        click(x1, y1);
        click(x2, y2);
        // Queued before Return because that key opens the label dialog.
        dialogs->dialog_answers.push_back([](QDialog& dialog) {
            fill_measurement_dialog(dialog, QStringLiteral("Breite"));
            return int(QDialog::Accepted);
        });
        key(Qt::Key_Return);
    }

    // Returns the element itself, taken from the end of the list where the newest one stands, so a
    // test can watch its coordinates change. The result is null if the last element is not a line.
    std::shared_ptr<LineElement> draw_line(int x1, int y1, int x2, int y2)
    {
        window->act_draw_line->trigger();
        click(x1, y1);
        click(x2, y2);
        return std::dynamic_pointer_cast<LineElement>(window->project->drawing.elements.back());
    }

    // Drags a source corner from one pixel to another and lets go.
    void drag_corner(int from_x, int from_y, int to_x, int to_y)
    {
        // The press has to hit the corner where it stands now, so a second drag of the same corner
        // starts at the target of the first. The new rectification is computed on release.
        press_image(window->source_viewport, from_x, from_y);
        move_image(window->source_viewport, to_x, to_y, Qt::LeftButton);
        release_image(window->source_viewport, to_x, to_y);
    }

    // Returns a copy, so a test can keep the old matrix and compare after a drag. It needs a
    // rectified project, which SetUp provides.
    cv::Matx33d homography() const { return *window->project->transform_matrix; }
    QSize shown_size() const
    {
        return QSize(window->rectified_viewport->image_width(), window->rectified_viewport->image_height());
    }
};

// Where a point of the old active frame lies after a re-rectification: back
// to the photograph through the old homography, forward through the new one.
Point follow_feature(const Point& p, const cv::Matx33d& m_old, const cv::Matx33d& m_new, Point old_offset = {0, 0},
                     Point new_offset = {0, 0})
{
    // Adding the offset of the old cut takes the point to the full image: (20, 30) on a cut at
    // (100, 50) is (120, 80).
    const Point in_full{p.x + old_offset.x, p.y + old_offset.y};
    const Point source = transform_points({in_full}, m_old.inv())[0];
    const Point moved = transform_points({source}, m_new)[0];
    // Subtracting the offset of the new cut brings the point into the frame that is active after
    // the drag. Without a crop both offsets are zero.
    return Point{moved.x - new_offset.x, moved.y - new_offset.y};
}

// Allows 1e-6 px because the expected point goes through an inverted matrix and back, which does
// not give bit-exact numbers. The text names the failing item.
void expect_near(const Point& actual, const Point& expected, const char* what)
{
    EXPECT_NEAR(double(actual.x), double(expected.x), 1e-6) << what;
    EXPECT_NEAR(double(actual.y), double(expected.y), 1e-6) << what;
}

}  // namespace

TEST_F(WindowCrop, CornersInAnyOrderCutTheSortedRectangle)
{
    // Cleared after the set-up so that the later checks separate picking corners, which changes
    // nothing, from applying them, which does.
    window->project->is_modified = false;
    window->act_crop->trigger();
    EXPECT_EQ(window->tool_kind(), ToolKind::Crop);
    EXPECT_EQ(status(), QStringLiteral("ZUSCHNEIDEN: Klicke oben-links, dann unten-rechts."));

    click(300, 200);
    EXPECT_EQ(status(), QStringLiteral("Zuschneiden oben-links: (300, 200). Klicke unten-rechts."));
    click(100, 50);
    EXPECT_EQ(status(), QStringLiteral("Zuschneiden unten-rechts: (100, 50). Enter zum Anwenden, Esc zum Abbrechen."));
    const auto& points = window->rectified_viewport->points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].label, QStringLiteral("C2"));
    ASSERT_EQ(window->rectified_viewport->rects().size(), 1u);
    const OverlayRect& frame = window->rectified_viewport->rects()[0];
    // The clicks came as (300, 200) and then (100, 50); the frame holds the smaller x and y first,
    // as left, top, right, bottom.
    EXPECT_EQ(std::vector<double>({frame.x1, frame.y1, frame.x2, frame.y2}), std::vector<double>({100, 50, 300, 200}));
    EXPECT_FALSE(window->project->is_modified);

    key(Qt::Key_Return);
    const Project& p = *window->project;
    ASSERT_TRUE(p.crop_rect.has_value());
    EXPECT_EQ(std::vector<double>(p.crop_rect->begin(), p.crop_rect->end()), std::vector<double>({100, 50, 300, 200}));
    ASSERT_TRUE(p.is_cropped());
    // 300 - 100 = 200 px wide and 200 - 50 = 150 px high.
    EXPECT_EQ(p.rectified_cropped.size(), cv::Size(200, 150));
    // The largest difference between the two images is 0, so the cut is a pixel-exact part of the
    // full image. cv::Rect takes width and height, not the second corner.
    EXPECT_EQ(cv::norm(p.rectified_cropped, p.rectified_full(cv::Rect(100, 50, 200, 150)), cv::NORM_INF), 0.0);
    EXPECT_TRUE(p.is_modified);
    EXPECT_EQ(shown_size(), QSize(200, 150));
    EXPECT_NE(window->tool_kind(), ToolKind::Crop);
    EXPECT_EQ(status(), QStringLiteral("Zugeschnitten: 200×150 px."));
    EXPECT_TRUE(window->rectified_viewport->rects().empty());
}

TEST_F(WindowCrop, TooSmallKeepsTheCornersAndALaterClickMovesTheSecond)
{
    window->act_crop->trigger();
    click(100, 50);
    // The height of 150 px is ample, so one side that is too short is enough to refuse the crop.
    click(109, 200);  // 9 px wide
    key(Qt::Key_Return);
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs->boxes[0].text, QStringLiteral("Zuschnitt zu klein."));
    EXPECT_EQ(window->tool_kind(), ToolKind::Crop);
    // A refused crop keeps both corners and the mode, so one more click can correct it.
    EXPECT_EQ(window->tool().pending_points().size(), 2u);
    EXPECT_FALSE(window->project->is_cropped());

    // A third click moves the second corner and keeps the first at (100, 50). Measuring behaves
    // differently: there a third click starts a new pair.
    click(150, 210);  // replaces the second corner
    ASSERT_EQ(window->tool().pending_points().size(), 2u);
    EXPECT_EQ(double(window->tool().pending_points()[0].x), 100.0);
    key(Qt::Key_Return);
    ASSERT_TRUE(window->project->crop_rect.has_value());
    EXPECT_EQ(std::vector<double>(window->project->crop_rect->begin(), window->project->crop_rect->end()),
              std::vector<double>({100, 50, 150, 210}));
}

TEST_F(WindowCrop, ApplyingCarriesCalibrationMeasurementsAndDrawing)
{
    // The two lengths are chosen so that both axes come to the same number: 400 px / 2 m and 300
    // px / 1.5 m are both 200 px/m.
    dialogs->dialog_answers.push_back([](QDialog& dialog) {
        fill_reference_dialog(dialog, 2.0, 1.5, QStringLiteral("anisotropic"));
        return int(QDialog::Accepted);
    });
    window->act_calibrate->trigger();
    click(100, 100);
    click(500, 100);
    click(100, 100);
    click(100, 400);
    ASSERT_TRUE(window->project->is_anisotropic());
    measure(150, 120, 350, 120);
    // A copy, not a reference, because the crop changes the stored measurement and the old
    // distances are needed for comparison.
    const Measurement before = window->project->measurements[0];
    const auto line = draw_line(60, 70, 200, 300);
    ASSERT_EQ(grid(window->rectified_viewport), std::make_pair(200.0, 200.0));

    crop(50, 60, 600, 500);
    EXPECT_TRUE(dialogs->boxes.empty());  // nothing to confirm: nothing is lost
    const Project& p = *window->project;
    ASSERT_TRUE(p.is_cropped());
    // A crop is a translation: the scale stays, every point moves by the offset.
    EXPECT_EQ(p.calibration_mode, "anisotropic");
    EXPECT_EQ(p.pixels_per_meter, 200.0);
    EXPECT_EQ(p.pixels_per_meter_v, 200.0);
    // The crop starts at (50, 60), so (100, 100) becomes (50, 40) and (500, 100) becomes (450,
    // 40).
    EXPECT_TRUE(same_points(p.reference_points, {{50, 40}, {450, 40}}));
    EXPECT_TRUE(same_points(p.reference_points_v, {{50, 40}, {50, 340}}));
    EXPECT_EQ(grid(window->rectified_viewport), std::make_pair(200.0, 200.0));
    EXPECT_TRUE(window->act_measure->isEnabled());

    ASSERT_EQ(p.measurements.size(), 1u);
    const Measurement& m = p.measurements[0];
    EXPECT_TRUE(same_points(m.points, {{100, 60}, {300, 60}}));
    EXPECT_TRUE(m.points[0].x.is_integer());
    // Compared for exact equality: moving both ends by the same whole pixels leaves the distance
    // untouched, so there is no rounding to allow for.
    EXPECT_EQ(m.dist_px, before.dist_px);
    EXPECT_EQ(m.dist_m, before.dist_m);

    ASSERT_EQ(p.drawing.elements.size(), 1u);
    // Read through the pointer taken before the crop, so the crop has to move the existing
    // element: (60, 70) goes to (10, 10) and (200, 300) to (150, 240).
    EXPECT_EQ(std::vector<double>({line->x1, line->y1, line->x2, line->y2}), std::vector<double>({10, 10, 150, 240}));
    EXPECT_TRUE(line->x1.is_integer());
    EXPECT_EQ(window->rectified_viewport->drawing_elements().size(), 1u);
}

TEST_F(WindowCrop, StartingAsksNothingAndLeavingUnappliedBringsTheEarlierCutBack)
{
    crop(100, 50, 500, 400);
    // These clicks are in pixels of the 400 × 350 cut. 200 px over 2 m give 100 px/m, and the 100
    // px measured next are 1 m.
    calibrate(2.0, 10, 20, 210, 20);  // on the cut
    measure(0, 0, 100, 0);
    const auto line = draw_line(10, 10, 100, 100);
    // From here on the flag shows whether merely entering and leaving the crop mode counts as a
    // change.
    window->project->is_modified = false;

    window->act_crop->trigger();
    EXPECT_TRUE(dialogs->boxes.empty());
    const Project& p = *window->project;
    EXPECT_EQ(window->tool_kind(), ToolKind::Crop);
    // While a new cut is being picked, the project really is uncropped and the full image shows.
    // The earlier cut has to be remembered elsewhere until the mode ends.
    EXPECT_FALSE(p.is_cropped());
    EXPECT_FALSE(p.crop_rect.has_value());
    EXPECT_EQ(shown_size(), QSize(799, 598));
    EXPECT_FALSE(p.is_modified);
    EXPECT_EQ(window->properties_panel->rectified_label()->text(), QStringLiteral("799 × 598 px"));
    // The work is shown on the full image: moved by the old crop offset, same scale.
    EXPECT_TRUE(same_points(p.reference_points, {{110, 70}, {310, 70}}));
    EXPECT_EQ(p.pixels_per_meter, 100.0);
    EXPECT_TRUE(same_points(p.measurements[0].points, {{100, 50}, {200, 50}}));
    EXPECT_EQ(p.measurements[0].dist_m, 1.0);
    EXPECT_EQ(std::vector<double>({line->x1, line->y1}), std::vector<double>({110, 60}));

    // Escape (also after a second C) puts the earlier cut back with the work on it.
    window->act_crop->trigger();
    // The second start found the project already uncropped. It must not replace the remembered cut
    // with that state, or Escape would have nothing to bring back.
    key(Qt::Key_Escape);
    EXPECT_EQ(window->tool_kind(), ToolKind::Line);  // the tool pressed before the crop
    EXPECT_EQ(status(), QStringLiteral("Abgebrochen."));
    ASSERT_TRUE(p.crop_rect.has_value());
    EXPECT_EQ(std::vector<double>(p.crop_rect->begin(), p.crop_rect->end()), std::vector<double>({100, 50, 500, 400}));
    EXPECT_EQ(shown_size(), QSize(400, 350));
    EXPECT_EQ(window->properties_panel->rectified_label()->text(), QStringLiteral("400 × 350 px (zugeschnitten)"));
    EXPECT_TRUE(same_points(p.reference_points, {{10, 20}, {210, 20}}));
    // Adding and then subtracting the offset has to return integer coordinates as integers, not as
    // floating-point numbers of equal value.
    EXPECT_TRUE(p.reference_points[0].x.is_integer());
    EXPECT_TRUE(same_points(p.measurements[0].points, {{0, 0}, {100, 0}}));
    EXPECT_EQ(std::vector<double>({line->x1, line->y1}), std::vector<double>({10, 10}));
    EXPECT_TRUE(line->x1.is_integer());
    EXPECT_FALSE(p.is_modified);

    // Any other way out of the crop mode does the same.
    window->act_crop->trigger();
    // Choosing another tool leaves the crop without Escape, so putting the cut back must belong to
    // leaving the mode and not to the key.
    window->act_draw_rect->trigger();
    EXPECT_EQ(window->tool_kind(), ToolKind::Rectangle);
    EXPECT_TRUE(p.is_cropped());
    EXPECT_TRUE(same_points(p.reference_points, {{10, 20}, {210, 20}}));

    // A save while picking writes the project as it stands: with its cut.
    window->act_crop->trigger();
    // Saving in the middle of picking has to restore the cut first. Otherwise the full 799 × 598
    // image would be written instead of the 400 × 350 cut.
    ASSERT_TRUE(window->save_project());
    EXPECT_TRUE(p.is_cropped());
    EXPECT_EQ(cv::imread(window->output_path->toStdString()).size(), cv::Size(400, 350));
}

TEST_F(WindowCrop, CornerDragKeepsAllWorkOnTheSameFeatures)
{
    calibrate(2.0, 100, 100, 500, 100);
    measure(150, 150, 350, 250);
    // Keeps the id and not the pointer, so that the element is looked up in the drawing after the
    // drag, whichever object then holds it.
    const std::string line_id = draw_line(200, 100, 300, 200)->id;
    const Project& p = *window->project;
    // Copies of the points before the drag. References into the project would follow the change
    // and leave nothing to compare with.
    const PointList refs = p.reference_points;
    const PointList measured = p.measurements[0].points;
    const cv::Matx33d m_old = homography();
    window->project->is_modified = false;

    window->act_adjust_corners->trigger();
    EXPECT_EQ(window->tool_kind(), ToolKind::AdjustCorners);
    EXPECT_EQ(status(), QStringLiteral("ECKEN ANPASSEN: Ziehe einen Eckpunkt zum Verschieben. Esc zum Abbrechen."));
    EXPECT_TRUE(window->source_viewport->highlight_points());

    // The corner at (500, 300) is the third one: index 2 in the corner list, number 3 in the
    // status text.
    press_image(window->source_viewport, 500, 300);
    EXPECT_EQ(status(), QStringLiteral("Ecke 3 (3:UR) wird gezogen..."));
    move_image(window->source_viewport, 512, 309, Qt::LeftButton);
    EXPECT_EQ(status(), QStringLiteral("Ecke 3 → (512, 309)"));
    EXPECT_EQ(cv::norm(homography() - m_old), 0.0);  // nothing recomputed while dragging
    release_image(window->source_viewport, 512, 309);

    const cv::Matx33d m_new = homography();
    // Stops the test if the matrix has not changed, because the feature checks below would then
    // pass without showing anything.
    ASSERT_GT(cv::norm(m_new - m_old), 1e-6);
    EXPECT_EQ(double(p.corners[2].x), 512.0);
    EXPECT_EQ(window->tool_kind(), ToolKind::AdjustCorners);
    EXPECT_EQ(status(),
              QStringLiteral("ECKEN ANPASSEN: Entzerrung aktualisiert. Ziehe weitere Ecken oder Esc zum Beenden."));
    EXPECT_TRUE(p.is_modified);
    // The corners the tool holds as rectified have to match the project's after a successful drag.
    // The cast relies on the corner tool still being active.
    EXPECT_TRUE(same_points(*static_cast<AdjustCornersTool&>(window->tool()).corners_rectified(), p.corners));
    EXPECT_EQ(shown_size(), QSize(p.rectified_full.cols, p.rectified_full.rows));

    for (int i = 0; i < 2; ++i) {
        expect_near(p.reference_points[i], follow_feature(refs[i], m_old, m_new), "reference point");
        expect_near(p.measurements[0].points[i], follow_feature(measured[i], m_old, m_new), "measurement");
    }
    const auto line = std::dynamic_pointer_cast<LineElement>(p.drawing.get_element(line_id));
    ASSERT_TRUE(line);
    expect_near(Point{line->x1, line->y1}, follow_feature(Point{200, 100}, m_old, m_new), "line start");
    expect_near(Point{line->x2, line->y2}, follow_feature(Point{300, 200}, m_old, m_new), "line end");

    // Same physical reference, so the scale follows its new pixel length.
    EXPECT_EQ(p.reference_length_m, 2.0);
    // The reference still stands for 2 m, but the new perspective changes its length in pixels.
    // The scale is therefore worked out again from the moved points.
    const double ppm = distance(p.reference_points[0], p.reference_points[1]) / 2.0;
    EXPECT_DOUBLE_EQ(p.pixels_per_meter, ppm);
    EXPECT_NE(p.pixels_per_meter, 200.0);
    const Measurement& m = p.measurements[0];
    EXPECT_DOUBLE_EQ(m.dist_px, distance(m.points[0], m.points[1]));
    // The metres come from the new pixel distance and the new scale together; keeping either old
    // value would give a wrong length.
    EXPECT_DOUBLE_EQ(m.dist_m, m.dist_px / ppm);
    EXPECT_DOUBLE_EQ(m.dist_cm, m.dist_m * 100);
    EXPECT_EQ(grid(window->rectified_viewport), std::make_pair(ppm, ppm));
}

// Dragging a corner away and back, again and again, must give back exactly the
// work of the start: no shape, crop or scale may grow from drag to drag.
TEST_F(WindowCrop, CornerDraggedBackGivesBackExactlyTheOriginalWork)
{
    crop(100, 50, 400, 250);
    calibrate(2.0, 20, 20, 220, 20);
    measure(30, 40, 130, 140);
    const std::string layer = window->project->drawing.layers[0]->id;
    // The "L" in the texts is a placeholder. The layer's real id is known only at run time and is
    // put in before the element is built.
    for (const std::string element : {
             R"({"type": "rectangle", "layer_id": "L", "x1": 50, "y1": 50, "x2": 150, "y2": 150})",
             R"({"type": "circle", "layer_id": "L", "cx": 200, "cy": 100, "radius": 40})"}) {
        Json d = Json::parse(element);
        d["layer_id"] = layer;
        window->project->drawing.add_element(DrawingElement::from_dict(d));
    }
    // Writes the whole project as JSON text, so one comparison covers coordinates, crop, scale and
    // measurements down to the last digit.
    const auto work = [&] { return write_json(window->project->_project_dict("x")); };
    const std::string before = work();
    const double ppm = window->project->pixels_per_meter;

    window->act_adjust_corners->trigger();
    // Repeated rounds let small errors add up. The check inside makes sure that each outward drag
    // really changed the work, and the drag back starts where the first one ended.
    for (int i = 0; i < 5; ++i) {
        drag_corner(500, 300, 540, 330);
        ASSERT_NE(work(), before);
        drag_corner(540, 330, 500, 300);
    }
    // Exact text equality on purpose: a tolerance would hide a crop box or shape that grows
    // slightly with each drag.
    EXPECT_EQ(work(), before);
    EXPECT_EQ(window->project->pixels_per_meter, ppm);

    // Work changed between two drags (here from outside the view) is kept
    // and carried, not dropped.
    drag_corner(500, 300, 540, 330);
    // Added straight to the drawing while the corner is away, so a copy of the work taken before
    // the first drag does not contain it. Restoring such a copy on the way back would lose the
    // line.
    window->project->drawing.add_element(std::make_shared<LineElement>("", layer, Num(10), Num(10), Num(60), Num(10)));
    drag_corner(540, 330, 500, 300);
    // The rectangle, the circle and the new line.
    ASSERT_EQ(window->project->drawing.elements.size(), 3u);
    const auto line = std::dynamic_pointer_cast<LineElement>(window->project->drawing.elements.back());
    ASSERT_TRUE(line);
    EXPECT_NE(double(line->x1), 10.0);  // carried with the rest of the work
}

// With the crop (100, 50, 300, 200) and a line (20, 30)-(120, 90) on the cut,
// drags the top-left corner and checks that the cut becomes the box around
// the old cut's mapped corners and the line stays on its features.
namespace {

// Expects that crop and line to be in place already. The old matrix is passed in so that a
// reopened project can be checked against the one from before it was saved.
void expect_cut_follows_corner_drag(MainWindow& window, const cv::Matx33d& m_old)
{
    window.act_adjust_corners->trigger();
    press_image(window.source_viewport, 100, 100);
    move_image(window.source_viewport, 93, 88, Qt::LeftButton);
    release_image(window.source_viewport, 93, 88);
    const Project& p = *window.project;
    const cv::Matx33d m_new = *p.transform_matrix;

    // One combined matrix takes points of the old full image to the photo and on to the new full
    // image. A rectangle generally maps to a slanted quadrilateral, hence the search for its
    // outermost values.
    const PointList mapped = transform_points({{100, 50}, {300, 50}, {300, 200}, {100, 200}}, m_new * m_old.inv());
    // Starting values far outside the image, so the first mapped corner replaces all four.
    double min_x = 1e9, min_y = 1e9, max_x = -1e9, max_y = -1e9;
    for (const Point& q : mapped) {
        min_x = std::min<double>(min_x, q.x), max_x = std::max<double>(max_x, q.x);
        min_y = std::min<double>(min_y, q.y), max_y = std::max<double>(max_y, q.y);
    }
    // The edges are cut to whole pixels and then held inside the new image: a left edge of -3.7
    // becomes -3 and then 0, and a right edge past the last column becomes the image width.
    const std::vector<double> box = {std::max(0.0, std::trunc(min_x)), std::max(0.0, std::trunc(min_y)),
                                      std::min<double>(p.rectified_full.cols, std::trunc(max_x)),
                                      std::min<double>(p.rectified_full.rows, std::trunc(max_y))};
    ASSERT_TRUE(p.crop_rect.has_value());
    EXPECT_EQ(std::vector<double>(p.crop_rect->begin(), p.crop_rect->end()), box);
    const QSize cut(int(box[2] - box[0]), int(box[3] - box[1]));
    EXPECT_EQ(QSize(p.rectified_cropped.cols, p.rectified_cropped.rows), cut);
    EXPECT_EQ(QSize(window.rectified_viewport->image_width(), window.rectified_viewport->image_height()), cut);

    // The line is stored relative to its cut, so the old offset is needed to find its feature and
    // the new one to place it again.
    const Point o{100.0, 50.0};
    const Point n{box[0], box[1]};
    const auto line = std::dynamic_pointer_cast<LineElement>(p.drawing.elements.back());
    ASSERT_TRUE(line);
    expect_near(Point{line->x1, line->y1}, follow_feature(Point{20, 30}, m_old, m_new, o, n), "line start");
    expect_near(Point{line->x2, line->y2}, follow_feature(Point{120, 90}, m_old, m_new, o, n), "line end");
}

}  // namespace

TEST_F(WindowCrop, WithACropTheCutBecomesTheBoxAroundItsMappedCorners)
{
    crop(100, 50, 300, 200);
    draw_line(20, 30, 120, 90);
    // The matrix is read before the call and handed over as a copy, so the drag inside cannot
    // change it.
    expect_cut_follows_corner_drag(*window, homography());
}

// A project saved with a crop reopens without its full rectified image; the
// adjustment rebuilds it and still carries the work through the crop.
TEST_F(WindowCrop, ReopenedCroppedProjectAdjustsThroughItsCrop)
{
    crop(100, 50, 300, 200);
    draw_line(20, 30, 120, 90);
    // Taken before saving and loading, so the check also shows that the reopened project continues
    // from the same rectification.
    const cv::Matx33d m_old = homography();
    ASSERT_TRUE(window->save_project());
    window->load_file(dir.filePath(QStringLiteral("house_rectified.json")));
    ASSERT_TRUE(window->project->is_cropped());
    // The test depends on this: with the full image still present, the rebuilding from the photo
    // would not be exercised.
    ASSERT_TRUE(window->project->rectified_full.empty());
    EXPECT_TRUE(window->act_crop->isEnabled());

    expect_cut_follows_corner_drag(*window, m_old);
}

// Cropping again starts on the full image made anew from the photo, and the
// work stays on its features through both cuts.
TEST_F(WindowCrop, ReopenedCroppedProjectCropsAgain)
{
    crop(100, 50, 300, 200);
    const auto line = draw_line(20, 30, 120, 90);
    ASSERT_TRUE(window->save_project());
    window->load_file(dir.filePath(QStringLiteral("house_rectified.json")));
    ASSERT_TRUE(window->project->rectified_full.empty());
    ASSERT_TRUE(window->act_crop->isEnabled());

    window->act_crop->trigger();
    EXPECT_EQ(window->tool_kind(), ToolKind::Crop);
    // Merely starting the tool has to rebuild the full image, since the new corners are picked on
    // it.
    ASSERT_FALSE(window->project->rectified_full.empty());
    // Starts the crop again while it is already active, then clicks on the full image. The width
    // is 300 - 110 = 190 px.
    crop(110, 60, 300, 200);
    ASSERT_TRUE(window->project->is_cropped());
    EXPECT_EQ(window->project->rectified_cropped.cols, 190);
    // Fetched from the loaded project, because the pointer from before belongs to the drawing that
    // was saved.
    const auto reloaded = std::dynamic_pointer_cast<LineElement>(window->project->drawing.elements.front());
    ASSERT_TRUE(reloaded);
    // First cut at (100, 50), now at (110, 60): the line moves by (-10, -10).
    EXPECT_EQ(double(reloaded->x1), 10.0);
    EXPECT_EQ(double(reloaded->y1), 20.0);
}

// Without the photo there is no full image to pick a new cut on: the reason is shown.
TEST_F(WindowCrop, CroppedProjectWithoutItsPhotoSaysWhyItCannotCropAgain)
{
    crop(100, 50, 300, 200);
    // Both images are emptied, because either one would do: the full image can be cropped
    // directly, and the photo allows it to be made again.
    window->project->rectified_full = cv::Mat();
    window->project->source_image = cv::Mat();
    const ToolKind before = window->tool_kind();
    window->act_crop->trigger();
    // The refusal comes before the mode changes, so the user keeps the tool in hand.
    EXPECT_EQ(window->tool_kind(), before);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Neu zuschneiden braucht das Originalfoto"))) << status().toStdString();
}

TEST_F(WindowCrop, FailedRectificationPutsTheCornersBackToTheLastSuccess)
{
    const auto line = draw_line(20, 30, 120, 90);
    window->act_adjust_corners->trigger();
    // A successful drag comes first, so that the last success differs from the original corners
    // and the test can tell which of the two is restored.
    drag_corner(500, 300, 505, 304);
    const PointList after_first = window->project->corners;
    const cv::Matx33d m_first = homography();
    // Cloned because copying a cv::Mat shares its pixels; a plain copy could change together with
    // the project's image.
    const cv::Mat image_first = window->project->rectified_full.clone();
    const double line_x = line->x1;
    window->project->is_modified = false;

    drag_corner(500, 100, 100, 100);  // onto another corner: no rectangle left
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].title, QStringLiteral("Warnung"));
    EXPECT_EQ(dialogs->boxes[0].text, QStringLiteral("Entzerrung fehlgeschlagen. Eckposition wiederhergestellt."));
    // Besides the corners, the matrix, the image, the drawing and the modified flag must be as
    // they were after the first drag, and the tool stays active for another try.
    EXPECT_TRUE(same_points(window->project->corners, after_first));
    EXPECT_EQ(cv::norm(homography() - m_first), 0.0);
    EXPECT_EQ(cv::norm(window->project->rectified_full, image_first, cv::NORM_INF), 0.0);
    EXPECT_EQ(double(line->x1), line_x);
    EXPECT_FALSE(window->project->is_modified);
    EXPECT_EQ(window->tool_kind(), ToolKind::AdjustCorners);
    const auto& shown = window->source_viewport->points();
    ASSERT_EQ(shown.size(), 4u);
    // The source view shows the second corner at its old place again, not where it was dropped.
    EXPECT_EQ(shown[1].x, 500.0);
}

TEST_F(WindowCrop, EscapeDuringADragRestoresAndTheLaterReleaseDoesNothing)
{
    window->act_adjust_corners->trigger();
    drag_corner(500, 300, 505, 304);
    const PointList after_first = window->project->corners;
    const cv::Matx33d m_first = homography();

    press_image(window->source_viewport, 100, 100);
    move_image(window->source_viewport, 120, 130, Qt::LeftButton);
    // The project's corner follows the mouse before the release, so leaving in the middle of a
    // drag has to put it back actively.
    EXPECT_EQ(double(window->project->corners[0].x), 120.0);
    key(Qt::Key_Escape);
    EXPECT_EQ(window->tool_kind(), ToolKind::Select);  // the tool pressed before
    // The released drag stays applied, and the text says so.
    EXPECT_EQ(status(), QStringLiteral("Eckenanpassung beendet: die gezogene Ecke ist zurückgesetzt, "
                                       "die zuvor verschobenen Ecken bleiben übernommen."));
    EXPECT_FALSE(window->source_viewport->highlight_points());
    EXPECT_TRUE(same_points(window->project->corners, after_first));

    // The button comes up after the tool has already ended. This late release must neither move
    // the corner nor start a rectification.
    release_image(window->source_viewport, 120, 130);
    EXPECT_TRUE(same_points(window->project->corners, after_first));
    EXPECT_EQ(cv::norm(homography() - m_first), 0.0);
    EXPECT_EQ(window->source_viewport->points()[0].x, 100.0);
}

TEST_F(WindowCrop, EscapeAfterReleasedDragsSaysTheyStay)
{
    window->act_adjust_corners->trigger();
    drag_corner(500, 300, 505, 304);
    const PointList moved = window->project->corners;
    // With no drag under way there is nothing to put back, so the text speaks only of the corners
    // that stay. Escape ends the mode here without undoing released drags.
    key(Qt::Key_Escape);
    EXPECT_EQ(status(), QStringLiteral("Eckenanpassung beendet: die verschobenen Ecken bleiben übernommen."));
    EXPECT_TRUE(same_points(window->project->corners, moved));
}

TEST_F(WindowCrop, AModeChangeDuringADragPutsTheCornerBack)
{
    const PointList original = window->project->corners;
    // One case switches to another tool. The other starts the same tool again, which must drop the
    // unfinished drag even though the mode stays the same.
    const struct {
        QAction* action;
        ToolKind mode;
    } cases[] = {{window->act_crop, ToolKind::Crop}, {window->act_adjust_corners, ToolKind::AdjustCorners}};
    for (const auto& c : cases) {
        window->act_adjust_corners->trigger();
        press_image(window->source_viewport, 500, 300);
        move_image(window->source_viewport, 520, 320, Qt::LeftButton);
        c.action->trigger();
        EXPECT_EQ(window->tool_kind(), c.mode);
        EXPECT_TRUE(same_points(window->project->corners, original)) << c.mode;
        EXPECT_EQ(window->source_viewport->points()[2].x, 500.0) << c.mode;
        // Released after the switch: the new mode must not take this as the end of the old drag.
        release_image(window->source_viewport, 520, 320);
        EXPECT_TRUE(same_points(window->project->corners, original)) << c.mode;
        // Leaves the mode of this case, so the next round starts without a crop or adjustment
        // still running.
        key(Qt::Key_Escape);
    }
    EXPECT_TRUE(same_points(window->project->corners, original));
}
