/*
 * Drives LayersPanel with simulated clicks, key presses and scripted dialog answers, then compares
 * four things: the tree rows, the active layer id, the shared layer records and the emitted
 * signals. The fixture gives the panel three layers and a ScriptedDialogHost; a test queues its
 * answer there before pressing a button that opens a dialog or question. Signal spies are created
 * after the setup calls whose signals should not count. Changes made by the panel show up in the
 * fixture's own records, because both hold the same shared pointers. The last test samples single
 * pixels of the painted layer icons.
 */
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "dialogs/layer_dialog.h"
#include "panels/layer_icons.h"
#include "panels/layers_panel.h"
#include "support/scripted_dialog_host.h"

using trevanox::Layer;
using trevanox::LayerDialog;
using trevanox::LayerPtr;
using trevanox::LayersPanel;
using trevanox::testing::ScriptedDialogHost;

namespace {

// Text colour expected for rows whose layer is hidden or locked.
const QColor GREY(160, 160, 160);

// Starts each test with a visible panel listing three layers, the first of them active. The
// helpers read the rows by index afresh on each call, so they stay valid when the panel rebuilds
// its tree.
class LayersPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests keep these pointers to see edits made through the panel. The ids are fixed, so
        // expected values can be written out.
        layers = {std::make_shared<Layer>("id-a", "Fassade", "#FF0000"),
                  std::make_shared<Layer>("id-b", "Öffnungen", "#00AA00"),
                  std::make_shared<Layer>("id-c", "Gravuren", "#0000FF")};
        panel.set_dialog_host(&host);
        panel.resize(300, 400);
        // Shown at a fixed size before any click, since click_cell needs row and column geometry
        // that has been laid out.
        panel.show();
        // No active id is passed, so the panel falls back to the first layer, "id-a".
        panel.set_layers(layers);
    }

    QTreeWidget* tree() { return panel.tree(); }
    QTreeWidgetItem* row(int index) { return tree()->topLevelItem(index); }
    QString name_at(int index) { return row(index)->text(LayersPanel::COL_NAME); }
    bool bold_at(int index) { return row(index)->font(LayersPanel::COL_NAME).bold(); }
    // Collects every bold row rather than checking one, so comparing with a single name also
    // proves that no other row stayed bold after a change.
    std::vector<QString> bold_rows()
    {
        std::vector<QString> names;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            if (bold_at(i))
                names.push_back(name_at(i));
        return names;
    }

    // A real mouse click on the given row and column of the tree.
    void click_cell(int index, int column)
    {
        const QRect rect = tree()->visualItemRect(row(index));
        const QHeaderView* header = tree()->header();
        // The middle of the column comes from the header and the height from the row. A section
        // starting at 40 and 30 wide is clicked at x = 55. The event goes to the viewport, because
        // that is the widget in which an item view receives its mouse input and to which both
        // coordinates refer.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
    }

    // A dialog answer that enters the given name (and colour) and accepts.
    static std::function<int(QDialog&)> enter(const QString& name, const QString& color = {})
    {
        // Captures copies, because the answer usually runs long after enter() has returned and its
        // arguments are gone.
        return [name, color](QDialog& dialog) {
            // The reference cast throws std::bad_cast if the panel opens some other kind of
            // dialog, so a wrong dialog cannot pass unnoticed.
            auto& layer_dialog = dynamic_cast<LayerDialog&>(dialog);
            layer_dialog.name_edit()->setText(name);
            // An empty colour leaves the one the dialog opened with.
            if (!color.isEmpty()) {
                layer_dialog.pick_color = [color](const QColor&, QWidget*, const QString&) { return QColor(color); };
                // click() runs the handler before it returns, so the new colour is set by the time
                // the answer reports Accepted.
                layer_dialog.color_button()->click();
            }
            return int(QDialog::Accepted);
        };
    }

    std::vector<LayerPtr> layers;
    // Declared before the panel and therefore destroyed after it: the panel holds a pointer to
    // this host.
    ScriptedDialogHost host;
    LayersPanel panel;
};

}  // namespace

