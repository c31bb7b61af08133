/*
 * Drives a shown main window the way a user would, so tests can go through its public surface.
 * Helpers at the top make test images, turn image pixels into mouse events for a viewport and fill
 * in dialogs; the fixture methods combine them into whole steps such as opening, rectifying and
 * calibrating. Answers to dialogs have to be queued in the shared dialog host before the action
 * that opens them. Mouse events are sent synchronously, so their handlers have run by the time a
 * helper returns.
 */
#include "support/window_fixture.h"

#include <QApplication>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "dialogs/export_dialog.h"
#include "dialogs/measurement_dialog.h"
#include "dialogs/reference_dialog.h"

namespace trevanox::testing {

// The pattern depends on the position alone, so the same size gives the same image. Pixel (40, 60)
// becomes (280 % 256, 300 % 256, 100) = (24, 44, 100).
cv::Mat make_photo(int w, int h)
{
    cv::Mat image(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x * 7 % 256), static_cast<uchar>(y * 5 % 256),
                                                  static_cast<uchar>((x + y) % 256));
    return image;
}

QString write_photo(const QString& path, int w, int h)
{
    cv::imwrite(path.toStdString(), make_photo(w, h));
    return path;
}

QPoint widget_pos(ImageViewport* view, double x, double y)
{
    // The half steps to the pixel's centre; the casts then drop the fraction, so when zoomed far
    // out several image pixels can share one result.
    const QPointF p = view->img_to_widget(x + 0.5, y + 0.5);
    return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

namespace {

// Sends a mouse event at the centre of image pixel (x, y); the position is
// fractional, so every pixel is reachable whatever the zoom.
void send_mouse(ImageViewport* view, QEvent::Type type, int x, int y, Qt::MouseButton button,
                Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF pos = view->img_to_widget(x + 0.5, y + 0.5);
    // `button` is the one that changed, `buttons` those held after the event: a left press carries
    // both, a release has no button left.
    QMouseEvent event(type, pos, view->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(view, &event);
}

}  // namespace

void click_image(ImageViewport* view, int x, int y, Qt::KeyboardModifiers modifiers)
{
    send_mouse(view, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, modifiers);
    send_mouse(view, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, modifiers);
}

void press_image(ImageViewport* view, int x, int y)
{
    send_mouse(view, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
}

// Pass Qt::LeftButton to drag between press_image and release_image; the default is a hover.
void move_image(ImageViewport* view, int x, int y, Qt::MouseButtons buttons)
{
    send_mouse(view, QEvent::MouseMove, x, y, Qt::NoButton, buttons);
}

void release_image(ImageViewport* view, int x, int y)
{
    send_mouse(view, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}

void double_click_image(ImageViewport* view, int x, int y)
{
    click_image(view, x, y);
    send_mouse(view, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}

std::pair<double, double> grid(const ImageViewport* view)
{
    return {view->grid_spacing_h(), view->grid_spacing_v()};
}

void fill_reference_dialog(QDialog& dialog, double value, double value_v, const QString& mode)
{
    // The cast to a reference throws std::bad_cast when another dialog has opened. Any mode other
    // than "anisotropic" selects isotropic.
    auto& reference = dynamic_cast<ReferenceDialog&>(dialog);
    (mode == QLatin1String("anisotropic") ? reference.anisotropic_button() : reference.isotropic_button())
        ->setChecked(true);
    reference.length_field()->setValue(value);
    reference.length_v_field()->setValue(value_v);
}

void fill_measurement_dialog(QDialog& dialog, const QString& label)
{
    dynamic_cast<MeasurementDialog&>(dialog).label_edit()->setText(label);
}

void fill_export_dialog(QDialog& dialog, const QString& path, int model_scale, bool export_dxf)
{
    auto& exporter = dynamic_cast<ExportDialog&>(dialog);
    exporter.path_edit()->setText(path);
    exporter.scale_field()->setValue(model_scale);
    exporter.dxf_box()->setChecked(export_dxf);
}

void WindowTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // Settings outlive the process, so entries of earlier runs go before the window is built.
    QSettings(QStringLiteral("Velmuntor"), QStringLiteral("Trevanox")).remove(QStringLiteral("recent_files"));
    QSettings(QStringLiteral("Velmuntor"), QStringLiteral("Trevanox")).remove(QStringLiteral("last_open_folder"));
    auto host = std::make_unique<ScriptedDialogHost>();
    // Taken before the move, which leaves `host` empty.
    dialogs = host.get();
    window = std::make_unique<MainWindow>(std::move(host));
    // The window fits itself to the screen, and the offscreen screen is
    // small; the tests work in the size of a common desktop window.
    window->setMinimumSize(1000, 600);
    window->resize(1400, 800);
    window->show();
    QApplication::processEvents();
}

void WindowTest::TearDown()
{
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so the window may not exist
    // yet.
    if (window && window->project)
        window->project->is_modified = false;
    // Destroys the dialog host too, so `dialogs` must not be used from here on.
    window.reset();
    QSettings(QStringLiteral("Velmuntor"), QStringLiteral("Trevanox")).remove(QStringLiteral("recent_files"));
}

QString WindowTest::open_photo(int w, int h, const QString& name)
{
    const QString path = write_photo(dir.filePath(name), w, h);
    window->load_file(path);
    QApplication::processEvents();
    return path;
}

void WindowTest::open_and_rectify(int w, int h)
{
    // The photo must be larger than 500 x 300 pixels to contain the corners clicked next.
    open_photo(w, h);
    for (auto [x, y] : {std::pair{100, 100}, {500, 100}, {500, 300}, {100, 300}})
        click_image(window->source_viewport, x, y);
}

void WindowTest::calibrate(double length_m, int x1, int y1, int x2, int y2)
{
    // Queued first, as a dialog without a handler is rejected. The length is captured by value
    // because the handler runs later; the 1.0 merely fills the vertical field.
    dialogs->dialog_answers.push_back([length_m](QDialog& dialog) {
        fill_reference_dialog(dialog, length_m, 1.0, QStringLiteral("isotropic"));
        return int(QDialog::Accepted);
    });
    window->act_calibrate->trigger();
    click_image(window->rectified_viewport, x1, y1);
    click_image(window->rectified_viewport, x2, y2);
}

void WindowTest::key(int k, Qt::KeyboardModifiers modifiers)
{
    // Keys go to the focused widget, as in real typing, and to the window when nothing has focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClick(target, static_cast<Qt::Key>(k), modifiers);
}

QString WindowTest::status() const
{
    return window->statusBar()->currentMessage();
}

}  // namespace trevanox::testing

namespace trevanox {

std::ostream& operator<<(std::ostream& os, ToolKind kind)
{
    // Indexed by the enumerator's value, so the names must keep the order of ToolKind and cover
    // all its values: 0 prints Idle, 2 Crop, 15 LensLines.
    static const char* const names[] = {"Idle",    "Corners",   "Crop",   "Calibrate", "CalibrateVertical",
                                        "AdjustReference", "Measure", "Select", "Line", "Rectangle",
                                        "Polygon", "Circle",    "Arc",    "Shape",     "AdjustCorners",
                                        "LensLines"};
    return os << names[static_cast<int>(kind)];
}

}  // namespace trevanox
