// Select mode through the window: picking with a zoom-dependent tolerance,
// handle drags, arrow keys, deleting, and what locked layers allow.

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include "core/drawing/elements.h"
#include "core/drawing/presets.h"
#include "panels/layers_panel.h"
#include "support/window_fixture.h"
#include "tools/select_tool.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

// Each test starts on a rectified photograph in select mode. Elements are put straight into the
// drawing instead of being drawn with a tool, so the selection tool is the one under test. Mouse
// input goes to the rectified view in image coordinates.
class WindowSelection : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        open_and_rectify();
        ASSERT_EQ(window->tool_kind(), ToolKind::Select);
    }

    void click(int x, int y) { click_image(window->rectified_viewport, x, y); }

    // The layer is given by its index, and at() throws if there is no such layer. The overlays are
    // refreshed because the element was added behind the window's back. The returned pointer is
    // the object in the drawing, so a test reads the effect of a drag or a key directly from it.
    template <typename T>
    std::shared_ptr<T> add(std::shared_ptr<T> element, int layer = 0)
    {
        element->layer_id = window->project->drawing.layers.at(layer)->id;
        window->project->drawing.add_element(element);
        window->_update_drawing_overlays();
        return element;
    }
    std::shared_ptr<LineElement> add_line(int x1, int y1, int x2, int y2, int layer = 0)
    {
        return add(std::make_shared<LineElement>(std::string(), std::string(), x1, y1, x2, y2), layer);
    }

    // Returns a reference to the tool's own state, so each call shows the selection as it is at
    // that moment.
    const std::optional<std::string>& selected() const { return window->tools().select().selected_id(); }

    // The height comes from the item's rectangle and the horizontal centre from the header section
    // of the column. Both are viewport coordinates, which is why the click goes to the tree's
    // viewport and not to the tree itself.
    void click_layer_cell(int row, int column)
    {
        QTreeWidget* tree = window->layers_panel->tree();
        const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
        const QHeaderView* header = tree->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
    }

    // Gives the keyboard back to the rectified view, as a click into it would.
    void focus_view()
    {
        window->activateWindow();
        window->rectified_viewport->setFocus();
    }
};

// Turns coordinates into doubles so that several can be compared in one expectation. This drops
// the difference between integer and double values, which the tests check separately with
// is_integer().
std::vector<double> values(std::initializer_list<Num> nums)
{
    return std::vector<double>(nums.begin(), nums.end());
}

}  // namespace

// The tolerance in image pixels is 8 divided by the zoom. At 2.0 an offset of 4 is 8 screen pixels
// and hits, while 5 is 10 and misses. At 0.5 an offset of 16 is 8 screen pixels and hits, while 17
// is 8.5 and misses. Each miss follows a hit, so it also shows that a miss drops the selection.
TEST_F(WindowSelection, PickToleranceIsEightScreenPixels)
{
    const auto line = add_line(300, 300, 500, 300);
    const struct {
        double zoom;
        int offset;
        bool hit;
    } cases[] = {{2.0, 4, true}, {2.0, 5, false}, {0.5, 16, true}, {0.5, 17, false}};
    for (const auto& c : cases) {
        window->rectified_viewport->set_zoom_level(c.zoom);
        click(400, 300 + c.offset);
        EXPECT_EQ(selected().has_value(), c.hit) << c.zoom << " " << c.offset;
        if (c.hit) {
            EXPECT_EQ(*selected(), line->id);
            EXPECT_EQ(status(), QStringLiteral(
                                    "Ausgewählt: Linie. Anfasser ziehen, Entf löschen, Pfeiltasten verschieben."));
            EXPECT_EQ(window->rectified_viewport->selected_element_id(), line->id);
        }
    }
}

// The status names the type in German; the files keep the English names.
TEST_F(WindowSelection, SelectionNamesTheTypeInGerman)
{
    const std::pair<ElementPtr, QString> cases[] = {
        {add(std::make_shared<CircleElement>(std::string(), std::string(), 100, 100, 30)), QStringLiteral("Kreis")},
        {add(create_rundbogen_fenster(std::string(), 300, 100, 380, 220)), QStringLiteral("Fensterform")},
    };
    for (const auto& [element, name] : cases) {
        // Both clicks land on an outline: (130, 100) is the centre of the circle plus its radius
        // of 30, and (300, 180) is on the left edge of the window shape.
        click(element->element_type() == "circle" ? 130 : 300, element->element_type() == "circle" ? 100 : 180);
        ASSERT_EQ(selected(), element->id) << name.toStdString();
        EXPECT_TRUE(status().startsWith(QStringLiteral("Ausgewählt: %1.").arg(name))) << status().toStdString();
    }
}

