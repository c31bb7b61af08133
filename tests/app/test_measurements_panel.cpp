/*
 * Exercises the list of measurements through its widgets and signals: rows are filled by
 * update_measurements, check boxes decide which indices are visible, and the delete button reports
 * the index of the current row. The visibility flags belong to positions in the list and outlive a
 * rebuild, so much of the checking is about what happens to them when the list shrinks, grows or
 * is replaced. The panel does not remove a measurement on its own in these tests; the caller hands
 * it the shortened list afterwards.
 */
#include "panels/measurements_panel.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <gtest/gtest.h>

using trevanox::Measurement;
using trevanox::MeasurementsPanel;

namespace {

// Derives the other units from the metres, so 1.23456 m gives 123.456 cm and 61.728 px. The pixel
// factor of 50 is arbitrary here, as no expectation depends on it.
Measurement measurement(const std::string& label, double dist_m)
{
    Measurement m;
    m.label = label;
    m.dist_m = dist_m;
    m.dist_cm = dist_m * 100.0;
    m.dist_px = dist_m * 50.0;
    return m;
}

// The values are picked for their rounding: 1.23456 rounds up in the third decimal place, while
// 0.0004 m (0.04 cm) is small enough to show as zero in both units.
std::vector<Measurement> three()
{
    return {measurement("Fenster", 1.23456), measurement("Tür", 2.0), measurement("Sockel", 0.0004)};
}

// GoogleTest builds a new fixture object for each test, so flags set in one test cannot leak into
// the next.
class MeasurementsPanelTest : public ::testing::Test {
protected:
    MeasurementsPanel panel;

    // The tree owns the item, and topLevelItem gives null for an index outside the list. The two
    // helpers below dereference it unchecked, so i must be an existing row. Fetch the item again
    // after update_measurements instead of holding on to it.
    QTreeWidgetItem* row(int i) { return panel.tree()->topLevelItem(i); }
    void set_row_checked(int i, bool checked) { row(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); }
    bool row_checked(int i) { return row(i)->checkState(0) == Qt::Checked; }
};

}  // namespace

TEST_F(MeasurementsPanelTest, StartsEmptyWithItsFixedLayout)
{
    EXPECT_EQ(panel.show_all_box()->text(), "Alle anzeigen");
    EXPECT_EQ(panel.show_all_box()->checkState(), Qt::Checked);
    EXPECT_FALSE(panel.delete_button()->isEnabled());
    EXPECT_EQ(panel.delete_button()->text(), QString::fromUtf8("Löschen"));
    EXPECT_TRUE(panel.info_label()->text().isEmpty());
    EXPECT_EQ(panel.info_label()->styleSheet(), "color: #888; font-size: 11px;");
    EXPECT_TRUE(panel.info_label()->wordWrap());
    EXPECT_EQ(panel.minimumWidth(), 220);
    EXPECT_EQ(panel.maximumWidth(), 400);

    QTreeWidget* tree = panel.tree();
    ASSERT_EQ(tree->columnCount(), 3);
    EXPECT_EQ(tree->headerItem()->text(0), "");
    EXPECT_EQ(tree->headerItem()->text(1), "Bezeichnung");
    EXPECT_EQ(tree->headerItem()->text(2), QString::fromUtf8("Maß"));
    EXPECT_FALSE(tree->rootIsDecorated());
    EXPECT_TRUE(tree->alternatingRowColors());
    EXPECT_EQ(tree->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(tree->header()->sectionResizeMode(1), QHeaderView::Stretch);
    EXPECT_TRUE(panel.get_visible_indices().empty());
}

// The default locale is German only during the update, which is when the row texts are expected to
// be made; a comma in them would fail the comparison.
TEST_F(MeasurementsPanelTest, RowsShowLabelsAndDistancesWithPointDecimals)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    panel.update_measurements(three());
    QLocale::setDefault(before);

    ASSERT_EQ(panel.tree()->topLevelItemCount(), 3);
    EXPECT_EQ(row(0)->text(1), "Fenster");
    EXPECT_EQ(row(0)->text(2), "1.235 m (123.5 cm)");
    EXPECT_EQ(row(1)->text(1), QString::fromUtf8("Tür"));
    EXPECT_EQ(row(1)->text(2), "2.000 m (200.0 cm)");
    EXPECT_EQ(row(2)->text(2), "0.000 m (0.0 cm)");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(row_checked(i));
    EXPECT_EQ(panel.get_visible_indices(), (std::vector<int>{0, 1, 2}));
}

TEST_F(MeasurementsPanelTest, InfoLineCountsMeasurements)
{
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "0 Messungen"}, {1, "1 Messung"}, {2, "2 Messungen"}, {3, "3 Messungen"}};
    for (auto [count, text] : cases) {
        std::vector<Measurement> list = three();
        // Cuts the three measurements down to the first count entries. Only exactly one takes the
        // singular; zero takes the plural like two and three.
        list.resize(count);
        panel.update_measurements(list);
        EXPECT_EQ(panel.info_label()->text(), text);
    }
}

