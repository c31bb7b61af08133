/*
 * Builds a modal form that shows one distance in metres and centimetres and takes a text label for
 * it. The label is read from the edit field when label() is called, so it can be fetched after the
 * dialog has closed.
 */
#include "dialogs/measurement_dialog.h"

#include "ui_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace trevanox {

MeasurementDialog::MeasurementDialog(double dist_m, double dist_cm, const QString& suggestion, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Messung speichern"));
    setModal(true);
    setMinimumWidth(350);

    auto* layout = new QVBoxLayout(this);
    // Both numbers are shown as passed, with no conversion between them: the caller must give the
    // same distance twice, such as 1.234 and 123.4.
    _distance = new QLabel(tr("<b>Gemessener Abstand: %1 m (%2 cm)</b>")
                               .arg(num_text(dist_m, 3),
                                    num_text(dist_cm, 1)),
                           this);
    _distance->setTextFormat(Qt::RichText);
    layout->addWidget(_distance);
    layout->addSpacing(5);
    layout->addWidget(new QLabel(tr("Bezeichnung:"), this));

    _edit = new QLineEdit(this);
    _edit->setPlaceholderText(tr("z.B. Fensterbreite EG links"));
    if (!suggestion.isEmpty())
        _edit->setText(suggestion);
    layout->addWidget(_edit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    _edit->setFocus();
    _edit->selectAll();
}

std::optional<QString> MeasurementDialog::label() const
{
    // OK stays enabled for a blank field, so an accepted dialog can still yield no label.
    const QString text = _edit->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

}  // namespace trevanox

// The meta-object code lives with the class, so linking this widget needs nothing else of the library.
#include "moc_measurement_dialog.cpp"
