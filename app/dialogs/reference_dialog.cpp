/*
 * Builds a modal form for one or two reference lengths and reads the answers straight from its
 * controls. The radio buttons alone hold the mode: toggling the anisotropic one renames the first
 * row and shows or hides the second, and the getters look at the same widgets. No copy of the
 * input is kept that could get out of step.
 */
#include "dialogs/reference_dialog.h"

#include "core/project/project.h"
#include "dialogs/length_field.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trevanox {

namespace {

// NaN fails the comparison too, so it starts at 1.0 like a length of 0 or below.
QDoubleSpinBox* make_length_field(double initial, QWidget* parent)
{
    auto* field = new LengthField(2, 0.01, 999.99, QStringLiteral(" m"), parent);
    field->setValue(initial > 0.0 ? initial : 1.0);
    return field;
}

}  // namespace

ReferenceDialog::ReferenceDialog(double current_value, double current_value_v, const QString& calibration_mode,
                                 QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Referenzlänge"));
    setModal(true);
    setMinimumWidth(350);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Gib die reale Länge der Referenzstrecke ein,\n"
                                                "die du gleich im Bild markieren wirst:"),
                                 this));

    _isotropic = new QRadioButton(tr("Isotrop (eine Referenz)"), this);
    _anisotropic = new QRadioButton(tr("Anisotrop (H + V getrennt)"), this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(_isotropic);
    group->addButton(_anisotropic);
    if (calibration_mode == QLatin1String(CALIBRATION_ANISOTROPIC))
        _anisotropic->setChecked(true);
    else
        _isotropic->setChecked(true);
    layout->addWidget(_isotropic);
    layout->addWidget(_anisotropic);

    _form = new QFormLayout;
    _length_label = new QLabel(this);
    _length = make_length_field(current_value, this);
    _length_v = make_length_field(current_value_v, this);
    _form->addRow(_length_label, _length);
    _form->addRow(tr("Vertikale Referenz:"), _length_v);
    layout->addLayout(_form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // One connection covers both directions: the group is exclusive, so choosing the isotropic
    // button unchecks this one, which emits toggled as well.
    connect(_anisotropic, &QRadioButton::toggled, this, [this] { _update_mode_rows(); });
    // The initial mode was checked before the connection existed. Without this call the first
    // label would stay empty and the vertical row would show in the single-reference mode.
    _update_mode_rows();

    _length->setFocus();
    _length->selectAll();
}

// Hiding the row leaves its number in the field, so switching back and forth loses no input.
void ReferenceDialog::_update_mode_rows()
{
    const bool anisotropic = _anisotropic->isChecked();
    _length_label->setText(anisotropic ? tr("Horizontale Referenz:")
                                       : tr("Referenzlänge:"));
    _form->setRowVisible(_length_v, anisotropic);
}

// isVisible() would also be false while the dialog itself is not on screen; isHidden() follows
// only the row's own state.
bool ReferenceDialog::vertical_row_shown() const
{
    return !_length_v->isHidden();
}

double ReferenceDialog::value() const
{
    return _length->value();
}

// Returns the hidden field's number in the single-reference mode too, so it counts only together
// with calibration_mode().
double ReferenceDialog::value_v() const
{
    return _length_v->value();
}

QString ReferenceDialog::calibration_mode() const
{
    return QLatin1String(_anisotropic->isChecked() ? CALIBRATION_ANISOTROPIC : CALIBRATION_ISOTROPIC);
}

}  // namespace trevanox

// The meta-object code lives with the class, so linking this widget needs nothing else of the library.
#include "moc_reference_dialog.cpp"
