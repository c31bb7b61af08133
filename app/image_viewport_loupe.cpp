// The loupe of ImageViewport: a magnified, sharp-pixelled view of the pixels
// around the pointer with the view's overlays, and keyboard nudging of the
// pointer by single image pixels.

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

#include "core/format.h"
#include "image_viewport.h"

namespace trevanox {

namespace {

// The image range [first, last) of pixels that touch [lo, hi] under the
// mapping w = origin + i × scale, limited to 0 … size.
std::pair<int, int> pixel_span(double lo, double hi, double origin, double scale, int size)
{
    // Rounding outward keeps pixels that the edges cut through: lo 100, hi 268, origin 96 and
    // scale 8 give 0.5 and 21.5, which become 0 and 22.
    const double first = std::floor((lo - origin) / scale);
    const double last = std::ceil((hi - origin) / scale);
    // Clamped while still double, so that the cast cannot overflow. A range wholly outside the
    // image collapses to an empty one: -5 and -1 both become 0, which _paint_loupe tests for.
    return {static_cast<int>(std::clamp(first, 0.0, static_cast<double>(size))),
            static_cast<int>(std::clamp(last, 0.0, static_cast<double>(size)))};
}

}  // namespace

QPoint LoupeLayout::to_image(QPointF widget_pos) const
{
    // floor, not truncation, keeps positions left of or above the image negative: 2 widget pixels
    // left of the origin at magnification 8 is -0.25 and gives pixel -1, not 0.
    const QPointF p = (widget_pos - origin) / magnification;
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

LoupeLayout compute_loupe_layout(QSize widget_size, QPointF pointer, QPoint pixel, int magnification)
{
    LoupeLayout loupe;
    loupe.pixel = pixel;
    loupe.magnification = magnification;
    const double side = loupe_frame_side;
    const double total_h = side + loupe_caption_height;
    double left = std::round(pointer.x()) + loupe_pointer_gap;
    // With the pointer at x 900 in a widget 1000 wide, 924 + 168 exceeds the width, so the frame
    // moves to 900 - 24 - 168 = 708. The vertical flip below is decided independently.
    if (left + side > widget_size.width())
        left = std::round(pointer.x()) - loupe_pointer_gap - side;
    double top = std::round(pointer.y()) + loupe_pointer_gap;
    // The caption hangs below the frame, so the height that has to fit is 168 + 18 = 186.
    if (top + total_h > widget_size.height())
        top = std::round(pointer.y()) - loupe_pointer_gap - total_h;
    loupe.frame = QRectF(left, top, side, side);
    loupe.caption = QRectF(left, top + side, side, loupe_caption_height);
    // Whole widget pixels, so every magnified pixel is a sharp block.
    const QPointF centre = loupe.frame.center();
    // The added 0.5 puts the middle of the pixel at the frame's centre. With the centre at 84,
    // pixel 10 and magnification 8 the origin is 0 and the pixel covers 80 to 88. At magnification
    // 3 the result 52.5 rounds to 53, half a widget pixel off centre.
    loupe.origin = QPointF(std::round(centre.x() - (pixel.x() + 0.5) * magnification),
                           std::round(centre.y() - (pixel.y() + 0.5) * magnification));
    return loupe;
}

void ImageViewport::set_loupe_enabled(bool on)
{
    if (_loupe_enabled == on)
        return;
    // Taken before the flag changes: when the loupe is switched off, only this region still
    // contains it, and without it the old loupe would stay on screen.
    const QRegion before = _pointer_region();
    _loupe_enabled = on;
    update(before | _pointer_region());
}

void ImageViewport::set_loupe_magnification(int magnification)
{
    // min_element returns the first of equal candidates, so a tie goes to the smaller step: 10
    // lies between 8 and 12 and gives 8.
    const auto* nearest = std::min_element(std::begin(loupe_magnifications), std::end(loupe_magnifications),
                                           [magnification](int a, int b) {
                                               return std::abs(a - magnification) < std::abs(b - magnification);
                                           });
    // No signal without a change, so a control that writes the reported value back does not start
    // a loop.
    if (*nearest == _loupe_magnification)
        return;
    _loupe_magnification = *nearest;
    // One region is enough here, since the frame and caption keep their place and size at every
    // magnification.
    update(_pointer_region());
    emit loupe_magnification_changed(_loupe_magnification);
}

std::optional<LoupeLayout> ImageViewport::loupe_layout() const
{
    // The single test for whether the loupe is shown: painting, nudging, key handling and the
    // repaint region all go through it.
    if (!_loupe_enabled || !_pointer_pos || _dragging || !has_image())
        return std::nullopt;
    return compute_loupe_layout(size(), *_pointer_pos, _clamped_img_pos(*_pointer_pos), _loupe_magnification);
}

// Computed from the current state, so a caller that changes this state takes it once before and
// once after and repaints the union.
QRegion ImageViewport::_pointer_region() const
{
    QRegion region;
    if (_mouse_img_pos && _inside_image(*_mouse_img_pos)) {
        // The crosshair's two lines, with room for antialiasing.
        const QPointF p = img_to_widget(_mouse_img_pos->x(), _mouse_img_pos->y());
        const int x = static_cast<int>(std::floor(p.x()));
        const int y = static_cast<int>(std::floor(p.y()));
        // Five pixels wide, two to either side: a line at 100.7 repaints columns 98 to 102.
        region += QRect(x - 2, 0, 5, height());
        region += QRect(0, y - 2, width(), 5);
    }
    if (const auto loupe = loupe_layout())
        region += loupe->bounds().toAlignedRect().adjusted(-2, -2, 2, 2);
    return region;
}

void ImageViewport::_set_pointer(std::optional<QPointF> widget_pos)
{
    // Has to precede the assignments below, or the old crosshair and loupe would not be erased.
    const QRegion before = _pointer_region();
    _pointer_pos = widget_pos;
    // Both positions are set or cleared together. The image position may lie off the image, which
    // is why _pointer_region tests it with _inside_image.
    if (widget_pos)
        _mouse_img_pos = widget_to_img(widget_pos->x(), widget_pos->y());
    else
        _mouse_img_pos.reset();
    update(before | _pointer_region());
}

void ImageViewport::nudge_pointer(int dx, int dy)
{
    const auto loupe = loupe_layout();
    if (!loupe)
        return;
    // Clamping shortens a step at the edge: in an image 100 pixels wide, ten pixels right of 95
    // gives 99.
    const int x = std::clamp(loupe->pixel.x() + dx, 0, _img_w - 1);
    const int y = std::clamp(loupe->pixel.y() + dy, 0, _img_h - 1);
    // The centre of the pixel maps back to it at every zoom, also where one
    // image pixel is smaller than a screen pixel.
    _set_pointer(img_to_widget(x + 0.5, y + 0.5));
    // Emitted after the pointer is updated, so a slot that reads the view sees the new position.
    // It is also sent when the edge stopped the move.
    emit mouse_moved(x, y);
}

bool ImageViewport::handle_loupe_key(const QKeyEvent& event)
{
    const auto loupe = loupe_layout();
    if (!loupe)
        return false;
    const int step = (event.modifiers() & Qt::ShiftModifier) ? 10 : 1;
    if (event.type() == QEvent::KeyPress) {
        switch (event.key()) {
        case Qt::Key_Left:
            nudge_pointer(-step, 0);
            return true;
        case Qt::Key_Right:
            nudge_pointer(step, 0);
            return true;
        case Qt::Key_Up:
            nudge_pointer(0, -step);
            return true;
        case Qt::Key_Down:
            nudge_pointer(0, step);
            return true;
        case Qt::Key_Space:
            // Holding the key down reports one click. The repeats are still taken, so they do not
            // reach other widgets.
            if (!event.isAutoRepeat())
                emit point_clicked(loupe->pixel.x(), loupe->pixel.y());
            return true;
        default:
            return false;
        }
    }
    // Only the release of Space is taken; arrow keys act on press alone, and their releases go on
    // to QWidget.
    if (event.type() == QEvent::KeyRelease && event.key() == Qt::Key_Space) {
        if (!event.isAutoRepeat())
            emit mouse_released(loupe->pixel.x(), loupe->pixel.y());
        return true;
    }
    return false;
}

void ImageViewport::keyPressEvent(QKeyEvent* event)
{
    // The base class ignores keys it has no use for, which passes them on to the parent widget.
    if (!handle_loupe_key(*event))
        QWidget::keyPressEvent(event);
}

void ImageViewport::keyReleaseEvent(QKeyEvent* event)
{
    if (!handle_loupe_key(*event))
        QWidget::keyReleaseEvent(event);
}

void ImageViewport::_paint_loupe(QPainter& painter)
{
    const auto loupe = loupe_layout();
    if (!loupe)
        return;
    const QRectF& frame = loupe->frame;
    const int mag = loupe->magnification;
    painter.save();
    painter.setClipRect(frame);
    // Shows wherever the frame reaches beyond the image.
    painter.fillRect(frame, QColor(50, 50, 50));

    // Only the pixels inside the frame, scaled by whole widget pixels.
    const auto [x0, x1] = pixel_span(frame.left(), frame.right(), loupe->origin.x(), mag, _img_w);
    const auto [y0, y1] = pixel_span(frame.top(), frame.bottom(), loupe->origin.y(), mag, _img_h);
    // Either span can be empty, and then there is nothing to draw.
    if (x1 > x0 && y1 > y0) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Source and target span the same whole pixels, so the scale is exactly the magnification
        // in both directions.
        painter.drawImage(QRectF(loupe->to_widget(x0, y0), loupe->to_widget(x1, y1)), _qimage,
                          QRectF(x0, y0, x1 - x0, y1 - y0));
        painter.setRenderHint(QPainter::Antialiasing, true);
    }

    // The view's overlays under the loupe's mapping, so points, lines and
    // previews appear where they lie on the magnified pixels.
    {
        // The overlay painters take their mapping from these two members, so they are swapped for
        // the loupe's and put back afterwards. They are assigned directly, without a signal or a
        // refit, and may exceed max_zoom. Nothing may return between the swap and the restore, or
        // the whole view would keep the loupe's mapping.
        const double zoom = _zoom;
        const QPointF pan = _pan_offset;
        _zoom = mag;
        _pan_offset = loupe->origin;
        paint_drawing(painter);
        _paint_rects(painter);
        _paint_lines(painter);
        _paint_points(painter);
        _zoom = zoom;
        _pan_offset = pan;
    }

    // Crosshair: an outline of the pixel a click reports, with arms to the
    // frame's edges that leave the pixel itself uncovered.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF cell(loupe->to_widget(loupe->pixel.x(), loupe->pixel.y()), QSizeF(mag, mag));
    const QPointF c = cell.center();
    painter.setBrush(Qt::NoBrush);
    // A dark ring and arm shadow keep the white crosshair visible on bright pixels.
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1));
    // With a 1-pixel pen drawRect covers one pixel more than the rectangle's size. For a cell from
    // 80 to 88 the white ring falls on columns 79 and 88 and this dark one on 78 and 89, so the
    // cell stays uncovered.
    painter.drawRect(cell.adjusted(-2, -2, 1, 1));
    // The arms stop 3 pixels short of the cell, outside both rings. Their shadow runs one pixel
    // below or right of the white line.
    painter.drawLine(QPointF(frame.left(), c.y() + 1), QPointF(cell.left() - 3, c.y() + 1));
    painter.drawLine(QPointF(cell.right() + 3, c.y() + 1), QPointF(frame.right(), c.y() + 1));
    painter.drawLine(QPointF(c.x() + 1, frame.top()), QPointF(c.x() + 1, cell.top() - 3));
    painter.drawLine(QPointF(c.x() + 1, cell.bottom() + 3), QPointF(c.x() + 1, frame.bottom()));
    painter.setPen(QPen(QColor(255, 255, 255, 230), 1));
    painter.drawRect(cell.adjusted(-1, -1, 0, 0));
    painter.drawLine(QPointF(frame.left(), c.y()), QPointF(cell.left() - 3, c.y()));
    painter.drawLine(QPointF(cell.right() + 3, c.y()), QPointF(frame.right(), c.y()));
    painter.drawLine(QPointF(c.x(), frame.top()), QPointF(c.x(), cell.top() - 3));
    painter.drawLine(QPointF(c.x(), cell.bottom() + 3), QPointF(c.x(), frame.bottom()));
    // Lifts the clip to the frame; the caption lies below it and would otherwise be cut off.
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(220, 220, 220), 1));
    // One pixel less in width and height, because the pen would otherwise draw the right and
    // bottom edges just outside the frame.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.fillRect(loupe->caption, QColor(30, 30, 30, 220));
    painter.setPen(QColor(220, 220, 220));
    painter.setFont(QFont(_default_font_family, 9));
    const QString text = QStringLiteral("x %1   y %2   %3×")
                             .arg(QString::fromStdString(fixed(loupe->pixel.x(), 0)),
                                  QString::fromStdString(fixed(loupe->pixel.y(), 0)),
                                  QString::fromStdString(fixed(mag, 0)));
    painter.drawText(loupe->caption, Qt::AlignCenter, text);
    painter.restore();
}

}  // namespace trevanox
