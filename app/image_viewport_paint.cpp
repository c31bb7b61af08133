// Painting of ImageViewport: image, metre grid, overlays and crosshair (the
// drawing elements and the preview are in image_viewport_drawing.cpp).
// Overlay sizes are widget pixels and stay fixed under zoom.

#include <algorithm>
#include <climits>
#include <cmath>

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPainter>
#include <QPen>

#include "image_viewport.h"

namespace trevanox {

namespace {

// Scales first and then shifts, so the pan is in widget pixels. With zoom 2 and pan (10, 5), image
// point (100, 50) lands at (210, 105).
QPointF map_point(double ix, double iy, double zoom, QPointF pan)
{
    return QPointF(ix * zoom + pan.x(), iy * zoom + pan.y());
}

// Text with a contrasting outline, readable on white walls and dark windows alike.
void draw_outlined_text(QPainter& painter, QPointF baseline, const QString& text, const QFont& font,
                        const QColor& color)
{
    QPainterPath path;
    path.addText(baseline, font, text);
    const QColor halo = color.lightnessF() > 0.45 ? QColor(0, 0, 0, 210) : QColor(255, 255, 255, 230);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The 3-pixel stroke is centred on the glyph outline and the fill follows it, covering the
    // inner half, so about 1.5 pixels of halo remain around the letters. In the other order the
    // halo would eat into the text.
    painter.strokePath(path, QPen(halo, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, color);
    painter.restore();
}

// Moves a text's baseline so the whole text lies inside `area` (as far as it fits).
QPointF keep_inside(QPointF baseline, const QString& text, const QFont& font, const QRectF& area)
{
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text);
    // std::clamp needs a lower bound that is not above the upper one, hence the inner max. A text
    // 120 wide in an area from 0 to 100 gives an upper bound of max(2, -22) = 2, so a text that is
    // too wide starts at the left margin and runs out on the right.
    const double x = std::clamp(baseline.x(), area.left() + 2.0, std::max(area.left() + 2.0, area.right() - w - 2.0));
    const double y = std::clamp(baseline.y(), area.top() + metrics.ascent() + 2.0,
                                std::max(area.top() + metrics.ascent() + 2.0, area.bottom() - metrics.descent() - 2.0));
    return QPointF(x, y);
}

}  // namespace

// Finds the smallest step of the series 1, 2, 5, 10, 20, 50 and so on that puts labels at least
// `gap` pixels apart. With 12 pixels per metre and a gap of 50, steps 1 and 2 give 12 and 24
// pixels; step 5 gives 60 and is taken.
int grid_label_step(double metre_px, double gap)
{
    // Written as a negation so that NaN is caught too. A step of INT_MAX means no labels, as no
    // line number is a multiple of it.
    if (!(metre_px > 0.0))
        return INT_MAX;
    // The last decade tried is 100,000,000, whose fivefold still fits an int, so the casts below
    // lose nothing.
    for (long long decade = 1; decade < INT_MAX / 10; decade *= 10)
        for (const int factor : {1, 2, 5})
            if (metre_px * static_cast<double>(decade * factor) >= gap)
                return static_cast<int>(decade * factor);
    return INT_MAX;
}

GridLayout compute_grid_layout(int img_w, int img_h, double spacing_h, double spacing_v, double zoom, QPointF pan)
{
    GridLayout grid;
    if (spacing_h > 0.0) {
        const int step = grid_label_step(spacing_h * zoom, grid_label_gap_across);
        // Metres count rightwards from the left edge, which carries no label.
        double x = 0.0;
        int m = 0;
        // The count limit matters when the spacing is tiny against the image, which would
        // otherwise produce a huge number of lines.
        while (x < img_w && m < max_grid_lines) {
            const QPointF top = map_point(x, 0.0, zoom, pan);
            const QPointF bottom = map_point(x, img_h, zoom, pan);
            grid.vertical.push_back({top, bottom});
            // The offset is added after the mapping, so it stays 3 and 5 widget pixels at any
            // zoom.
            if (m > 0 && m % step == 0)
                grid.vertical_labels.push_back({bottom + QPointF(3.0, -5.0), QString::number(m) + "m"});
            x += spacing_h;
            ++m;
        }
    }
    if (spacing_v > 0.0) {
        // Metres count upwards from the lowest whole-metre line; neither that
        // line nor the top edge carries a label.
        const double rows_exact = std::trunc(img_h / spacing_v);
        // A tiny spacing can make the quotient larger than an int can hold, and converting such a
        // double is undefined, so it is capped first.
        const int rows = rows_exact < INT_MAX ? static_cast<int>(rows_exact) : INT_MAX;
        const int step = grid_label_step(spacing_v * zoom, grid_label_gap_down);
        double y = 0.0;
        int r = 0;
        while (y < img_h && r < max_grid_lines) {
            const QPointF left = map_point(0.0, y, zoom, pan);
            const QPointF right = map_point(img_w, y, zoom, pan);
            grid.horizontal.push_back({left, right});
            // Lines run from the top down but are numbered from the bottom up. For a height of
            // 1000 and a spacing of 300, rows is 3 and the lines at 0, 300, 600 and 900 get 3, 2,
            // 1 and 0; only 2 and 1 can be shown.
            const int label = rows - r;
            if (label > 0 && label != rows && label % step == 0)
                grid.horizontal_labels.push_back({left + QPointF(5.0, -3.0), QString::number(label) + "m"});
            y += spacing_v;
            ++r;
        }
    }
    return grid;
}

void ImageViewport::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);  // magnified pixels stay sharp blocks
    painter.fillRect(rect(), QColor(50, 50, 50));

    if (_qimage.isNull()) {
        _paint_empty(painter);
        return;
    }
    // Rectangle by rectangle: the bounding rectangle of a moved crosshair is
    // the whole view.
    for (const QRect& dirty : event->region())
        _paint_image(painter, dirty);
    if (_show_grid && (_grid_spacing_h > 0.0 || _grid_spacing_v > 0.0))
        _paint_grid(painter);
    // Each layer covers those painted before it, so the order of these calls decides what stays
    // visible where overlays cross.
    paint_drawing(painter);
    _paint_rects(painter);
    _paint_lines(painter);
    _paint_points(painter);
    _paint_crosshair(painter);
    _paint_loupe(painter);
}

