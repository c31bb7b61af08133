// The drawing toolbar and the creation tools, driven through the window with
// real clicks, moves and keys in the rectified view.

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "core/drawing/elements.h"
#include "panels/layers_panel.h"
#include "support/window_fixture.h"
#include "tools/draw_tools.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

// Drives the drawing tools through a real window and checks what each gesture leaves behind. SetUp
// opens a photo and rectifies it, so tests start in a view that accepts drawing clicks. A test
// triggers a tool action, sends clicks, moves or keys to the rectified viewport, then reads four
// places: the status line, the project's element list, the tool's pending points and the
// viewport's rubber band. The helpers read the live project on every call, so they follow changes
// a test makes to it directly.
class WindowDrawing : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        open_and_rectify();
    }

    void click(int x, int y) { click_image(window->rectified_viewport, x, y); }
    void move(int x, int y) { move_image(window->rectified_viewport, x, y); }

    const std::vector<ElementPtr>& elements() const { return window->project->drawing.elements; }
    // Looks at the newest element alone and gives null both for an empty list and for an element
    // of another type. One ASSERT_TRUE on the result therefore checks that something was made and
    // that it has the right kind, but not how many elements there are.
    template <typename T>
    std::shared_ptr<T> last() const
    {
        return elements().empty() ? nullptr : std::dynamic_pointer_cast<T>(elements().back());
    }
    // Compares pointers, not contents: the viewport must hold the very element the project holds,
    // and an equal copy would not count.
    bool shown(const ElementPtr& element) const
    {
        for (const auto& e : window->rectified_viewport->drawing_elements())
            if (e == element)
                return true;
        return false;
    }

    // The index is the position in the preset menu, so reordering that menu changes which shape
    // the tests get.
    void choose_shape(int index) { window->preset_tool_btn->menu()->actions().at(index)->trigger(); }

    // A real click on a cell of the layers panel's tree.
    void click_layer_cell(int row, int column)
    {
        // The row picks a top-level item and gives the height; the column's middle comes from the
        // header. A section at x 40 that is 20 wide is clicked at x 50. Both positions are in
        // viewport coordinates, which is why the click goes to the tree's viewport and not to the
        // tree itself.
        QTreeWidget* tree = window->layers_panel->tree();
        const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
        const QHeaderView* header = tree->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
    }
};

// Turns the stored numbers into doubles so that they compare by value, whether they are held as
// whole numbers or not. Tests that care about the whole-number form ask is_integer() separately.
std::vector<double> values(std::initializer_list<Num> nums)
{
    return std::vector<double>(nums.begin(), nums.end());
}

}  // namespace

TEST_F(WindowDrawing, LineOfLengthZeroGoesOntoTheActiveLayer)
{
    // Cleared first, so that the modified flag checked at the end can come from the new line
    // alone.
    window->project->is_modified = false;
    window->act_draw_line->trigger();
    EXPECT_EQ(status(), QStringLiteral("LINIE: Klicke Start- und Endpunkt."));
    click(10, 10);
    EXPECT_EQ(status(), QStringLiteral("Startpunkt gesetzt. Klicke Endpunkt."));
    EXPECT_TRUE(elements().empty());
    // The same pixel again: the second click must count as an end point, with no minimum length
    // that would swallow it.
    click(10, 10);

    const auto line = last<LineElement>();
    ASSERT_TRUE(line);
    EXPECT_EQ(values({line->x1, line->y1, line->x2, line->y2}), values({10, 10, 10, 10}));
    // Clicks land on whole pixels here, and the coordinate must stay a whole number in the
    // element, not just be equal to one.
    EXPECT_TRUE(line->x1.is_integer());
    EXPECT_EQ(line->layer_id, window->layers_panel->get_active_layer_id());
    EXPECT_EQ(line->id.size(), 36u);
    EXPECT_EQ(status(), QStringLiteral("Linie erstellt. Klicke für nächstes Element."));
    // The tool stays active but holds no points, so the next click starts a new line and does not
    // continue from the old end.
    EXPECT_EQ(window->tool_kind(), ToolKind::Line);
    EXPECT_TRUE(window->tool().pending_points().empty());
    EXPECT_TRUE(window->project->is_modified);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" *")));
    EXPECT_TRUE(shown(line));
}

