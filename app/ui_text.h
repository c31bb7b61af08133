#pragma once
// Numbers in user texts: fixed decimals with '.', whatever the locale.

#include <QString>

#include "core/format.h"

namespace trevanox {

inline QString num_text(double value, int decimals)
{
    return QString::fromStdString(fixed(value, decimals));
}

}  // namespace trevanox
