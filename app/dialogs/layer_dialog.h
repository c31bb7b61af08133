#pragma once
// The small modal dialog that asks for a layer's name and colour, used by the
// layers panel both for a new layer and for editing one.

#include <QColor>
#include <QDialog>
#include <QString>
#include <functional>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;

namespace trevanox {

class LayerDialog : public QDialog {
    Q_OBJECT
public:
    // Asks the user for a colour; an invalid colour means cancelled.
    using ColorPicker = std::function<QColor(const QColor& current, QWidget* parent, const QString& caption)>;

    explicit LayerDialog(const QString& name = {}, const QString& color = "#808080",
                         const QString& title = tr("Neue Ebene"), QWidget* parent = nullptr);

    // The name without leading and trailing white space.
    QString layer_name() const;
    // "#" and six lower-case hexadecimal digits.
    QString layer_color() const;

    // Opens QColorDialog by default; replaceable so that tests need no modal dialog.
    ColorPicker pick_color;

    QLineEdit* name_edit() const { return _name_edit; }
    QPushButton* color_button() const { return _color_button; }
    QDialogButtonBox* button_box() const { return _buttons; }

public slots:
    // Closes as accepted only with a name that is not blank; otherwise stays open.
    void accept() override;

private:
    void _choose_color();
    void _update_color_button();

    QLineEdit* _name_edit = nullptr;
    QPushButton* _color_button = nullptr;
    QDialogButtonBox* _buttons = nullptr;
    QColor _color;
};

}  // namespace trevanox
