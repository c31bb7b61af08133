/*
 * Shows an OpenCV image in a widget that zooms and pans, and reports pointer input as signals in
 * image pixels. set_image() wraps the matrix for display, fits it into the view and lets a worker
 * compute reduced copies, which are taken over only if the image is still the same. _zoom and
 * _pan_offset are the state everything shares: a widget position is the image position times the
 * zoom plus the offset. The overlay in the corner drives the zoom through the viewport's own
 * methods and follows it through zoom_changed, whatever caused the change.
 */
#include "image_viewport.h"
#include "work_pool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include <QEnterEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QThreadPool>
#include <QWheelEvent>
#include <opencv2/imgproc.hpp>

#include "core/format.h"

namespace trevanox {

namespace {

// Truncation toward zero that stays defined for positions far outside the image.
int truncate_to_int(double v)
{
    // NaN would pass both range checks below, and converting it to int is undefined, as it is for
    // values beyond the int range.
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

// A display image over the pixels of `mat`, without copying them: the image
// holds a reference to the matrix, so the buffer lives as long as either.
QImage wrap_shared(const cv::Mat& mat, QImage::Format format)
{
    // A heap copy of the matrix header counts as one more user of the pixel buffer. QImage calls
    // the deleter when its last copy goes. The const data pointer makes the image read-only, so a
    // write through it copies the pixels first, and passing the step allows for padded rows.
    auto* owner = new cv::Mat(mat);
    return QImage(
        static_cast<const uchar*>(owner->data), owner->cols, owner->rows, static_cast<qsizetype>(owner->step),
        format, [](void* info) { delete static_cast<cv::Mat*>(info); }, owner);
}

const char* const button_style =
    "QPushButton {  background: rgba(255,255,255,20); color: #ddd;  border: 1px solid rgba(255,255,255,40); "
    "border-radius: 3px;  padding: 2px 8px; font-size: 13px; font-weight: bold;}"
    "QPushButton:hover { background: rgba(255,255,255,50); }"
    "QPushButton:pressed { background: rgba(255,255,255,70); }";

}  // namespace

// Yields a null image for empty input, for more than two dimensions and for channel counts such as
// 2; callers test isNull().
QImage cv_to_qimage(const cv::Mat& image)
{
    if (image.empty() || image.dims != 2)
        return {};
    // The display reads OpenCV's BGR order directly; only another depth is
    // converted, once.
    cv::Mat src = image;
    // The new depth makes convertTo allocate a buffer for `src`, so the caller's matrix stays as
    // it was. Values are not scaled but saturated: 300 in a 16-bit image becomes 255.
    if (src.depth() != CV_8U)
        image.convertTo(src, CV_8U);
    switch (src.channels()) {
    case 1:
        return wrap_shared(src, QImage::Format_Grayscale8);
    case 3:
        return wrap_shared(src, QImage::Format_BGR888);
    case 4:
        // B, G, R, A in memory is 32-bit RGB on this byte order; its fourth byte is ignored.
        return wrap_shared(src, QImage::Format_RGB32);
    default:
        return {};
    }
}

// Sizes come from the original, pixels from the level before, which is cheaper to read. With a
// min_side of 1000, an image of 20000 x 10000 gets 5000 x 2500 (factor 4) and 1250 x 625 (factor
// 16); factor 64 would leave 312 and ends the loop. min_side has to be at least 1, since the
// quotient never falls below 0.
std::vector<ReducedImage> reduced_images(const cv::Mat& image, int min_size, int min_side)
{
    std::vector<ReducedImage> levels;
    if (image.empty() || image.dims != 2 || std::max(image.cols, image.rows) < min_size)
        return levels;
    cv::Mat level = image;
    for (int factor = 4;; factor *= 4) {
        if (std::max(image.cols, image.rows) / factor < min_side)
            break;
        cv::Mat smaller;
        // The lower bound of 1 matters for narrow strips: a height of 2 divided by 4 would be 0,
        // which resize rejects.
        cv::resize(level, smaller, cv::Size(std::max(1, image.cols / factor), std::max(1, image.rows / factor)), 0, 0,
                   cv::INTER_AREA);
        // The image shares the buffer of `smaller`, and so does `level` for the next round. A
        // channel count that cannot be shown ends the loop on the first pass.
        QImage shown = cv_to_qimage(smaller);
        if (shown.isNull())
            break;
        levels.push_back({factor, std::move(shown)});
        level = smaller;
    }
    return levels;
}

// --- ZoomOverlay -----------------------------------------------------------

ZoomOverlay::ZoomOverlay(ImageViewport* viewport) : QWidget(viewport)
{
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::ArrowCursor);
    // Style sheet type selectors spell a namespaced class as "ns--Class".
    const QString selector = QString::fromLatin1(staticMetaObject.className()).replace("::", "--");
    setStyleSheet(selector + " {  background: rgba(30, 30, 30, 180);  border-radius: 6px;}");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(4);

