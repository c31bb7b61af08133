#pragma once
// Colours and labels of the annotations the window and its tools draw.

#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <array>

#include "core/number.h"
#include "overlays.h"

namespace trevanox::annotation {

inline const std::array<QColor, 4> CORNER_COLORS = {QColor(0, 255, 0), QColor(255, 255, 0), QColor(0, 0, 255),
                                                    QColor(255, 0, 255)};
// The corners' names (top left, top right, bottom right, bottom left) in the
// interface's language, for the overlays and the status texts.
inline QString corner_label(std::size_t index)
{
    static const char* const labels[] = {QT_TRANSLATE_NOOP("Corners", "1:OL"), QT_TRANSLATE_NOOP("Corners", "2:OR"),
                                         QT_TRANSLATE_NOOP("Corners", "3:UR"), QT_TRANSLATE_NOOP("Corners", "4:UL")};
    return QCoreApplication::translate("Corners", labels[index % 4]);
}
inline const QColor REFERENCE(255, 165, 0);
inline const QColor REFERENCE_V(0, 200, 200);
inline const QColor CROP(0, 255, 255);
inline const QColor MEASURE_ACTIVE(0, 100, 255);
inline const QColor MEASURE_SAVED(0, 180, 0);

// Points labelled prefix1, prefix2, …
inline void add_labelled_points(std::vector<OverlayPoint>& out, const PointList& points, const QColor& color,
                                const QString& prefix)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        out.push_back(OverlayPoint{points[i].x, points[i].y, color, prefix + QString::number(i + 1)});
}

inline OverlayLine line_between(const Point& a, const Point& b, const QColor& color, const QString& label = {})
{
    return OverlayLine{a.x, a.y, b.x, b.y, color, 2, label};
}

// The four corner markers OL, OR, UR, UL joined by the outline clicked so far.
void add_corner_markers(const PointList& corners, std::vector<OverlayPoint>& points, std::vector<OverlayLine>& lines);

}  // namespace trevanox::annotation