TEST_F(LayersPanelTest, LayoutAndRows)
{
    EXPECT_EQ(panel.minimumWidth(), 220);
    EXPECT_EQ(panel.maximumWidth(), 400);
    EXPECT_EQ(panel.findChildren<QLabel*>().first()->text(), "<b>Ebenen</b>");
    EXPECT_EQ(panel.info_label()->styleSheet(), "color: #888; font-size: 11px;");

    const QTreeWidgetItem* header = tree()->headerItem();
    EXPECT_EQ(tree()->columnCount(), 4);
    EXPECT_EQ(header->toolTip(0), "Sichtbarkeit");
    EXPECT_EQ(header->toolTip(1), "Gesperrt");
    EXPECT_FALSE(header->icon(0).isNull());
    EXPECT_FALSE(header->icon(1).isNull());
    EXPECT_EQ(header->text(2), "");
    EXPECT_EQ(header->text(3), "Name");

    ASSERT_EQ(tree()->topLevelItemCount(), 3);
    EXPECT_EQ(name_at(0), "Fassade");
    EXPECT_EQ(name_at(1), "Öffnungen");
    EXPECT_EQ(name_at(2), "Gravuren");
    const QTreeWidgetItem* first = row(0);
    EXPECT_EQ(first->data(0, Qt::UserRole).toString(), "id-a");
    EXPECT_EQ(first->toolTip(0), "Sichtbar");
    EXPECT_EQ(first->toolTip(1), "Entsperrt");
    // Samples near the middle of the 16 × 16 swatch, away from its edges.
    EXPECT_EQ(first->icon(2).pixmap(16, 16).toImage().pixelColor(8, 8), QColor("#FF0000"));
    EXPECT_EQ(first->flags(), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // An item without a foreground of its own returns a default brush, so equality here means that
    // no colour was set.
    EXPECT_EQ(first->foreground(3).color(), QBrush().color());  // not greyed

    // The first layer is active: bold, current.
    EXPECT_EQ(panel.get_active_layer_id(), "id-a");
    EXPECT_EQ(bold_rows(), std::vector<QString>{"Fassade"});
    EXPECT_EQ(tree()->currentItem(), row(0));
}

TEST(LayersPanel, ButtonsAndInfoFollowTheLayerCount)
{
    LayersPanel panel;
    EXPECT_TRUE(panel.new_button()->isEnabled());
    EXPECT_FALSE(panel.edit_button()->isEnabled());
    EXPECT_FALSE(panel.delete_button()->isEnabled());
    // Empty until set_layers is first called; an empty list given later reads "0 Ebenen" instead.
    EXPECT_EQ(panel.info_label()->text(), "");

    struct Case {
        int count;
        QString info;
        bool edit, remove;
    };
    // The counts go up, down to zero and up again, so buttons must be disabled and enabled anew on
    // the same panel. Deleting needs at least two layers, editing only one: count 1 gives edit on
    // and delete off.
    for (const Case& c : {Case{1, "1 Ebene", true, false}, Case{2, "2 Ebenen", true, true},
                          Case{0, "0 Ebenen", false, false}, Case{5, "5 Ebenen", true, true}}) {
        std::vector<LayerPtr> layers;
        for (int i = 0; i < c.count; ++i)
            layers.push_back(std::make_shared<Layer>("", "L" + std::to_string(i)));
        panel.set_layers(layers);
        EXPECT_EQ(panel.info_label()->text(), c.info) << c.count;
        EXPECT_EQ(panel.edit_button()->isEnabled(), c.edit) << c.count;
        EXPECT_EQ(panel.delete_button()->isEnabled(), c.remove) << c.count;
        // The expected id is read back from the first record; with no layers it is the empty
        // string.
        EXPECT_EQ(panel.get_active_layer_id(), c.count ? layers.front()->id : std::string{});
    }
}

TEST_F(LayersPanelTest, SetLayersKeepsOrFallsBackForTheActiveLayer)
{
    // Both spies watch every set_layers call below, including those that change the active layer.
    // The zero counts at the end state the rule: loading layers from outside emits neither signal,
    // so a caller that reacts to them is not triggered by its own refresh.
    QSignalSpy active_spy(&panel, &LayersPanel::active_layer_changed);
    QSignalSpy changed_spy(&panel, &LayersPanel::layers_changed);

    panel.set_layers(layers, "id-c");
    EXPECT_EQ(panel.get_active_layer_id(), "id-c");
    EXPECT_EQ(bold_rows(), std::vector<QString>{"Gravuren"});
    EXPECT_EQ(tree()->currentItem(), row(2));

    panel.set_layers(layers);  // no identifier given: the previous one stays
    EXPECT_EQ(panel.get_active_layer_id(), "id-c");

    panel.set_layers({layers[0], layers[1]});  // the active layer is gone
    EXPECT_EQ(panel.get_active_layer_id(), "id-a");

    panel.set_layers(layers, "unknown");
    EXPECT_EQ(panel.get_active_layer_id(), "id-a");

    panel.set_layers({});
    EXPECT_EQ(panel.get_active_layer_id(), "");
    EXPECT_EQ(tree()->topLevelItemCount(), 0);

    EXPECT_EQ(active_spy.count(), 0);
    EXPECT_EQ(changed_spy.count(), 0);
}

TEST_F(LayersPanelTest, ClickOnTheEyeOfAnotherRowActivatesAndHidesIt)
{
    QSignalSpy active_spy(&panel, &LayersPanel::active_layer_changed);
    QSignalSpy changed_spy(&panel, &LayersPanel::layers_changed);

    // One click does two things here: it makes the row active and toggles its visibility, with one
    // signal for each.
    click_cell(1, LayersPanel::COL_VISIBLE);

    EXPECT_FALSE(layers[1]->visible);  // the shared record itself
    EXPECT_EQ(panel.get_active_layer_id(), "id-b");
    ASSERT_EQ(active_spy.count(), 1);
    EXPECT_EQ(active_spy.at(0).at(0).toString(), "id-b");
    EXPECT_EQ(changed_spy.count(), 1);
    EXPECT_EQ(bold_rows(), std::vector<QString>{"Öffnungen"});
    EXPECT_EQ(tree()->currentItem(), row(1));
    EXPECT_EQ(row(1)->toolTip(0), "Unsichtbar");
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(row(1)->foreground(column).color(), GREY) << column;
    // Greying belongs to the hidden row alone; its neighbour keeps its normal colour.
    EXPECT_NE(row(0)->foreground(3).color(), GREY);

    click_cell(1, LayersPanel::COL_VISIBLE);  // shows it again
    EXPECT_TRUE(layers[1]->visible);
    EXPECT_EQ(row(1)->toolTip(0), "Sichtbar");
    EXPECT_NE(row(1)->foreground(3).color(), GREY);
    // The row was already active, so the second click adds only a layers_changed signal.
    EXPECT_EQ(active_spy.count(), 1);
    EXPECT_EQ(changed_spy.count(), 2);
}

TEST_F(LayersPanelTest, ClickOnTheLockTogglesLocking)
{
    QSignalSpy changed_spy(&panel, &LayersPanel::layers_changed);
    click_cell(0, LayersPanel::COL_LOCKED);
    EXPECT_TRUE(layers[0]->locked);
    EXPECT_TRUE(layers[0]->visible);
    EXPECT_EQ(row(0)->toolTip(1), "Gesperrt");
    // Locking greys the row just as hiding does, even though the layer is still visible.
    EXPECT_EQ(row(0)->foreground(3).color(), GREY);
    EXPECT_EQ(changed_spy.count(), 1);

    click_cell(0, LayersPanel::COL_LOCKED);
    EXPECT_FALSE(layers[0]->locked);
    EXPECT_EQ(row(0)->toolTip(1), "Entsperrt");
    EXPECT_EQ(changed_spy.count(), 2);
}

TEST_F(LayersPanelTest, ClickOnNameOrSwatchOnlySelects)
{
    QSignalSpy active_spy(&panel, &LayersPanel::active_layer_changed);
    QSignalSpy changed_spy(&panel, &LayersPanel::layers_changed);

    // Starting from "id-a", the clicks activate "id-c" and then "id-b", hence two
    // active_layer_changed signals. Selecting alters no record, so layers_changed must stay
    // silent.
    click_cell(2, LayersPanel::COL_NAME);
    click_cell(1, LayersPanel::COL_COLOR);

    EXPECT_EQ(panel.get_active_layer_id(), "id-b");
    EXPECT_EQ(active_spy.count(), 2);
    EXPECT_EQ(changed_spy.count(), 0);
    EXPECT_EQ(bold_rows(), std::vector<QString>{"Öffnungen"});
    for (const LayerPtr& layer : layers) {
        EXPECT_TRUE(layer->visible);
        EXPECT_FALSE(layer->locked);
    }

    click_cell(1, LayersPanel::COL_NAME);  // already active: no signal
    EXPECT_EQ(active_spy.count(), 2);
}

TEST_F(LayersPanelTest, KeyboardMovesTheActiveLayer)
{
    QSignalSpy active_spy(&panel, &LayersPanel::active_layer_changed);
    tree()->setFocus();
    // Down moves the current row from 0 to 1, and the active layer has to follow it without a
    // mouse click.
    QTest::keyClick(tree(), Qt::Key_Down);
    EXPECT_EQ(panel.get_active_layer_id(), "id-b");
    ASSERT_EQ(active_spy.count(), 1);
    EXPECT_EQ(bold_rows(), std::vector<QString>{"Öffnungen"});
}

TEST_F(LayersPanelTest, NewLayerIsListedLastBoldCurrentAndActive)
{
    QString dialog_title, dialog_name, dialog_color;
    // Copies what the dialog shows before enter() overwrites it, since the dialog may no longer
    // exist when the checks run. The locals captured by reference are still alive, because the
    // button click runs the answer within this test.
    host.dialog_answers.push_back([&](QDialog& dialog) {
        auto& layer_dialog = dynamic_cast<LayerDialog&>(dialog);
        dialog_title = layer_dialog.windowTitle();
        dialog_name = layer_dialog.layer_name();
        dialog_color = layer_dialog.layer_color();
        return enter("  Dachfenster ", "#12AB34")(dialog);
    });
    // Both handlers append to the same list, which records the order between two signals; separate
    // spies would give only their counts.
    std::vector<QString> order;
    QString activated;
    QObject::connect(&panel, &LayersPanel::active_layer_changed, [&](const QString& id) {
        order.push_back("active");
        activated = id;
    });
    QObject::connect(&panel, &LayersPanel::layers_changed, [&] { order.push_back("layers"); });

    panel.new_button()->click();

    EXPECT_EQ(dialog_title, "Neue Ebene");
    EXPECT_EQ(dialog_name, "");
    // The panel proposes this colour itself; LayerDialog on its own would start with #808080.
    EXPECT_EQ(dialog_color, "#e6007e");
    ASSERT_EQ(panel.layers().size(), 4u);
    // Adding a layer does not touch the caller's vector. Only the records are shared, not the list
    // that holds them.
    EXPECT_EQ(layers.size(), 3u);  // the panel's sequence is its own
    const LayerPtr added = panel.layers().back();
    // The blanks typed around the name are gone from the stored record.
    EXPECT_EQ(added->name, "Dachfenster");
    EXPECT_EQ(added->color, "#12ab34");
    EXPECT_TRUE(added->visible);
    EXPECT_FALSE(added->locked);
    EXPECT_EQ(added->id.size(), 36u);
    EXPECT_EQ(panel.get_active_layer_id(), added->id);
    EXPECT_EQ(activated.toStdString(), added->id);
    EXPECT_EQ(order, (std::vector<QString>{"active", "layers"}));
    EXPECT_EQ(name_at(3), "Dachfenster");
    EXPECT_EQ(bold_rows(), std::vector<QString>{"Dachfenster"});
    EXPECT_EQ(tree()->currentItem(), row(3));
    EXPECT_EQ(panel.info_label()->text(), "4 Ebenen");
}

TEST_F(LayersPanelTest, CancelledNewLayerChangesNothing)
{
    QSignalSpy changed_spy(&panel, &LayersPanel::layers_changed);
    host.dialog_answers.push_back([](QDialog&) { return int(QDialog::Rejected); });
    panel.new_button()->click();
    // Shows that the dialog did open, so the unchanged list is due to the rejection.
    EXPECT_EQ(host.dialogs_run.size(), 1u);
    EXPECT_EQ(panel.layers().size(), 3u);
    EXPECT_EQ(changed_spy.count(), 0);
}

TEST_F(LayersPanelTest, EditChangesNameAndColourOfTheSharedRecord)
{
    panel.set_layers(layers, "id-c");
    QString dialog_title, dialog_name, dialog_color;
    host.dialog_answers.push_back([&](QDialog& dialog) {
        auto& layer_dialog = dynamic_cast<LayerDialog&>(dialog);
        dialog_title = layer_dialog.windowTitle();
        dialog_name = layer_dialog.layer_name();
        dialog_color = layer_dialog.layer_color();
        // No colour is passed, so the picker is never used and the colour goes through the dialog
        // unchanged except for its case.
        return enter("Zierelemente")(dialog);
    });
    QSignalSpy changed_spy(&panel, &LayersPanel::layers_changed);

    panel.edit_button()->click();

    EXPECT_EQ(dialog_title, "Ebene bearbeiten");
    EXPECT_EQ(dialog_name, "Gravuren");
    EXPECT_EQ(dialog_color, "#0000ff");
    EXPECT_EQ(layers[2]->name, "Zierelemente");
    EXPECT_EQ(layers[2]->color, "#0000ff");  // confirmed colours are stored in lower case
    EXPECT_EQ(name_at(2), "Zierelemente");
    EXPECT_EQ(changed_spy.count(), 1);
    EXPECT_EQ(panel.get_active_layer_id(), "id-c");
}

TEST_F(LayersPanelTest, DeletingTheActiveLayerActivatesTheFirstRemaining)
{
    panel.set_layers(layers, "id-a");
    host.box_answers.push_back(QMessageBox::Yes);
    std::vector<QString> order;
    QString activated;
    QObject::connect(&panel, &LayersPanel::active_layer_changed, [&](const QString& id) {
        order.push_back("active");
        activated = id;
    });
    QObject::connect(&panel, &LayersPanel::layers_changed, [&] { order.push_back("layers"); });

    panel.delete_button()->click();

    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].kind, trevanox::BoxKind::Question);
    EXPECT_EQ(host.boxes[0].title, "Ebene löschen");
    EXPECT_EQ(host.boxes[0].text, "Ebene \"Fassade\" und alle ihre Elemente löschen?");
    EXPECT_EQ(host.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(host.boxes[0].default_button, QMessageBox::No);  // Enter keeps the layer
    ASSERT_EQ(panel.layers().size(), 2u);
    EXPECT_EQ(panel.layers()[0]->id, "id-b");
    EXPECT_EQ(panel.get_active_layer_id(), "id-b");
    EXPECT_EQ(activated, "id-b");
    // Listeners hear of the new active layer first and of the changed list second, the same order
    // as when a layer is added.
    EXPECT_EQ(order, (std::vector<QString>{"active", "layers"}));
    EXPECT_EQ(bold_rows(), std::vector<QString>{"Öffnungen"});
    EXPECT_EQ(panel.info_label()->text(), "2 Ebenen");
}

