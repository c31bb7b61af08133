// Undo and redo through the window: every completed change taken back gives
// back the project file text it had before, merged steps, the clean state and
// Ctrl+Z taking back clicks before changes.

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>
#include <functional>
#include <opencv2/core.hpp>

#include "core/drawing/elements.h"
#include "core/io/json_writer.h"
#include "dialogs/known_size_dialog.h"
#include "dialogs/layer_dialog.h"
#include "panels/layers_panel.h"
#include "panels/measurements_panel.h"
#include "panels/properties_panel.h"
#include "support/window_fixture.h"
#include "tools/select_tool.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

// The helpers work the window as a user would, through actions, clicks and keys, so that changes
// pass through the history. Tests then compare the project text from saved() and the image before
// and after undoing.
class WindowHistory : public WindowTest {
protected:
    void click(int x, int y) { click_image(window->rectified_viewport, x, y); }
    // The stop halfway gives each drag two moves, for example (200,250) to (230,280) by way of
    // (215,265), so a history that recorded single moves would be noticed.
    void drag(ImageViewport* view, int x1, int y1, int x2, int y2)
    {
        press_image(view, x1, y1);
        move_image(view, (x1 + x2) / 2, (y1 + y2) / 2, Qt::LeftButton);
        move_image(view, x2, y2, Qt::LeftButton);
        release_image(view, x2, y2);
    }
    void draw_line(int x1, int y1, int x2, int y2)
    {
        window->act_draw_line->trigger();
        click(x1, y1);
        click(x2, y2);
    }
    // The click selects, and the focus is set afterwards because arrow keys move an element only
    // when a view has the focus.
    void select_at(int x, int y)
    {
        window->act_select->trigger();
        click(x, y);
        window->activateWindow();
        window->rectified_viewport->setFocus();
    }
    void measure(int x1, int y1, int x2, int y2)
    {
        window->act_measure->trigger();
        click(x1, y1);
        click(x2, y2);
        // The answer is queued before Return is pressed, because Return opens the dialog and the
        // answer runs inside that key press.
        dialogs->dialog_answers.push_back([](QDialog& dialog) {
            fill_measurement_dialog(dialog, QStringLiteral("Breite"));
            return int(QDialog::Accepted);
        });
        key(Qt::Key_Return);
    }
    void add_layer(const QString& name)
    {
        // The name is captured by value, since the answer runs later. The reference cast throws if
        // some other dialog turns up, so a wrong dialog cannot pass unnoticed.
        dialogs->dialog_answers.push_back([name](QDialog& dialog) {
            dynamic_cast<LayerDialog&>(dialog).name_edit()->setText(name);
            return int(QDialog::Accepted);
        });
        window->layers_panel->new_button()->click();
    }
    // The x position is the middle of the header section and the y position the middle of the row.
    // Both are relative to the tree's viewport, which is why the click goes there and not to the
    // tree.
    void click_layer_cell(int row, int column)
    {
        QTreeWidget* tree = window->layers_panel->tree();
        const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
        const QHeaderView* header = tree->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
    }

    // The project file's text as saving would write it now.
    std::string saved() const { return write_json(window->project->_project_dict("/p/house_rectified.png")); }
    // Copying a cv::Mat shares its pixels by reference count, so an image noted before a change
    // stays readable after the project has switched to another one.
    cv::Mat image() const { return window->project->active_image(); }
    const QUndoStack& stack() const { return *window->document->stack(); }

    // The views and panels show the project as it is now, with nothing refreshed by hand.
    void expect_views_follow(const char* when) const
    {
        SCOPED_TRACE(when);
        const Project& p = *window->project;
        // Comparing the data pointers is stricter than comparing pixels: the view must show the
        // project's current buffer, not an old copy that happens to look alike.
        EXPECT_EQ(window->rectified_viewport->cv_image().data, p.active_image().data);
        EXPECT_EQ(window->rectified_viewport->drawing_elements().size(), p.drawing.get_visible_elements().size());
        EXPECT_EQ(window->layers_panel->tree()->topLevelItemCount(), int(p.drawing.layers.size()));
        EXPECT_EQ(window->measurements_panel->tree()->topLevelItemCount(), int(p.measurements.size()));
        const bool grid = p.is_calibrated() && window->act_grid->isChecked();
        EXPECT_EQ(window->rectified_viewport->grid_spacing_h(), grid ? p.pixels_per_meter : 0.0);
        // The star needs both unsaved changes and an output path, so a project without a path
        // shows none even when modified.
        EXPECT_EQ(window->windowTitle().endsWith(" *"), p.is_modified && window->output_path.has_value());
    }
};

