// The window's side of the layers and properties panels: what the user
// changes there reaches the project, marks it modified and shows in the title.

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include "panels/layers_panel.h"
#include "panels/properties_panel.h"
#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

// Simulated clicks and keystrokes drive the two docked panels of a window whose image is already
// rectified, and the results are read back from the project, the viewport and the title. Each test
// calls mark_saved() just before the panel action, so a modified flag seen afterwards comes from
// that action and not from the setup or earlier drawing. Questions and dialogs are answered from
// queues in dialogs, which must be filled before the click that opens them.
class WindowPanels : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        open_and_rectify();
    }

    void click(int x, int y) { click_image(window->rectified_viewport, x, y); }

    // Aims at the centre of the cell: x comes from the header section, y from the item's
    // rectangle, both in viewport coordinates. The row must be an existing top-level item.
    void click_layer_cell(int row, int column)
    {
        QTreeWidget* tree = window->layers_panel->tree();
        const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
        const QHeaderView* header = tree->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
    }

    // Searches the viewport's own element list, not the project's drawing, so a view that was not
    // refreshed after a change is noticed.
    bool shown(const ElementPtr& element) const
    {
        const auto& drawn = window->rectified_viewport->drawing_elements();
        return std::find(drawn.begin(), drawn.end(), element) != drawn.end();
    }

    // Writes no file: it clears the flag by hand and refreshes the window so that the title loses
    // its star. A failed ASSERT here leaves this helper only; the calling test goes on.
    void mark_saved()
    {
        window->project->is_modified = false;
        window->_update_ui();
        ASSERT_FALSE(window->windowTitle().endsWith(QStringLiteral(" *")));
    }

    bool title_marked() const { return window->windowTitle().endsWith(QStringLiteral(" *")); }
};

}  // namespace

TEST_F(WindowPanels, DeletingALayerRemovesItsElementsFromDrawingAndView)
{
    // Triggered once: the line tool stays active across the clicks in the panel, and each pair of
    // clicks in the view makes one line.
    window->act_draw_line->trigger();
    click(10, 10);
    click(100, 10);
    const ElementPtr on_first = window->project->drawing.elements.back();
    click_layer_cell(1, LayersPanel::COL_NAME);  // makes the second layer active
    click(10, 50);
    click(100, 50);
    const ElementPtr on_second = window->project->drawing.elements.back();
    const std::string second_layer = on_second->layer_id;
    // Were both lines on one layer, the deletion below could not show that only the deleted
    // layer's elements go.
    ASSERT_NE(on_first->layer_id, second_layer);
    mark_saved();

    dialogs->box_answers.push_back(QMessageBox::No);
    window->layers_panel->delete_button()->click();
    EXPECT_EQ(window->project->drawing.layers.size(), 3u);
    EXPECT_FALSE(window->project->is_modified);

    dialogs->box_answers.push_back(QMessageBox::Yes);
    window->layers_panel->delete_button()->click();
    const Project& p = *window->project;
    EXPECT_EQ(p.drawing.layers.size(), 2u);
    EXPECT_FALSE(p.drawing.get_layer(second_layer));
    ASSERT_EQ(p.drawing.elements.size(), 1u);
    EXPECT_EQ(p.drawing.elements[0], on_first);
    EXPECT_FALSE(shown(on_second));
    EXPECT_TRUE(shown(on_first));
    EXPECT_TRUE(p.is_modified);
    EXPECT_TRUE(title_marked());
    EXPECT_EQ(window->layers_panel->tree()->topLevelItemCount(), 2);

    // The next element goes onto the layer that became active.
    click(10, 90);
    click(100, 90);
    EXPECT_EQ(p.drawing.elements.back()->layer_id, p.drawing.layers.front()->id);
}

TEST_F(WindowPanels, NewLayerIsAdoptedIntoTheDrawing)
{
    mark_saved();
    // Queued first because the dialog opens inside the button's click(); the callback fills in the
    // name and accepts.
    dialogs->dialog_answers.push_back([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>()->setText(QStringLiteral("Sockel"));
        return int(QDialog::Accepted);
    });
    window->layers_panel->new_button()->click();
    const Project& p = *window->project;
    ASSERT_EQ(p.drawing.layers.size(), 4u);
    EXPECT_EQ(p.drawing.layers.back()->name, "Sockel");
    EXPECT_EQ(window->layers_panel->get_active_layer_id(), p.drawing.layers.back()->id);
    EXPECT_TRUE(title_marked());

    window->act_draw_line->trigger();
    click(10, 10);
    click(100, 10);
    EXPECT_EQ(p.drawing.elements.back()->layer_id, p.drawing.layers.back()->id);
}

TEST_F(WindowPanels, ExportSettingsFromThePropertiesPanelMarkTheProjectModified)
{
    mark_saved();
    QCheckBox* box = window->properties_panel->dxf_check();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));  // on the indicator
    EXPECT_TRUE(window->project->export_dxf);
    EXPECT_TRUE(window->project->is_modified);
    EXPECT_TRUE(title_marked());

    mark_saved();
    QSpinBox* spin = window->properties_panel->scale_spin();
    spin->setFocus();
    // Selecting the value makes the typed digits replace it, while the prefix \"1:\" stays. No
    // Return follows, so the scale has to reach the project during typing.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("160"));
    EXPECT_EQ(window->project->model_scale, 160);
    EXPECT_EQ(spin->text(), QStringLiteral("1:160"));
    EXPECT_TRUE(window->project->is_modified);
    EXPECT_TRUE(title_marked());

    // Refreshing the panel from the project changes nothing back.
    mark_saved();
    // The refresh writes project values into the widgets; if that counted as user input, the flag
    // would be set again.
    window->_update_ui();
    EXPECT_FALSE(window->project->is_modified);
    EXPECT_TRUE(window->project->export_dxf);
}