TEST_F(LayersPanelTest, DeletingAnotherLayerKeepsTheActiveOne)
{
    panel.set_layers(layers, "id-a");
    // Makes "id-c" active first, so that the next call has to move the active layer back to
    // "id-a".
    click_cell(2, LayersPanel::COL_NAME);  // select and activate "Gravuren"
    panel.set_layers(layers, "id-a");      // the window's refresh hands back "Fassade" as active
    // Select the row to delete without changing the active layer through the panel.
    {
        // With the tree's signals blocked the panel does not notice the new current row. Row 2 is
        // now selected while "id-a" is still active, the one state in which deleting the selected
        // row and deleting the active layer differ.
        const QSignalBlocker blocker(tree());
        tree()->setCurrentItem(row(2));
    }
    host.box_answers.push_back(QMessageBox::Yes);
    QSignalSpy active_spy(&panel, &LayersPanel::active_layer_changed);

    panel.delete_button()->click();

    ASSERT_EQ(panel.layers().size(), 2u);
    // "id-a" and "id-b" remain, so the selected row was removed and not the active layer.
    EXPECT_EQ(panel.layers()[1]->id, "id-b");
    EXPECT_EQ(panel.get_active_layer_id(), "id-a");
    // Deleting announces the active layer even when its id is the same as before.
    ASSERT_EQ(active_spy.count(), 1);
    EXPECT_EQ(active_spy.at(0).at(0).toString(), "id-a");
    EXPECT_EQ(bold_rows(), std::vector<QString>{"Fassade"});
}

