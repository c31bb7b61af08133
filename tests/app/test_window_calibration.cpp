// Calibration, reference adjustment, measurements and the rectified view's
// annotations, driven through the window.

#include <QAction>
#include <QFile>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <functional>

#include "dialogs/measurement_dialog.h"
#include "dialogs/reference_dialog.h"
#include "panels/measurements_panel.h"
#include "support/window_fixture.h"
#include "tools/annotation_style.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

// Drives the real window with prepared dialog answers, so a helper or test queues its answer
// before the action that opens the dialog. Each test starts on a freshly opened and rectified
// image without a calibration of its own.
class WindowCalibration : public WindowTest {
protected:
    // The window and dialogs members come from WindowTest, so its SetUp runs before the image is
    // opened and rectified through them.
    void SetUp() override
    {
        WindowTest::SetUp();
        open_and_rectify();
    }

    // Opens nothing itself: the answer waits until act_calibrate is triggered, so call this first.
    // Both lengths are in metres; in isotropic mode h alone sets the scale.
    void accept_reference(double h, double v, const char* mode)
    {
        // Captures by value because the lambda runs after this helper has returned. For mode that
        // copies just the pointer, which holds because the callers pass string literals.
        dialogs->dialog_answers.push_back([=](QDialog& dialog) {
            fill_reference_dialog(dialog, h, v, QString::fromLatin1(mode));
            return int(QDialog::Accepted);
        });
    }

    void accept_measurement(const QString& label)
    {
        dialogs->dialog_answers.push_back([=](QDialog& dialog) {
            fill_measurement_dialog(dialog, label);
            return int(QDialog::Accepted);
        });
    }

    // Coordinates are image pixels of the rectified view, so the pixel distance between two clicks
    // is the length that scales and measurements are computed from.
    void click(int x, int y) { click_image(window->rectified_viewport, x, y); }

    // Return opens the label dialog, so the answer is queued after the two clicks but before the
    // key. The measuring tool stays active afterwards; tests that look at the saved lines switch
    // to Idle themselves.
    void measure(int x1, int y1, int x2, int y2, const QString& label)
    {
        window->act_measure->trigger();
        click(x1, y1);
        click(x2, y2);
        accept_measurement(label);
        key(Qt::Key_Return);
    }
};

}  // namespace

TEST_F(WindowCalibration, IsotropicScaleAndFacadeSize)
{
    // 500 px stand for 2 m, which gives 250 px/m.
    calibrate(2.0, 100, 100, 600, 100);
    const Project& p = *window->project;
    EXPECT_DOUBLE_EQ(p.pixels_per_meter, 250.0);
    EXPECT_TRUE(p.is_modified);
    // The grid is a pair of horizontal and vertical spacing in pixels per metre. An isotropic
    // scale fills both with the same number, and calibrating also switches the grid on.
    EXPECT_EQ(grid(window->rectified_viewport), std::make_pair(250.0, 250.0));
    EXPECT_TRUE(window->act_grid->isChecked());
    // The select tool pressed before the calibration works again.
    EXPECT_EQ(window->tool_kind(), ToolKind::Select);
    EXPECT_TRUE(window->act_select->isChecked());
}

TEST_F(WindowCalibration, CalibrationStatusTextNamesScaleAndFacade)
{
    window->act_draw_line->trigger();  // a checked tool keeps the refresh from entering select mode
    window->set_tool(ToolKind::Idle);
    accept_reference(2.0, 1.0, "isotropic");
    window->act_calibrate->trigger();
    click(100, 100);
    click(600, 100);
    // The facade is the whole rectified image divided by the scale: 799 / 250 = 3.196 and 598 /
    // 250 = 2.392, shown with two decimals.
    EXPECT_EQ(status(), QStringLiteral("Kalibriert: 250.0 px/m – Fassade: 3.20 × 2.39 m"));
}