TEST_F(WindowSelection, MissNamesElementsAndSelectableLayers)
{
    add_line(10, 10, 100, 10, 0);
    add_line(10, 50, 100, 50, 1);
    add_line(10, 90, 100, 90, 2);
    click(50, 10);
    // Something has to be selected first, or the miss below could not show that it clears the
    // selection.
    ASSERT_TRUE(selected().has_value());
    click(400, 400);
    EXPECT_FALSE(selected().has_value());
    EXPECT_EQ(window->rectified_viewport->selected_element_id(), std::nullopt);
    EXPECT_EQ(status(), QStringLiteral("Kein Element getroffen. (3 Elemente, 3 wählbare Ebenen)"));

    // Locking one layer and hiding another leaves one selectable layer out of three. The element
    // count stays at 3, since it includes elements that cannot be picked.
    click_layer_cell(1, LayersPanel::COL_LOCKED);
    click_layer_cell(2, LayersPanel::COL_VISIBLE);
    click(400, 400);
    EXPECT_EQ(status(), QStringLiteral("Kein Element getroffen. (3 Elemente, 1 wählbare Ebenen)"));
}

TEST_F(WindowSelection, HandleOfTheSelectedElementWinsOverAnElementOnTop)
{
    const auto rect = add(std::make_shared<RectangleElement>(std::string(), std::string(), 200, 200, 300, 300));
    click(250, 200);
    ASSERT_EQ(selected(), rect->id);
    const auto above = add_line(150, 150, 350, 350);  // crosses the corner (200, 200), drawn on top

    press_image(window->rectified_viewport, 200, 200);
    // The index is asked from the element instead of being written down here, so the test does not
    // depend on the numbering of the handles. A negative result means that no handle was hit.
    const int handle = rect->hit_test_handle(200, 200, 1.0);
    ASSERT_GE(handle, 0);
    const auto dragged = window->tools().select().dragged_handle();
    ASSERT_TRUE(dragged.has_value());
    EXPECT_EQ(dragged->first, rect->id);
    EXPECT_EQ(dragged->second, handle);
    EXPECT_EQ(selected(), rect->id);
    EXPECT_EQ(status(), QStringLiteral("Anfasser %1 ziehen – Maustaste loslassen zum Setzen.").arg(handle));
    // Releasing at the point of the press ends the drag without moving the corner.
    release_image(window->rectified_viewport, 200, 200);

    // Away from the handles the element on top is picked.
    click(330, 330);
    EXPECT_EQ(selected(), above->id);
}

TEST_F(WindowSelection, HandleDragStoresDoublesAndEndsOnTheBorder)
{
    const auto line = add_line(10, 10, 100, 100);
    click(50, 50);
    // The setup has already modified the project, so the flag is cleared to make later changes
    // visible.
    window->project->is_modified = false;

    // Dragging the outline away from the handles moves nothing.
    press_image(window->rectified_viewport, 50, 50);
    move_image(window->rectified_viewport, 80, 20, Qt::LeftButton);
    release_image(window->rectified_viewport, 80, 20);
    EXPECT_EQ(values({line->x1, line->y1, line->x2, line->y2}), values({10, 10, 100, 100}));
    EXPECT_FALSE(window->project->is_modified);

    press_image(window->rectified_viewport, 100, 100);
    // The element follows the mouse while the button is still down; nothing waits for the release.
    move_image(window->rectified_viewport, 150, 120, Qt::LeftButton);
    EXPECT_EQ(values({line->x2, line->y2}), values({150, 120}));
    EXPECT_FALSE(line->x2.is_integer());
    EXPECT_TRUE(window->project->is_modified);
    EXPECT_EQ(status(), QStringLiteral("Anfasser ziehen → (150, 120)"));
    EXPECT_FALSE(window->rectified_viewport->rubber_band().has_value());

    // The release point is clamped to the last valid pixel, so x becomes 798 for a width of 799
    // and y becomes 0.
    release_image(window->rectified_viewport, 900, -20);  // outside the 799 × 598 image
    EXPECT_EQ(values({line->x2, line->y2}), values({798, 0}));
    EXPECT_FALSE(line->y2.is_integer());
    EXPECT_FALSE(window->tools().select().dragged_handle().has_value());
    EXPECT_EQ(status(), QStringLiteral("Anfasser gesetzt."));
    EXPECT_EQ(values({line->x1, line->y1}), values({10, 10}));
}