TEST_F(WindowDrawing, RectangleKeepsItsClickOrderWhileAShapeIsSorted)
{
    window->act_draw_rect->trigger();
    // Lower right first, then upper left, so that any sorting of the corners would show in the
    // stored values.
    click(200, 150);
    click(100, 50);
    const auto rect = last<RectangleElement>();
    ASSERT_TRUE(rect);
    EXPECT_EQ(values({rect->x1, rect->y1, rect->x2, rect->y2}), values({200, 150, 100, 50}));
    EXPECT_EQ(status(), QStringLiteral("Rechteck erstellt. Klicke für nächstes Element."));

    choose_shape(0);
    EXPECT_EQ(window->tool_kind(), ToolKind::Shape);
    // Shapes come from the preset menu, so none of the actions in the drawing group may stay
    // checked, not even the rectangle used just before.
    EXPECT_EQ(window->draw_action_group->checkedAction(), nullptr);
    EXPECT_EQ(status(), QStringLiteral("FORM: Rechteckfenster – Klicke oben-links, dann unten-rechts."));
    click(200, 150);
    EXPECT_EQ(status(), QStringLiteral("Erste Ecke gesetzt. Klicke die gegenüberliegende Ecke."));
    click(100, 50);
    const auto shape = last<PathElement>();
    ASSERT_TRUE(shape);
    // The clicks were (200, 150) and (100, 50); the box must come out as 100..200 by 50..150, so a
    // shape is never built mirrored. The outline starts at (100, 150), which is the lower left
    // corner because y grows downwards in the image.
    const BoundingBox box = shape->bounding_box();
    EXPECT_EQ(std::vector<double>({box.x_min, box.y_min, box.x_max, box.y_max}), values({100, 50, 200, 150}));
    EXPECT_EQ(values({shape->start_x, shape->start_y}), values({100, 150}));
    EXPECT_EQ(status(), QStringLiteral("Form erstellt. Klicke für nächste Form oder wähle anderes Werkzeug."));

    // The shape mode stays, with the same shape and no tool checked.
    EXPECT_EQ(window->tool_kind(), ToolKind::Shape);
    EXPECT_EQ(window->draw_action_group->checkedAction(), nullptr);
    click(300, 300);
    click(340, 380);
    // One rectangle and two shapes. The second pair of clicks works without a new choice from the
    // menu, and the equal segment count shows that the same shape was used.
    ASSERT_EQ(elements().size(), 3u);
    const auto again = last<PathElement>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->segments.size(), shape->segments.size());
    const BoundingBox second = again->bounding_box();
    EXPECT_EQ(std::vector<double>({second.x_min, second.y_min, second.x_max, second.y_max}),
              values({300, 300, 340, 380}));
}

TEST_F(WindowDrawing, ArcRunsCounterClockwiseFromSecondToThirdClick)
{
    // The centre is (100, 100) and the start (150, 100), so the radius is 50 and the start angle
    // 0. With y growing downwards, an end at (100, 50) is above the centre and gives 90 degrees,
    // and (100, 150) is below and gives 270. (300, 100) lies in the start direction, which means a
    // full turn and not an empty arc. (100, 0) is twice the radius away and still gives 90: the
    // third click sets the angle alone.
    const struct {
        int end_x, end_y;
        double span;
    } cases[] = {{100, 50, 90}, {100, 150, 270}, {300, 100, 360}, {100, 0, 90}};
    window->act_draw_arc->trigger();
    // The arcs pile up in the project over the loop, in the order of the cases; the check after
    // the loop relies on that when it takes index 2 for the full turn.
    for (const auto& c : cases) {
        click(100, 100);
        EXPECT_EQ(status(), QStringLiteral("Mittelpunkt gesetzt. Klicke Startpunkt des Bogens."));
        click(150, 100);
        EXPECT_EQ(status(), QStringLiteral("Startpunkt gesetzt. Klicke Endpunkt des Bogens."));
        click(c.end_x, c.end_y);
        const auto arc = last<ArcElement>();
        ASSERT_TRUE(arc);
        EXPECT_EQ(values({arc->cx, arc->cy, arc->radius, arc->start_angle}), values({100, 100, 50, 0}));
        EXPECT_EQ(double(arc->span_angle), c.span) << c.end_x << "," << c.end_y;
        EXPECT_EQ(status(), QStringLiteral("Bogen erstellt. Klicke für nächstes Element."));
    }
    // A full turn is stored as the whole number 360.
    EXPECT_TRUE(std::dynamic_pointer_cast<ArcElement>(elements()[2])->span_angle.is_integer());

    window->act_draw_circle->trigger();
    click(100, 100);
    EXPECT_EQ(status(), QStringLiteral("Mittelpunkt gesetzt. Klicke Punkt auf der Kreislinie."));
    // The offset from the centre is (30, 40), so the radius is the hypotenuse, 50.
    click(130, 140);
    const auto circle = last<CircleElement>();
    ASSERT_TRUE(circle);
    EXPECT_EQ(values({circle->cx, circle->cy, circle->radius}), values({100, 100, 50}));
    EXPECT_EQ(status(), QStringLiteral("Kreis erstellt. Klicke für nächstes Element."));
}

