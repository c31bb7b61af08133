#pragma once
// Numbers in user texts: fixed decimals with '.', whatever the locale.

#include <QCoreApplication>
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

// The name of a drawing element type for texts on screen, in the interface's
// language; the files keep the English type names.
inline QString element_type_text(std::string_view type)
{
    static constexpr std::pair<std::string_view, const char*> names[] = {
        {"line", QT_TRANSLATE_NOOP("ElementType", "Linie")},
        {"rectangle", QT_TRANSLATE_NOOP("ElementType", "Rechteck")},
        {"polygon", QT_TRANSLATE_NOOP("ElementType", "Polygon")},
        {"circle", QT_TRANSLATE_NOOP("ElementType", "Kreis")},
        {"arc", QT_TRANSLATE_NOOP("ElementType", "Bogen")},
        {"path", QT_TRANSLATE_NOOP("ElementType", "Fensterform")},
    };
    for (const auto& [id, name] : names)
        if (id == type)
            return QCoreApplication::translate("ElementType", name);
    return QCoreApplication::translate("ElementType", "Element");
}

}  // namespace trevanox
