#include "dialogs/length_field.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include "core/format.h"

namespace trevanox {

namespace {

// The text of a number as the core parser reads it: '.' as separator.
std::string with_point(const QString& number)
{
    QString text = number;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toStdString();
}

}  // namespace

LengthField::LengthField(int decimals, double minimum, double maximum, const QString& suffix, QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setLocale(QLocale::c());
    setDecimals(decimals);
    setRange(minimum, maximum);
    setSuffix(suffix);
    // A value typed with "," is shown with "." once the entry is done.
    connect(this, &QAbstractSpinBox::editingFinished, this,
            [this] { lineEdit()->setText(prefix() + textFromValue(value()) + this->suffix()); });
}

QString LengthField::_number_part(const QString& text) const
{
    QString number = text;
    if (!prefix().isEmpty() && number.startsWith(prefix()))
        number.remove(0, prefix().size());
    if (!suffix().isEmpty() && number.endsWith(suffix()))
        number.chop(suffix().size());
    else if (!suffix().trimmed().isEmpty() && number.endsWith(suffix().trimmed()))
        number.chop(suffix().trimmed().size());
    return number.trimmed();
}

QValidator::State LengthField::validate(QString& input, int&) const
{
    const QString number = _number_part(input);
    if (number.isEmpty())
        return QValidator::Intermediate;
    // Digits with at most one separator and no more places than shown.
    static const QRegularExpression shape(QStringLiteral("^([0-9]*)(?:[.,]([0-9]*))?$"));
    const QRegularExpressionMatch match = shape.match(number);
    if (!match.hasMatch() || match.capturedLength(2) > decimals())
        return QValidator::Invalid;
    if (match.capturedLength(1) == 0 && match.capturedLength(2) == 0)
        return QValidator::Intermediate;  // a lone separator: the digits follow
    double value = 0.0;
    if (!parse_double(with_point(number), value))
        return QValidator::Invalid;
    if (value > maximum())
        return QValidator::Invalid;
    if (value < minimum())
        return QValidator::Intermediate;  // "0" may still become "0,5"
    return QValidator::Acceptable;
}

double LengthField::valueFromText(const QString& text) const
{
    double value = 0.0;
    if (!parse_double(with_point(_number_part(text)), value))
        return this->value();
    return value;
}

QString LengthField::textFromValue(double value) const
{
    return QString::fromStdString(fixed(value, decimals()));
}

void LengthField::fixup(QString&) const
{
    // An unfinished entry is not guessed at: the field goes back to its
    // last value when it loses the focus.
}

}  // namespace trevanox