TEST_F(WindowDrawing, PolygonClosesByActionDoubleClickOrReturnFromThreePoints)
{
    window->act_draw_polygon->trigger();
    EXPECT_EQ(status(), QStringLiteral("POLYGON: Klicke Eckpunkte. Doppelklick/Enter zum Schließen."));
    click(10, 10);
    click(60, 10);
    EXPECT_EQ(status(), QStringLiteral("Polygon: 2 Punkte. Enter/Doppelklick/Button zum Schließen (min. 3)."));
    EXPECT_EQ(window->act_draw_polygon->text(), QStringLiteral("Polygon"));

    // With two points the action starts afresh.
    window->act_draw_polygon->trigger();
    // Triggering the active polygon action has two meanings: below three points it discards them,
    // from three on it closes the polygon. Here the two points must be gone without leaving an
    // element.
    EXPECT_TRUE(window->tool().pending_points().empty());
    EXPECT_TRUE(elements().empty());

    click(10, 10);
    click(60, 10);
    click(60, 60);
    // The action's label carries the point count once closing is possible, and falls back to the
    // plain name after the polygon is made.
    EXPECT_EQ(window->act_draw_polygon->text(), QStringLiteral("Schließen (3)"));
    window->act_draw_polygon->trigger();
    auto polygon = last<PolygonElement>();
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->points.size(), 3u);
    EXPECT_EQ(window->act_draw_polygon->text(), QStringLiteral("Polygon"));
    EXPECT_EQ(status(), QStringLiteral("Polygon erstellt. Klicke für nächstes Element."));
    EXPECT_EQ(window->tool_kind(), ToolKind::Polygon);

    // A double click adds its first press as a vertex and closes.
    click(100, 100);
    click(150, 100);
    // Two clicks plus the double click must give exactly three points. A fourth would mean that
    // the second press was added as a vertex as well.
    double_click_image(window->rectified_viewport, 150, 150);
    ASSERT_EQ(elements().size(), 2u);
    polygon = last<PolygonElement>();
    ASSERT_EQ(polygon->points.size(), 3u);
    EXPECT_EQ(values({polygon->points[2].x, polygon->points[2].y}), values({150, 150}));
    EXPECT_TRUE(window->tool().pending_points().empty());

    // Return closes too; a double click with too few points does nothing.
    click(200, 200);
    // The first press still adds its point, which makes two pending points, but that is too few to
    // close. The points must survive, because the next click completes the triangle that Return
    // then closes.
    double_click_image(window->rectified_viewport, 250, 200);
    EXPECT_EQ(elements().size(), 2u);
    EXPECT_EQ(window->tool().pending_points().size(), 2u);
    click(250, 250);
    key(Qt::Key_Return);
    EXPECT_EQ(elements().size(), 3u);
    EXPECT_EQ(last<PolygonElement>()->points.size(), 3u);
}

