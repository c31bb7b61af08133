#pragma once
// A zoomable, pannable view of one image. It paints what it is handed (point,
// line and rectangle overlays, a metre grid, drawing elements, a rubber-band
// preview) and reports mouse input as whole image pixels. It knows nothing of
// modes or projects: what a click means is the caller's business.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <opencv2/core/mat.hpp>

#include "core/drawing/elements.h"
#include "overlays.h"

class QKeyEvent;
class QLabel;
class QPainter;
class QPushButton;

namespace trevanox {

class ImageViewport;

// Display image of a matrix: null for an empty Mat, Grayscale8 for one
// channel, BGR888 for BGR, RGB32 for BGRA (alpha ignored). It shows the
// matrix's own pixels and holds a reference to them, so nothing is copied and
// the buffer outlives the Mat it came from. Other depths are saturated to
// 8 bit once; other channel counts give a null image.
QImage cv_to_qimage(const cv::Mat& image);

// A copy of a large image at 1/factor of its width and height, averaged over
// each factor × factor block, for painting at far-out zooms: a photograph at
// fit would otherwise be sampled from all its megapixels on every repaint.
struct ReducedImage {
    int factor = 1;
    QImage image;
};
// The reduced copies worth keeping of `image`, finer first: every fourth
// step while the copy keeps at least `min_side` pixels on its longer side;
// none for an image whose longer side is below `min_size` (it paints fast).
inline constexpr int reduce_from_side = 2048;
std::vector<ReducedImage> reduced_images(const cv::Mat& image, int min_size = reduce_from_side, int min_side = 256);

// The metre grid in widget coordinates, as painted.
struct GridLine {
    QPointF p1, p2;
};
struct GridLabel {
    QPointF baseline;  // start of the text's baseline
    QString text;      // "{n}m"
};
struct GridLayout {
    std::vector<GridLine> vertical;      // left to right, from the image's left edge
    std::vector<GridLine> horizontal;    // top to bottom, from the image's top edge
    std::vector<GridLabel> vertical_labels;
    std::vector<GridLabel> horizontal_labels;
};

// Grid lines and labels of an img_w × img_h image shown at `zoom` with its
// top-left corner at `pan`. Spacings are image pixels per metre; 0 (or less)
// leaves that direction out. Positions are running sums of the spacing.
// Each direction stops after max_grid_lines lines, so an absurdly fine grid
// cannot stall painting.
// Labels are thinned to what fits: only every 1st, 2nd, 5th, 10th, 20th …
// metre carries one, so that labels are at least the minimum gap (widget
// pixels) apart.
GridLayout compute_grid_layout(int img_w, int img_h, double spacing_h, double spacing_v, double zoom,
                               QPointF pan);
inline constexpr int max_grid_lines = 10000;
inline constexpr double grid_label_gap_across = 40.0;  // between labels side by side ("10m" and room)
inline constexpr double grid_label_gap_down = 18.0;    // between labels one above the other
// The smallest step of 1, 2, 5, 10, 20, 50 … metres whose labels are `gap`
// widget pixels apart when a metre is `metre_px` widget pixels long.
int grid_label_step(double metre_px, double gap);

// Degrees to the whole sixteenths QPainter::drawArc takes, truncated toward
// zero (0.1 gives 1, -0.1 gives -1). NaN gives 0; values beyond int saturate.
int arc_sixteenths(double degrees);

// The shapes a drawing element is painted with, in widget coordinates: image
// positions mapped as img_to_widget maps them, radii multiplied by the zoom.
struct LineShape {
    QPointF p1, p2;
    bool operator==(const LineShape&) const = default;
};
struct RectShape {
    QRectF rect;  // normalized: the corners may come in any order
    bool operator==(const RectShape&) const = default;
};
struct PolylineShape {
    QPolygonF points;  // a closed outline repeats its first point at the end
    bool operator==(const PolylineShape&) const = default;
};
struct EllipseShape {
    QPointF centre;
    double radius = 0.0;  // both radii
    bool operator==(const EllipseShape&) const = default;
};
struct ArcShape {
    QRectF rect;    // the square of side 2 x radius about the centre
    int start = 0;  // sixteenths of a degree, 0 at three o'clock, counter-clockwise
    int span = 0;
    bool operator==(const ArcShape&) const = default;
};
using ElementShape = std::variant<LineShape, RectShape, PolylineShape, EllipseShape, ArcShape>;

// The arc about image point (cx, cy) of image radius `radius` as drawArc takes it.
ArcShape compute_arc_shape(double cx, double cy, double radius, double start_angle, double span_angle, double zoom,
                           QPointF pan);
// What one element is drawn with: a line, a rectangle, a closed polyline (for
// polygons of two points or more, none below), a circle, an arc, or one line
// or arc per path segment (a straight segment for |bulge| < 1e-9, nothing for
// a degenerate arc). Other element types give nothing.
std::vector<ElementShape> compute_element_shapes(const DrawingElement& element, double zoom, QPointF pan);
// The 8 x 8 widget-pixel squares centred on the element's mapped handles.
std::vector<QRectF> compute_handle_squares(const DrawingElement& element, double zoom, QPointF pan);

// Where the loupe sits and how it maps image pixels. The magnified image
// fills `frame`; the pixel coordinates are written in `caption` beneath it.
// Image point (ix, iy) lies at origin + (ix, iy) × magnification, so `pixel`
// covers the square of side `magnification` at the frame's centre.
struct LoupeLayout {
    QRectF frame;
    QRectF caption;
    QPoint pixel;            // the pixel a click at the pointer reports
    int magnification = 8;   // widget pixels per image pixel
    QPointF origin;

