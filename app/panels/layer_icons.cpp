/*
 * Paints the layer icons with QPainter on transparent 18-pixel squares, with the eye and lock
 * routines shared by the row icons and the grey header icons. Each icon function starts from a
 * blank pixmap, turns on antialiasing and then draws; the shared routines set their own pen and
 * brush, so they depend on no earlier painter state. The colour swatch is a plain fill without a
 * painter. Nothing is cached: each call paints a new pixmap.
 */
#include "panels/layer_icons.h"

#include <QPainter>
#include <QPen>

namespace trevanox {

namespace {

QPixmap blank_icon()
{
    QPixmap pixmap(LAYER_ICON_SIZE, LAYER_ICON_SIZE);
    // A new QPixmap holds undefined pixels, so it is cleared first; the parts an icon leaves bare
    // then let the row's background show through.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Open eye: almond outline with a filled pupil.
void paint_eye(QPainter& painter, const QColor& color)
{
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(3, 6, 12, 7));
    painter.setPen(QPen(color));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(7, 7, 5, 5));
}

// Lock body with its shackle, the upper half of the ellipse in `shackle`.
void paint_lock(QPainter& painter, const QColor& line, const QColor& fill, const QRectF& shackle)
{
    painter.setPen(QPen(line, 1.5));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(4, 8, 10, 8), 1, 1);
    painter.setPen(QPen(line, 2));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so a
    // span of 180 * 16 from 0 is the upper half. For the closed shackle (5, 2, 8, 10) that half
    // ends at y = 7, just above the body's top edge at y = 8.
    painter.drawArc(shackle, 0, 180 * 16);
}

}  // namespace

QPixmap make_eye_icon(bool visible)
{
    QPixmap pixmap = blank_icon();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (visible) {
        paint_eye(painter, QColor(60, 60, 60));
    } else {
        painter.setPen(QPen(QColor(160, 160, 160), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(3, 6, 12, 7));
        painter.setPen(QPen(QColor(200, 60, 60), 2));
        painter.drawLine(QPointF(2, 4), QPointF(16, 14));
    }
    return pixmap;
}

QPixmap make_lock_icon(bool locked)
{
    QPixmap pixmap = blank_icon();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (locked)
        paint_lock(painter, QColor(180, 60, 60), QColor(180, 60, 60), QRectF(5, 2, 8, 10));
    else  // shackle lifted: 2 pixels right of and above the closed one
        paint_lock(painter, QColor(140, 140, 140), QColor(180, 180, 180), QRectF(7, 0, 8, 10));
    return pixmap;
}

QPixmap make_header_eye_icon()
{
    QPixmap pixmap = blank_icon();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_eye(painter, QColor(100, 100, 100));
    return pixmap;
}

QPixmap make_header_lock_icon()
{
    QPixmap pixmap = blank_icon();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_lock(painter, QColor(100, 100, 100), QColor(140, 140, 140), QRectF(5, 2, 8, 10));
    return pixmap;
}

QPixmap make_color_swatch(const QColor& color)
{
    QPixmap pixmap(LAYER_SWATCH_SIZE, LAYER_SWATCH_SIZE);
    pixmap.fill(color);
    return pixmap;
}

}  // namespace trevanox
