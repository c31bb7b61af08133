#pragma once
// Side panel listing the project's measurements, each with a check box that
// decides whether the rectified view draws it.

#include <QWidget>
#include <vector>

#include "core/project/project.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace trevanox {

class MeasurementsPanel : public QWidget {
    Q_OBJECT
public:
    explicit MeasurementsPanel(QWidget* parent = nullptr);

    // Rebuilds the list. Visibility flags are kept by index, so they survive
    // rebuilds (also after another project was opened).
    // `sigmas_m`, when given, holds each measurement's uncertainty in metres
    // (absent: none to show).
    void update_measurements(const std::vector<Measurement>& measurements,
                             const std::vector<std::optional<double>>& sigmas_m = {});

    // Indices of the measurements to draw, ascending.
    std::vector<int> get_visible_indices() const;

    QCheckBox* show_all_box() const { return _show_all; }
    QTreeWidget* tree() const { return _tree; }
    QPushButton* delete_button() const { return _delete; }
    QLabel* info_label() const { return _info; }

signals:
    // The user asked to delete the measurement at this index; the window removes it.
    void measurement_deleted(int index);
    // A visibility flag changed; the window redraws the overlays.
    void visibility_changed();

private:
    void _on_item_changed(QTreeWidgetItem* item, int column);
    void _on_show_all_changed(int state);
    void _on_delete_clicked();
    void _sync_show_all_box();

    QCheckBox* _show_all = nullptr;
    QTreeWidget* _tree = nullptr;
    QPushButton* _delete = nullptr;
    QLabel* _info = nullptr;
    std::vector<bool> _visibility;
};

}  // namespace trevanox