TEST_F(WindowDrawing, PreviewFollowsTheMouseInTheActiveLayersColour)
{
    // The expected colour is read from the first layer, which the test takes to be the active one.
    const QColor layer_color(QString::fromStdString(window->project->drawing.layers.front()->color));
    window->act_draw_rect->trigger();
    // Moving before the first click must show nothing, as there is no point to stretch a preview
    // from.
    move(50, 50);
    EXPECT_FALSE(window->rectified_viewport->rubber_band().has_value());
    click(10, 20);
    move(60, 70);
    auto band = window->rectified_viewport->rubber_band();
    ASSERT_TRUE(band.has_value());
    EXPECT_EQ(band->type, RubberBand::Type::Rect);
    EXPECT_EQ(std::vector<double>({band->x1, band->y1, band->x2, band->y2}), std::vector<double>({10, 20, 60, 70}));
    EXPECT_EQ(band->pen_color(), layer_color);
    // A move replaces the tool's hint in the status line with the position, so tests that check a
    // hint must do it before they move the mouse.
    EXPECT_EQ(status(), QStringLiteral("Entzerrt (60, 70)"));
    click(60, 70);
    EXPECT_FALSE(window->rectified_viewport->rubber_band().has_value());

    // The arc preview sweeps from the start point towards the mouse.
    window->act_draw_arc->trigger();
    click(100, 100);
    // With just the centre set, the arc tool previews a circle through the mouse: from (100, 100)
    // to (100, 130) is a radius of 30.
    move(100, 130);
    band = window->rectified_viewport->rubber_band();
    ASSERT_TRUE(band.has_value());
    EXPECT_EQ(band->type, RubberBand::Type::Circle);
    EXPECT_EQ(band->radius, 30.0);
    // Fixes the radius at 50 and the start angle at 0, so the next move changes nothing but the
    // sweep. The mouse straight above the centre gives 90 degrees, the same as a click there would
    // store.
    click(150, 100);
    move(100, 50);
    band = window->rectified_viewport->rubber_band();
    ASSERT_TRUE(band.has_value());
    EXPECT_EQ(band->type, RubberBand::Type::Arc);
    EXPECT_EQ(std::vector<double>({band->radius, band->start_angle, band->span_angle}),
              std::vector<double>({50, 0, 90}));

    // Another tool drops the pending points and the preview.
    window->act_draw_polygon->trigger();
    EXPECT_FALSE(window->rectified_viewport->rubber_band().has_value());
    // One click is enough for a polygon preview, without a mouse move in between.
    click(10, 10);
    ASSERT_TRUE(window->rectified_viewport->rubber_band().has_value());
    EXPECT_EQ(window->rectified_viewport->rubber_band()->type, RubberBand::Type::Polygon);
}

// An element on a hidden layer would be made unseen, one on a locked layer
// would break the lock: the first click is refused with the reason.
TEST_F(WindowDrawing, HiddenOrLockedActiveLayerRefusesNewElements)
{
    const struct {
        int column;
        const char* text;
    } cases[] = {
        {LayersPanel::COL_VISIBLE,
         "Ebene „Fassade“ ist ausgeblendet – erst einblenden (Auge) oder eine andere Ebene wählen."},
        {LayersPanel::COL_LOCKED, "Ebene „Fassade“ ist gesperrt – erst entsperren oder eine andere Ebene wählen."},
    };
    for (const auto& c : cases) {
        // The click toggles the layer's state through the panel, and must not change which layer
        // is active; the refusals below depend on that layer still being the target.
        click_layer_cell(0, c.column);
        ASSERT_EQ(window->layers_panel->get_active_layer_id(), window->project->drawing.layers.front()->id);
        window->act_draw_rect->trigger();
        click(10, 10);
        EXPECT_EQ(status(), QString::fromUtf8(c.text));
        EXPECT_TRUE(window->tool().pending_points().empty());
        // The refused click left no first corner, so this one is refused as well and cannot
        // complete a rectangle.
        click(100, 60);
        EXPECT_TRUE(elements().empty());

        click_layer_cell(0, c.column);  // shown / unlocked again
        window->act_draw_rect->trigger();
        click(10, 10);
        click(100, 60);
        ASSERT_EQ(elements().size(), 1u);
        EXPECT_EQ(status(), QStringLiteral("Rechteck erstellt. Klicke für nächstes Element."));
        EXPECT_TRUE(shown(elements().front()));
        // The next case expects an empty list after its refused clicks, so the rectangle made here
        // has to go.
        window->project->drawing.elements.clear();
    }
}

// Points clicked before the layer was hidden do not make an unseen polygon.
TEST_F(WindowDrawing, LayerHiddenWhilePointsArePendingRefusesTheElement)
{
    window->act_draw_polygon->trigger();
    for (auto [x, y] : {std::pair{10, 10}, {80, 10}, {80, 60}})
        click(x, y);
    // Set in the model and not through the panel, so the tool keeps its three points. Return then
    // has to check the layer again: the test made at the first click no longer holds.
    window->project->drawing.layers.front()->visible = false;
    key(Qt::Key_Return);
    EXPECT_TRUE(elements().empty());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Ebene „Fassade“ ist ausgeblendet"))) << status().toStdString();
    // The refused points are dropped, so making the layer visible again does not bring the polygon
    // back.
    EXPECT_TRUE(window->tool().pending_points().empty());
}

