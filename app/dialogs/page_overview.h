#pragma once
// The print dialog's overview: the template's outline with the sheets laid
// over it at their full size, so blank paper shows as such, and each sheet's
// label in the part of the sheet no neighbour covers. Labels keep a readable
// size: when the sheets are many, the overview asks for more room (the
// dialog scrolls it) instead of shrinking the text away.

#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "template_printer.h"

namespace trevanox {

class PageOverview : public QWidget {
    Q_OBJECT
public:
    // Label text heights in pixels: the preferred one and the smallest that stays readable.
    static constexpr int LABEL_PX = 14;
    static constexpr int MIN_LABEL_PX = 10;
    // The overview never asks for less room than this.
    static constexpr QSize SMALLEST{240, 180};

    struct Label {
        QString text;
        QRectF rect;         // in widget pixels; the text is centred in it
        int pixel_size = 0;  // of the bold label font
    };

    explicit PageOverview(QWidget* parent = nullptr);
    void set_plan(std::optional<PrintJob> job);
    const std::optional<PrintJob>& job() const { return _job; }

    // Where the labels go at the widget's current size, in the plan's order.
    std::vector<Label> labels() const;

    QSize sizeHint() const override;
    // The size at which every label fits at MIN_LABEL_PX.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Millimetres to widget pixels for a widget of `size`.
    struct Mapping {
        double k = 1.0;
        QPointF origin;
        QRectF to_widget(const QRectF& mm) const
        {
            return {origin.x() + mm.x() * k, origin.y() + mm.y() * k, mm.width() * k, mm.height() * k};
        }
    };
    Mapping _mapping(QSize size) const;
    QSizeF _extent_mm() const;
    QRectF _sheet_mm(int index) const;  // the whole printable area of a sheet
    QRectF _own_mm(int index) const;    // the part of it that no later sheet covers
    QFont _label_font(int pixel_size) const;

    std::optional<PrintJob> _job;
};

}  // namespace trevanox