    auto make_button = [&](const QString& text, int width, const QString& tooltip) {
        auto* button = new QPushButton(text, this);
        button->setToolTip(tooltip);
        button->setStyleSheet(button_style);
        // At least as wide as its text with the style's padding needs.
        button->ensurePolished();
        button->setFixedSize(std::max(width, button->sizeHint().width()), 24);
        button->setCursor(Qt::ArrowCursor);
        // Never focused itself: the click focus passes on to the viewport, as
        // a click into the image would, so the window's zoom shortcuts keep
        // acting on this view.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };

    btn_out = make_button(QString(QChar(0x2212)), 28, tr("Verkleinern"));
    zoom_label = new QLabel("100%", this);
    // The fixed width keeps the buttons in place when the text changes, say from 5% to 100%.
    zoom_label->setFixedWidth(44);
    zoom_label->setAlignment(Qt::AlignCenter);
    zoom_label->setStyleSheet("color: #ccc; font-size: 11px; padding: 0 2px;");
    btn_in = make_button("+", 28, tr("Vergrößern"));
    btn_fit = make_button(QStringLiteral("Fit"), 32, tr("Einpassen"));
    btn_100 = make_button("1:1", 32, tr("Originalgröße 100%"));

    layout->addWidget(btn_out);
    layout->addWidget(zoom_label);
    layout->addWidget(btn_in);
    layout->addWidget(btn_fit);
    layout->addWidget(btn_100);

    connect(btn_out, &QPushButton::clicked, viewport, &ImageViewport::zoom_out);
    connect(btn_in, &QPushButton::clicked, viewport, &ImageViewport::zoom_in);
    connect(btn_fit, &QPushButton::clicked, viewport, &ImageViewport::fit_in_view);
    connect(btn_100, &QPushButton::clicked, viewport, [viewport] { viewport->set_zoom_level(1.0); });
    connect(viewport, &ImageViewport::zoom_changed, this, &ZoomOverlay::update_zoom_label);
}

void ZoomOverlay::update_zoom_label(double zoom)
{
    zoom_label->setText(QString::fromStdString(fixed(zoom * 100.0, 0)) + "%");
}

// --- ImageViewport: state and operations ------------------------------------

ImageViewport::ImageViewport(const QString& title_, QWidget* parent)
    : QWidget(parent),
      title(title_),
      _default_font_family(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family())
{
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, move events arrive only while a button is held, and the crosshair would
    // not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);

    _zoom_overlay = new ZoomOverlay(this);
    _zoom_overlay->hide();
    _reduce_watcher = new QFutureWatcher<ReducedSet>(this);
    connect(_reduce_watcher, &QFutureWatcherBase::finished, this, [this] {
        const QFuture<ReducedSet> future = _reduce_watcher->future();
        // The default future set for images that need no reduction finishes without a result, so
        // the count is tested before result() is asked for. This runs in the widget's own thread,
        // so _reduced needs no lock.
        if (future.resultCount() == 0 || future.result().generation != _image_generation)
            return;  // a later image has replaced the one reduced
        _reduced = future.result().levels;
        update();
    });
    _position_zoom_overlay();
}

// The matrix is shared with the caller, not copied. _start_reducing() reads both members set
// before it, and fit_in_view() needs the new size, so the order matters.
void ImageViewport::set_image(const cv::Mat& image)
{
    _cv_image = image;
    _qimage = cv_to_qimage(image);
    _start_reducing();
    if (!_qimage.isNull()) {
        _img_w = image.cols;
        _img_h = image.rows;
        fit_in_view();
        _zoom_overlay->show();
    } else {
        // Also an image that cannot be displayed: the view stays empty.
        _img_w = 0;
        _img_h = 0;
        _zoom_overlay->hide();
    }
    update();
}

void ImageViewport::_start_reducing()
{
    // Counted up even when nothing is reduced below, so that a result still under way for the
    // previous image is turned down.
    ++_image_generation;
    _reduced.clear();
    if (_qimage.isNull() || std::max(_cv_image.cols, _cv_image.rows) < reduce_from_side) {
        _reduce_watcher->setFuture(QFuture<ReducedSet>());
        return;
    }
    // The matrix is shared, never written in place: the worker reads it safely.
    auto promise = std::make_shared<QPromise<ReducedSet>>();
    _reduce_watcher->setFuture(promise->future());
    promise->start();
    // The task captures values and not the widget, so it may outlast the widget without touching
    // its members.
    work_pool().start([promise, image = _cv_image, generation = _image_generation] {
        ReducedSet set{generation, {}};
        try {
            set.levels = reduced_images(image);
        } catch (const std::exception&) {
            set.levels.clear();  // without copies the image paints from its own pixels
        }
        // Added after a failure too: the set is then empty, but the future still finishes with a
        // result.
        promise->addResult(std::move(set));
        promise->finish();
    });
}

// The tighter side decides, with 5 percent left free. A 4000 x 2000 image in a 1000 x 800 view
// gets 0.95 * min(0.25, 0.4) = 0.2375, is drawn 950 x 475 and starts at (25, 162.5). The result is
// not clamped to min_zoom and max_zoom, so even a huge image fits whole.
void ImageViewport::fit_in_view()
{
    if (_img_w == 0 || _img_h == 0)
        return;
    const double w = width();
    const double h = height();
    _zoom = 0.95 * std::min(w / _img_w, h / _img_h);
    _pan_offset = QPointF((w - _img_w * _zoom) / 2.0, (h - _img_h * _zoom) / 2.0);
    emit zoom_changed(_zoom);
    update();
}

// Keeps the image pixel at `centre` in place. The anchor must be read with the old zoom: at zoom
// 2, offset 0 and centre 101 it is pixel 50. A factor of 1.25 gives zoom 2.5 and puts that pixel
// at 125, so the offset becomes -24 and the pixel is back at 101.
void ImageViewport::_zoom_about(QPointF centre, double factor)
{
    const QPoint anchor = widget_to_img(centre.x(), centre.y());
    _zoom = std::clamp(_zoom * factor, min_zoom, max_zoom);
    _pan_offset += centre - img_to_widget(anchor.x(), anchor.y());
    emit zoom_changed(_zoom);
    update();
}

void ImageViewport::zoom_in()
{
    if (!has_image())
        return;
    _zoom_about(QPointF(width() / 2.0, height() / 2.0), 1.25);
}

void ImageViewport::zoom_out()
{
    if (!has_image())
        return;
    // 0.8 is the inverse of the 1.25 in zoom_in(), so one step each way restores the zoom unless a
    // limit was hit.
    _zoom_about(QPointF(width() / 2.0, height() / 2.0), 0.8);
}

void ImageViewport::set_zoom_level(double level)
{
    if (_img_w == 0 || _img_h == 0)
        return;
    _zoom = std::clamp(level, min_zoom, max_zoom);
    // Centres the image again, so an earlier pan is given up, unlike in _zoom_about().
    _pan_offset = QPointF((width() - _img_w * _zoom) / 2.0, (height() - _img_h * _zoom) / 2.0);
    emit zoom_changed(_zoom);
    update();
}

// Leaves the grid, the drawing elements and the rubber band, which have setters of their own.
void ImageViewport::clear_overlays()
{
    _points.clear();
    _lines.clear();
    _rects.clear();
    update();
}

void ImageViewport::set_points(const std::vector<OverlayPoint>& points)
{
    _points = points;
    update();
}

void ImageViewport::set_lines(const std::vector<OverlayLine>& lines)
{
    _lines = lines;
    update();
}

void ImageViewport::set_rects(const std::vector<OverlayRect>& rects)
{
    _rects = rects;
    update();
}

void ImageViewport::set_grid(double pixels_per_meter_h, std::optional<double> pixels_per_meter_v, bool show)
{
    _grid_spacing_h = pixels_per_meter_h;
    // Without a vertical value the grid is square; a vertical value of 0 is kept as 0.
    _grid_spacing_v = pixels_per_meter_v.value_or(pixels_per_meter_h);
    _show_grid = show;
    update();
}

void ImageViewport::set_drawing_data(std::vector<std::shared_ptr<DrawingElement>> elements,
                                     std::map<std::string, Layer> layers, std::optional<std::string> selected_id)
{
    // The pointers are moved in, not the elements copied: the view reads the same element objects
    // as the caller.
    _drawing_elements = std::move(elements);
    _drawing_layers = std::move(layers);
    _selected_element_id = std::move(selected_id);
    update();
}

void ImageViewport::set_rubber_band(std::optional<RubberBand> rubber_band)
{
    // The window clears the preview on every pointer move without one: that
    // must not cost a repaint of the whole view.
    if (!rubber_band && !_rubber_band)
        return;
    _rubber_band = std::move(rubber_band);
    update();
}

void ImageViewport::set_highlight_points(bool on)
{
    _highlight_points = on;
    update();
}

QPointF ImageViewport::img_to_widget(double ix, double iy) const
{
    return QPointF(ix * _zoom + _pan_offset.x(), iy * _zoom + _pan_offset.y());
}

// Inverse of img_to_widget(), cut to whole pixels toward zero. At zoom 4, a position 3 widget
// pixels left of the image gives -0.75 and so still column 0; 4 pixels left gives -1.
QPoint ImageViewport::widget_to_img(double wx, double wy) const
{
    return QPoint(truncate_to_int((wx - _pan_offset.x()) / _zoom), truncate_to_int((wy - _pan_offset.y()) / _zoom));
}

// Clicks beside the image count for the nearest edge pixel. Call only with an image: at width 0
// the upper bound would be -1, below the lower one, which std::clamp does not allow.
QPoint ImageViewport::_clamped_img_pos(QPointF widget_pos) const
{
    const QPoint p = widget_to_img(widget_pos.x(), widget_pos.y());
    return QPoint(std::clamp(p.x(), 0, _img_w - 1), std::clamp(p.y(), 0, _img_h - 1));
}

bool ImageViewport::_inside_image(const QPoint& p) const
{
    return has_image() && p.x() >= 0 && p.x() < _img_w && p.y() >= 0 && p.y() < _img_h;
}

GridLayout ImageViewport::grid_layout() const
{
    // One positive spacing is enough. Written as a negated test, it also yields an empty layout
    // when both are NaN.
    if (!has_image() || !_show_grid || !(_grid_spacing_h > 0.0 || _grid_spacing_v > 0.0))
        return {};
    return compute_grid_layout(_img_w, _img_h, _grid_spacing_h, _grid_spacing_v, _zoom, _pan_offset);
}

// --- ImageViewport: input ---------------------------------------------------

void ImageViewport::_start_pan(QPoint pos)
{
    _dragging = true;
    _drag_start = pos;
    _drag_offset_start = _pan_offset;
    setCursor(Qt::ClosedHandCursor);
    update();  // the loupe hides while the image moves
}

void ImageViewport::_end_pan()
{
    _dragging = false;
    setCursor(has_image() ? Qt::CrossCursor : Qt::ArrowCursor);
    update();
}

void ImageViewport::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    switch (event->button()) {
    case Qt::LeftButton:
        // Shift turns the left button into a pan, which reports no click.
        if (event->modifiers() & Qt::ShiftModifier) {
            _start_pan(pos.toPoint());
        } else if (has_image()) {
            const QPoint p = _clamped_img_pos(pos);
            emit point_clicked(p.x(), p.y());
        }
        break;
    case Qt::RightButton:
        if (has_image()) {
            const QPoint p = _clamped_img_pos(pos);
            emit right_clicked(p.x(), p.y());
        }
        break;
    case Qt::MiddleButton:
        _start_pan(pos.toPoint());
        break;
    default:
        break;
    }
    event->accept();
}

void ImageViewport::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the double click is reported here: the first press of the pair
    // already arrived as an ordinary press.
    if (event->button() == Qt::LeftButton && has_image()) {
        const QPoint p = _clamped_img_pos(event->position());
        emit point_double_clicked(p.x(), p.y());
    }
    event->accept();
}