// Without a layer there is nowhere to put an element: every click is refused
// at once, so neither points nor a preview pile up.
TEST_F(WindowDrawing, WithoutLayersEveryToolRefusesItsClicks)
{
    window->project->drawing.layers.clear();
    // The panel has to take over the empty layer list before it stops naming an active layer; the
    // assertion below makes sure of that starting point.
    window->_update_ui();
    ASSERT_TRUE(window->layers_panel->get_active_layer_id().empty());

    // Each tool gets as many clicks as would normally finish its element. The polygon needs Return
    // on top, since its clicks alone never close it.
    const struct {
        QAction* tool;
        std::vector<std::pair<int, int>> clicks;
        bool press_return;
    } cases[] = {
        {window->act_draw_line, {{10, 10}, {50, 50}}, false},
        {window->act_draw_rect, {{10, 10}, {50, 50}}, false},
        {window->act_draw_circle, {{10, 10}, {50, 50}}, false},
        {window->act_draw_arc, {{10, 10}, {50, 10}, {10, 50}}, false},
        {window->act_draw_polygon, {{10, 10}, {50, 10}, {50, 50}}, true},
    };
    for (const auto& c : cases) {
        c.tool->trigger();
        const ToolKind mode = window->tool_kind();
        for (const auto& [x, y] : c.clicks) {
            click(x, y);
            // Checked before the move, which may overwrite the message with the mouse position.
            // The move then goes a few pixels off the click, where a pending point would show a
            // preview.
            EXPECT_EQ(status(), QStringLiteral("Kein aktiver Layer!")) << mode;
            EXPECT_TRUE(window->tool().pending_points().empty()) << mode;
            move(x + 5, y + 7);
            EXPECT_FALSE(window->rectified_viewport->rubber_band().has_value()) << mode;
        }
        if (c.press_return)
            key(Qt::Key_Return);
        // A refusal leaves the tool selected, so the user can add a layer and go on drawing.
        EXPECT_EQ(window->tool_kind(), mode);
    }
    // Shapes are picked from the menu and not by a drawing action, so they are tried outside the
    // table.
    choose_shape(1);
    click(10, 10);
    click(50, 50);
    EXPECT_EQ(status(), QStringLiteral("Kein aktiver Layer!"));
    EXPECT_TRUE(elements().empty());
}

TEST_F(WindowDrawing, ToolKeyRestartsTheElement)
{
    // The L key is a shortcut, and Qt delivers shortcuts to the active window.
    window->activateWindow();
    window->act_draw_line->trigger();
    click(10, 10);
    key(Qt::Key_L);
    EXPECT_EQ(window->tool_kind(), ToolKind::Line);
    EXPECT_TRUE(window->tool().pending_points().empty());
    EXPECT_EQ(status(), QStringLiteral("LINIE: Klicke Start- und Endpunkt."));
    // If the point at (10, 10) had survived the key, this click would have finished a line.
    click(20, 20);
    EXPECT_TRUE(elements().empty());
}

TEST_F(WindowDrawing, EscapeDropsTheShapeAndTheNextRefreshSelects)
{
    choose_shape(2);
    click(10, 10);
    key(Qt::Key_Escape);
    // Escape leads to the idle state, not straight to selection, and also forgets the chosen
    // shape, so later clicks cannot go on drawing it.
    EXPECT_EQ(window->tool_kind(), ToolKind::Idle);
    EXPECT_EQ(window->tools().shape().chosen(), nullptr);
    EXPECT_EQ(status(), QStringLiteral("Zeichnen abgebrochen."));
    EXPECT_FALSE(window->rectified_viewport->rubber_band().has_value());

    // Any change in the layers panel would do; the lock of the second row is used for the refresh
    // it causes, which turns the idle state into selection.
    click_layer_cell(1, LayersPanel::COL_LOCKED);
    EXPECT_EQ(window->tool_kind(), ToolKind::Select);
    EXPECT_TRUE(window->act_select->isChecked());
    EXPECT_EQ(status(), QStringLiteral("AUSWAHL: Klicke auf ein Element zum Selektieren."));
}