// Size and type are compared first because cv::norm requires them to match. Two empty images are
// equal, and a largest difference of zero means that the pixels all agree.
bool same_image(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && (a.empty() || cv::norm(a, b, cv::NORM_INF) == 0);
}

}  // namespace

// One long session: each change is made through the window, taken back with
// Ctrl+Z (the file text and image are as before), done again with Ctrl+Y or
// Ctrl+Shift+Z (as after), and the next change builds on it.
TEST_F(WindowHistory, EveryChangeUndoesToTheSameFileTextAndRedoesToTheSameResult)
{
    // Only opened, not rectified, so that the rectification itself becomes the first step in the
    // history.
    open_photo();
    const struct {
        const char* undo_text;
        std::function<void()> change;
    } cases[] = {
        {"Entzerren",
         [&] {
             // The corners are clicked clockwise from the top left, and the fourth click completes
             // the rectification, so four clicks make one step.
             for (auto [x, y] : {std::pair{100, 100}, {500, 100}, {500, 300}, {100, 300}})
                 click_image(window->source_viewport, x, y);
         }},
        {"Element zeichnen", [&] { draw_line(50, 50, 200, 50); }},
        {"Element zeichnen", [&] { draw_line(50, 150, 200, 250); }},
        {"Element verschieben",
         [&] {
             // (125,50) is the middle of the line from (50,50) to (200,50). The two arrow keys
             // that follow must merge into a single step.
             select_at(125, 50);
             key(Qt::Key_Right);
             key(Qt::Key_Down, Qt::ShiftModifier);
         }},
        {"Anfasser ziehen",
         [&] {
             // (125,200) is the middle of the second line. Its end handle at (200,250) can be
             // dragged only once the line is selected.
             select_at(125, 200);
             drag(window->rectified_viewport, 200, 250, 230, 280);
         }},
        {"Ebene hinzufügen", [&] { add_layer(QStringLiteral("Gesims")); }},
        {"Element zeichnen", [&] { draw_line(60, 200, 300, 200); }},  // onto the new, active layer
        {"Ebene ausblenden", [&] { click_layer_cell(1, LayersPanel::COL_VISIBLE); }},
        {"Ebene sperren", [&] { click_layer_cell(2, LayersPanel::COL_LOCKED); }},
        {"Ebene löschen",
         [&] {
             dialogs->box_answers.push_back(QMessageBox::Yes);
             // The delete button works on the current row, so the row is chosen first.
             window->layers_panel->tree()->setCurrentItem(window->layers_panel->tree()->topLevelItem(3));
             window->layers_panel->delete_button()->click();
         }},
        {"Kalibrieren", [&] { calibrate(2.0, 100, 100, 500, 100); }},
        {"Messung hinzufügen", [&] { measure(100, 150, 300, 150); }},
        {"Messung hinzufügen", [&] { measure(100, 180, 100, 280); }},
        {"Messung löschen",
         [&] {
             QTreeWidget* tree = window->measurements_panel->tree();
             tree->setCurrentItem(tree->topLevelItem(0));
             window->measurements_panel->delete_button()->click();
         }},
        {"Referenzpunkt verschieben",
         [&] {
             window->act_adjust_reference->trigger();
             // The reference was set from x 100 to x 500, so this drag shortens it from 400 to 300
             // pixels.
             drag(window->rectified_viewport, 500, 100, 400, 100);
             // Leaves the adjusting mode, so that the following cases do not start inside it.
             window->set_tool(ToolKind::Idle);
         }},
        {"Maßstab ändern", [&] { window->properties_panel->scale_spin()->setValue(50); }},
        {"DXF-Export umschalten", [&] { window->properties_panel->dxf_check()->setChecked(true); }},
        {"Zuschneiden",
         [&] {
             window->act_crop->trigger();
             click(40, 30);
             click(380, 190);
             key(Qt::Key_Return);
         }},
        {"Ecken anpassen",
         [&] {
             window->act_adjust_corners->trigger();
             drag(window->source_viewport, 500, 300, 512, 309);
         }},
        {"Maße bekannt",
         [&] {
             dialogs->dialog_answers.push_back([](QDialog& dialog) {
                 auto& known = dynamic_cast<KnownSizeDialog&>(dialog);
                 known.width_field()->setText(QStringLiteral("8"));
                 known.height_field()->setText(QStringLiteral("4"));
                 return int(QDialog::Accepted);
             });
             window->act_known_size->trigger();
         }},
        {"Element löschen",
         [&] {
             const auto& first = *window->project->drawing.elements.front();
             // Earlier cases have moved, cropped and rectified the drawing again, so the place to
             // click is read from the element instead of being written down.
             const Handle h = first.get_handles().front();
             select_at(int(h.x), int(h.y));
             // A failed assertion here leaves only this lambda. The test itself then stops at the
             // check that the text has changed.
             ASSERT_EQ(window->tools().select().selected_id(), first.id);
             key(Qt::Key_Delete);
         }},
        {"Komplett-Reset",
         [&] {
             dialogs->box_answers.push_back(QMessageBox::Yes);
             window->act_reset->trigger();
         }},
    };
    bool shift_z = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.undo_text);
        const std::string before = saved();
        const cv::Mat before_image = image();
        const int steps = stack().count();
        c.change();
        const std::string after = saved();
        const cv::Mat after_image = image();
        ASSERT_NE(after, before);
        // One completed change must be exactly one step, however many clicks or keys it took. If
        // it were two, the single undo below would stop halfway.
        ASSERT_EQ(stack().count(), steps + 1);
        expect_views_follow("after the change");
        EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig: ") + QString::fromUtf8(c.undo_text));

        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(saved(), before);
        EXPECT_TRUE(same_image(image(), before_image));
        expect_views_follow("after undo");
        EXPECT_EQ(window->rectified_viewport->image_width(), before_image.cols);
        EXPECT_TRUE(window->act_redo->isEnabled());
        EXPECT_EQ(window->act_redo->text(), QStringLiteral("&Wiederholen: ") + QString::fromUtf8(c.undo_text));

        const auto redo = [&] {
            // The two redo shortcuts take turns from case to case, starting with Ctrl+Y.
            key(shift_z ? Qt::Key_Z : Qt::Key_Y, shift_z ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        };
        // Going one step further back and forward again shows that neighbouring steps fit
        // together. The first case has no earlier step and skips this.
        if (stack().canUndo()) {  // and the one before, and back again
            key(Qt::Key_Z, Qt::ControlModifier);
            redo();
            EXPECT_EQ(saved(), before);
        }
        redo();
        EXPECT_EQ(saved(), after);
        EXPECT_TRUE(same_image(image(), after_image));
        expect_views_follow("after redo");
        EXPECT_EQ(window->rectified_viewport->image_width(), after_image.cols);
        // Back at the newest step, nothing is left to redo, and the next case starts from the top
        // of the stack.
        EXPECT_FALSE(window->act_redo->isEnabled());
        shift_z = !shift_z;
    }
}

