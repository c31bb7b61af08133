/*
 * Prints a project's active image as a true-to-scale template on one or more sheets, to a PDF or
 * another paged device. make_print_job checks the project and fixes size and tiling,
 * prepare_device sets the paper, and paint_template_pages draws one page per tile. Each page draws
 * the template shifted so that its tile fills the content area, clips the rest, then adds glue
 * lines, crop marks and a footer. prepare_device has to run before painting starts, as in
 * template_pdf.
 */
#include "template_printer.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <variant>

#include "image_viewport.h"
#include "ui_text.h"

namespace trevanox {

namespace {

constexpr double LINE_MM = 0.25;        // drawing, frame and measurement lines
constexpr double CROP_MARK_MM = 5.0;     // length of a crop mark
constexpr double CROP_MARK_GAP_MM = 1.0; // crop marks start this far from the corner
constexpr double TEST_BAR_HEIGHT_MM = 3.0;

// Paints in millimetres from the page's top left corner. Texts are set in
// device units with point sizes, so they keep their physical size.
class PagePainter {
public:
    PagePainter(QPainter& painter, double dots_per_mm) : p_(painter), dpmm_(dots_per_mm) {}

    QPainter& painter() { return p_; }
    double dots_per_mm() const { return dpmm_; }

    // The painter maps millimetres to device dots.
    void reset()
    {
        p_.resetTransform();
        p_.scale(dpmm_, dpmm_);
    }

    // Gives a pen of fixed physical width: at 600 dpi, or 23.62 dots per millimetre, 0.25 mm
    // becomes about 5.9 dots.
    QPen pen_mm(const QColor& colour, double width_mm, Qt::PenStyle style = Qt::SolidLine) const
    {
        // Cosmetic: the width stays the same under the anisotropic image scale.
        QPen pen(colour, width_mm * dpmm_, style, Qt::FlatCap, Qt::MiterJoin);
        pen.setCosmetic(true);
        return pen;
    }