TEST_F(WindowCalibration, AnisotropicTwoStepsAndTheDistanceRule)
{
    // One dialog serves both steps: 2.0 m belongs to the horizontal pair of clicks and 1.0 m to
    // the vertical pair that follows it.
    accept_reference(2.0, 1.0, "anisotropic");
    window->act_calibrate->trigger();
    EXPECT_EQ(window->tool_kind(), ToolKind::Calibrate);
    click(0, 0);
    click(500, 0);
    EXPECT_EQ(window->tool_kind(), ToolKind::CalibrateVertical);
    click(0, 0);
    click(0, 300);
    const Project& p = *window->project;
    // Each axis gets its own scale: 500 px / 2 m = 250 and 300 px / 1 m = 300.
    EXPECT_DOUBLE_EQ(p.pixels_per_meter, 250.0);
    EXPECT_DOUBLE_EQ(p.pixels_per_meter_v, 300.0);
    // Every axis is converted to metres before the two are combined: 250 / 250 = 1 m across and
    // 300 / 300 = 1 m down, so the diagonal is the root of 2.
    EXPECT_DOUBLE_EQ(window->project->distance_m(Point{0, 0}, Point{250, 300}), std::sqrt(2.0));
    EXPECT_EQ(grid(window->rectified_viewport), std::make_pair(250.0, 300.0));

    // Equal scales fall back to the Euclidean rule.
    window->project->pixels_per_meter_v = 250.0;
    // The pixel distance is 500, and 500 / 250 = 2 m. The per-axis way agrees here, with 1.2 m and
    // 1.6 m as its legs.
    EXPECT_DOUBLE_EQ(window->project->distance_m(Point{0, 0}, Point{300, 400}), 2.0);
}

TEST_F(WindowCalibration, AHorizontalEarlierReferenceIsReusedAndEscapeClicksItAnew)
{
    calibrate(2.0, 100, 100, 600, 110);  // within 30° of horizontal
    // A length other than the earlier 2 m shows that the old points are kept while the newly
    // entered metres are used with them.
    accept_reference(4.0, 1.5, "anisotropic");
    window->act_calibrate->trigger();
    EXPECT_EQ(window->tool_kind(), ToolKind::CalibrateVertical);
    // About 500.1 px over 4 m give roughly 125 px/m. The horizontal scale is already in force
    // here, before the vertical reference has been clicked.
    EXPECT_NEAR(window->project->pixels_per_meter, std::hypot(500.0, 10.0) / 4.0, 1e-9);
    EXPECT_EQ(status(), QStringLiteral("Bisherige Referenz wird als horizontale übernommen – Escape: neu klicken. "
                                       "KALIBRIEREN (V): Klicke 2 Endpunkte der vertikalen Referenzstrecke (1.50 m)."));

    // Escape asks for the horizontal reference anew; escaping that too keeps
    // the earlier calibration, and the tool pressed before comes back.
    key(Qt::Key_Escape);
    // The first Escape gives up only the reuse of the old points, not the calibration: the tool
    // falls back to the horizontal step with the newly entered 4 m.
    EXPECT_EQ(window->tool_kind(), ToolKind::Calibrate);
    EXPECT_TRUE(status().startsWith(QStringLiteral("KALIBRIEREN: Klicke 2 Endpunkte der horizontalen Referenzstrecke (4.00 m).")));
    key(Qt::Key_Escape);
    EXPECT_EQ(window->tool_kind(), ToolKind::Select);
    // The reuse had already changed the scale, so cancelling has to bring back the earlier mode
    // and points too, not just leave the tool.
    EXPECT_EQ(window->project->calibration_mode, "isotropic");
    EXPECT_EQ(window->project->reference_points.size(), 2u);
    EXPECT_EQ(status(), QStringLiteral("Anisotrope Kalibrierung abgebrochen. Die bisherige Kalibrierung bleibt erhalten."));

    // Clicked anew, the horizontal reference replaces the earlier one.
    accept_reference(4.0, 1.5, "anisotropic");
    window->act_calibrate->trigger();
    key(Qt::Key_Escape);
    click(100, 200);
    click(300, 200);
    EXPECT_EQ(window->tool_kind(), ToolKind::CalibrateVertical);
    // The new pair is 200 px long and stands for 4 m, so the scale is 50 px/m and no longer comes
    // from the old 500 px points.
    EXPECT_DOUBLE_EQ(window->project->pixels_per_meter, 50.0);
}