TEST_F(WindowSelection, ArrowKeysMoveByWholePixels)
{
    const auto rect = add(std::make_shared<RectangleElement>(std::string(), std::string(), 200, 200, 300, 260));
    click(250, 200);
    ASSERT_EQ(selected(), rect->id);
    window->project->is_modified = false;
    focus_view();
    const QString before = status();

    // Shift moves by 10 pixels, a plain arrow by 1. So x goes 200 − 10 + 1 = 191 and y goes 200 −
    // 1 + 10 = 209, and the size of the rectangle stays the same.
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(values({rect->x1, rect->y1, rect->x2, rect->y2}), values({190, 200, 290, 260}));
    key(Qt::Key_Up);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Right);
    EXPECT_EQ(values({rect->x1, rect->y1, rect->x2, rect->y2}), values({191, 209, 291, 269}));
    // Unlike a handle drag, which stores doubles, the arrow keys keep integer coordinates integer.
    for (Num n : {rect->x1, rect->y1, rect->x2, rect->y2})
        EXPECT_TRUE(n.is_integer());
    EXPECT_TRUE(window->project->is_modified);
    EXPECT_EQ(status(), before);

    // Outside select mode the keys are not taken.
    window->act_draw_line->trigger();
    focus_view();
    key(Qt::Key_Left);
    EXPECT_EQ(double(rect->x1), 191.0);
}

TEST_F(WindowSelection, LockedLayerBlocksPickingButNotTheExistingSelection)
{
    const auto kept = add_line(10, 10, 100, 10);
    const auto other = add_line(10, 200, 100, 200);
    click(50, 10);
    ASSERT_EQ(selected(), kept->id);
    click_layer_cell(0, LayersPanel::COL_LOCKED);
    ASSERT_TRUE(window->project->drawing.layers.front()->locked);
    EXPECT_EQ(selected(), kept->id);

    press_image(window->rectified_viewport, 100, 10);
    // No move event comes between press and release, so the release alone has to set the handle.
    release_image(window->rectified_viewport, 120, 30);
    EXPECT_EQ(values({kept->x2, kept->y2}), values({120, 30}));

    focus_view();
    key(Qt::Key_Right);
    EXPECT_EQ(double(kept->x1), 11.0);

    key(Qt::Key_Delete);
    EXPECT_FALSE(window->project->drawing.get_element(kept->id));
    EXPECT_FALSE(selected().has_value());
    EXPECT_EQ(status(), QStringLiteral("Element gelöscht."));

    // The click is exactly on the second line, which shares the locked layer. It stays unselected
    // because of the lock, not because of the distance.
    click(50, 200);
    EXPECT_FALSE(selected().has_value());
    EXPECT_TRUE(window->project->drawing.get_element(other->id));
}

TEST_F(WindowSelection, DeleteActsOnlyInSelectMode)
{
    const auto line = add_line(10, 10, 100, 10);
    click(50, 10);
    window->act_draw_line->trigger();
    focus_view();
    key(Qt::Key_Delete);
    key(Qt::Key_Backspace);
    EXPECT_TRUE(window->project->drawing.get_element(line->id));
    EXPECT_EQ(selected(), line->id);
    EXPECT_EQ(window->rectified_viewport->selected_element_id(), line->id);

    // The selection made before the drawing tool was chosen is still there, so Backspace deletes
    // the line without a new click.
    window->act_select->trigger();
    focus_view();
    key(Qt::Key_Backspace);
    EXPECT_FALSE(window->project->drawing.get_element(line->id));
    EXPECT_TRUE(window->rectified_viewport->drawing_elements().empty());
}

TEST_F(WindowSelection, RightClickEntersSelectModeWithoutSelecting)
{
    add_line(10, 10, 100, 10);
    window->act_draw_polygon->trigger();
    click(200, 200);
    click(300, 200);
    // The right click is right on the line, so an empty selection afterwards is no accident of
    // aim. The two polygon points already placed are discarded and leave no element behind.
    QTest::mouseClick(window->rectified_viewport, Qt::RightButton, Qt::NoModifier,
                      widget_pos(window->rectified_viewport, 50, 10));
    EXPECT_EQ(window->tool_kind(), ToolKind::Select);
    EXPECT_TRUE(window->act_select->isChecked());
    EXPECT_TRUE(window->tool().pending_points().empty());
    EXPECT_FALSE(window->rectified_viewport->rubber_band().has_value());
    EXPECT_FALSE(selected().has_value());
    EXPECT_EQ(window->project->drawing.elements.size(), 1u);
    EXPECT_EQ(status(), QStringLiteral("AUSWAHL: Klicke auf ein Element zum Selektieren."));
}
