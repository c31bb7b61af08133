// Modes, menus and shortcuts: enabling, titles, Escape/Return/Undo, the full
// reset, the focused-view zoom keys.

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

using WindowModes = WindowTest;

namespace {

// The tests compare this vector by position: save, save as, crop, calibrate, measure, adjust
// corners, adjust reference. A new action has to be added to the expected values as well.
std::vector<bool> enabled(MainWindow& w)
{
    return {w.act_save->isEnabled(),           w.act_save_as->isEnabled(), w.act_crop->isEnabled(),
            w.act_calibrate->isEnabled(),      w.act_measure->isEnabled(), w.act_adjust_corners->isEnabled(),
            w.act_adjust_reference->isEnabled()};
}

}  // namespace

// Follows a project through its stages: nothing open, photograph open, rectified, calibrated.
TEST_F(WindowModes, EnablingFollowsTheProject)
{
    using V = std::vector<bool>;
    // The round brackets matter: V(7, false) is seven times false, while braces would list the
    // elements themselves.
    EXPECT_EQ(enabled(*window), V(7, false));
    open_photo();
    EXPECT_EQ(enabled(*window), V(7, false));
    EXPECT_FALSE(window->draw_toolbar->isEnabled());
    for (QAction* a : {window->act_open, window->act_quit, window->act_undo, window->act_reset, window->act_grid,
                       window->act_about})
        EXPECT_TRUE(a->isEnabled());

    // Clicked in the order top left, top right, bottom right, bottom left. The fourth click
    // rectifies at once.
    for (auto [x, y] : {std::pair{100, 100}, {500, 100}, {500, 300}, {100, 300}})
        click_image(window->source_viewport, x, y);
    // The two that stay disabled are measuring and adjusting the reference. They become available
    // with the calibration below.
    EXPECT_EQ(enabled(*window), V({true, true, true, true, false, true, false}));
    EXPECT_TRUE(window->draw_toolbar->isEnabled());
    EXPECT_EQ(window->tool_kind(), ToolKind::Select);
    EXPECT_TRUE(window->act_select->isChecked());
    // The rectification's own message, with how sure its shape is, stays in view.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Entzerrt: 799×598 px. Seitenverhältnis "))) << status().toStdString();
    // The hint names the keys that really do it.
    EXPECT_TRUE(status().endsWith(QStringLiteral("[C] Zuschneiden, [K] Kalibrieren, [A] Maße bekannt, Ctrl+S Speichern.")))
        << status().toStdString();

    calibrate(2.0, 100, 100, 300, 100);
    EXPECT_EQ(enabled(*window), V(7, true));
}

TEST_F(WindowModes, TitleInItsThreeForms)
{
    open_and_rectify();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Trevanox v1.1 – house_rectified.png *"));
    window->project->is_modified = false;
    // The fields were changed directly and not through an action, so the title has to be refreshed
    // by hand.
    window->_update_ui();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Trevanox v1.1 – house_rectified.png"));
    window->project->is_modified = true;
    window->output_path.reset();
    window->_update_ui();
    // Without an output path the title has neither a file name nor a star, although the project is
    // marked as modified.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Trevanox v1.1"));
}

TEST_F(WindowModes, EscapeInIdleChangesNothing)
{
    open_and_rectify();
    window->escape();  // select → idle, no tool pressed
    ASSERT_EQ(window->tool_kind(), ToolKind::Idle);
    // A marker text: if Escape wrote any message of its own in idle, this one would be replaced.
    window->statusBar()->showMessage(QStringLiteral("vorher"));
    window->escape();
    EXPECT_EQ(window->tool_kind(), ToolKind::Idle);
    EXPECT_EQ(status(), QStringLiteral("vorher"));
}

TEST_F(WindowModes, EscapeInCornersFirstDropsPointsThenLeaves)
{
    open_photo();
    click_image(window->source_viewport, 10, 10);
    click_image(window->source_viewport, 50, 10);
    key(Qt::Key_Escape);
    // The first Escape only drops the two points and does not leave the mode.
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);
    EXPECT_TRUE(window->tool().pending_points().empty());
    EXPECT_EQ(status(), QStringLiteral("Referenzpunkte zurückgesetzt."));
    // Nothing pending: the photo stays ready for corners and says so.
    key(Qt::Key_Escape);
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);
    EXPECT_EQ(status(), QStringLiteral("Klicke 4 Referenzpunkte (OL → OR → UR → UL)."));
    EXPECT_EQ(window->mode_label->text(), QStringLiteral("  Modus: Referenzpunkte  "));
    click_image(window->source_viewport, 30, 30);
    EXPECT_EQ(window->tool().pending_points().size(), 1u);
}