void ImageViewport::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any button ends the pan, and that release is not reported as mouse_released.
    if (_dragging) {
        _end_pan();
    } else if (event->button() == Qt::LeftButton && has_image()) {
        const QPoint p = _clamped_img_pos(event->position());
        emit mouse_released(p.x(), p.y());
    }
    event->accept();
}

void ImageViewport::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (_dragging) {
        // Measured from the start of the drag, not added up per event. A drag from (100, 100) to
        // (130, 90) turns an offset of (20, 30) into (50, 20).
        _pan_offset = _drag_offset_start + (pos - QPointF(_drag_start));
        update();
    } else {
        _set_pointer(pos);  // repaints the crosshair and the loupe, old and new
        const QPoint p = *_mouse_img_pos;
        // Unlike clicks, moves outside the image are dropped and not clamped to its edge.
        if (_inside_image(p))
            emit mouse_moved(p.x(), p.y());
    }
    event->accept();
}

void ImageViewport::wheelEvent(QWheelEvent* event)
{
    // Accepted before any test, so a parent such as a scroll area does not get the wheel, even
    // without an image.
    event->accept();
    if (_loupe_enabled && (event->modifiers() & Qt::AltModifier)) {
        // Alt + wheel sets the loupe's magnification. Some platforms turn an
        // Alt + wheel into a horizontal one, so either direction counts.
        const QPoint delta = event->angleDelta();
        const int d = delta.y() != 0 ? delta.y() : delta.x();
        const auto* it = std::find(std::begin(loupe_magnifications), std::end(loupe_magnifications),
                                   _loupe_magnification);
        // Moves one entry and stops at both ends of the table. The current magnification has to be
        // one of its entries, since std::next must not be applied to the end.
        if (d > 0 && std::next(it) != std::end(loupe_magnifications))
            set_loupe_magnification(*std::next(it));
        else if (d < 0 && it != std::begin(loupe_magnifications))
            set_loupe_magnification(*std::prev(it));
        return;
    }
    if (!has_image())
        return;
    // One step per event whatever its size; a delta of 0 counts as zooming out.
    const double factor = event->angleDelta().y() > 0 ? 1.03 : 1.0 / 1.03;
    // The pointer is the fixed point here, where the buttons use the middle of the view.
    _zoom_about(event->position(), factor);
}

void ImageViewport::enterEvent(QEnterEvent* event)
{
    if (has_image())
        setCursor(Qt::CrossCursor);
    QWidget::enterEvent(event);
}

void ImageViewport::leaveEvent(QEvent* event)
{
    _set_pointer(std::nullopt);
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void ImageViewport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each resize fits the image again, so a zoom or pan set by the user does not outlast it.
    if (has_image())
        fit_in_view();
    _position_zoom_overlay();
}

void ImageViewport::_position_zoom_overlay()
{
    // Keeps 8 pixels to the right and bottom edges: a hint of 220 x 30 in an 800 x 600 view puts
    // the top left corner at (572, 562).
    const QSize hint = _zoom_overlay->sizeHint();
    _zoom_overlay->setGeometry(width() - hint.width() - 8, height() - hint.height() - 8, hint.width(),
                               hint.height());
}

}  // namespace trevanox
