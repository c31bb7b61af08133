/*
 * Shows the shared Layer records as tree rows and turns clicks and button presses into edits of
 * those records. Each edit takes the same path: change the record or the list, set _active_id
 * where needed, rebuild the whole tree from _layers, then emit. The tree is only a view: a row
 * carries its layer's id, and that id leads back to the record. Rebuilding runs with the tree's
 * signals blocked, so adding and deleting emit active_layer_changed themselves, while selecting a
 * row goes through _on_current_item_changed.
 */
#include "panels/layers_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/layer_dialog.h"
#include "panels/layer_icons.h"

namespace trevanox {

namespace {

const QColor INACTIVE_TEXT(160, 160, 160);

QString to_qt(const std::string& text)
{
    return QString::fromStdString(text);
}

QColor layer_color(const Layer& layer)
{
    const QColor color(to_qt(layer.color));
    // A colour string that Qt cannot parse gives mid grey, so a swatch is never filled with an
    // invalid colour.
    return color.isValid() ? color : QColor(0x80, 0x80, 0x80);
}

std::string item_id(const QTreeWidgetItem* item)
{
    // The id sits under UserRole in the visibility column, where _rebuild_tree stores it; a null
    // item gives an empty id.
    return item ? item->data(LayersPanel::COL_VISIBLE, Qt::UserRole).toString().toStdString() : std::string{};
}

}  // namespace

LayersPanel::LayersPanel(QWidget* parent) : QWidget(parent)
{
    setMinimumWidth(220);
    setMaximumWidth(400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    layout->addWidget(new QLabel(tr("<b>Ebenen</b>"), this));

    _tree = new QTreeWidget(this);
    _tree->setColumnCount(4);
    _tree->setRootIsDecorated(false);
    _tree->setAlternatingRowColors(true);
    _tree->setSelectionMode(QAbstractItemView::SingleSelection);
    _tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _tree->setIconSize(QSize(LAYER_ICON_SIZE, LAYER_ICON_SIZE));
    QTreeWidgetItem* header = _tree->headerItem();
    header->setIcon(COL_VISIBLE, QIcon(make_header_eye_icon()));
    header->setText(COL_VISIBLE, QString());
    header->setToolTip(COL_VISIBLE, tr("Sichtbarkeit"));
    header->setIcon(COL_LOCKED, QIcon(make_header_lock_icon()));
    header->setText(COL_LOCKED, QString());
    header->setToolTip(COL_LOCKED, tr("Gesperrt"));
    header->setText(COL_COLOR, QString());
    header->setText(COL_NAME, tr("Name"));
    _tree->header()->setStretchLastSection(true);
    _tree->header()->setSectionResizeMode(COL_VISIBLE, QHeaderView::ResizeToContents);
    _tree->header()->setSectionResizeMode(COL_LOCKED, QHeaderView::ResizeToContents);
    _tree->header()->setSectionResizeMode(COL_COLOR, QHeaderView::ResizeToContents);
    _tree->header()->setSectionResizeMode(COL_NAME, QHeaderView::Stretch);
    connect(_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { _on_current_item_changed(current); });
    connect(_tree, &QTreeWidget::itemClicked, this, &LayersPanel::_on_item_clicked);
    layout->addWidget(_tree);

    auto* buttons = new QHBoxLayout();
    _btn_new = new QPushButton(tr("Neu"), this);
    _btn_edit = new QPushButton(tr("Bearbeiten"), this);
    _btn_delete = new QPushButton(tr("Löschen"), this);
    // The tree starts without rows, so there is nothing to edit or delete; _update_buttons decides
    // from the first rebuild on.
    _btn_edit->setEnabled(false);
    _btn_delete->setEnabled(false);
    connect(_btn_new, &QPushButton::clicked, this, &LayersPanel::_add_layer);
    connect(_btn_edit, &QPushButton::clicked, this, &LayersPanel::_edit_layer);
    connect(_btn_delete, &QPushButton::clicked, this, &LayersPanel::_delete_layer);
    buttons->addWidget(_btn_new);
    buttons->addWidget(_btn_edit);
    buttons->addWidget(_btn_delete);
    layout->addLayout(buttons);

    _info_label = new QLabel(this);
    _info_label->setStyleSheet("color: #888; font-size: 11px;");
    layout->addWidget(_info_label);
}

void LayersPanel::set_layers(const std::vector<LayerPtr>& layers, const std::string& active_id)
{
    _layers = layers;
    // An empty active_id keeps the panel's earlier choice across a reload. A given id replaces
    // that choice before the check below, so if the list lacks it, the first layer wins and not
    // the earlier one: with "b" active, layers "a" and "b", and "x" requested, the result is "a".
    if (!active_id.empty())
        _active_id = active_id;
    if (_active_id.empty() || !_find_layer(_active_id))
        _active_id = _layers.empty() ? std::string{} : _layers.front()->id;
    _rebuild_tree();
}

std::string LayersPanel::get_active_layer_id() const
{
    return _active_id;
}

DialogHost& LayersPanel::_dialogs()
{
    // The host is chosen anew for each dialog, so a call to set_dialog_host takes effect from the
    // next dialog on.
    return _dialog_host ? *_dialog_host : static_cast<DialogHost&>(_qt_dialogs);
}

LayerPtr LayersPanel::_find_layer(const std::string& layer_id) const
{
    const auto it = std::find_if(_layers.begin(), _layers.end(),
                                 [&](const LayerPtr& layer) { return layer->id == layer_id; });
    return it == _layers.end() ? nullptr : *it;
}

LayerPtr LayersPanel::_layer_of(const QTreeWidgetItem* item) const
{
    return item ? _find_layer(item_id(item)) : nullptr;
}

void LayersPanel::_rebuild_tree()
{
    {
        // Changes of the current row while the tree is refilled are not the user's choices and
        // must not reach _on_current_item_changed. The inner scope lifts the block before the
        // buttons are updated.
        const QSignalBlocker blocker(_tree);
        _tree->clear();
        QTreeWidgetItem* active_item = nullptr;
        for (const LayerPtr& layer : _layers) {
            auto* item = new QTreeWidgetItem(_tree);
            // The rows are neither editable nor checkable: visibility and lock are icons, toggled
            // by _on_item_clicked.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(COL_VISIBLE, Qt::UserRole, to_qt(layer->id));
            item->setIcon(COL_VISIBLE, QIcon(make_eye_icon(layer->visible)));
            item->setToolTip(COL_VISIBLE, layer->visible ? tr("Sichtbar") : tr("Unsichtbar"));
            item->setIcon(COL_LOCKED, QIcon(make_lock_icon(layer->locked)));
            item->setToolTip(COL_LOCKED, layer->locked ? tr("Gesperrt") : tr("Entsperrt"));
            item->setIcon(COL_COLOR, QIcon(make_color_swatch(layer_color(*layer))));
            item->setText(COL_NAME, to_qt(layer->name));
            if (!layer->visible || layer->locked) {
                for (int column = 0; column < 4; ++column)
                    item->setForeground(column, INACTIVE_TEXT);
            }
            if (!active_item && layer->id == _active_id)
                active_item = item;
        }
        _update_bold_names();
        if (active_item)
            _tree->setCurrentItem(active_item);
    }
    // The blocked signals also skipped the button update that normally follows a change of the
    // current row, so it is made here.
    _update_buttons();
    const auto count = static_cast<int>(_layers.size());
    _info_label->setText(count == 1 ? QString(tr("%1 Ebene")).arg(count) : QString(tr("%1 Ebenen")).arg(count));
}

void LayersPanel::_update_buttons()
{
    const bool has_current = _tree->currentItem() != nullptr;
    _btn_edit->setEnabled(has_current);
    // The last layer cannot be deleted: with two layers the button is enabled, and after one is
    // removed the rebuild disables it.
    _btn_delete->setEnabled(has_current && _layers.size() > 1);
}

void LayersPanel::_update_bold_names()
{
    // Goes over all rows rather than just the new active one, because the row that was active
    // before must lose its bold type.
    for (int row = 0; row < _tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = _tree->topLevelItem(row);
        QFont font = item->font(COL_NAME);
        font.setBold(item_id(item) == _active_id);
        item->setFont(COL_NAME, font);
    }
}

void LayersPanel::_on_current_item_changed(QTreeWidgetItem* current)
{
    if (current) {
        const std::string layer_id = item_id(current);
        // Reports only a real change of id. When no row is current, the active layer stays as it
        // was and only the buttons change.
        if (layer_id != _active_id) {
            _active_id = layer_id;
            _update_bold_names();
            emit active_layer_changed(to_qt(layer_id));
        }
    }
    _update_buttons();
}

void LayersPanel::_on_item_clicked(QTreeWidgetItem* item, int column)
{
    if (column != COL_VISIBLE && column != COL_LOCKED)
        return;
    const LayerPtr layer = _layer_of(item);
    if (!layer)
        return;
    // The mouse press has already made the row current, so a click on the eye or lock of another
    // layer first makes that layer active and then toggles it.
    if (column == COL_VISIBLE)
        layer->visible = !layer->visible;
    else
        layer->locked = !layer->locked;
    // Rebuilding deletes the rows, the clicked item among them, so item must not be used after
    // this call.
    _rebuild_tree();
    emit layers_changed();
}

void LayersPanel::_add_layer()
{
    LayerDialog dialog({}, "#E6007E", tr("Neue Ebene"), this);  // a new project's first layer colour
    // Cancelling and accepting with an empty name both leave the list untouched.
    if (_dialogs().exec_dialog(dialog) != QDialog::Accepted || dialog.layer_name().isEmpty())
        return;
    auto layer = std::make_shared<Layer>(std::string{}, dialog.layer_name().toStdString(),
                                         dialog.layer_color().toStdString(), true, false);
    _layers.push_back(layer);
    // Must be set before the rebuild, which picks the bold and current row by _active_id. The id
    // is read from the finished record, not from the constructor argument.
    _active_id = layer->id;
    _rebuild_tree();
    // When listeners hear of the new active id, layers() already contains its record.
    emit active_layer_changed(to_qt(_active_id));
    emit layers_changed();
}

void LayersPanel::_edit_layer()
{
    const LayerPtr layer = _layer_of(_tree->currentItem());
    if (!layer)
        return;
    LayerDialog dialog(to_qt(layer->name), to_qt(layer->color), tr("Ebene bearbeiten"), this);
    if (_dialogs().exec_dialog(dialog) != QDialog::Accepted || dialog.layer_name().isEmpty())
        return;
    // Only name and colour are written. The id stays the same, so the active layer does too, and
    // other holders of the shared record see the new values.
    layer->name = dialog.layer_name().toStdString();
    layer->color = dialog.layer_color().toStdString();
    _rebuild_tree();
    emit layers_changed();
}

void LayersPanel::_delete_layer()
{
    const LayerPtr layer = _layer_of(_tree->currentItem());
    // Repeats the rule behind the disabled button, because front() below needs at least one layer
    // to remain.
    if (!layer || _layers.size() <= 1)
        return;
    const QString text = QString(tr("Ebene \"%1\" und alle ihre Elemente löschen?")).arg(to_qt(layer->name));
    const auto answer = _dialogs().show_box(BoxKind::Question, this, tr("Ebene löschen"), text,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The local pointer keeps the record alive after it leaves the list, so its id can still be
    // compared below. With layers a, b, c and b active, deleting b makes a active.
    _layers.erase(std::find(_layers.begin(), _layers.end(), layer));
    if (layer->id == _active_id)
        _active_id = _layers.front()->id;
    _rebuild_tree();
    // Sent after each deletion, even if the active id did not change.
    emit active_layer_changed(to_qt(_active_id));
    emit layers_changed();
}

}  // namespace trevanox