// Repeated small inputs merge only while they belong together: the same element for arrow keys,
// the same press for a drag, the same field for the scale.
TEST_F(WindowHistory, ArrowBurstsAndDragsAreOneStepEach)
{
    open_and_rectify();
    draw_line(50, 50, 200, 50);
    draw_line(50, 150, 200, 150);
    const std::string drawn = saved();
    const int steps = stack().count();

    select_at(125, 50);
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Right);
    EXPECT_EQ(stack().count(), steps + 1);
    select_at(125, 150);  // another element: a step of its own
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(stack().count(), steps + 2);
    const auto line = std::dynamic_pointer_cast<LineElement>(window->project->drawing.elements.back());
    // The two Up keys have raised the line from y 150 to 148, so its end handle is picked up
    // there.
    press_image(window->rectified_viewport, 200, 148);
    for (int x = 201; x < 260; x += 7)
        move_image(window->rectified_viewport, x, 170, Qt::LeftButton);
    release_image(window->rectified_viewport, 260, 170);
    EXPECT_EQ(stack().count(), steps + 3);
    EXPECT_EQ(double(line->x2), 260.0);
    for (int value : {20, 21, 22, 25})
        window->properties_panel->scale_spin()->setValue(value);
    EXPECT_EQ(stack().count(), steps + 4);

    // Four undos take back the scale, the drag and the two arrow bursts, leaving just the drawn
    // lines.
    for (int i = 0; i < 4; ++i)
        window->act_undo->trigger();
    EXPECT_EQ(saved(), drawn);
    // A release where the drag began changes nothing and records nothing.
    const auto moved = std::dynamic_pointer_cast<LineElement>(window->project->drawing.elements.back());
    press_image(window->rectified_viewport, int(moved->x2), int(moved->y2));
    release_image(window->rectified_viewport, int(moved->x2), int(moved->y2));
    // The index is checked, not the count, because the four undone steps still lie ahead. An empty
    // step recorded here would have thrown them away.
    EXPECT_EQ(stack().index(), steps);
    EXPECT_TRUE(window->act_redo->isEnabled());
}