TEST_F(LayersPanelTest, AnsweringNoKeepsTheLayerAndTheLastOneCannotGo)
{
    host.box_answers.push_back(QMessageBox::No);
    QSignalSpy changed_spy(&panel, &LayersPanel::layers_changed);
    panel.delete_button()->click();
    EXPECT_EQ(panel.layers().size(), 3u);
    EXPECT_EQ(changed_spy.count(), 0);

    panel.set_layers({layers[1]});
    EXPECT_FALSE(panel.delete_button()->isEnabled());
    // click() does nothing on a disabled button, so the host still holds only the one question
    // answered with No above.
    panel.delete_button()->click();  // disabled: no question
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(panel.layers().size(), 1u);
}

TEST(LayerIcons, PaintedStates)
{
    struct Case {
        const char* what;
        QPixmap pixmap;
        QPoint at;
        QColor expected;
    };
    // Each case samples one pixel inside a solid part of the drawing, where the colour is exact
    // and not blended by smoothing.
    const Case cases[] = {
        {"visible eye pupil", trevanox::make_eye_icon(true), {9, 9}, QColor(60, 60, 60)},
        {"hidden eye stroke", trevanox::make_eye_icon(false), {9, 9}, QColor(200, 60, 60)},
        {"locked body", trevanox::make_lock_icon(true), {9, 12}, QColor(180, 60, 60)},
        {"unlocked body", trevanox::make_lock_icon(false), {9, 12}, QColor(180, 180, 180)},
        {"header eye pupil", trevanox::make_header_eye_icon(), {9, 9}, QColor(100, 100, 100)},
        {"header lock body", trevanox::make_header_lock_icon(), {9, 12}, QColor(140, 140, 140)},
        {"transparent corner", trevanox::make_eye_icon(true), {0, 0}, QColor(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.pixmap.size(), QSize(18, 18)) << c.what;
        const QColor actual = c.pixmap.toImage().pixelColor(c.at);
        // Compares packed 8-bit values including alpha, so the corner must be fully transparent
        // and not merely black.
        EXPECT_EQ(actual.rgba(), c.expected.rgba()) << c.what << " " << actual.name(QColor::HexArgb).toStdString();
    }
    // The open shackle stands 2 pixels higher than the closed one.
    const QImage closed = trevanox::make_lock_icon(true).toImage();
    const QImage open = trevanox::make_lock_icon(false).toImage();
    // In the top pixel row the closed lock leaves column 9 empty, while the raised shackle of the
    // open one already paints at column 11.
    EXPECT_EQ(closed.pixelColor(9, 0).alpha(), 0);
    EXPECT_GT(open.pixelColor(11, 0).alpha(), 0);
}
