/*
 * Builds a modal form for a name and a colour, keeps the colour in _color and reads the name from
 * its edit field when asked. A click on the colour button runs pick_color, and a valid answer
 * replaces _color and restyles the button. OK goes through the overridden accept, which checks the
 * name before the dialog closes.
 */
#include "dialogs/layer_dialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trevanox {

LayerDialog::LayerDialog(const QString& name, const QString& color, const QString& title, QWidget* parent)
    : QDialog(parent),
      pick_color([](const QColor& current, QWidget* owner, const QString& caption) {
          return QColorDialog::getColor(current, owner, caption);
      }),
      _color(color)
{
    // A colour text that names no colour would otherwise come back as black.
    if (!_color.isValid())
        _color = QColor(0x80, 0x80, 0x80);

    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(300);

    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(tr("Name:"), this));
    _name_edit = new QLineEdit(name, this);
    layout->addWidget(_name_edit);

    auto* color_row = new QHBoxLayout();
    color_row->addWidget(new QLabel(tr("Farbe:"), this));
    _color_button = new QPushButton(this);
    _color_button->setFixedSize(60, 24);
    connect(_color_button, &QPushButton::clicked, this, &LayerDialog::_choose_color);
    color_row->addWidget(_color_button);
    color_row->addStretch();
    layout->addLayout(color_row);

    _buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(_buttons, &QDialogButtonBox::accepted, this, &LayerDialog::accept);
    connect(_buttons, &QDialogButtonBox::rejected, this, &LayerDialog::reject);
    layout->addWidget(_buttons);
    // Enter confirms the dialog; the colour button answers to a click or Space.
    _color_button->setAutoDefault(false);
    _buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    _update_color_button();
    _name_edit->setFocus();
    _name_edit->selectAll();
}

QString LayerDialog::layer_name() const
{
    return _name_edit->text().trimmed();
}

QString LayerDialog::layer_color() const
{
    // HexRgb leaves out alpha, so a half-transparent red comes back as "#ff0000". The button's
    // style sheet uses the same text and so shows the colour the caller will get.
    return _color.name(QColor::HexRgb).toLower();
}

void LayerDialog::accept()
{
    if (layer_name().isEmpty())
        return;
    QDialog::accept();
}

void LayerDialog::_choose_color()
{
    // pick_color is public and can be set to an empty std::function, which would throw when
    // called.
    if (!pick_color)
        return;
    const QColor chosen = pick_color(_color, this, tr("Ebenenfarbe wählen"));
    // A cancelled choice keeps the earlier colour and leaves the button as it is.
    if (!chosen.isValid())
        return;
    _color = chosen;
    _update_color_button();
}

void LayerDialog::_update_color_button()
{
    _color_button->setStyleSheet(QString("background-color: %1; border: 1px solid #888;").arg(layer_color()));
}

}  // namespace trevanox