TEST_F(WindowHistory, AHandleDragCutShortByAModeChangeIsAStepToo)
{
    open_and_rectify();
    draw_line(50, 150, 200, 150);
    const std::string drawn = saved();
    const int steps = stack().count();
    select_at(125, 150);
    const auto line = std::dynamic_pointer_cast<LineElement>(window->project->drawing.elements.back());

    press_image(window->rectified_viewport, 200, 150);
    move_image(window->rectified_viewport, 240, 180, Qt::LeftButton);
    // Switching tools must end the drag and record it, or the element would have moved without a
    // way to take it back.
    window->act_draw_line->trigger();  // another tool before the release
    EXPECT_FALSE(window->tools().select().dragged_handle().has_value());
    EXPECT_EQ(double(line->x2), 240.0);  // the element keeps the last move
    EXPECT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Anfasser ziehen"));
    release_image(window->rectified_viewport, 300, 300);
    // The late release belongs to a drag that is already closed and must not add a second step.
    EXPECT_EQ(stack().count(), steps + 1);

    window->act_undo->trigger();
    EXPECT_EQ(saved(), drawn);
}

TEST_F(WindowHistory, TheModifiedFlagFollowsTheLastSaveAndOpeningClearsTheHistory)
{
    open_and_rectify();
    draw_line(50, 50, 200, 50);
    // Saving marks the current place in the history as clean, and from then on the flag depends on
    // the distance to that place.
    ASSERT_TRUE(window->save_project());
    EXPECT_FALSE(window->project->is_modified);
    EXPECT_FALSE(window->windowTitle().endsWith(QStringLiteral(" *")));

    draw_line(50, 150, 200, 150);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" *")));
    window->act_undo->trigger();  // back at the save
    EXPECT_FALSE(window->project->is_modified);
    EXPECT_FALSE(window->windowTitle().endsWith(QStringLiteral(" *")));
    window->act_undo->trigger();  // before the save
    EXPECT_TRUE(window->project->is_modified);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" *")));
    window->act_redo->trigger();
    EXPECT_FALSE(window->project->is_modified);

    // A new change after undoing past the save can never lead back to it.
    window->act_undo->trigger();
    draw_line(60, 200, 300, 200);
    // With two lines, the save was made after the first. Undoing past it and drawing another line
    // discards the step that led there, so this undo ends before the save, still modified.
    window->act_undo->trigger();
    EXPECT_TRUE(window->project->is_modified);

    open_photo();
    EXPECT_EQ(stack().count(), 0);
    EXPECT_FALSE(window->act_redo->isEnabled());
    EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig"));
    EXPECT_TRUE(window->act_undo->isEnabled());  // still takes back clicks
}