    // Draws one line of text with its baseline at `at_mm`, always in page millimetres: the
    // painter's current transform is ignored, but its clip still applies. The caller's pen, font
    // and transform are restored afterwards.
    void text(QPointF at_mm, const QString& text, double points, bool bold = false,
              Qt::Alignment align = Qt::AlignLeft, const QColor& colour = Qt::black)
    {
        p_.save();
        p_.resetTransform();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(points);
        font.setBold(bold);
        p_.setFont(font);
        p_.setPen(colour);
        const QPointF at(at_mm.x() * dpmm_, at_mm.y() * dpmm_);
        const double width = p_.fontMetrics().horizontalAdvance(text);
        const double x = align & Qt::AlignHCenter ? at.x() - width / 2 : align & Qt::AlignRight ? at.x() - width : at.x();
        p_.drawText(QPointF(x, at.y()), text);
        p_.restore();
    }

private:
    QPainter& p_;
    double dpmm_;
};

// Draws whichever shape a variant holds, through std::visit; a shape type without an overload here
// stops the build. Rectangles and ellipses also fill with the current brush, so the caller has to
// set NoBrush. drawArc counts in sixteenths of a degree: a quarter circle is a span of 1440.
struct ShapePainter {
    QPainter& painter;
    void operator()(const LineShape& s) const { painter.drawLine(s.p1, s.p2); }
    void operator()(const RectShape& s) const { painter.drawRect(s.rect); }
    void operator()(const PolylineShape& s) const { painter.drawPolyline(s.points); }
    void operator()(const EllipseShape& s) const { painter.drawEllipse(s.centre, s.radius, s.radius); }
    void operator()(const ArcShape& s) const { painter.drawArc(s.rect, s.start, s.span); }
};

// Copies a rectangle out of an 8-bit, three-channel BGR image as RGB. The rectangle has to lie
// inside the image; the clamping in paint_image_part sees to that.
QImage to_qimage(const cv::Mat& bgr, int x, int y, int w, int h)
{
    const cv::Mat part = bgr(cv::Rect(x, y, w, h));
    QImage image(w, h, QImage::Format_RGB888);
    for (int row = 0; row < h; ++row) {
        const auto* src = part.ptr<cv::Vec3b>(row);
        // Asked for on each row because QImage pads rows to four bytes: 5 pixels fill 15 bytes,
        // but the next row starts at 16.
        uchar* dst = image.scanLine(row);
        for (int col = 0; col < w; ++col) {
            dst[3 * col] = src[col][2];
            dst[3 * col + 1] = src[col][1];
            dst[3 * col + 2] = src[col][0];
        }
    }
    return image;
}

// The image pixels that cover `area` (template millimetres), drawn at their size.
void paint_image_part(QPainter& painter, const cv::Mat& image, const TemplateSize& size, const RectMm& area)
{
    // Floor here and ceil below round outwards to whole pixels, so no blank strip is left at the
    // tile's edge. At 0.3 mm per pixel, an area from 10 to 20 mm takes pixels 33 to 66, drawn from
    // 9.9 to 20.1 mm; the page's clip trims the excess.
    const int x0 = std::clamp(static_cast<int>(std::floor(area.x / size.mm_per_px_x)), 0, image.cols - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(area.y / size.mm_per_px_y)), 0, image.rows - 1);
    // The lower bound x0 + 1 keeps at least one column, so the cut-out is not empty even at the
    // image's edge.
    const int x1 = std::clamp(static_cast<int>(std::ceil((area.x + area.width) / size.mm_per_px_x)), x0 + 1,
                              image.cols);
    const int y1 = std::clamp(static_cast<int>(std::ceil((area.y + area.height) / size.mm_per_px_y)), y0 + 1,
                              image.rows);
    const QRectF target(x0 * size.mm_per_px_x, y0 * size.mm_per_px_y, (x1 - x0) * size.mm_per_px_x,
                        (y1 - y0) * size.mm_per_px_y);
    painter.drawImage(target, to_qimage(image, x0, y0, x1 - x0, y1 - y0));
}

QColor layer_colour(const Project& project, const std::string& layer_id)
{
    const LayerPtr layer = project.drawing.get_layer(layer_id);
    const QColor colour = layer ? QColor(QString::fromStdString(layer->color)) : QColor();
    return colour.isValid() ? colour : QColor(128, 128, 128);
}

// With a model scale, the real length becomes millimetres on paper: 3.2 m at 1:160 gives 3200 /
// 160 = 20 mm. With 0 the label shows real metres.
QString measurement_text(const Measurement& m, int model_scale)
{
    const QString label = QString::fromStdString(m.label);
    // Both texts go into one arg call; with chained calls, a "%2" inside the label would be
    // replaced too.
    if (model_scale > 0)
        return QCoreApplication::translate("TemplatePrinter", "%1: %2 mm").arg(label, num_text(m.dist_m * 1000 / model_scale, 1));
    return QStringLiteral("%1: %2 m").arg(label, num_text(m.dist_m, 3));
}

// The template content of one page: image, frame, drawing, measurements,
// with the painter already in template millimetres.
void paint_content(PagePainter& pp, const Project& project, const PrintJob& job, const RectMm& area)
{
    QPainter& painter = pp.painter();
    const TemplateSize& size = job.size;
    paint_image_part(painter, project.active_image(), size, area);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(pp.pen_mm(QColor(255, 0, 0), LINE_MM));
    painter.drawRect(QRectF(0, 0, size.width_mm, size.height_mm));

    const QTransform template_transform = painter.transform();
    // Elements and measurement lines in image pixels, each axis at its scale.
    painter.scale(size.mm_per_px_x, size.mm_per_px_y);
    if (job.options.with_drawing) {
        for (const ElementPtr& element : project.drawing.elements) {
            if (!element)
                continue;
            // Only an existing layer can hide its elements; an element whose layer is missing is
            // still drawn, in the grey that layer_colour falls back to.
            const LayerPtr layer = project.drawing.get_layer(element->layer_id);
            if (layer && !layer->visible)
                continue;
            painter.setPen(pp.pen_mm(layer_colour(project, element->layer_id), LINE_MM));
            for (const ElementShape& shape : compute_element_shapes(*element, 1.0, QPointF(0, 0)))
                std::visit(ShapePainter{painter}, shape);
        }
    }
    if (job.options.with_measurements) {
        const QColor green(0, 150, 0);
        painter.setPen(pp.pen_mm(green, LINE_MM));
        for (const Measurement& m : project.measurements)
            if (m.points.size() == 2)
                painter.drawLine(QPointF(m.points[0].x, m.points[0].y), QPointF(m.points[1].x, m.points[1].y));
        painter.setTransform(template_transform);
        // Labels at the lines' midpoints, in page millimetres.
        const QTransform to_page = template_transform * QTransform::fromScale(1 / pp.dots_per_mm(), 1 / pp.dots_per_mm());
        for (const Measurement& m : project.measurements) {
            if (m.points.size() != 2)
                continue;
            const QPointF mid((m.points[0].x + m.points[1].x) / 2 * size.mm_per_px_x,
                              (m.points[0].y + m.points[1].y) / 2 * size.mm_per_px_y);
            // text() ignores the painter's transform, so the midpoint goes through to_page:
            // template millimetres to dots, then dots to page millimetres. The label sits 1 mm
            // above that point. Each page draws all labels, so one that crosses a tile's border is
            // cut by the clip and continues on the neighbouring page.
            pp.text(to_page.map(mid) - QPointF(0, 1), measurement_text(m, job.options.model_scale), 7, false,
                    Qt::AlignHCenter, green);
        }
    }
    painter.setTransform(template_transform);
}

// Draws two marks per corner, pointing away from `r` and running from 1 to 6 mm outside it, so
// they stay clear of the content.
void paint_crop_marks(PagePainter& pp, const QRectF& r)
{
    QPainter& painter = pp.painter();
    painter.setPen(pp.pen_mm(Qt::black, 0.2));
    const double g = CROP_MARK_GAP_MM;
    const double l = CROP_MARK_GAP_MM + CROP_MARK_MM;
    for (const QPointF corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        // Comparing exactly works here because the corners take their coordinates from `r` itself.
        const double sx = corner.x() == r.left() ? -1 : 1;
        const double sy = corner.y() == r.top() ? -1 : 1;
        painter.drawLine(QPointF(corner.x() + sx * g, corner.y()), QPointF(corner.x() + sx * l, corner.y()));
        painter.drawLine(QPointF(corner.x(), corner.y() + sy * g), QPointF(corner.x(), corner.y() + sy * l));
    }
}

void paint_footer(PagePainter& pp, const PrintJob& job, const PageTile& tile, int page_number)
{
    const RectMm& c = job.plan.content;
    // Measured from the full content area, not from the tile, so the footer keeps its place on
    // pages with a smaller tile.
    const double top = c.y + c.height;
    const double baseline = top + 11.0;
    pp.text(QPointF(c.x, baseline), QString::fromStdString(tile.label), 14, true);
    pp.text(QPointF(c.x + 16, baseline),
            QCoreApplication::translate("TemplatePrinter", "Maßstab %1  ·  Seite %2 von %3  ·  Trevanox")
                .arg(scale_text(job.options.model_scale))
                .arg(page_number)
                .arg(job.plan.tiles.size()),
            8);
    // The test bar: exactly TEST_BAR_MM long when the printer did not scale.
    const double right = c.x + c.width;
    QPainter& painter = pp.painter();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The bar ends flush with the content's right edge and stands on the text baseline. The
    // caption says 50 mm as fixed text, so it has to change together with TEST_BAR_MM.
    painter.drawRect(QRectF(right - TEST_BAR_MM, baseline - TEST_BAR_HEIGHT_MM, TEST_BAR_MM, TEST_BAR_HEIGHT_MM));
    painter.setBrush(Qt::NoBrush);
    pp.text(QPointF(right - TEST_BAR_MM - 2, baseline), QCoreApplication::translate("TemplatePrinter", "Prüfstrecke 50 mm:"), 7, false, Qt::AlignRight);
}

}  // namespace