TEST_F(WindowCalibration, AVerticalEarlierReferenceIsNotTakenAsTheHorizontalOne)
{
    // The line runs 30 px across and 200 px down, about 81° from horizontal. Its length of 202.2
    // px over 2 m gives the 101 px/m.
    calibrate(2.0, 100, 100, 130, 300);  // steeper than 30°: 101 px/m, vertically
    accept_reference(4.0, 2.0, "anisotropic");
    window->act_calibrate->trigger();
    EXPECT_EQ(window->tool_kind(), ToolKind::Calibrate);
    EXPECT_EQ(status(), QStringLiteral("KALIBRIEREN: Klicke 2 Endpunkte der horizontalen Referenzstrecke (4.00 m)."));
    // Four clicks in a row: the first two are the horizontal reference, 400 px / 4 m, and the next
    // two the vertical one, 200 px / 2 m. Both come to 100 px/m.
    click(100, 100);
    click(500, 100);
    click(100, 100);
    click(100, 300);
    const Project& p = *window->project;
    EXPECT_DOUBLE_EQ(p.pixels_per_meter, 100.0);
    EXPECT_DOUBLE_EQ(p.pixels_per_meter_v, 100.0);
    EXPECT_EQ(double(p.reference_points[1].x), 500.0);
    // Both new references lie along their axes, so no question about a wrong direction may come
    // up.
    EXPECT_TRUE(dialogs->boxes.empty());
}

TEST_F(WindowCalibration, AReferenceAcrossItsAxisIsQuestionedAndCanBeClickedAgain)
{
    accept_reference(2.0, 1.0, "anisotropic");
    window->act_calibrate->trigger();
    // The question opens during the second click, so its answer has to be waiting before the
    // clicks start.
    dialogs->box_answers.push_back(QMessageBox::No);
    click(100, 100);
    // 50 px across and 300 px down make an angle of 80.5°, which the message rounds to 81°.
    click(150, 400);  // a "horizontal" reference 80° steep
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_TRUE(dialogs->boxes[0].text.startsWith(
        QStringLiteral("Die horizontale Referenzstrecke ist steiler als 45° (81° von der Waagerechten).")))
        << dialogs->boxes[0].text.toStdString();
    // Answering No throws away the clicked pair and stores nothing, but stays in the same step, so
    // the next two clicks are again the horizontal reference.
    EXPECT_EQ(window->tool_kind(), ToolKind::Calibrate);
    EXPECT_TRUE(window->tool().pending_points().empty());
    EXPECT_TRUE(window->project->reference_points.empty());
    EXPECT_EQ(status(), QStringLiteral("Klicke die horizontale Referenzstrecke neu (2.00 m)."));

    click(100, 100);
    click(600, 100);
    EXPECT_EQ(window->tool_kind(), ToolKind::CalibrateVertical);
    // A flat "vertical" one, taken anyway.
    dialogs->box_answers.push_back(QMessageBox::Yes);
    click(100, 100);
    click(400, 150);
    ASSERT_EQ(dialogs->boxes.size(), 2u);
    EXPECT_TRUE(dialogs->boxes[1].text.startsWith(QStringLiteral("Die vertikale Referenzstrecke ist flacher als 45°")));
    // Accepting a slanted reference uses its full length, not its vertical part: the root of 300²
    // + 50² is about 304.1 px over 1 m, where the vertical part alone would give 50.
    EXPECT_NEAR(window->project->pixels_per_meter_v, std::hypot(300.0, 50.0), 1e-9);
    EXPECT_TRUE(window->project->is_calibrated());
}