TEST_F(MeasurementsPanelTest, DeletingARowKeepsTheFlagsOfTheRowsAfterIt)
{
    panel.update_measurements(three());
    // Created after the first fill, so the count covers the unchecking alone.
    QSignalSpy visibility(&panel, &MeasurementsPanel::visibility_changed);
    set_row_checked(2, false);
    EXPECT_EQ(visibility.count(), 1);

    panel.tree()->setCurrentItem(row(1));
    EXPECT_TRUE(panel.delete_button()->isEnabled());
    QSignalSpy deleted(&panel, &MeasurementsPanel::measurement_deleted);
    panel.delete_button()->click();
    // Asserted because reading the first emission below needs one to exist.
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toInt(), 1);

    // The window removes measurement 1 and rebuilds the panel.
    std::vector<Measurement> list = three();
    list.erase(list.begin() + 1);
    panel.update_measurements(list);
    ASSERT_EQ(panel.tree()->topLevelItemCount(), 2);
    EXPECT_EQ(row(1)->text(1), "Sockel");
    EXPECT_TRUE(row_checked(0));
    // The flags were shown, shown, hidden. Deleting index 1 has to take out the middle flag,
    // leaving shown, hidden, so that Sockel stays hidden after moving from index 2 to index 1.
    // Cutting the flags at the end instead would make it visible again.
    EXPECT_FALSE(row_checked(1));
    EXPECT_EQ(panel.get_visible_indices(), std::vector<int>{0});
    EXPECT_FALSE(panel.delete_button()->isEnabled());
    EXPECT_EQ(panel.show_all_box()->checkState(), Qt::PartiallyChecked);
}

TEST_F(MeasurementsPanelTest, FlagsAreKeptByIndexAcrossRebuildsAndNewRowsAreShown)
{
    panel.update_measurements({measurement("a", 1.0), measurement("b", 2.0)});
    set_row_checked(0, false);

    QSignalSpy visibility(&panel, &MeasurementsPanel::visibility_changed);
    panel.update_measurements(three());  // e.g. another project with more measurements
    // A rebuild checks and unchecks rows in code, which must not be reported as a change of
    // visibility.
    EXPECT_EQ(visibility.count(), 0);
    // Row 0 now holds a different measurement, yet it stays hidden because the flag goes with the
    // index and not with the label. Index 2 had no flag before and starts as shown.
    EXPECT_FALSE(row_checked(0));
    EXPECT_TRUE(row_checked(1));
    EXPECT_TRUE(row_checked(2));
    EXPECT_EQ(panel.get_visible_indices(), (std::vector<int>{1, 2}));
}

TEST_F(MeasurementsPanelTest, ShowAllBoxFollowsTheRows)
{
    panel.update_measurements({measurement("a", 1.0), measurement("b", 2.0)});
    set_row_checked(0, false);
    EXPECT_EQ(panel.show_all_box()->checkState(), Qt::PartiallyChecked);
    set_row_checked(1, false);
    EXPECT_EQ(panel.show_all_box()->checkState(), Qt::Unchecked);
    EXPECT_TRUE(panel.get_visible_indices().empty());

    // Without rows the box keeps whatever it showed.
    panel.update_measurements({});
    EXPECT_EQ(panel.show_all_box()->checkState(), Qt::Unchecked);

    // The empty update must have dropped the hidden flag of index 0. Had it survived, this row
    // would come back unchecked.
    panel.update_measurements({measurement("a", 1.0)});  // a new index is shown again
    EXPECT_EQ(panel.show_all_box()->checkState(), Qt::Checked);
}

TEST_F(MeasurementsPanelTest, ShowAllBoxSetsEveryRowWhenChangedByHand)
{
    panel.update_measurements(three());
    set_row_checked(1, false);
    QSignalSpy visibility(&panel, &MeasurementsPanel::visibility_changed);

    panel.show_all_box()->click();  // from partial: show everything
    EXPECT_EQ(panel.show_all_box()->checkState(), Qt::Checked);
    EXPECT_EQ(panel.get_visible_indices(), (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(row_checked(i));
    EXPECT_EQ(visibility.count(), 1);

    panel.show_all_box()->click();
    EXPECT_EQ(panel.show_all_box()->checkState(), Qt::Unchecked);
    EXPECT_TRUE(panel.get_visible_indices().empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(row_checked(i));
    // Three rows changed, yet the count goes up by one: a click on the box is announced once and
    // not per row.
    EXPECT_EQ(visibility.count(), 2);

    panel.show_all_box()->click();  // from unchecked straight back to all
    // A QCheckBox that has been partially checked is tristate, and its default cycle goes from
    // unchecked to partial. The panel has to skip that step for a click to show all rows.
    EXPECT_EQ(panel.show_all_box()->checkState(), Qt::Checked);
    EXPECT_EQ(panel.get_visible_indices().size(), 3u);
}

TEST_F(MeasurementsPanelTest, DeleteFollowsTheCurrentRow)
{
    panel.update_measurements(three());
    panel.tree()->setCurrentItem(row(0));
    EXPECT_TRUE(panel.delete_button()->isEnabled());
    // Clearing the current item leaves nothing to delete, so the button must go back to disabled.
    panel.tree()->setCurrentItem(nullptr);
    EXPECT_FALSE(panel.delete_button()->isEnabled());

    // Deleting the last row: its flag goes, the others stay.
    set_row_checked(0, false);
    panel.tree()->setCurrentItem(row(2));
    QSignalSpy deleted(&panel, &MeasurementsPanel::measurement_deleted);
    panel.delete_button()->click();
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toInt(), 2);
    // Hidden, shown, shown loses its last flag and becomes hidden, shown, which leaves index 1.
    // There is no rebuild before this check, so the flag has to go as part of the click itself.
    EXPECT_EQ(panel.get_visible_indices(), std::vector<int>{1});
}