void ImageViewport::_paint_empty(QPainter& painter)
{
    painter.setPen(QColor(150, 150, 150));
    painter.setFont(QFont(_default_font_family, 14));
    painter.drawText(rect(), Qt::AlignCenter, title.isEmpty() ? tr("Kein Bild geladen") : title);
}

void ImageViewport::_paint_image(QPainter& painter, const QRect& dirty)
{
    // Only the pixels that reach the repainted area (with one to spare on each
    // side): a pointer move repaints a few strips, not the whole photograph.
    // The mapping is the same as for the whole image, so the pixels land
    // exactly where a full repaint puts them.
    const auto span = [](double lo, double hi, double origin, double zoom, int size) {
        // Inverts the widget mapping and rounds outwards. With origin 10 and zoom 2, widget
        // columns 100 to 109 arrive as 100 and 110 and give image columns 44 to 51, the end being
        // exclusive. QRect::right() is the last pixel inside, which is why the callers add 1.
        const double first = std::floor((lo - origin) / zoom) - 1.0;
        const double last = std::ceil((hi - origin) / zoom) + 1.0;
        // Clamped while still a double: far from the image or at a small zoom the value could
        // exceed the int range. An area beside the image collapses to an empty span.
        return std::pair<int, int>(static_cast<int>(std::clamp(first, 0.0, static_cast<double>(size))),
                                   static_cast<int>(std::clamp(last, 0.0, static_cast<double>(size))));
    };
    const auto [x0, x1] = span(dirty.left(), dirty.right() + 1.0, _pan_offset.x(), _zoom, _img_w);
    const auto [y0, y1] = span(dirty.top(), dirty.bottom() + 1.0, _pan_offset.y(), _zoom, _img_h);
    if (x1 <= x0 || y1 <= y0)
        return;
    const QRectF target(img_to_widget(x0, y0), img_to_widget(x1, y1));
    // Far out, the coarsest reduced copy that is still not magnified.
    const ReducedImage* level = nullptr;
    // The last match wins, so `_reduced` must be ordered by rising factor for this to find the
    // coarsest copy. At zoom 0.3 a factor of 2 passes with 0.6, while 4 fails with 1.2.
    for (const ReducedImage& reduced : _reduced)
        if (_zoom * reduced.factor <= 1.0)
            level = &reduced;
    if (level) {
        // Taken from the real sizes instead of the factor, so the source rectangle still fits when
        // the size of the reduced copy was rounded.
        const double sx = double(level->image.width()) / _img_w;
        const double sy = double(level->image.height()) / _img_h;
        painter.drawImage(target, level->image, QRectF(x0 * sx, y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy));
        return;
    }
    painter.drawImage(target, _qimage, QRectF(x0, y0, x1 - x0, y1 - y0));
}