TEST_F(WindowCalibration, EscapeInVerticalStepOfAFreshCalibrationRemovesBoth)
{
    accept_reference(2.0, 1.0, "anisotropic");
    window->act_calibrate->trigger();
    click(0, 0);
    click(500, 0);
    // The horizontal scale has been applied by now. With no earlier calibration to return to,
    // Escape must remove it as well, or a half-finished anisotropic calibration would remain.
    key(Qt::Key_Escape);
    const Project& p = *window->project;
    EXPECT_FALSE(p.is_calibrated());
    EXPECT_TRUE(p.reference_points.empty());
    EXPECT_EQ(p.calibration_mode, "isotropic");
    EXPECT_EQ(p.reference_length_m, 2.0);
    EXPECT_EQ(status(), QStringLiteral("Kalibrierung abgebrochen."));
}

TEST_F(WindowCalibration, SamePixelTwiceWarnsAndStays)
{
    accept_reference(2.0, 1.0, "isotropic");
    window->act_calibrate->trigger();
    click(50, 50);
    // Two equal points have a length of 0 px, which would make a scale of 0. The pair is dropped
    // with a warning and the tool waits for two new clicks.
    click(50, 50);
    ASSERT_FALSE(dialogs->boxes.empty());
    EXPECT_EQ(dialogs->boxes.back().text, QStringLiteral("Referenzpunkte zu nah beieinander."));
    EXPECT_EQ(window->tool_kind(), ToolKind::Calibrate);
    EXPECT_TRUE(window->tool().pending_points().empty());
    EXPECT_FALSE(window->project->is_calibrated());
}

TEST_F(WindowCalibration, NewCalibrationRecomputesMeasurementsDragRecomputesEscapeRestores)
{
    calibrate(2.0, 100, 100, 600, 100);
    // 500 px at 250 px/m are 2 m. The next calibration doubles the scale, so the same pixels must
    // then count as 1 m.
    measure(0, 0, 500, 0, QStringLiteral("Breite"));
    ASSERT_EQ(window->project->measurements.size(), 1u);
    EXPECT_DOUBLE_EQ(window->project->measurements[0].dist_m, 2.0);

    calibrate(1.0, 100, 100, 600, 100);  // 500 px/m now
    EXPECT_DOUBLE_EQ(window->project->measurements[0].dist_m, 1.0);

    window->act_adjust_reference->trigger();
    EXPECT_EQ(window->tool_kind(), ToolKind::AdjustReference);
    press_image(window->rectified_viewport, 600, 100);
    // R2 moves to 250 px from R1. The reference still stands for 1 m, so the scale becomes 250
    // px/m, but not before the button is released.
    move_image(window->rectified_viewport, 350, 100, Qt::LeftButton);
    EXPECT_EQ(status(), QStringLiteral("R2 (H) → (350, 100)"));
    EXPECT_DOUBLE_EQ(window->project->pixels_per_meter, 500.0);  // unchanged while dragging
    release_image(window->rectified_viewport, 350, 100);
    EXPECT_DOUBLE_EQ(window->project->pixels_per_meter, 250.0);
    EXPECT_DOUBLE_EQ(window->project->measurements[0].dist_m, 2.0);
    EXPECT_EQ(grid(window->rectified_viewport), std::make_pair(250.0, 250.0));

    // Escape here undoes a drag that has already been released and applied: point, scale,
    // measurement and grid all return. Adjusting the corners differs, as released corner drags
    // stay.
    key(Qt::Key_Escape);
    EXPECT_EQ(window->tool_kind(), ToolKind::Select);  // the tool pressed before
    EXPECT_EQ(double(window->project->reference_points[1].x), 600.0);
    EXPECT_DOUBLE_EQ(window->project->pixels_per_meter, 500.0);
    EXPECT_DOUBLE_EQ(window->project->measurements[0].dist_m, 1.0);
    EXPECT_EQ(grid(window->rectified_viewport), std::make_pair(500.0, 500.0));
    EXPECT_EQ(status(), QStringLiteral("Referenzanpassung abgebrochen."));
}

