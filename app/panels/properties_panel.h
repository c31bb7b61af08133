#pragma once
// The properties panel: image sizes and calibration of the open project, and
// the two export settings (DXF file, model scale). It never changes the
// project; user changes go out as signals and the window stores them.

#include <QWidget>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace trevanox {

class Project;

class PropertiesPanel : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesPanel(QWidget* parent = nullptr);

    // Fills every row and both controls from the project without emitting a
    // signal; does nothing for nullptr.
    void update_from_project(const Project* project);

    QLabel* source_label() const { return _source_label; }
    QLabel* rectified_label() const { return _rectified_label; }
    QLabel* aspect_label() const { return _aspect_label; }
    QLabel* ppm_label() const { return _ppm_label; }
    QLabel* reference_label() const { return _reference_label; }
    QLabel* facade_label() const { return _facade_label; }
    QCheckBox* dxf_check() const { return _dxf_check; }
    QSpinBox* scale_spin() const { return _scale_spin; }

signals:
    void dxf_export_changed(bool enabled);
    void model_scale_changed(int scale);

private:
    QLabel* _source_label = nullptr;
    QLabel* _rectified_label = nullptr;
    QLabel* _aspect_label = nullptr;
    QLabel* _ppm_label = nullptr;
    QLabel* _reference_label = nullptr;
    QLabel* _facade_label = nullptr;
    QCheckBox* _dxf_check = nullptr;
    QSpinBox* _scale_spin = nullptr;
};

}  // namespace trevanox
