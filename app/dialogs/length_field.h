#pragma once
// A number field for lengths. It accepts "," as well as "." as the decimal
// separator (a German user types "14,50"), shows its value with ".", and
// refuses every keystroke that would not leave a number: nothing typed is
// silently dropped or reinterpreted.

#include <QDoubleSpinBox>

namespace trevanox {

class LengthField : public QDoubleSpinBox {
public:
    // `decimals` places, range [minimum, maximum], shown with `suffix` (e.g. " m").
    LengthField(int decimals, double minimum, double maximum, const QString& suffix, QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& input) const override;

private:
    // The typed number without prefix, suffix and surrounding blanks.
    QString _number_part(const QString& text) const;
};

}  // namespace trevanox
