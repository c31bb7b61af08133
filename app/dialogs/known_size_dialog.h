#pragma once
// Asks for the real width and height of the rectangle whose corners were
// clicked (a window measured with a tape, a facade from a plan).

#include <QDialog>
#include <optional>

class QDialogButtonBox;
class QLineEdit;

namespace trevanox {

class KnownSizeDialog : public QDialog {
    Q_OBJECT
public:
    // Sizes not greater than 0 leave their field empty.
    KnownSizeDialog(double width_m, double height_m, QWidget* parent = nullptr);

    // The entered lengths in metres; absent while a field holds no positive number.
    std::optional<double> width_m() const;
    std::optional<double> height_m() const;

    QLineEdit* width_field() const { return _width; }
    QLineEdit* height_field() const { return _height; }
    QDialogButtonBox* buttons() const { return _buttons; }

    // A length typed with "," or "." as decimal separator; absent unless it
    // is a positive, finite number.
    static std::optional<double> parse_length(const QString& text);

private:
    void _update_ok();

    QLineEdit* _width = nullptr;
    QLineEdit* _height = nullptr;
    QDialogButtonBox* _buttons = nullptr;
};

}  // namespace trevanox
