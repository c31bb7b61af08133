/*
 * Builds a modal form with two length fields and turns their text into metres on demand. Every
 * text change runs _update_ok, which parses both fields afresh through parse_length and enables OK
 * while both give a length. No parsed number is stored, so width_m and height_m follow the current
 * text on each call, also after the dialog has closed.
 */
#include "dialogs/known_size_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/format.h"

namespace trevanox {

namespace {

QLineEdit* make_field(double initial, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    // Fifteen significant digits show 4.5 as "4.5", without binary rounding digits, and stay close
    // to the given size.
    if (initial > 0.0)
        field->setText(QString::number(initial, 'g', 15));  // '.' whatever the locale
    field->setPlaceholderText(KnownSizeDialog::tr("z.B. 4.50"));
    return field;
}

}  // namespace

KnownSizeDialog::KnownSizeDialog(double width_m, double height_m, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Maße bekannt"));
    setModal(true);
    setMinimumWidth(350);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Reale Breite und Höhe des Rechtecks, dessen Ecken\n"
                                                "du angeklickt hast (z.B. gemessenes Fenster, Plan):"),
                                 this));
    auto* form = new QFormLayout;
    _width = make_field(width_m, this);
    _height = make_field(height_m, this);
    form->addRow(tr("Breite (m):"), _width);
    form->addRow(tr("Höhe (m):"), _height);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("Das Rechteck erhält genau dieses Seitenverhältnis,\n"
                                                "und die Kalibrierung folgt aus seinen Kanten (anisotrop)."),
                                 this));

    _buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(_buttons);

    connect(_width, &QLineEdit::textChanged, this, [this] { _update_ok(); });
    connect(_height, &QLineEdit::textChanged, this, [this] { _update_ok(); });
    // The fields were filled before textChanged was connected, so OK still needs its first state
    // from their initial texts.
    _update_ok();
    _width->setFocus();
    _width->selectAll();
}

std::optional<double> KnownSizeDialog::parse_length(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    double value = 0.0;
    // value counts only once parse_double has succeeded, so that test comes first. A typed "2,75"
    // has become "2.75" here; a zero fails the last test, which is written so that NaN would fail
    // it too.
    if (t.isEmpty() || !parse_double(t.toStdString(), value) || !std::isfinite(value) || !(value > 0.0))
        return std::nullopt;
    return value;
}

std::optional<double> KnownSizeDialog::width_m() const
{
    return parse_length(_width->text());
}

std::optional<double> KnownSizeDialog::height_m() const
{
    return parse_length(_height->text());
}

void KnownSizeDialog::_update_ok()
{
    _buttons->button(QDialogButtonBox::Ok)->setEnabled(width_m() && height_m());
}

}  // namespace trevanox