TEST_F(WindowCalibration, AReferenceDragCutShortByAModeChangePutsThePointBack)
{
    calibrate(2.0, 100, 100, 600, 100);  // 250 px/m
    // 250 px at 250 px/m make a measurement of 1 m; any leftover of the cut-off drag would show in
    // this value.
    measure(100, 200, 350, 200, QStringLiteral("Breite"));
    // Leaving by the tool bar, by a right click, or by starting the adjustment anew.
    const std::function<void()> cut_short[] = {
        [&] { window->act_draw_line->trigger(); },
        [&] { emit window->rectified_viewport->right_clicked(10, 10); },
        [&] { window->act_adjust_reference->trigger(); },
    };
    // Each way out is taken while the button is still down. The release then arrives after the
    // change of mode and must not apply the dragged position.
    for (const auto& leave : cut_short) {
        // Cleared in each round so that the check below sees only what this round did: a drag that
        // is put back does not count as a change to the project.
        window->project->is_modified = false;
        window->act_adjust_reference->trigger();
        press_image(window->rectified_viewport, 600, 100);
        move_image(window->rectified_viewport, 350, 100, Qt::LeftButton);
        leave();
        release_image(window->rectified_viewport, 350, 100);
        const Project& p = *window->project;
        EXPECT_EQ(double(p.reference_points[1].x), 600.0);
        // The coordinate has to return as an integer, not merely as an equal floating-point value.
        EXPECT_TRUE(p.reference_points[1].x.is_integer());
        EXPECT_DOUBLE_EQ(p.pixels_per_meter, 250.0);
        EXPECT_DOUBLE_EQ(p.measurements[0].dist_m, 1.0);
        EXPECT_FALSE(p.is_modified);
        key(Qt::Key_Escape);
    }
}

