#pragma once
// Asks for the real length of the reference distance (or, in the anisotropic
// mode, for a horizontal and a vertical one) before the user clicks its ends.

#include <QDialog>
#include <QString>

class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QRadioButton;

namespace trevanox {

class ReferenceDialog : public QDialog {
    Q_OBJECT
public:
    // Lengths not greater than 0 start at 1.0 m; "anisotropic" selects the
    // two-reference mode, any other text the single reference.
    ReferenceDialog(double current_value, double current_value_v, const QString& calibration_mode,
                    QWidget* parent = nullptr);

    double value() const;               // row 1: the (horizontal) reference in metres
    double value_v() const;             // row 2: the vertical reference in metres
    QString calibration_mode() const;   // "anisotropic" or "isotropic"

    // The controls, for the window's tests and for driving the dialog by hand.
    QRadioButton* isotropic_button() const { return _isotropic; }
    QRadioButton* anisotropic_button() const { return _anisotropic; }
    QDoubleSpinBox* length_field() const { return _length; }
    QDoubleSpinBox* length_v_field() const { return _length_v; }
    QLabel* length_label() const { return _length_label; }
    // Whether the vertical row is part of the form at the moment.
    bool vertical_row_shown() const;

private:
    void _update_mode_rows();

    QRadioButton* _isotropic = nullptr;
    QRadioButton* _anisotropic = nullptr;
    QFormLayout* _form = nullptr;
    QLabel* _length_label = nullptr;
    QDoubleSpinBox* _length = nullptr;
    QDoubleSpinBox* _length_v = nullptr;
};

}  // namespace trevanox
