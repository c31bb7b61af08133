/*
 * Draws a print job's sheets over the outline of the template, scaled to fit the widget and
 * centred. set_plan stores the job and sets the widget's minimum size to what the labels need.
 * Painting and labels() both go through _mapping, which turns the millimetre rectangles of
 * _sheet_mm and _own_mm into pixels, so frames and labels line up. The millimetre helpers read
 * _job without a check and may run only while a job is set.
 */
#include "dialogs/page_overview.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace trevanox {

namespace {

constexpr int BORDER_PX = 6;           // around the drawing
constexpr double LABEL_PADDING_PX = 4; // beside the text, within its sheet

}  // namespace

PageOverview::PageOverview(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PageOverview::set_plan(std::optional<PrintJob> job)
{
    _job = std::move(job);
    // The scroll area around the overview keeps it at least this large.
    setMinimumSize(minimumSizeHint());
    // A new job can change both size hints, so the layout must ask again. The repaint is requested
    // separately, since a job of equal size can still look different.
    updateGeometry();
    update();
}

QSizeF PageOverview::_extent_mm() const
{
    // Sheets can reach past the template on the right and below, so the extent grows to hold them;
    // it is measured from 0, 0.
    double w = _job->size.width_mm, h = _job->size.height_mm;
    for (int i = 0; i < static_cast<int>(_job->plan.tiles.size()); ++i) {
        const QRectF sheet = _sheet_mm(i);
        w = std::max(w, sheet.right());
        h = std::max(h, sheet.bottom());
    }
    return {w, h};
}

QRectF PageOverview::_sheet_mm(int index) const
{
    const TilePlan& plan = _job->plan;
    const PageTile& t = plan.tiles[static_cast<size_t>(index)];
    return {t.area.x, t.area.y, plan.content.width, plan.content.height};
}

QRectF PageOverview::_own_mm(int index) const
{
    const TilePlan& plan = _job->plan;
    const PageTile& t = plan.tiles[static_cast<size_t>(index)];
    // A later sheet covers the far edge of an earlier one. With 190 mm of content and a step of
    // 180 mm a sheet owns 180 mm, while one in the last column keeps all 190.
    const double w = t.column + 1 < plan.columns ? plan.step_x_mm : plan.content.width;
    const double h = t.row + 1 < plan.rows ? plan.step_y_mm : plan.content.height;
    return {t.area.x, t.area.y, w, h};
}

QFont PageOverview::_label_font(int pixel_size) const
{
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(pixel_size);
    return f;
}

PageOverview::Mapping PageOverview::_mapping(QSize size) const
{
    Mapping m;
    const QSizeF extent = _extent_mm();
    // The tighter direction sets the scale. A 400 × 212 widget with an extent of 400 × 200 mm
    // gives min(388 / 400, 200 / 200) = 0.97, and the origin lands at 6, 9.
    m.k = std::min((size.width() - 2 * BORDER_PX) / extent.width(), (size.height() - 2 * BORDER_PX) / extent.height());
    // A widget smaller than its borders would otherwise give a zero or negative scale and mirrored
    // rectangles.
    m.k = std::max(m.k, 1e-6);
    m.origin = QPointF((size.width() - extent.width() * m.k) / 2, (size.height() - extent.height() * m.k) / 2);
    return m;
}

QSize PageOverview::sizeHint() const
{
    return minimumSizeHint().expandedTo(QSize(360, 260));
}

QSize PageOverview::minimumSizeHint() const
{
    if (!_job || _job->plan.tiles.empty())
        return SMALLEST;
    // The scale at which the smallest free part of a sheet holds its label.
    const QFontMetricsF metrics(_label_font(MIN_LABEL_PX));
    double k = 0.0;
    for (int i = 0; i < static_cast<int>(_job->plan.tiles.size()); ++i) {
        const QRectF own = _own_mm(i);
        const QString text = QString::fromStdString(_job->plan.tiles[static_cast<size_t>(i)].label);
        // A label 30 px wide on a part 190 mm wide needs (30 + 8) / 190 = 0.2 px per mm. The
        // largest such need over all sheets and both directions becomes the scale.
        k = std::max({k, (metrics.horizontalAdvance(text) + 2 * LABEL_PADDING_PX) / own.width(),
                      metrics.height() / own.height()});
    }
    const QSizeF extent = _extent_mm();
    const QSize needed(static_cast<int>(std::ceil(extent.width() * k)) + 2 * BORDER_PX,
                       static_cast<int>(std::ceil(extent.height() * k)) + 2 * BORDER_PX);
    return needed.expandedTo(SMALLEST);
}

std::vector<PageOverview::Label> PageOverview::labels() const
{
    std::vector<Label> result;
    if (!_job)
        return result;
    const Mapping m = _mapping(size());
    for (int i = 0; i < static_cast<int>(_job->plan.tiles.size()); ++i)
        result.push_back({QString::fromStdString(_job->plan.tiles[static_cast<size_t>(i)].label),
                          m.to_widget(_own_mm(i)), MIN_LABEL_PX});
    // One size for all labels: the largest up to LABEL_PX at which each fits its place.
    for (int px = LABEL_PX; px > MIN_LABEL_PX; --px) {
        // Sizes 14 down to 11 are tried, and the first that fits all labels wins. If none does,
        // the labels keep the MIN_LABEL_PX they were created with.
        const QFontMetricsF metrics(_label_font(px));
        const bool fits = std::all_of(result.begin(), result.end(), [&](const Label& label) {
            return metrics.horizontalAdvance(label.text) + 2 * LABEL_PADDING_PX <= label.rect.width() &&
                   metrics.height() <= label.rect.height();
        });
        if (fits) {
            for (Label& label : result)
                label.pixel_size = px;
            break;
        }
    }
    return result;
}

void PageOverview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!_job)
        return;
    const Mapping m = _mapping(size());
    const int sheets = static_cast<int>(_job->plan.tiles.size());
    // Paper first: what a sheet prints beyond the template stays white.
    for (int i = 0; i < sheets; ++i)
        painter.fillRect(m.to_widget(_sheet_mm(i)), Qt::white);
    const QRectF outline = m.to_widget(QRectF(0, 0, _job->size.width_mm, _job->size.height_mm));
    painter.fillRect(outline, QColor(200, 215, 235));
    painter.setPen(QPen(QColor(200, 0, 0), 1.5));
    painter.drawRect(outline);
    painter.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
    for (int i = 0; i < sheets; ++i)
        painter.drawRect(m.to_widget(_sheet_mm(i)));

    const std::vector<Label> placed = labels();
    if (placed.empty())
        return;
    // labels() gives all labels one size, so the first one's font serves for the rest.
    const QFont label_font = _label_font(placed.front().pixel_size);
    const QFontMetricsF metrics(label_font);
    painter.setFont(label_font);
    painter.setPen(QColor(20, 20, 20));
    for (const Label& label : placed) {
        // A pale ground keeps the text clear of the frame and sheet lines under it.
        const double w = metrics.horizontalAdvance(label.text) + LABEL_PADDING_PX;
        const double h = metrics.height();
        painter.fillRect(QRectF(label.rect.center().x() - w / 2, label.rect.center().y() - h / 2, w, h),
                         QColor(255, 255, 255, 190));
        // Text larger than its place runs over the edge instead of being cut off.
        painter.drawText(label.rect, Qt::AlignCenter | Qt::TextDontClip, label.text);
    }
}

}  // namespace trevanox

#include "moc_page_overview.cpp"
