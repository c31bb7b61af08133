/*
 * Lists measurements with a check box per row and keeps one visibility flag for each in
 * _visibility, which get_visible_indices reads instead of the tree. Flags and rows are matched by
 * position, so the index stored in a row must agree with the vector. A change in a row updates its
 * flag and then the "show all" box; a click on that box goes the other way and sets all rows and
 * flags. Both directions block the signals of the widget they write to, which keeps one from
 * setting off the other. Deleting only reports the index, and the caller is expected to send the
 * new list through update_measurements.
 */
#include "panels/measurements_panel.h"

#include "ui_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace trevanox {

namespace {

// Holds the row's position in the list, stored in column 0 when the tree is filled.
constexpr int INDEX_ROLE = Qt::UserRole;

// "Alle anzeigen" shows the partial state when only some rows are visible, but
// a click always means "all" or "none": from checked to unchecked, from
// anything else to checked. (A plain tristate box would step from unchecked to
// partial, which hides everything and looks like a click that did nothing.)
class ShowAllCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override
    {
        // setCheckState sends stateChanged, which is how the click reaches _on_show_all_changed.
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

}  // namespace

MeasurementsPanel::MeasurementsPanel(QWidget* parent)
    : QWidget(parent)
{
    setMinimumWidth(220);
    setMaximumWidth(400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* header = new QHBoxLayout;
    _show_all = new ShowAllCheckBox(tr("Alle anzeigen"), this);
    _show_all->setTristate(true);
    // Set before the signals are connected, so the starting state triggers no handler.
    _show_all->setCheckState(Qt::Checked);
    header->addWidget(_show_all);
    header->addStretch();
    auto* title = new QLabel(tr("<b>Messungen</b>"), this);
    title->setTextFormat(Qt::RichText);
    header->addWidget(title);
    layout->addLayout(header);

    _tree = new QTreeWidget(this);
    _tree->setColumnCount(3);
    _tree->setHeaderLabels({QString(), tr("Bezeichnung"), tr("Maß")});
    _tree->setRootIsDecorated(false);
    _tree->setAlternatingRowColors(true);
    _tree->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* columns = _tree->header();
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(1, QHeaderView::Stretch);
    columns->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(_tree);

    _delete = new QPushButton(tr("Löschen"), this);
    _delete->setEnabled(false);
    layout->addWidget(_delete);

    _info = new QLabel(this);
    _info->setStyleSheet(QStringLiteral("color: #888; font-size: 11px;"));
    _info->setWordWrap(true);
    layout->addWidget(_info);

    connect(_show_all, &QCheckBox::stateChanged, this, &MeasurementsPanel::_on_show_all_changed);
    connect(_tree, &QTreeWidget::itemChanged, this, &MeasurementsPanel::_on_item_changed);
    connect(_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { _delete->setEnabled(current != nullptr); });
    connect(_delete, &QPushButton::clicked, this, &MeasurementsPanel::_on_delete_clicked);
}

void MeasurementsPanel::update_measurements(const std::vector<Measurement>& measurements,
                                            const std::vector<std::optional<double>>& sigmas_m)
{
    // Flags are carried over by position, and measurements beyond the old list start visible:
    // flags {true, false} and three measurements give {true, false, true}.
    const std::vector<bool> old = _visibility;
    _visibility.clear();
    {
        // Filling a row would send itemChanged. As the index is stored last, the handler would
        // read 0 for an unfinished row and overwrite the first row's flag.
        const QSignalBlocker block(_tree);
        _tree->clear();
        for (std::size_t i = 0; i < measurements.size(); ++i) {
            const Measurement& m = measurements[i];
            const bool visible = i < old.size() ? old[i] : true;
            _visibility.push_back(visible);
            auto* item = new QTreeWidgetItem(_tree);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, visible ? Qt::Checked : Qt::Unchecked);
            item->setText(1, QString::fromStdString(m.label));
            // The list of sigmas may be shorter than the measurements or hold empty entries. A
            // sigma below 0.0005 m is left out, since it would read as 0.000 at three decimals.
            const bool with_sigma = i < sigmas_m.size() && sigmas_m[i] && *sigmas_m[i] >= 0.0005;
            const QString metres = with_sigma
                                       ? num_text(m.dist_m, 3) + QStringLiteral(" ± ") + num_text(*sigmas_m[i], 3)
                                       : num_text(m.dist_m, 3);
            item->setText(2, tr("%1 m (%2 cm)").arg(metres, num_text(m.dist_cm, 1)));
            item->setData(0, INDEX_ROLE, static_cast<int>(i));
        }
    }
    const std::size_t count = measurements.size();
    _info->setText((count == 1 ? tr("%1 Messung") : tr("%1 Messungen")).arg(count));
    // clear() removed the current row while signals were blocked, so the button's own handler did
    // not run.
    _delete->setEnabled(false);
    _sync_show_all_box();
}

std::vector<int> MeasurementsPanel::get_visible_indices() const
{
    std::vector<int> indices;
    for (std::size_t i = 0; i < _visibility.size(); ++i)
        if (_visibility[i])
            indices.push_back(static_cast<int>(i));
    return indices;
}

void MeasurementsPanel::_on_item_changed(QTreeWidgetItem* item, int column)
{
    // itemChanged also fires for text and other data; only column 0 carries the check box.
    if (column != 0)
        return;
    const int index = item->data(0, INDEX_ROLE).toInt();
    if (index < 0 || index >= static_cast<int>(_visibility.size()))
        return;
    const bool visible = item->checkState(0) == Qt::Checked;
    // Changes to column 0 that leave the check state alone end here, so visibility_changed means
    // that a flag really changed.
    if (_visibility[index] == visible)
        return;
    _visibility[index] = visible;
    _sync_show_all_box();
    emit visibility_changed();
}

void MeasurementsPanel::_on_show_all_changed(int state)
{
    const bool visible = state == Qt::Checked;
    {
        // With the row signals blocked, _on_item_changed does not run, so the flags are set by the
        // loop below and listeners get one visibility_changed instead of one per row.
        const QSignalBlocker block(_tree);
        for (int row = 0; row < _tree->topLevelItemCount(); ++row)
            _tree->topLevelItem(row)->setCheckState(0, visible ? Qt::Checked : Qt::Unchecked);
    }
    for (std::size_t i = 0; i < _visibility.size(); ++i)
        _visibility[i] = visible;
    emit visibility_changed();
}

void MeasurementsPanel::_on_delete_clicked()
{
    QTreeWidgetItem* item = _tree->currentItem();
    if (!item)
        return;
    const int index = item->data(0, INDEX_ROLE).toInt();
    // Drop the flag now so the rows after it keep theirs when the list is rebuilt.
    if (index >= 0 && index < static_cast<int>(_visibility.size()))
        _visibility.erase(_visibility.begin() + index);
    // The row itself stays until update_measurements is called; before that, the flags after the
    // deleted one are already shifted by one against the rows.
    emit measurement_deleted(index);
}

void MeasurementsPanel::_sync_show_all_box()
{
    // Without rows the box keeps its last state; the comparison below would see 0 of 0 shown and
    // check it.
    if (_visibility.empty())
        return;
    std::size_t shown = 0;
    for (bool v : _visibility)
        shown += v ? 1 : 0;
    // With three rows, three shown gives checked, none gives unchecked, and one or two give the
    // partial state.
    const Qt::CheckState state = shown == _visibility.size() ? Qt::Checked
                                 : shown == 0               ? Qt::Unchecked
                                                            : Qt::PartiallyChecked;
    // Unblocked, a partial state would reach _on_show_all_changed, which treats anything but
    // checked as "none" and would hide all rows.
    const QSignalBlocker block(_show_all);
    _show_all->setCheckState(state);
}

}  // namespace trevanox

// The meta-object code lives with the class, so linking this widget needs nothing else of the library.
#include "moc_measurements_panel.cpp"
