#pragma once
// The small icons of the layers panel, painted rather than loaded so the
// panel needs no image files.

#include <QColor>
#include <QPixmap>

namespace trevanox {

inline constexpr int LAYER_ICON_SIZE = 18;
inline constexpr int LAYER_SWATCH_SIZE = 16;

// Open eye for a visible layer, a struck-through pale eye for a hidden one.
QPixmap make_eye_icon(bool visible);
// Closed red lock for a locked layer, an open grey one for an unlocked one.
QPixmap make_lock_icon(bool locked);
// The eye and lock shown in the tree's header.
QPixmap make_header_eye_icon();
QPixmap make_header_lock_icon();
// A square filled with the layer's colour.
QPixmap make_color_swatch(const QColor& color);

}  // namespace trevanox