// Pending clicks are not in the history, so undo has to empty them before it touches completed
// changes.
TEST_F(WindowHistory, UndoTakesBackClicksOfAnOperationInProgressFirst)
{
    open_and_rectify();
    draw_line(50, 50, 200, 50);
    const std::string drawn = saved();
    window->act_draw_polygon->trigger();
    click(300, 300);
    click(400, 300);
    struct Step {
        std::size_t clicks_left;
        std::size_t elements;
    };
    // The first undo drops the second polygon point, the next one the first point, and only the
    // third takes back the line.
    for (const Step& s : {Step{1, 1}, Step{0, 1}, Step{0, 0}}) {
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(window->tool().pending_points().size(), s.clicks_left);
        EXPECT_EQ(window->project->drawing.elements.size(), s.elements);
    }
    EXPECT_EQ(window->tool_kind(), ToolKind::Polygon);  // drawing modes stay

    // Redo waits while clicks are pending, so none of them is lost.
    click(300, 300);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window->tool().pending_points().size(), 1u);
    EXPECT_EQ(window->project->drawing.elements.size(), 0u);
    // Escape discards the pending point, after which the same redo shortcut brings the line back.
    key(Qt::Key_Escape);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(saved(), drawn);

    // Corner picking: the clicks go first, then the rectification is undone.
    window->act_adjust_corners->trigger();
    key(Qt::Key_Z, Qt::ControlModifier);  // the line
    key(Qt::Key_Z, Qt::ControlModifier);  // the rectification
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);  // the photo is ready for corners again
    EXPECT_FALSE(window->project->has_active_image());
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(window->project->has_active_image());
    // Redoing the rectification must also leave corner picking, since the rectified image is there
    // again.
    EXPECT_NE(window->tool_kind(), ToolKind::Corners);
}

TEST_F(WindowHistory, WhileClicksArePendingUndoNamesThePointAndTheStatusDropsIt)
{
    open_and_rectify();
    key(Qt::Key_D);  // straightening lines: three points of a line
    for (int x : {100, 300, 500})
        click_image(window->source_viewport, x, 100);
    EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig: Punkt entfernen"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(status(), QStringLiteral("Punkt entfernt."));
    // Three points were clicked and one was taken back, so two remain.
    EXPECT_EQ(window->tool().pending_points().size(), 2u);
    key(Qt::Key_Escape);
    // With no clicks pending, the action names the newest step in the history again.
    EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig: Entzerren"));

    // Corners: the status names the next corner to click, not the removed one.
    dialogs->box_answers.push_back(QMessageBox::Yes);
    window->act_reset->trigger();
    click_image(window->source_viewport, 100, 100);
    click_image(window->source_viewport, 500, 100);
    EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig: Punkt entfernen"));
    key(Qt::Key_Z, Qt::ControlModifier);
    // Two corners were clicked and the second removed, so the second of four, OR, is the next one
    // to click.
    EXPECT_EQ(status(), QStringLiteral("Punkt entfernt. Klicke Referenzpunkt 2/4 (2:OR)."));
}

TEST_F(WindowHistory, ImagesHeldByTheHistoryStayWithinTheLimitOldestFirst)
{
    open_and_rectify();
    // Room for the two last cuts set aside, not for three.
    const std::size_t pixel = window->project->rectified_full.elemSize();
    // A cut from (20,20) to (380,180) is 360 by 160 pixels, the next one 340 by 140, together
    // 105200. The first, 380 by 180, would add 68400 and go over the limit.
    const std::size_t limit = (360 * 160 + 340 * 140) * pixel;
    window->document->set_image_byte_limit(limit);
    const auto crop = [&](int x1, int y1, int x2, int y2) {
        window->act_crop->trigger();
        click(x1, y1);
        click(x2, y2);
        key(Qt::Key_Return);
    };
    crop(10, 10, 390, 190);
    crop(20, 20, 380, 180);
    crop(30, 30, 370, 170);
    // Notes the text after the second cut by undoing the third for a moment, and redoes it so that
    // the fourth builds on the third.
    const std::string second = [&] {
        window->act_undo->trigger();
        std::string text = saved();
        window->act_redo->trigger();
        return text;
    }();
    crop(40, 40, 360, 160);
    EXPECT_LE(window->document->held_image_bytes(), limit);
    // The rectification and four cuts would make five steps, so fewer means that steps were
    // dropped from the old end.
    EXPECT_LT(stack().count(), 5);  // the oldest steps were given up
    EXPECT_EQ(stack().undoText(), QStringLiteral("Zuschneiden"));

    window->act_undo->trigger();
    window->act_undo->trigger();
    EXPECT_EQ(saved(), second);
    // Two undos lead from the fourth cut back to the second, whose width is 380 minus 20.
    EXPECT_EQ(window->project->rectified_cropped.cols, 360);
    while (stack().canUndo())
        window->act_undo->trigger();
    EXPECT_TRUE(window->project->has_active_image());  // the rectification itself was dropped
    EXPECT_TRUE(window->project->is_modified);          // and with it the point that was never saved
}