TEST_F(WindowModes, SourceClickAfterTheRectificationSaysHowToPickCornersAgain)
{
    open_and_rectify();
    // A copy, so that the comparison after the click does not read the project against itself.
    const PointList corners = window->project->corners;
    click_image(window->source_viewport, 30, 30);
    ASSERT_EQ(window->project->corners.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(double(window->project->corners[i].x), double(corners[i].x));
    EXPECT_TRUE(status().contains(QStringLiteral("[E] Ecken anpassen"))) << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("Komplett-Reset"))) << status().toStdString();
}

// Operations without a tool release the pressed tool while they run and give
// it back when they end, however they end; the preview of the tool is gone.
TEST_F(WindowModes, PressedToolAndModeAgreeAroundOperations)
{
    // Each case starts with the line tool pressed and a preview on screen, runs one operation, and
    // expects the same tool back without that preview.
    open_and_rectify();
    calibrate(2.0, 100, 100, 300, 100);
    // One click and a move make the rubber band. The ASSERT inside ends only this lambda, not the
    // test.
    const auto press_line_with_preview = [this] {
        window->act_draw_line->trigger();
        click_image(window->rectified_viewport, 10, 10);
        move_image(window->rectified_viewport, 60, 40);
        ASSERT_TRUE(window->rectified_viewport->rubber_band().has_value());
    };
    const struct {
        const char* name;
        std::function<void()> run;
        // Null means that the text is not compared in full; the loop then checks only how it
        // begins.
        const char* status;
    } cases[] = {
        {"crop, Escape", [this] { window->act_crop->trigger(); key(Qt::Key_Escape); }, "Abgebrochen."},
        {"measure, Escape", [this] { window->act_measure->trigger(); key(Qt::Key_Escape); }, "Abgebrochen."},
        {"adjust corners, Escape", [this] { window->act_adjust_corners->trigger(); key(Qt::Key_Escape); },
         "Eckenanpassung abgebrochen."},
        {"adjust reference, Escape", [this] { window->act_adjust_reference->trigger(); key(Qt::Key_Escape); },
         "Referenzanpassung abgebrochen."},
        {"crop applied",
         [this] {
             window->act_crop->trigger();
             // While the operation runs no drawing tool is shown as pressed. The calibration case
             // checks the same.
             EXPECT_EQ(window->draw_action_group->checkedAction(), nullptr);
             // The corners give 380 − 20 = 360 by 190 − 20 = 170 pixels. The later clicks, here
             // and in the loop, must fit into this smaller image because the crop stays for the
             // case that follows.
             click_image(window->rectified_viewport, 20, 20);
             click_image(window->rectified_viewport, 380, 190);
             key(Qt::Key_Return);
         },
         "Zugeschnitten: 360×170 px."},
        {"calibration",
         [this] {
             // Queued before the clicks, because the dialog is answered while the second click is
             // still being handled.
             dialogs->dialog_answers.push_back([](QDialog& d) {
                 fill_reference_dialog(d, 1.0, 0.0, QStringLiteral("isotropic"));
                 return int(QDialog::Accepted);
             });
             window->act_calibrate->trigger();
             EXPECT_EQ(window->draw_action_group->checkedAction(), nullptr);
             click_image(window->rectified_viewport, 10, 10);
             click_image(window->rectified_viewport, 110, 10);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        press_line_with_preview();
        c.run();
        EXPECT_EQ(window->tool_kind(), ToolKind::Line) << c.name;
        EXPECT_EQ(window->draw_action_group->checkedAction(), window->act_draw_line) << c.name;
        EXPECT_EQ(window->mode_label->text(), QStringLiteral("  Modus: Linie  ")) << c.name;
        EXPECT_FALSE(window->rectified_viewport->rubber_band().has_value()) << c.name;
        if (c.status)
            EXPECT_EQ(status(), QString::fromUtf8(c.status)) << c.name;
        else
            EXPECT_TRUE(status().startsWith(QStringLiteral("Kalibriert"))) << c.name << status().toStdString();
        // The tool works at once.
        click_image(window->rectified_viewport, 30, 30);
        // Exactly one point: if the one clicked for the preview were still pending, there would be
        // two.
        EXPECT_EQ(window->tool().pending_points().size(), 1u) << c.name;
        // Clears the point just set, so that the next case does not start with it.
        key(Qt::Key_Escape);
    }
}

TEST_F(WindowModes, OpeningAProjectEntersThePressedToolWithoutItsOldPreview)
{
    open_and_rectify();
    // Writes the project file that is loaded again below.
    ASSERT_TRUE(window->save_project());
    window->act_draw_rect->trigger();
    click_image(window->rectified_viewport, 10, 10);
    move_image(window->rectified_viewport, 60, 40);
    window->load_file(dir.filePath(QStringLiteral("house_rectified.json")));
    // The rectangle tool was pressed before loading and stays pressed, so the project opens in its
    // mode. The point and the preview belonged to the old image and must be gone.
    EXPECT_EQ(window->tool_kind(), ToolKind::Rectangle);
    EXPECT_TRUE(window->act_draw_rect->isChecked());
    EXPECT_TRUE(window->tool().pending_points().empty());
    EXPECT_FALSE(window->rectified_viewport->rubber_band().has_value());
}

// Qt sends empty status tips while menus and tool buttons are hovered.
TEST_F(WindowModes, EmptyStatusTipsLeaveTheStatusText)
{
    open_and_rectify();
    // A marker text that the empty tips must leave alone.
    window->statusBar()->showMessage(QStringLiteral("Abstand: 2.000 m"));
    for (QWidget* widget : std::initializer_list<QWidget*>{window->menuBar(), window->recent_tool_btn,
                                                           window->preset_tool_btn}) {
        // Braces are needed here: with round brackets the line would declare a function and not an
        // object.
        QStatusTipEvent tip{QString()};
        QApplication::sendEvent(widget, &tip);
        EXPECT_EQ(status(), QStringLiteral("Abstand: 2.000 m"));
    }
    // A tip with text must still get through, so tips cannot simply be ignored as a whole.
    QStatusTipEvent tip(QStringLiteral("Hinweis"));
    QApplication::sendEvent(window->menuBar(), &tip);
    EXPECT_EQ(status(), QStringLiteral("Hinweis"));
}

TEST_F(WindowModes, ReturnAndKeypadEnterConfirmAlike)
{
    // The keypad key differs from Return in its key code and also carries the keypad modifier, so
    // both are sent as a real keyboard would.
    const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                          {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& [k, modifiers] : keys) {
        // Starts over for each key, so that the crop made with the first cannot satisfy the check
        // for the second.
        open_and_rectify();
        window->activateWindow();
        window->act_crop->trigger();
        click_image(window->rectified_viewport, 20, 20);
        click_image(window->rectified_viewport, 200, 150);
        key(k, modifiers);
        EXPECT_TRUE(window->project->is_cropped()) << k;
    }
}

TEST_F(WindowModes, UndoRemovesTheLastPendingPoint)
{
    open_photo();
    // Three of the four corners, so the rectification has not started and the points are still
    // pending.
    for (auto [x, y] : {std::pair{10, 10}, {50, 10}, {50, 50}})
        click_image(window->source_viewport, x, y);
    window->act_undo->trigger();
    ASSERT_EQ(window->tool().pending_points().size(), 2u);
    EXPECT_EQ(window->source_viewport->points().size(), 2u);
    // The points are joined in the order of the clicks, so two of them leave one line. Undo must
    // update what the view shows as well as the tool.
    EXPECT_EQ(window->source_viewport->lines().size(), 1u);
}

TEST_F(WindowModes, EscapeLeavesEachModeWithItsText)
{
    open_and_rectify();
    calibrate(2.0, 100, 100, 300, 100);
    // Escape in a drawing or select mode releases the tool and leaves to idle;
    // the other modes give the tool pressed before them back.
    const struct {
        QAction* action;
        ToolKind mode;
        const char* text;
        // Depends on the order of the rows. Crop and measure run while the select tool is still
        // pressed and give it back. The line row releases the pressed tool, so the two adjust rows
        // after it end in idle.
        ToolKind mode_after;
    } cases[] = {
        {window->act_crop, ToolKind::Crop, "Abgebrochen.", ToolKind::Select},
        {window->act_measure, ToolKind::Measure, "Abgebrochen.", ToolKind::Select},
        {window->act_draw_line, ToolKind::Line, "Zeichnen abgebrochen.", ToolKind::Idle},
        {window->act_adjust_corners, ToolKind::AdjustCorners, "Eckenanpassung abgebrochen.", ToolKind::Idle},
        {window->act_adjust_reference, ToolKind::AdjustReference, "Referenzanpassung abgebrochen.", ToolKind::Idle},
        {window->act_select, ToolKind::Select, "Auswahl beendet.", ToolKind::Idle},
    };
    for (const auto& c : cases) {
        c.action->trigger();
        EXPECT_EQ(window->tool_kind(), c.mode);
        key(Qt::Key_Escape);
        EXPECT_EQ(window->tool_kind(), c.mode_after) << c.mode;
        EXPECT_EQ(status(), QString::fromUtf8(c.text)) << c.mode;
        // The pressed button has to agree with the mode: the select action in select mode, none in
        // idle.
        EXPECT_EQ(window->draw_action_group->checkedAction(),
                  window->tool_kind() == ToolKind::Select ? window->act_select : nullptr)
            << c.mode;
        EXPECT_FALSE(window->source_viewport->highlight_points());
        EXPECT_FALSE(window->rectified_viewport->highlight_points());
    }
}

TEST_F(WindowModes, EnlargedMarkersOnlyInTheAdjustModes)
{
    open_and_rectify();
    calibrate(2.0, 100, 100, 300, 100);
    window->act_adjust_corners->trigger();
    EXPECT_TRUE(window->source_viewport->highlight_points());
    EXPECT_FALSE(window->rectified_viewport->highlight_points());
    // Goes straight from one adjust mode to the other, so the markers must be switched off in one
    // view and on in the other without an Escape between.
    window->act_adjust_reference->trigger();
    EXPECT_FALSE(window->source_viewport->highlight_points());
    EXPECT_TRUE(window->rectified_viewport->highlight_points());
    // A right click enters select mode and switches the markers off.
    QTest::mouseClick(window->rectified_viewport, Qt::RightButton, Qt::NoModifier,
                      widget_pos(window->rectified_viewport, 10, 10));
    EXPECT_EQ(window->tool_kind(), ToolKind::Select);
    EXPECT_FALSE(window->rectified_viewport->highlight_points());
}

TEST_F(WindowModes, ReturnNeedsEnoughPoints)
{
    open_and_rectify();
    window->act_crop->trigger();
    // A crop needs two points, so Return with one changes neither the mode nor the project.
    click_image(window->rectified_viewport, 50, 50);
    key(Qt::Key_Return);
    EXPECT_EQ(window->tool_kind(), ToolKind::Crop);
    EXPECT_FALSE(window->project->is_cropped());

    // Changes the tool with a crop point still pending. That point must not count for the polygon,
    // which then has two points and is refused as well.
    window->act_draw_polygon->trigger();
    click_image(window->rectified_viewport, 10, 10);
    click_image(window->rectified_viewport, 60, 10);
    key(Qt::Key_Return);
    EXPECT_EQ(window->tool_kind(), ToolKind::Polygon);
    EXPECT_TRUE(window->project->drawing.elements.empty());
}

TEST_F(WindowModes, FullResetAsksFirstKeepsLengthScaleDxfAndMarksModified)
{
    open_and_rectify();
    calibrate(2.5, 100, 100, 300, 100);
    window->project->model_scale = 87;
    window->project->export_dxf = true;
    // Cleared so that the checks show what the reset does: an answer that declines leaves it
    // false, and the confirmed reset sets it.
    window->project->is_modified = false;
    // A copy of the id, because the reset replaces the layers.
    const std::string first_layer = window->project->drawing.layers.front()->id;

    // The question defaults to "Nein"; any answer but "Ja" keeps everything.
    for (const auto answer : {QMessageBox::No, QMessageBox::Cancel}) {
        // The answer is queued before the key, because the question is asked and answered while
        // the key is being handled.
        dialogs->box_answers.push_back(answer);
        window->activateWindow();
        key(Qt::Key_R, Qt::ControlModifier);
        // The list of boxes grows over both rounds, so it holds one after the first answer and two
        // after the second.
        ASSERT_EQ(dialogs->boxes.size(), answer == QMessageBox::No ? 1u : 2u);
        const BoxCall& box = dialogs->boxes.back();
        EXPECT_EQ(box.kind, BoxKind::Question);
        EXPECT_EQ(box.title, QStringLiteral("Komplett-Reset"));
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.default_button, QMessageBox::No);
        EXPECT_TRUE(window->project->is_calibrated());
        EXPECT_EQ(window->project->corners.size(), 4u);
        EXPECT_FALSE(window->project->is_modified);
    }

    dialogs->box_answers.push_back(QMessageBox::Yes);
    window->act_reset->trigger();
    // Taken only after the reset, so that it refers to the project that is in the window now.
    const Project& p = *window->project;
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);
    EXPECT_EQ(p.reference_length_m, 2.5);
    EXPECT_EQ(p.model_scale, 87);
    EXPECT_TRUE(p.export_dxf);
    EXPECT_TRUE(p.is_modified);  // the files on disk still hold what was discarded
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" *")));
    EXPECT_FALSE(p.is_calibrated());
    EXPECT_TRUE(p.corners.empty());
    EXPECT_TRUE(p.rectified_full.empty());
    EXPECT_EQ(p.drawing.layers.size(), 3u);
    // The layers are made anew and not merely emptied, so the first one has another id.
    EXPECT_NE(p.drawing.layers.front()->id, first_layer);
    // The path is kept, so the window still knows the files that the discarded work was saved to.
    EXPECT_EQ(window->output_path, dir.filePath(QStringLiteral("house_rectified.png")));
    EXPECT_FALSE(window->draw_toolbar->isEnabled());
    EXPECT_EQ(status(), QStringLiteral("Reset. Klicke 4 Referenzpunkte."));
}

