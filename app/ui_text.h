#pragma once
// Numbers in user texts: fixed decimals with '.', whatever the locale.

#include <QString>
#include <string_view>
#include <utility>

#include "core/format.h"

namespace trevanox {

inline QString num_text(double value, int decimals)
{
    return QString::fromStdString(fixed(value, decimals));
}

// A signed number with the typographic minus sign.
inline QString signed_text(double value, int decimals)
{
    QString text = num_text(value, decimals);
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

// The German name of a drawing element type for texts on screen; the files
// keep the English type names.
inline QString element_type_text(std::string_view type)
{
    static constexpr std::pair<std::string_view, const char*> names[] = {
        {"line", "Linie"},   {"rectangle", "Rechteck"}, {"polygon", "Polygon"},
        {"circle", "Kreis"}, {"arc", "Bogen"},          {"path", "Fensterform"},
    };
    for (const auto& [id, name] : names)
        if (id == type)
            return QString::fromUtf8(name);
    return QStringLiteral("Element");
}

}  // namespace trevanox