void ImageViewport::_paint_grid(QPainter& painter)
{
    const GridLayout grid = compute_grid_layout(_img_w, _img_h, _grid_spacing_h, _grid_spacing_v, _zoom, _pan_offset);
    painter.setPen(QPen(QColor(80, 80, 80, 120), 1));
    for (const GridLine& line : grid.vertical)
        painter.drawLine(line.p1, line.p2);
    for (const GridLine& line : grid.horizontal)
        painter.drawLine(line.p1, line.p2);

    // Labels stay in the view when the image edge they belong to is scrolled
    // out, and give way to the zoom strip.
    const QFont font(_default_font_family, 9);
    const QFontMetricsF metrics(font);
    const QColor colour(250, 150, 100);
    const QRectF strip = _zoom_overlay && _zoom_overlay->isVisible() ? QRectF(_zoom_overlay->geometry()) : QRectF();
    const QRectF view = QRectF(rect()).adjusted(1, 1, -1, -1);
    const auto draw = [&](QPointF baseline, const QString& text) {
        const QRectF box(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(text),
                         metrics.height());
        // A label is dropped whole, never cut off. The null test is needed because widening an
        // empty strip by 2 would block a small square at the view's top left corner.
        if (!view.contains(box) || (!strip.isNull() && strip.adjusted(-2, -2, 2, 2).intersects(box)))
            return;
        draw_outlined_text(painter, baseline, text, font, colour);
    };
    // Highest baseline value that keeps the descenders inside `view`; without it the labels would
    // fail the containment test as soon as the lower image edge is scrolled out.
    const double lowest = height() - metrics.descent() - 3.0;
    for (const GridLabel& label : grid.vertical_labels)
        draw(QPointF(label.baseline.x(), std::min(label.baseline.y(), lowest)), label.text);
    for (const GridLabel& label : grid.horizontal_labels)
        draw(QPointF(std::max(label.baseline.x(), 3.0), label.baseline.y()), label.text);
}

void ImageViewport::_paint_rects(QPainter& painter)
{
    painter.setBrush(Qt::NoBrush);
    for (const OverlayRect& r : _rects) {
        painter.setPen(QPen(r.color, r.width));
        // The corners may come in any order; normalized() avoids a negative width or height.
        painter.drawRect(QRectF(img_to_widget(r.x1, r.y1), img_to_widget(r.x2, r.y2)).normalized());
    }
}

void ImageViewport::_paint_lines(QPainter& painter)
{
    const QFont label_font(_default_font_family, 10, QFont::Normal);
    for (const OverlayLine& line : _lines) {
        painter.setPen(QPen(line.color, line.width, line.dashed ? Qt::DashLine : Qt::SolidLine));
        const QPointF p1 = img_to_widget(line.x1, line.y1);
        const QPointF p2 = img_to_widget(line.x2, line.y2);
        painter.drawLine(p1, p2);
        if (!line.label.isEmpty())
            draw_outlined_text(painter, keep_inside((p1 + p2) / 2.0 - QPointF(0.0, 8.0), line.label, label_font, rect()),
                               line.label, label_font, line.color);
    }
}

