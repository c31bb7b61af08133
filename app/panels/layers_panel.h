#pragma once
// The layers panel: lists the drawing's layers with visibility, lock state,
// colour and name, keeps the active layer (the one new elements go onto) and
// lets the user add, edit, show/hide, lock/unlock and delete layers. It edits
// the shared Layer records in place and reports every change by a signal;
// the window adopts layers() into the drawing.

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "core/drawing/drawing_model.h"
#include "dialog_host.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace trevanox {

class LayersPanel : public QWidget {
    Q_OBJECT
public:
    // Tree columns.
    enum Column { COL_VISIBLE = 0, COL_LOCKED = 1, COL_COLOR = 2, COL_NAME = 3 };

    explicit LayersPanel(QWidget* parent = nullptr);

    // Shows a new sequence of the given records. A non-empty active_id becomes
    // the active layer; when the active layer is then missing, the first layer
    // becomes active. Sends no signal.
    void set_layers(const std::vector<LayerPtr>& layers, const std::string& active_id = {});
    // Empty when there is no layer.
    std::string get_active_layer_id() const;
    // The panel's own sequence of the shared records, in drawing order.
    const std::vector<LayerPtr>& layers() const { return _layers; }

    // Where the question box and the layer dialog are run; nullptr restores
    // the real Qt dialogs. The host must outlive its use by the panel.
    void set_dialog_host(DialogHost* host) { _dialog_host = host; }

    QTreeWidget* tree() const { return _tree; }
    QPushButton* new_button() const { return _btn_new; }
    QPushButton* edit_button() const { return _btn_edit; }
    QPushButton* delete_button() const { return _btn_delete; }
    QLabel* info_label() const { return _info_label; }

signals:
    void active_layer_changed(const QString& layer_id);
    void layers_changed();

private:
    DialogHost& _dialogs();
    LayerPtr _find_layer(const std::string& layer_id) const;
    LayerPtr _layer_of(const QTreeWidgetItem* item) const;
    void _rebuild_tree();
    void _update_buttons();
    void _update_bold_names();

    void _on_current_item_changed(QTreeWidgetItem* current);
    void _on_item_clicked(QTreeWidgetItem* item, int column);
    void _add_layer();
    void _edit_layer();
    void _delete_layer();

    std::vector<LayerPtr> _layers;
    std::string _active_id;

    QTreeWidget* _tree = nullptr;
    QPushButton* _btn_new = nullptr;
    QPushButton* _btn_edit = nullptr;
    QPushButton* _btn_delete = nullptr;
    QLabel* _info_label = nullptr;

    DialogHost* _dialog_host = nullptr;
    QtDialogHost _qt_dialogs;
};

}  // namespace trevanox