// A measurement's metres follow every new scale at once: in the panel, on the
// view and in the saved file, also when only the vertical scale changes.
TEST_F(WindowCalibration, MeasurementsFollowEachNewCalibrationEverywhere)
{
    calibrate(1.0, 0, 0, 100, 0);  // 100 px/m
    measure(0, 0, 0, 300, QStringLiteral("Geschoss"));
    window->set_tool(ToolKind::Idle);
    // Joins the metres shown in the panel's first row with the label of the saved measurement on
    // the view, so one comparison covers both places. The colour test skips reference lines, and
    // with one measurement there is a single match.
    const auto shown = [&] {
        // The uncertainty an isotropic scale carries is not the point here.
        QString panel = window->measurements_panel->tree()->topLevelItem(0)->text(2);
        panel.remove(QRegularExpression(QStringLiteral(" ± [0-9.]+")));
        QString overlay;
        for (const auto& line : window->rectified_viewport->lines())
            if (line.color == annotation::MEASURE_SAVED)
                overlay = line.label;
        return panel + QStringLiteral(" | ") + overlay;
    };
    EXPECT_EQ(shown(), QStringLiteral("3.000 m (300.0 cm) | Geschoss: 3.000m"));

    // Keeping the horizontal reference, a vertical one of 3 m over 200 px.
    accept_reference(1.0, 3.0, "anisotropic");
    window->act_calibrate->trigger();
    // The horizontal reference from the first calibration is reused, so the two clicks that follow
    // already belong to the vertical step.
    ASSERT_EQ(window->tool_kind(), ToolKind::CalibrateVertical);
    click(10, 0);
    click(10, 200);
    EXPECT_DOUBLE_EQ(window->project->pixels_per_meter_v, 200.0 / 3.0);
    // The measured line is purely vertical, so only the new vertical scale counts: 300 px / (200 /
    // 3 px/m) = 4.5 m instead of the earlier 3 m.
    EXPECT_DOUBLE_EQ(window->project->measurements[0].dist_m, 4.5);
    window->set_tool(ToolKind::Idle);
    EXPECT_EQ(shown(), QStringLiteral("4.500 m (450.0 cm) | Geschoss: 4.500m"));

    ASSERT_TRUE(window->save_project());
    QFile file(dir.filePath(QStringLiteral("house_rectified.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read back from disk, because a correct value in memory would not show whether the file got
    // the recomputed metres and centimetres.
    const Json saved = Json::parse(file.readAll().toStdString());
    EXPECT_EQ(saved["measurements"][0]["dist_m"].get<double>(), 4.5);
    EXPECT_EQ(saved["measurements"][0]["dist_cm"].get<double>(), 450.0);

    // Back to one reference: the plain rule with the horizontal scale at once.
    accept_reference(2.0, 1.0, "isotropic");
    window->act_calibrate->trigger();
    // No point has been clicked since the dialog, so the horizontal scale is still 100 px/m and
    // 300 px give 3 m. The newly entered 2 m has no effect on the value yet.
    EXPECT_DOUBLE_EQ(window->project->measurements[0].dist_m, 3.0);  // isotropic rule again
}

TEST_F(WindowCalibration, ZeroLengthFromAFileNeverGivesAnInfiniteScale)
{
    calibrate(2.0, 100, 100, 600, 100);
    window->project->reference_length_m = 0.0;  // as read from a damaged file
    window->act_adjust_reference->trigger();
    // Releasing 300 px from the other point would divide 300 by 0 m. The old scale of 250 px/m has
    // to stay instead.
    press_image(window->rectified_viewport, 600, 100);
    release_image(window->rectified_viewport, 400, 100);
    EXPECT_DOUBLE_EQ(window->project->pixels_per_meter, 250.0);
    EXPECT_TRUE(std::isfinite(window->project->pixels_per_meter));
}

TEST_F(WindowCalibration, MeasuringSuggestsLabelsAndThirdClickStartsNewPair)
{
    calibrate(1.0, 0, 0, 50, 0);  // 50 px/m
    window->act_measure->trigger();
    click(0, 0);
    click(50, 0);
    EXPECT_EQ(status(), QStringLiteral("Abstand: 1.000 m (100.0 cm). Enter zum Speichern, neue Punkte klicken für "
                                       "nächste Messung."));
    const auto& lines = window->rectified_viewport->lines();
    ASSERT_FALSE(lines.empty());
    // The pair not yet saved is the last line drawn, and its label carries metres and centimetres
    // without a name.
    EXPECT_EQ(lines.back().label, QStringLiteral("1.000 m (100.0 cm)"));

    QString suggestion;
    // Reads the label the dialog suggests instead of filling one in. Capturing by reference works
    // because the key press below runs the lambda while suggestion still exists.
    dialogs->dialog_answers.push_back([&](QDialog& dialog) {
        suggestion = dynamic_cast<MeasurementDialog&>(dialog).label().value_or(QString());
        return int(QDialog::Accepted);
    });
    key(Qt::Key_Return);
    EXPECT_EQ(suggestion, QStringLiteral("Messung 1"));
    ASSERT_EQ(window->project->measurements.size(), 1u);
    const Measurement& m = window->project->measurements[0];
    EXPECT_DOUBLE_EQ(m.dist_px, 50.0);
    EXPECT_DOUBLE_EQ(m.dist_m, 1.0);
    EXPECT_DOUBLE_EQ(m.dist_cm, 100.0);
    EXPECT_EQ(status(), QStringLiteral("Messung gespeichert: \"Messung 1\" = 1.000 m. Klicke nächste 2 Punkte oder Esc."));
    // Saving leaves the tool active, so further pairs can be measured without choosing it again.
    EXPECT_EQ(window->tool_kind(), ToolKind::Measure);

    click(10, 10);
    click(20, 10);
    click(30, 30);  // a third click starts a new pair
    ASSERT_EQ(window->tool().pending_points().size(), 1u);
    EXPECT_EQ(double(window->tool().pending_points()[0].x), 30.0);

    // A cancelled dialog keeps the pair for the next Enter.
    click(60, 30);
    dialogs->dialog_answers.push_back([](QDialog&) { return int(QDialog::Rejected); });
    key(Qt::Key_Return);
    // Both clicked points survive the rejected dialog and no second measurement is stored.
    EXPECT_EQ(window->tool().pending_points().size(), 2u);
    EXPECT_EQ(window->project->measurements.size(), 1u);
}

TEST_F(WindowCalibration, SavedMeasurementsAreDrawnWhenTickedAndDeletedFromThePanel)
{
    calibrate(1.0, 0, 0, 100, 0);
    measure(0, 0, 100, 0, QStringLiteral("A"));
    measure(0, 10, 50, 10, QStringLiteral("B"));
    window->set_tool(ToolKind::Idle);
    // Counts by colour, since the view's line list can also hold the calibration reference. Each
    // comparison adds 1 or 0.
    auto saved_lines = [&] {
        int n = 0;
        for (const auto& line : window->rectified_viewport->lines())
            n += line.color == annotation::MEASURE_SAVED;
        return n;
    };
    EXPECT_EQ(saved_lines(), 2);
    EXPECT_EQ(window->rectified_viewport->lines().front().label, QStringLiteral("A: 1.000m"));

    // Sends the panel's signal directly with the index of the measurement. Once A is gone, B moves
    // up to index 0.
    emit window->measurements_panel->measurement_deleted(0);
    ASSERT_EQ(window->project->measurements.size(), 1u);
    EXPECT_EQ(window->project->measurements[0].label, "B");
    EXPECT_EQ(saved_lines(), 1);
    EXPECT_EQ(status(), QStringLiteral("Messung gelöscht: \"A\""));
}

TEST_F(WindowCalibration, AnnotationsOfAnAnisotropicProject)
{
    Project& p = *window->project;
    // The fields are set directly and not through the tools, so the overlays have to be refreshed
    // by hand before they can be checked.
    p.reference_points = {Point{0, 0}, Point{100, 0}};
    p.reference_points_v = {Point{0, 0}, Point{0, 100}};
    p.reference_length_m = 2.5;
    p.reference_length_m_v = 3.0;
    p.pixels_per_meter = 40;
    p.pixels_per_meter_v = 33;
    p.calibration_mode = "anisotropic";
    window->_update_rectified_overlays();
    std::vector<QString> labels;
    for (const auto& line : window->rectified_viewport->lines())
        labels.push_back(line.label);
    // Labels show the reference lengths as entered, not lengths worked out from the scales: 100 px
    // at 33 px/m would read 3.03 m.
    EXPECT_EQ(labels, (std::vector<QString>{"2.50 m (H)", "3.00 m (V)"}));
    // Each reference draws both of its end points, so there are four although the two references
    // share (0, 0).
    EXPECT_EQ(window->rectified_viewport->points().size(), 4u);

    // The vertical points stay in the project, but isotropic mode ignores them: one line and two
    // points remain, and the label loses its (H).
    p.calibration_mode = "isotropic";
    window->_update_rectified_overlays();
    ASSERT_EQ(window->rectified_viewport->lines().size(), 1u);
    EXPECT_EQ(window->rectified_viewport->lines()[0].label, QStringLiteral("2.50 m"));
    EXPECT_EQ(window->rectified_viewport->points().size(), 2u);
}

TEST_F(WindowCalibration, GridActionOnlyActsOnACalibratedProject)
{
    // Qt reports a toggle only when the state changes, so the action is switched off first to make
    // the next call a real switch to on.
    window->act_grid->setChecked(false);
    window->act_grid->setChecked(true);
    // A spacing of (0, 0) means no grid. Without a calibration there is no metre to space it by,
    // even with the action checked.
    EXPECT_EQ(grid(window->rectified_viewport), std::make_pair(0.0, 0.0));
    calibrate(1.0, 0, 0, 100, 0);
    window->act_grid->setChecked(false);
    EXPECT_EQ(grid(window->rectified_viewport), std::make_pair(0.0, 0.0));
    window->act_grid->setChecked(true);
    EXPECT_EQ(grid(window->rectified_viewport), std::make_pair(100.0, 100.0));
}