QString scale_text(int model_scale)
{
    return QStringLiteral("1:%1").arg(model_scale > 0 ? model_scale : 1);
}

std::optional<PrintJob> make_print_job(const Project& project, const PrintOptions& options, QString* problem)
{
    const auto fail = [problem](const QString& why) -> std::optional<PrintJob> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (!project.has_active_image() || !project.is_calibrated())
        return fail(QCoreApplication::translate("TemplatePrinter", "Zum Drucken braucht das Projekt ein kalibriertes, entzerrtes Bild."));
    const std::optional<TemplateSize> size = template_size(project, options.model_scale);
    if (!size)
        return fail(QCoreApplication::translate("TemplatePrinter", "Die Vorlage hat keine druckbare Größe."));
    const std::string why = tiling_problem(size->width_mm, size->height_mm, options.layout);
    if (!why.empty())
        return fail(QString::fromStdString(why));
    // The result of plan_tiles is dereferenced without a check, relying on the tiling_problem test
    // just above.
    PrintJob job{*size, *plan_tiles(size->width_mm, size->height_mm, options.layout), options};
    return job;
}

void prepare_device(QPagedPaintDevice& device, const PrintJob& job)
{
    const QPageSize page(job.options.layout.paper == PaperFormat::A3 ? QPageSize::A3 : QPageSize::A4);
    const QPageLayout::Orientation orientation = job.options.layout.orientation == PageOrientation::Landscape
                                                     ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait;
    // Zero margins put the origin at the paper's corner, from which job.plan.content is measured.
    device.setPageLayout(QPageLayout(page, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

QString paint_template_pages(QPagedPaintDevice& device, const Project& project, const PrintJob& job)
{
    QPainter painter;
    if (!painter.begin(&device))
        return QCoreApplication::translate("TemplatePrinter", "Das Ausgabegerät konnte nicht geöffnet werden.");
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    PagePainter pp(painter, device.logicalDpiX() / 25.4);
    const RectMm& c = job.plan.content;
    int page_number = 0;
    for (const PageTile& tile : job.plan.tiles) {
        // begin has already opened the first page, so newPage is called only from the second tile
        // on.
        if (page_number > 0 && !device.newPage()) {
            painter.end();
            return QCoreApplication::translate("TemplatePrinter", "Eine neue Seite konnte nicht angelegt werden.");
        }
        ++page_number;
        pp.reset();
        const QRectF shown(c.x, c.y, tile.area.width, tile.area.height);
        painter.save();
        painter.setClipRect(shown);
        // Moves the tile's corner onto the content's corner: with content at 10 mm and a tile
        // starting at 180 mm, the shift is -170. The clip is set before this, while coordinates
        // are still page millimetres.
        painter.translate(c.x - tile.area.x, c.y - tile.area.y);
        paint_content(pp, project, job, tile.area);
        painter.restore();
        pp.reset();

        // Where the next pages' areas begin: glue them up to these lines.
        painter.setPen(pp.pen_mm(QColor(110, 110, 110), 0.15, Qt::DashLine));
        // The last column and the last row have no neighbour to glue on, so they get no line on
        // that side.
        if (tile.column + 1 < job.plan.columns)
            painter.drawLine(QPointF(c.x + job.plan.step_x_mm, c.y),
                             QPointF(c.x + job.plan.step_x_mm, c.y + tile.area.height));
        if (tile.row + 1 < job.plan.rows)
            painter.drawLine(QPointF(c.x, c.y + job.plan.step_y_mm),
                             QPointF(c.x + tile.area.width, c.y + job.plan.step_y_mm));
        paint_crop_marks(pp, shown);
        paint_footer(pp, job, tile, page_number);
    }
    if (!painter.end())
        return QCoreApplication::translate("TemplatePrinter", "Die Seiten konnten nicht fertig geschrieben werden.");
    return {};
}

// Renders in memory. On failure the result is empty and the reason goes to `error`, which may be
// null.
QByteArray template_pdf(const Project& project, const PrintJob& job, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer while the buffer is still open, before the buffer is
        // closed and the bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Trevanox"));
        writer.setTitle(QCoreApplication::translate("TemplatePrinter", "Vorlage %1").arg(scale_text(job.options.model_scale)));
        prepare_device(writer, job);
        const QString failure = paint_template_pages(writer, project, job);
        if (!failure.isEmpty()) {
            if (error)
                *error = failure;
            return {};
        }
    }
    buffer.close();
    return bytes;
}

}  // namespace trevanox