// Returns the baseline for a label and appends exactly one box to `placed` on either way out;
// point_label_boxes() relies on that. The result depends on the labels placed before, so callers
// must go through the points in the same order.
QPointF ImageViewport::_label_position(QPointF p, const QString& label, const QFont& font,
                                       std::vector<QRectF>& placed) const
{
    // Right of the point, else left of it, above or below: the first place
    // inside the view that no earlier label covers, so the labels of points
    // close together (R2 beside RV1 and RV2) stay readable.
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(label);
    const double h = metrics.ascent() + metrics.descent();
    // Clears the marker drawn by _paint_points(): the highlighted one reaches 22 pixels from the
    // point, the plain disc about 8.
    const double dx = _highlight_points ? 26.0 : 12.0;
    const double up = -6.0;
    const double down = metrics.ascent() + 6.0;
    // Baseline starts in order of preference. For a point at x = 100, a width of 40 and dx = 12,
    // the right-hand text starts at 112 and the left-hand one at 48, ending at 88. The last four
    // move one text height further up or down.
    const QPointF candidates[] = {
        {p.x() + dx, p.y() + up},          {p.x() - dx - w, p.y() + up},    {p.x() + dx, p.y() + down},
        {p.x() - dx - w, p.y() + down},    {p.x() - w / 2.0, p.y() - dx},   {p.x() - w / 2.0, p.y() + dx + metrics.ascent()},
        {p.x() + dx, p.y() + up - h},      {p.x() + dx, p.y() + down + h},  {p.x() - dx - w, p.y() + up - h},
        {p.x() - dx - w, p.y() + down + h},
    };
    const auto box = [&](QPointF at) { return QRectF(at.x() - 1.0, at.y() - metrics.ascent() - 1.0, w + 2.0, h + 2.0); };
    const QRectF view = rect();
    for (const QPointF& at : candidates) {
        const QRectF r = box(at);
        if (!view.contains(r))
            continue;
        if (std::none_of(placed.begin(), placed.end(), [&](const QRectF& other) { return other.intersects(r); })) {
            placed.push_back(r);
            return at;
        }
    }
    // Nothing was free: take the right side, or the left if the text would leave the view there,
    // and push it inside. This may cover an earlier label.
    const QPointF at = keep_inside(candidates[p.x() + dx + w > width() - 2.0 ? 1 : 0], label, font, view);
    placed.push_back(box(at));
    return at;
}

QFont ImageViewport::_point_label_font() const
{
    return QFont(_default_font_family, 10, QFont::Bold);
}

// Repeats the placement of _paint_points() with the same font and order, so the boxes match what
// is painted. A change to one loop must be made in the other.
std::vector<QRectF> ImageViewport::point_label_boxes() const
{
    const QFont font = _point_label_font();
    std::vector<QRectF> placed;
    std::vector<QRectF> boxes;
    for (const OverlayPoint& point : _points) {
        if (point.label.isEmpty()) {
            // An unlabelled point gets an empty box, which keeps the indices equal to those of
            // `_points`.
            boxes.emplace_back();
            continue;
        }
        _label_position(img_to_widget(point.x, point.y), point.label, font, placed);
        boxes.push_back(placed.back());
    }
    return boxes;
}

void ImageViewport::_paint_points(QPainter& painter)
{
    const QFont label_font = _point_label_font();
    std::vector<QRectF> placed;
    for (const OverlayPoint& point : _points) {
        const QPointF p = img_to_widget(point.x, point.y);
        if (_highlight_points) {
            painter.setPen(QPen(point.color, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(p, 14.0, 14.0);
            // The arms run from 6 to 22 pixels, crossing the ring at 14 and leaving the centre
            // free, so the marked spot itself stays visible.
            painter.drawLine(QPointF(p.x() - 22, p.y()), QPointF(p.x() - 6, p.y()));
            painter.drawLine(QPointF(p.x() + 6, p.y()), QPointF(p.x() + 22, p.y()));
            painter.drawLine(QPointF(p.x(), p.y() - 22), QPointF(p.x(), p.y() - 6));
            painter.drawLine(QPointF(p.x(), p.y() + 6), QPointF(p.x(), p.y() + 22));
        } else {
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(QBrush(point.color));
            painter.drawEllipse(p, 7.0, 7.0);
        }
        if (!point.label.isEmpty()) {
            const QPointF at = _label_position(p, point.label, label_font, placed);
            draw_outlined_text(painter, at, point.label, label_font, point.color);
        }
    }
    painter.setBrush(Qt::NoBrush);
}

void ImageViewport::_paint_crosshair(QPainter& painter)
{
    // The first test must stay first, as the second one dereferences the position.
    if (!_mouse_img_pos || !_inside_image(*_mouse_img_pos))
        return;
    const QPointF p = img_to_widget(_mouse_img_pos->x(), _mouse_img_pos->y());
    painter.setPen(QPen(QColor(255, 255, 255, 100), 1, Qt::DashLine));
    painter.drawLine(QPointF(p.x(), 0.0), QPointF(p.x(), height()));
    painter.drawLine(QPointF(0.0, p.y()), QPointF(width(), p.y()));
}

}  // namespace trevanox