    QPointF to_widget(double ix, double iy) const { return origin + QPointF(ix, iy) * magnification; }
    // The image pixel painted at a widget position inside the frame.
    QPoint to_image(QPointF widget_pos) const;
    QRectF bounds() const { return frame.united(caption); }
};

// The loupe for the pointer at `pointer` over a widget of `widget_size`,
// magnifying `pixel`. It sits below and right of the pointer, flipping to the
// other side where it would leave the widget, so it never covers the spot
// being aimed at.
LoupeLayout compute_loupe_layout(QSize widget_size, QPointF pointer, QPoint pixel, int magnification);
inline constexpr int loupe_frame_side = 168;   // widget pixels
inline constexpr int loupe_caption_height = 18;
inline constexpr int loupe_pointer_gap = 24;   // from the pointer to the nearest loupe edge
// The magnifications Alt + wheel steps through.
inline constexpr int loupe_magnifications[] = {2, 3, 4, 6, 8, 12, 16, 24, 32};
inline constexpr int default_loupe_magnification = 8;

// Control strip in the viewport's lower right corner: zoom out, zoom in
// percent, zoom in, fit, 100 %.
class ZoomOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ZoomOverlay(ImageViewport* viewport);

    QPushButton* btn_out = nullptr;
    QLabel* zoom_label = nullptr;
    QPushButton* btn_in = nullptr;
    QPushButton* btn_fit = nullptr;
    QPushButton* btn_100 = nullptr;

public slots:
    void update_zoom_label(double zoom);
};

class ImageViewport : public QWidget {
    Q_OBJECT
public:
    static constexpr double min_zoom = 0.05;
    static constexpr double max_zoom = 20.0;

    explicit ImageViewport(const QString& title = {}, QWidget* parent = nullptr);

    QString title;  // shown in the empty view ("Kein Bild geladen" when empty)

    double get_zoom() const { return _zoom; }
    void clear_overlays();
    void set_points(const std::vector<OverlayPoint>& points);
    void set_lines(const std::vector<OverlayLine>& lines);
    void set_rects(const std::vector<OverlayRect>& rects);
    // Spacings in image pixels per metre; the vertical one defaults to the horizontal.
    void set_grid(double pixels_per_meter_h, std::optional<double> pixels_per_meter_v = {}, bool show = true);
    void set_drawing_data(std::vector<std::shared_ptr<DrawingElement>> elements,
                          std::map<std::string, Layer> layers, std::optional<std::string> selected_id);
    void set_rubber_band(std::optional<RubberBand> rubber_band);
    void set_highlight_points(bool on);
    // Where the points' labels are drawn, in widget pixels and the points'
    // order (an empty box for a point without a label): beside each point,
    // clear of the labels placed before it.
    std::vector<QRectF> point_label_boxes() const;

    // The loupe is offered while the window's mode places points in this view;
    // it is shown while the pointer is over the widget (and no pan runs).
    void set_loupe_enabled(bool on);
    bool loupe_enabled() const { return _loupe_enabled; }
    // Clamped to the nearest of loupe_magnifications.
    void set_loupe_magnification(int magnification);
    int loupe_magnification() const { return _loupe_magnification; }
    bool loupe_visible() const { return loupe_layout().has_value(); }
    std::optional<LoupeLayout> loupe_layout() const;
    // Moves the pointer by whole image pixels (it stays on the image), as if
    // the mouse had moved there: reports mouse_moved and moves crosshair and
    // loupe. Does nothing while the loupe is not shown.
    void nudge_pointer(int dx, int dy);
    // Arrow keys nudge (Shift: ten pixels), Space acts as the left button at
    // the pointer: its press reports a click, its release a release. True
    // when the loupe took the key; keys are only taken while it is shown.
    bool handle_loupe_key(const QKeyEvent& event);

    // Image pixel (corner) to widget position, without rounding.
    QPointF img_to_widget(double ix, double iy) const;
    // Widget position to image pixel, truncated toward zero (so up to one
    // pixel left of or above the image still maps to 0).
    QPoint widget_to_img(double wx, double wy) const;