TEST_F(WindowModes, FullResetWithoutWorkNeitherAsksNorMarksModified)
{
    open_photo();
    click_image(window->source_viewport, 100, 100);  // one pending corner is no work
    window->act_reset->trigger();
    // No answer was queued in this test, and none is needed because no question is asked.
    EXPECT_TRUE(dialogs->boxes.empty());
    EXPECT_TRUE(window->tool().pending_points().empty());
    EXPECT_FALSE(window->project->is_modified);
    EXPECT_EQ(status(), QStringLiteral("Reset. Klicke 4 Referenzpunkte."));
}

TEST_F(WindowModes, LetterShortcutsDoNothingWhileDisabled)
{
    open_photo();
    window->activateWindow();
    key(Qt::Key_C);
    key(Qt::Key_K);
    key(Qt::Key_L);
    // C and K belong to actions that stay disabled until there is a rectification, so pressing
    // them must not leave the corners mode.
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);
}

TEST_F(WindowModes, FitKeyActsOnTheFocusedView)
{
    open_and_rectify();
    window->activateWindow();
    // Both views are zoomed in first, so that fitting lowers the zoom and the effect can be
    // measured.
    window->source_viewport->zoom_in();
    window->rectified_viewport->zoom_in();
    const double source_zoom = window->source_viewport->get_zoom();
    const double rectified_zoom = window->rectified_viewport->get_zoom();

    window->source_viewport->setFocus();
    QTest::keyClick(window->source_viewport, Qt::Key_0, Qt::ControlModifier);
    EXPECT_LT(window->source_viewport->get_zoom(), source_zoom);
    // Compared exactly, because the key must not touch the view without the focus.
    EXPECT_EQ(window->rectified_viewport->get_zoom(), rectified_zoom);

    // This time a mouse click moves the focus and not setFocus(), so clicking a view must be
    // enough to make it the target of the key.
    QTest::mouseClick(window->rectified_viewport, Qt::LeftButton, Qt::NoModifier,
                      window->rectified_viewport->rect().center());
    QTest::keyClick(window->rectified_viewport, Qt::Key_0, Qt::ControlModifier);
    EXPECT_LT(window->rectified_viewport->get_zoom(), rectified_zoom);
}

TEST_F(WindowModes, CoordinateStatusShowsMetresWhenCalibrated)
{
    open_and_rectify();
    move_image(window->rectified_viewport, 250, 100);
    EXPECT_EQ(status(), QStringLiteral("Entzerrt (250, 100)"));
    // Set directly, without a calibration. At 100 pixels per metre the point (250, 100) reads as
    // 2.500 and 1.000 m.
    window->project->pixels_per_meter = 100;
    // The text is written when the mouse moves, so the same move is sent again to show the new
    // scale.
    move_image(window->rectified_viewport, 250, 100);
    EXPECT_EQ(status(), QStringLiteral("Entzerrt (250, 100) = (2.500, 1.000) m"));
}
