#pragma once
// The save dialog: output image path, optional model scale 1:N, the DXF
// switch and the switch for the cutting template.

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace trevanox {

// What the dialog asks for, as typed: a failed save reopens the dialog with
// the same entries.
struct ExportEntries {
    QString output_path;  // exactly as typed
    int model_scale = 0;  // 0 = no model scale
    bool export_dxf = false;
    bool export_drawing_svg = false;
};

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    // Asks for a file name to save to: parent, caption, initial path, filter.
    // An empty answer means the user cancelled.
    using BrowseFunction =
        std::function<QString(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)>;

    ExportDialog(const QString& output_path = {}, int model_scale = 0, bool export_dxf = false,
                 QWidget* parent = nullptr);
    explicit ExportDialog(const ExportEntries& entries, QWidget* parent = nullptr);

    // The folder a file at `path` would lie in when it does not exist yet but
    // can be made (the nearest existing folder above it is a folder); empty
    // when the folder exists or a part of the path is a file.
    static QString missing_folder(const QString& path);

    QString output_path() const;  // the line edit's text exactly as typed
    int model_scale() const;      // 0 = no model scale
    bool export_dxf() const;
    // The cutting template "{stem}_zeichnung.svg" with only the traced drawing.
    bool export_drawing_svg() const;
    void set_export_drawing_svg(bool on);
    ExportEntries entries() const;

    // Replaces the toolkit's save-file dialog behind the "..." button
    // (the window routes it through its dialog seam; tests answer directly).
    void set_browse_function(BrowseFunction browse);

    QLineEdit* path_edit() const { return _path; }
    QPushButton* browse_button() const { return _browse_button; }
    QSpinBox* scale_field() const { return _scale; }
    QCheckBox* dxf_box() const { return _dxf; }
    QCheckBox* drawing_svg_box() const { return _drawing_svg; }
    QDialogButtonBox* button_box() const { return _buttons; }

private:
    void _browse();

    QLineEdit* _path = nullptr;
    QPushButton* _browse_button = nullptr;
    QSpinBox* _scale = nullptr;
    QCheckBox* _dxf = nullptr;
    QCheckBox* _drawing_svg = nullptr;
    QDialogButtonBox* _buttons = nullptr;
    BrowseFunction _browse_function;
};

}  // namespace trevanox