    // Read access to the state, for the window and for tests.
    bool has_image() const { return !_qimage.isNull(); }
    int image_width() const { return _img_w; }
    int image_height() const { return _img_h; }
    const cv::Mat& cv_image() const { return _cv_image; }
    const QImage& display_image() const { return _qimage; }
    QPointF pan_offset() const { return _pan_offset; }
    bool is_panning() const { return _dragging; }
    std::optional<QPoint> mouse_img_pos() const { return _mouse_img_pos; }
    bool highlight_points() const { return _highlight_points; }
    const std::vector<OverlayPoint>& points() const { return _points; }
    const std::vector<OverlayLine>& lines() const { return _lines; }
    const std::vector<OverlayRect>& rects() const { return _rects; }
    double grid_spacing_h() const { return _grid_spacing_h; }
    double grid_spacing_v() const { return _grid_spacing_v; }
    bool show_grid() const { return _show_grid; }
    const std::vector<std::shared_ptr<DrawingElement>>& drawing_elements() const { return _drawing_elements; }
    const std::map<std::string, Layer>& drawing_layers() const { return _drawing_layers; }
    const std::optional<std::string>& selected_element_id() const { return _selected_element_id; }
    const std::optional<RubberBand>& rubber_band() const { return _rubber_band; }
    const QString& default_font_family() const { return _default_font_family; }
    ZoomOverlay* zoom_overlay() const { return _zoom_overlay; }
    // The grid as the next repaint draws it (empty when no grid is drawn).
    GridLayout grid_layout() const;
    // The colour elements of `layer_id` are drawn in: the layer's colour text
    // as Qt reads it, grey (128, 128, 128) when the layer is not in the map or
    // its text is no colour.
    QColor _get_layer_color(const std::string& layer_id) const;

public slots:
    // An empty Mat clears the view. Always refits.
    void set_image(const cv::Mat& image);
    void fit_in_view();
    void zoom_in();
    void zoom_out();
    // Absolute zoom (1.0 = 100 %), image centred.
    void set_zoom_level(double level);

signals:
    void point_clicked(int x, int y);
    void right_clicked(int x, int y);
    void point_double_clicked(int x, int y);
    void mouse_released(int x, int y);
    void mouse_moved(int x, int y);
    void zoom_changed(double zoom);
    void loupe_magnification_changed(int magnification);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void _zoom_about(QPointF centre, double factor);
    QPoint _clamped_img_pos(QPointF widget_pos) const;
    bool _inside_image(const QPoint& p) const;
    void _start_pan(QPoint pos);
    void _end_pan();
    void _position_zoom_overlay();

    // Painting, in the order of paintEvent.
    void _paint_empty(QPainter& painter);
    void _paint_image(QPainter& painter, const QRect& dirty);
    void _paint_grid(QPainter& painter);
    void paint_drawing(QPainter& painter);
    void _draw_drawing_elements(QPainter& painter);
    void _draw_element(QPainter& painter, const DrawingElement& element, const QColor& colour, bool selected);
    void _draw_selection_highlight(QPainter& painter, const DrawingElement& element);
    void _draw_rubber_band(QPainter& painter);
    void _paint_rects(QPainter& painter);
    void _paint_lines(QPainter& painter);
    QPointF _label_position(QPointF p, const QString& label, const QFont& font, std::vector<QRectF>& placed) const;
    QFont _point_label_font() const;
    void _paint_points(QPainter& painter);
    void _paint_crosshair(QPainter& painter);
    void _paint_loupe(QPainter& painter);
    // The pointer moved (or left, with nullopt): repaints only the old and new
    // crosshair lines and loupe.
    void _set_pointer(std::optional<QPointF> widget_pos);
    QRegion _pointer_region() const;

    cv::Mat _cv_image;  // empty when absent
    QImage _qimage;
    // Reduced copies of the image, made off the GUI thread after set_image;
    // until they arrive the image paints from its own pixels.
    struct ReducedSet {
        quint64 generation = 0;
        std::vector<ReducedImage> levels;
    };
    std::vector<ReducedImage> _reduced;
    quint64 _image_generation = 0;
    QFutureWatcher<ReducedSet>* _reduce_watcher = nullptr;
    void _start_reducing();
    int _img_w = 0;
    int _img_h = 0;
    double _zoom = 1.0;
    QPointF _pan_offset{0.0, 0.0};
    bool _dragging = false;
    QPoint _drag_start{0, 0};
    QPointF _drag_offset_start{0.0, 0.0};
    std::vector<OverlayPoint> _points;
    std::vector<OverlayLine> _lines;
    std::vector<OverlayRect> _rects;
    double _grid_spacing_h = 0.0;
    double _grid_spacing_v = 0.0;
    bool _show_grid = true;
    std::vector<std::shared_ptr<DrawingElement>> _drawing_elements;
    std::map<std::string, Layer> _drawing_layers;
    std::optional<std::string> _selected_element_id;
    std::optional<RubberBand> _rubber_band;
    bool _highlight_points = false;
    std::optional<QPoint> _mouse_img_pos;
    std::optional<QPointF> _pointer_pos;  // widget position of the pointer, nudged or not
    bool _loupe_enabled = false;
    int _loupe_magnification = default_loupe_magnification;
    QString _default_font_family;
    ZoomOverlay* _zoom_overlay = nullptr;
};

}  // namespace trevanox
