#include "image_viewport.h"
#include "support/pixel_checks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

using namespace trevanox;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using trevanox::testing::close_to;

namespace {

cv::Mat bgr(int w, int h, cv::Scalar color = cv::Scalar(0, 0, 0))
{
    return cv::Mat(h, w, CV_8UC3, color);
}

void send_mouse(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Qt::MouseButtons held = button;
    if (type == QEvent::MouseButtonRelease)
        held = Qt::NoButton;
    QMouseEvent ev(type, pos, w.mapToGlobal(pos), button, held, mods);
    QApplication::sendEvent(&w, &ev);
}

void send_move(QWidget& w, QPointF pos, Qt::MouseButtons held = Qt::NoButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent ev(QEvent::MouseMove, pos, w.mapToGlobal(pos), Qt::NoButton, held, mods);
    QApplication::sendEvent(&w, &ev);
}

void send_wheel(QWidget& w, QPointF pos, int delta_y)
{
    QWheelEvent ev(pos, w.mapToGlobal(pos), QPoint(), QPoint(0, delta_y), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &ev);
}

// Every input signal of a viewport, in arrival order, as "name(x,y)".
struct SignalLog {
    std::vector<std::string> events;

    explicit SignalLog(ImageViewport& v)
    {
        auto record = [this](const char* name) {
            return [this, name](int x, int y) {
                events.push_back(std::string(name) + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
            };
        };
        QObject::connect(&v, &ImageViewport::point_clicked, record("point_clicked"));
        QObject::connect(&v, &ImageViewport::right_clicked, record("right_clicked"));
        QObject::connect(&v, &ImageViewport::point_double_clicked, record("point_double_clicked"));
        QObject::connect(&v, &ImageViewport::mouse_released, record("mouse_released"));
        QObject::connect(&v, &ImageViewport::mouse_moved, record("mouse_moved"));
    }
};

class Viewport : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(1000, 800);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.size(), QSize(1000, 800));
    }

    QImage shot() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    ImageViewport view{"Quellbild"};
};

}  // namespace

// --- construction and the zoom strip -----------------------------------------

TEST_F(Viewport, StartsEmptyWithItsWidgetSettings)
{
    EXPECT_EQ(view.title, "Quellbild");
    EXPECT_FALSE(view.has_image());
    EXPECT_EQ(view.get_zoom(), 1.0);
    EXPECT_EQ(view.pan_offset(), QPointF(0, 0));
    EXPECT_TRUE(view.show_grid());
    EXPECT_EQ(view.minimumSize(), QSize(200, 200));
    EXPECT_EQ(view.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(view.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_TRUE(view.hasMouseTracking());
    EXPECT_EQ(view.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(view.default_font_family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_TRUE(view.zoom_overlay()->isHidden());
    EXPECT_EQ(view.zoom_overlay()->zoom_label->text(), "100%");
}

TEST_F(Viewport, ZoomStripControlsInLayoutOrder)
{
    ZoomOverlay* o = view.zoom_overlay();
    struct Expect {
        QPushButton* button;
        QString text;
        QSize size;
        QString tooltip;
    };
    const std::vector<Expect> buttons = {
        {o->btn_out, QString(QChar(0x2212)), QSize(28, 24), "Verkleinern"},
        {o->btn_in, "+", QSize(28, 24), "Vergrößern"},
        {o->btn_fit, "Fit", QSize(32, 24), "Einpassen"},
        {o->btn_100, "1:1", QSize(32, 24), "Originalgröße 100%"},
    };
    // The style's bold 13 px text with 8 px padding and a 1 px border on each side.
    QFont bold = o->btn_fit->font();
    bold.setPixelSize(13);
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const Expect& e : buttons) {
        SCOPED_TRACE(e.text.toStdString());
        EXPECT_EQ(e.button->text(), e.text);
        // Fixed, at least the planned size, and wide enough for the text.
        EXPECT_EQ(e.button->minimumSize(), e.button->maximumSize());
        EXPECT_GE(e.button->minimumWidth(), e.size.width());
        EXPECT_GE(e.button->minimumWidth(), metrics.horizontalAdvance(e.text) + 18);
        EXPECT_EQ(e.button->minimumHeight(), e.size.height());
        EXPECT_EQ(e.button->toolTip(), e.tooltip);
        EXPECT_EQ(e.button->cursor().shape(), Qt::ArrowCursor);
    }
    EXPECT_EQ(o->zoom_label->minimumWidth(), 44);
    EXPECT_EQ(o->zoom_label->maximumWidth(), 44);
    EXPECT_EQ(o->zoom_label->alignment(), Qt::AlignCenter);
    // Layout order: −, label, +, Fit, 1:1 from left to right.
    view.set_image(bgr(500, 400));
    QApplication::processEvents();
    EXPECT_LT(o->btn_out->x(), o->zoom_label->x());
    EXPECT_LT(o->zoom_label->x(), o->btn_in->x());
    EXPECT_LT(o->btn_in->x(), o->btn_fit->x());
    EXPECT_LT(o->btn_fit->x(), o->btn_100->x());
}

TEST_F(Viewport, ZoomLabelShowsWholePercent)
{
    ZoomOverlay* o = view.zoom_overlay();
    for (auto [zoom, text] : std::vector<std::pair<double, QString>>{
             {0.95, "95%"}, {0.48, "48%"}, {1.9, "190%"}, {0.05, "5%"}, {20.0, "2000%"}, {0.0123, "1%"}}) {
        o->update_zoom_label(zoom);
        EXPECT_EQ(o->zoom_label->text(), text) << zoom;
    }
}

TEST_F(Viewport, ZoomStripButtonsDriveTheView)
{
    view.set_image(bgr(500, 400));  // fits at 1.9
    ZoomOverlay* o = view.zoom_overlay();
    QTest::mouseClick(o->btn_in, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.get_zoom(), 1.9 * 1.25);
    QTest::mouseClick(o->btn_out, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.get_zoom(), 1.9 * 1.25 * 0.8);
    QTest::mouseClick(o->btn_100, Qt::LeftButton);
    EXPECT_EQ(view.get_zoom(), 1.0);
    EXPECT_EQ(o->zoom_label->text(), "100%");
    QTest::mouseClick(o->btn_fit, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.get_zoom(), 1.9);
    EXPECT_EQ(o->zoom_label->text(), "190%");
    // A click on the strip gives its view the keyboard focus, as a click into the image does.
    QApplication::setActiveWindow(&view);
    view.clearFocus();
    ASSERT_FALSE(view.hasFocus());
    QTest::mouseClick(o->btn_in, Qt::LeftButton);
    EXPECT_TRUE(view.hasFocus());
}

TEST_F(Viewport, ZoomStripSitsInTheLowerRightCornerAfterEveryResize)
{
    view.set_image(bgr(500, 400));
    ZoomOverlay* o = view.zoom_overlay();
    EXPECT_FALSE(o->isHidden());
    for (QSize size : {QSize(1000, 800), QSize(640, 360)}) {
        view.resize(size);
        QApplication::processEvents();
        const QSize hint = o->sizeHint();
        EXPECT_EQ(o->geometry(), QRect(size.width() - hint.width() - 8, size.height() - hint.height() - 8,
                                       hint.width(), hint.height()));
    }
    view.set_image(cv::Mat());
    EXPECT_TRUE(o->isHidden());
}

// --- display conversion and set_image ------------------------------------------

TEST(CvToQImage, ShowsTheMatrixPixelsWithoutCopyingAndKeepsThemAlive)
{
    EXPECT_TRUE(cv_to_qimage(cv::Mat()).isNull());

    cv::Mat grey(2, 3, CV_8UC1, cv::Scalar(0));
    grey.at<uchar>(1, 2) = 200;
    QImage g = cv_to_qimage(grey);
    EXPECT_EQ(g.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(g.size(), QSize(3, 2));
    EXPECT_EQ(qGray(g.pixel(2, 1)), 200);

    cv::Mat colour = bgr(4, 3, cv::Scalar(10, 20, 30));  // B, G, R
    cv::Mat roi = colour(cv::Rect(1, 1, 2, 2));          // rows not contiguous
    roi.at<cv::Vec3b>(1, 1) = cv::Vec3b(1, 2, 3);
    QImage c = cv_to_qimage(roi);
    EXPECT_EQ(c.size(), QSize(2, 2));
    EXPECT_EQ(c.pixel(0, 0), qRgb(30, 20, 10));
    EXPECT_EQ(c.pixel(1, 1), qRgb(3, 2, 1));
    EXPECT_EQ(c.constBits(), roi.data) << "the display must read the matrix's own buffer";

    cv::Mat bgra(2, 2, CV_8UC4, cv::Scalar(10, 20, 30, 0));  // alpha 0 must not make it transparent
    EXPECT_EQ(cv_to_qimage(bgra).pixel(1, 1), qRgb(30, 20, 10));
    cv::Mat wide(1, 2, CV_16UC3, cv::Scalar(10, 20, 300));  // saturated to 8 bit
    EXPECT_EQ(cv_to_qimage(wide).pixel(0, 0), qRgb(255, 20, 10));

    // The matrices go; the display keeps the pixels it shows.
    const uchar* shown = c.constBits();
    colour.release();
    roi.release();
    EXPECT_EQ(c.constBits(), shown);
    EXPECT_EQ(c.pixel(1, 1), qRgb(3, 2, 1));
}

TEST_F(Viewport, SetImageKeepsOverlaysAndAbsentClearsTheView)
{
    cv::Mat image = bgr(500, 400);
    QSignalSpy zooms(&view, &ImageViewport::zoom_changed);
    view.set_points({{10, 20, Qt::red, "R1"}});
    view.set_grid(100);
    view.set_image(image);
    EXPECT_TRUE(view.has_image());
    EXPECT_EQ(view.cv_image().data, image.data);
    EXPECT_EQ(view.image_width(), 500);
    EXPECT_EQ(view.image_height(), 400);
    EXPECT_EQ(zooms.count(), 1);

    view.set_image(cv::Mat());
    EXPECT_FALSE(view.has_image());
    EXPECT_TRUE(view.display_image().isNull());
    EXPECT_EQ(view.image_width(), 0);
    EXPECT_EQ(view.image_height(), 0);
    EXPECT_EQ(view.points().size(), 1u);
    EXPECT_EQ(view.grid_spacing_h(), 100.0);
}

TEST(ReducedImages, EveryFourthStepOfALargeImageAveragedOverItsBlocks)
{
    EXPECT_TRUE(reduced_images(bgr(2047, 900)).empty()) << "a small image paints fast from its own pixels";

    // Black and white columns: an average shows grey where sampling shows stripes.
    cv::Mat stripes = bgr(8192, 1024);
    for (int x = 1; x < stripes.cols; x += 2)
        stripes.col(x).setTo(cv::Scalar(255, 255, 255));
    const std::vector<ReducedImage> levels = reduced_images(stripes);
    ASSERT_EQ(levels.size(), 2u);  // 1/4 and 1/16; 1/64 would be 128 px wide
    EXPECT_EQ(levels[0].factor, 4);
    EXPECT_EQ(levels[0].image.size(), QSize(2048, 256));
    EXPECT_EQ(levels[1].factor, 16);
    EXPECT_EQ(levels[1].image.size(), QSize(512, 64));
    for (const ReducedImage& level : levels)
        EXPECT_NEAR(qGray(level.image.pixel(level.image.width() / 2, 3)), 128, 1);
}

TEST_F(Viewport, FarOutTheImagePaintsFromItsAveragedCopyOnceItArrives)
{
    cv::Mat stripes = bgr(8192, 4096);
    for (int x = 1; x < stripes.cols; x += 2)
        stripes.col(x).setTo(cv::Scalar(255, 255, 255));
    view.set_image(stripes);
    const QPoint centre(500, 400);
    // The copies are made off the GUI thread; the view paints meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(qGray(shot().pixel(centre)) - 128) <= 2; }, 5000))
        << "at fit the stripes average to grey, got " << qGray(shot().pixel(centre));

    // At 100 % the image's own pixels are painted again, each column sharp.
    view.set_zoom_level(1.0);
    const QImage near = shot();
    EXPECT_NE(qGray(near.pixel(centre)), qGray(near.pixel(centre + QPoint(1, 0))));
    EXPECT_THAT((std::vector<int>{qGray(near.pixel(centre)), qGray(near.pixel(centre + QPoint(1, 0)))}),
                ::testing::UnorderedElementsAre(0, 255));

    // A new image drops the copies of the old one at once.
    view.set_image(bgr(4096, 2048, cv::Scalar(0, 0, 255)));
    EXPECT_EQ(shot().pixel(centre), qRgb(255, 0, 0));
}

// --- fit, zoom steps, wheel -----------------------------------------------------

TEST_F(Viewport, FitCentresAt95PercentOfTheView)
{
    QSignalSpy zooms(&view, &ImageViewport::zoom_changed);
    view.set_image(bgr(500, 400));
    EXPECT_DOUBLE_EQ(view.get_zoom(), 1.9);
    EXPECT_DOUBLE_EQ(view.pan_offset().x(), 25.0);
    EXPECT_DOUBLE_EQ(view.pan_offset().y(), 20.0);
    EXPECT_EQ(view.zoom_overlay()->zoom_label->text(), "190%");
    ASSERT_EQ(zooms.count(), 1);
    EXPECT_DOUBLE_EQ(zooms.at(0).at(0).toDouble(), 1.9);
}

TEST_F(Viewport, FitIsNotLimitedButZoomStepsAre)
{
    view.set_image(bgr(10, 10));
    EXPECT_DOUBLE_EQ(view.get_zoom(), 76.0);
    view.zoom_in();
    EXPECT_EQ(view.get_zoom(), 20.0);
    view.set_zoom_level(0.001);
    EXPECT_EQ(view.get_zoom(), 0.05);
    view.zoom_out();
    EXPECT_EQ(view.get_zoom(), 0.05);
    view.set_zoom_level(1000.0);
    EXPECT_EQ(view.get_zoom(), 20.0);
}

TEST_F(Viewport, ZoomStepPutsTheCornerOfTheCentrePixelOnTheCentre)
{
    view.set_image(bgr(500, 400));  // zoom 1.9, pan (25, 20)
    ASSERT_EQ(view.widget_to_img(500, 400), QPoint(250, 200));
    // Widget centre (500, 400) lies on image (250, 200) exactly.
    view.zoom_in();
    EXPECT_DOUBLE_EQ(view.get_zoom(), 2.375);
    EXPECT_DOUBLE_EQ(view.pan_offset().x(), 500.0 - 250.0 * 2.375);
    EXPECT_DOUBLE_EQ(view.pan_offset().y(), 400.0 - 200.0 * 2.375);
    // Now the centre maps to image (250, 200) again; a zoom out returns the corner there.
    view.zoom_out();
    EXPECT_DOUBLE_EQ(view.get_zoom(), 2.375 * 0.8);
    const QPointF corner = view.img_to_widget(250, 200);
    EXPECT_DOUBLE_EQ(corner.x(), 500.0);
    EXPECT_DOUBLE_EQ(corner.y(), 400.0);
}

TEST_F(Viewport, WheelStepsAboutTheTruncatedPixelUnderTheCursor)
{
    view.set_image(bgr(500, 400));  // zoom 1.9, pan (25, 20)
    QSignalSpy zooms(&view, &ImageViewport::zoom_changed);
    const QPointF pos(120.5, 77.25);
    const QPoint anchor = view.widget_to_img(pos.x(), pos.y());
    EXPECT_EQ(anchor, QPoint(50, 30));

    send_wheel(view, pos, 120);
    EXPECT_DOUBLE_EQ(view.get_zoom(), 1.9 * 1.03);
    QPointF corner = view.img_to_widget(anchor.x(), anchor.y());
    EXPECT_NEAR(corner.x(), pos.x(), 1e-9);
    EXPECT_NEAR(corner.y(), pos.y(), 1e-9);

    // A single step whatever the size, and a delta of 0 zooms out.
    for (int delta : {-720, 0}) {
        const double before = view.get_zoom();
        send_wheel(view, pos, delta);
        EXPECT_DOUBLE_EQ(view.get_zoom(), before / 1.03) << delta;
    }
    EXPECT_EQ(zooms.count(), 3);
}

TEST_F(Viewport, SetZoomLevelCentresAgainAfterPanning)
{
    view.set_image(bgr(500, 400));
    send_mouse(view, QEvent::MouseButtonPress, QPointF(100, 100), Qt::MiddleButton);
    send_move(view, QPointF(330, 160), Qt::MiddleButton);
    send_mouse(view, QEvent::MouseButtonRelease, QPointF(330, 160), Qt::MiddleButton);
    ASSERT_EQ(view.pan_offset(), QPointF(255, 80));

    QSignalSpy zooms(&view, &ImageViewport::zoom_changed);
    view.set_zoom_level(1.0);
    EXPECT_EQ(view.get_zoom(), 1.0);
    EXPECT_EQ(view.pan_offset(), QPointF(250, 200));
    EXPECT_EQ(zooms.count(), 1);
}

TEST_F(Viewport, WithoutAnImageZoomAndInputDoNothing)
{
    QSignalSpy zooms(&view, &ImageViewport::zoom_changed);
    SignalLog log(view);
    view.fit_in_view();
    view.zoom_in();
    view.zoom_out();
    view.set_zoom_level(2.0);
    send_wheel(view, QPointF(10, 10), 120);
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        send_mouse(view, QEvent::MouseButtonPress, QPointF(500, 400), b);
        send_mouse(view, QEvent::MouseButtonRelease, QPointF(500, 400), b);
    }
    send_mouse(view, QEvent::MouseButtonDblClick, QPointF(500, 400), Qt::LeftButton);
    send_move(view, QPointF(10, 10));
    EXPECT_EQ(zooms.count(), 0);
    EXPECT_THAT(log.events, IsEmpty());
    EXPECT_EQ(view.get_zoom(), 1.0);
    EXPECT_EQ(view.pan_offset(), QPointF(0, 0));
}

// --- mouse input ------------------------------------------------------------------

TEST_F(Viewport, PressesAndReleasesReportClampedPixels)
{
    view.set_image(bgr(400, 300));  // zoom 2.375, pan (25, 43.75)
    SignalLog log(view);
    const QPointF margin_top_left(3, 3);
    const QPointF beyond_bottom_right(998, 798);
    const QPointF inside = view.img_to_widget(123.5, 45.5);

    send_mouse(view, QEvent::MouseButtonPress, margin_top_left, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonRelease, margin_top_left, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonPress, beyond_bottom_right, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonRelease, inside, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonPress, beyond_bottom_right, Qt::RightButton);
    send_mouse(view, QEvent::MouseButtonRelease, beyond_bottom_right, Qt::RightButton);  // not reported
    EXPECT_THAT(log.events, ElementsAre("point_clicked(0,0)", "mouse_released(0,0)", "point_clicked(399,299)",
                                        "mouse_released(123,45)", "right_clicked(399,299)"));
}

TEST_F(Viewport, MovesTruncateTowardZeroAndReportOnlyInsideTheImage)
{
    view.set_image(bgr(400, 300));
    SignalLog log(view);
    send_move(view, view.img_to_widget(-0.6, 10.2));
    EXPECT_THAT(log.events, ElementsAre("mouse_moved(0,10)"));
    EXPECT_EQ(view.mouse_img_pos(), QPoint(0, 10));
    const QImage with_crosshair = shot();

    log.events.clear();
    send_move(view, view.img_to_widget(-1.2, 10.2));
    EXPECT_THAT(log.events, IsEmpty());
    EXPECT_EQ(view.mouse_img_pos(), QPoint(-1, 10));  // kept unclamped, crosshair hidden
    const QImage outside = shot();

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.mouse_img_pos().has_value());
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    const QImage left = shot();

    EXPECT_NE(with_crosshair, left);
    EXPECT_EQ(outside, left);
}

TEST_F(Viewport, ShiftLeftAndMiddleDragPanWithoutSignals)
{
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
    };
    for (const Case& c : {Case{Qt::LeftButton, Qt::ShiftModifier}, Case{Qt::MiddleButton, Qt::NoModifier}}) {
        SCOPED_TRACE(int(c.button));
        view.set_image(bgr(400, 300));
        QEnterEvent enter(QPointF(100, 100), QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)));
        QApplication::sendEvent(&view, &enter);
        ASSERT_EQ(view.cursor().shape(), Qt::CrossCursor);
        const QPointF start = view.pan_offset();
        SignalLog log(view);

        send_mouse(view, QEvent::MouseButtonPress, QPointF(100, 100), c.button, c.mods);
        EXPECT_TRUE(view.is_panning());
        EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor);
        send_move(view, QPointF(150.5, 130), c.button, c.mods);
        send_move(view, QPointF(160, 70), c.button, c.mods);
        send_mouse(view, QEvent::MouseButtonRelease, QPointF(160, 70), c.button, c.mods);

        EXPECT_FALSE(view.is_panning());
        EXPECT_THAT(log.events, IsEmpty());
        EXPECT_EQ(view.pan_offset(), start + QPointF(60, -30));
        EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
        EXPECT_FALSE(view.mouse_img_pos().has_value());  // not updated while panning
    }
}

TEST_F(Viewport, PanWithoutImageEndsWithArrowCursor)
{
    send_mouse(view, QEvent::MouseButtonPress, QPointF(100, 100), Qt::MiddleButton);
    EXPECT_TRUE(view.is_panning());
    send_mouse(view, QEvent::MouseButtonRelease, QPointF(100, 100), Qt::MiddleButton);
    EXPECT_FALSE(view.is_panning());
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Viewport, DoubleClickReportsClickReleaseDoubleClickRelease)
{
    view.set_image(bgr(400, 300));
    SignalLog log(view);
    const QPointF p = view.img_to_widget(17.5, 9.5);
    // The event sequence Qt delivers to a widget for a double click.
    send_mouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    EXPECT_THAT(log.events, ElementsAre("point_clicked(17,9)", "mouse_released(17,9)", "point_double_clicked(17,9)",
                                        "mouse_released(17,9)"));
}

TEST_F(Viewport, ResizeDiscardsZoomAndPanAndRefits)
{
    view.set_image(bgr(500, 400));
    view.zoom_in();
    QSignalSpy zooms(&view, &ImageViewport::zoom_changed);
    view.resize(600, 400);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.get_zoom(), 0.95);
    EXPECT_DOUBLE_EQ(view.pan_offset().x(), 62.5);
    EXPECT_DOUBLE_EQ(view.pan_offset().y(), 10.0);
    EXPECT_GE(zooms.count(), 1);
    EXPECT_EQ(view.zoom_overlay()->zoom_label->text(), "95%");
}

// --- stored overlays ----------------------------------------------------------------

TEST_F(Viewport, ClearOverlaysKeepsGridDrawingAndRubberBand)
{
    auto layer = Layer("l1", "Fassade", "#ff0000");
    view.set_points({{1, 2, Qt::red, {}}});
    view.set_lines({{0, 0, 5, 5, Qt::blue, 2, "a"}});
    view.set_rects({{0, 0, 5, 5, Qt::cyan, 2}});
    view.set_grid(100, 50, false);
    view.set_drawing_data({}, {{"l1", layer}}, std::string("e1"));
    RubberBand rb;
    rb.type = RubberBand::Type::Line;
    view.set_rubber_band(rb);

    view.clear_overlays();
    EXPECT_THAT(view.points(), IsEmpty());
    EXPECT_THAT(view.lines(), IsEmpty());
    EXPECT_THAT(view.rects(), IsEmpty());
    EXPECT_EQ(view.grid_spacing_h(), 100.0);
    EXPECT_EQ(view.grid_spacing_v(), 50.0);
    EXPECT_FALSE(view.show_grid());
    EXPECT_EQ(view.drawing_layers().count("l1"), 1u);
    EXPECT_EQ(view.selected_element_id(), "e1");
    EXPECT_TRUE(view.rubber_band().has_value());

    view.set_rubber_band(std::nullopt);
    EXPECT_FALSE(view.rubber_band().has_value());
    EXPECT_EQ(RubberBand{}.pen_color(), QColor(255, 255, 0));
}

// --- metre grid ---------------------------------------------------------------------

TEST(GridLayout, MetresCountRightwardsAndUpwardsFromTheLowestWholeMetre)
{
    const GridLayout g = compute_grid_layout(1000, 450, 100, 100, 1.0, QPointF(0, 0));

    ASSERT_EQ(g.vertical.size(), 10u);
    for (std::size_t i = 0; i < g.vertical.size(); ++i) {
        EXPECT_EQ(g.vertical[i].p1, QPointF(100.0 * i, 0));
        EXPECT_EQ(g.vertical[i].p2, QPointF(100.0 * i, 450));
    }
    ASSERT_EQ(g.vertical_labels.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(g.vertical_labels[i].text, QString::number(i + 1) + "m");
        EXPECT_EQ(g.vertical_labels[i].baseline, QPointF(100.0 * (i + 1) + 3, 445));
    }

    ASSERT_EQ(g.horizontal.size(), 5u);
    for (std::size_t i = 0; i < g.horizontal.size(); ++i) {
        EXPECT_EQ(g.horizontal[i].p1, QPointF(0, 100.0 * i));
        EXPECT_EQ(g.horizontal[i].p2, QPointF(1000, 100.0 * i));
    }
    // From the top: y = 0 none, 100 "3m", 200 "2m", 300 "1m", 400 none.
    ASSERT_EQ(g.horizontal_labels.size(), 3u);
    EXPECT_EQ(g.horizontal_labels[0].text, "3m");
    EXPECT_EQ(g.horizontal_labels[0].baseline, QPointF(5, 97));
    EXPECT_EQ(g.horizontal_labels[1].text, "2m");
    EXPECT_EQ(g.horizontal_labels[1].baseline, QPointF(5, 197));
    EXPECT_EQ(g.horizontal_labels[2].text, "1m");
    EXPECT_EQ(g.horizontal_labels[2].baseline, QPointF(5, 297));
}

// At fit zoom a metre may be a few pixels: labels go to every 2nd, 5th, 10th …
// metre so that they do not run together.
TEST(GridLayout, LabelsAreThinnedToWhatFits)
{
    const struct {
        double metre_px;
        std::vector<int> across;  // labels of the vertical lines
        int down_step;            // step of the horizontal lines' labels
    } cases[] = {
        {100.0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
        {25.0, {2, 4, 6, 8}, 1},
        {10.0, {5}, 2},
        {4.0, {}, 5},
    };
    for (const auto& c : cases) {
        // 1000 × 1000 image pixels at zoom 0.1 per metre of 10·metre_px image pixels.
        const double spacing = c.metre_px * 10.0;
        const GridLayout g = compute_grid_layout(static_cast<int>(spacing * 9.5), static_cast<int>(spacing * 9.5),
                                                 spacing, spacing, 0.1, {});
        std::vector<int> across;
        for (const GridLabel& label : g.vertical_labels)
            across.push_back(label.text.chopped(1).toInt());
        EXPECT_EQ(across, c.across) << c.metre_px;
        for (const GridLabel& label : g.horizontal_labels)
            EXPECT_EQ(label.text.chopped(1).toInt() % c.down_step, 0) << c.metre_px << " " << label.text.toStdString();
    }
    EXPECT_EQ(grid_label_step(0.3, 40.0), 200);
    EXPECT_EQ(grid_label_step(0.0, 40.0), INT_MAX);
}

TEST(GridLayout, PositionsAreRunningSumsAndDirectionsAreIndependent)
{
    // Ten steps of 0.1 sum to just below 1.0, so an eleventh line still fits.
    EXPECT_EQ(compute_grid_layout(1, 1, 0.1, 0, 1.0, {}).vertical.size(), 11u);
    const GridLayout only_v = compute_grid_layout(1000, 450, 0, 150, 1.0, {});
    EXPECT_THAT(only_v.vertical, IsEmpty());
    EXPECT_EQ(only_v.horizontal.size(), 3u);  // 0, 150, 300; rows 3 → labels 2m, 1m
    ASSERT_EQ(only_v.horizontal_labels.size(), 2u);
    EXPECT_EQ(only_v.horizontal_labels[0].text, "2m");
    // An absurdly fine spacing stops at the cap instead of stalling the paint.
    const GridLayout fine = compute_grid_layout(1000, 1000, 1e-9, 1e-9, 1.0, {});
    EXPECT_EQ(fine.vertical.size(), static_cast<std::size_t>(max_grid_lines));
    EXPECT_EQ(fine.horizontal.size(), static_cast<std::size_t>(max_grid_lines));
}

TEST_F(Viewport, GridFollowsSetGridAndTheCurrentMapping)
{
    view.set_image(bgr(1000, 450));
    view.set_grid(100);
    GridLayout g = view.grid_layout();
    ASSERT_EQ(g.vertical_labels.size(), 9u);
    EXPECT_EQ(g.vertical_labels[0].baseline, view.img_to_widget(100, 450) + QPointF(3, -5));
    ASSERT_EQ(g.horizontal_labels.size(), 3u);
    EXPECT_EQ(g.horizontal_labels[0].baseline, view.img_to_widget(0, 100) + QPointF(5, -3));

    view.set_grid(100, 200);
    EXPECT_EQ(view.grid_layout().horizontal.size(), 3u);  // 0, 200, 400
    view.set_grid(100, std::nullopt, false);
    EXPECT_THAT(view.grid_layout().vertical, IsEmpty());
    view.set_grid(0, 0);
    EXPECT_THAT(view.grid_layout().vertical, IsEmpty());
    EXPECT_THAT(view.grid_layout().horizontal, IsEmpty());
}

// --- painting -------------------------------------------------------------------------

TEST_F(Viewport, EmptyViewShowsTitleOrPlaceholderOnGrey)
{
    const QImage titled = shot();
    EXPECT_EQ(titled.pixel(0, 0), qRgb(50, 50, 50));
    EXPECT_EQ(titled.pixel(999, 799), qRgb(50, 50, 50));
    bool text_drawn = false;
    for (int x = 400; x < 600 && !text_drawn; ++x)
        for (int y = 380; y < 420 && !text_drawn; ++y)
            text_drawn = qRed(titled.pixel(x, y)) > 100;
    EXPECT_TRUE(text_drawn);

    view.title.clear();
    const QImage placeholder = shot();
    view.title = "Kein Bild geladen";
    EXPECT_EQ(placeholder, shot());
    EXPECT_NE(placeholder, titled);

    // Overlays are not drawn without an image.
    view.set_points({{0, 0, Qt::red, "X"}});
    view.set_grid(10);
    EXPECT_EQ(placeholder, shot());
}

TEST_F(Viewport, MagnifiedPixelsStaySharpBlocks)
{
    cv::Mat image = bgr(2, 1, cv::Scalar(0, 0, 255));
    image.at<cv::Vec3b>(0, 1) = cv::Vec3b(255, 0, 0);
    view.set_image(image);
    view.set_zoom_level(20.0);  // pixels 20 wide, image from x = 480
    const QImage s = shot();
    const int y = static_cast<int>(view.img_to_widget(0, 0.5).y());
    EXPECT_EQ(s.pixel(481, y), qRgb(255, 0, 0));
    EXPECT_EQ(s.pixel(499, y), qRgb(255, 0, 0));
    EXPECT_EQ(s.pixel(500, y), qRgb(0, 0, 255));
    EXPECT_EQ(s.pixel(518, y), qRgb(0, 0, 255));
}

TEST_F(Viewport, OverlaysPaintRectsThenLinesThenPointsInFixedSizes)
{
    view.set_image(bgr(400, 300));
    view.set_zoom_level(1.0);  // image corner (0, 0) at widget (300, 250)
    ASSERT_EQ(view.pan_offset(), QPointF(300, 250));
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    view.set_rects({{100, 100, 200, 200, red, 4}});
    view.set_lines({{100, 150, 300, 150, green, 2, "L"}});
    view.set_points({{100, 150, blue, {}}, {250, 50, blue, "P"}});

    QImage s = shot();
    EXPECT_EQ(s.pixel(300 + 100, 250 + 120), red.rgb());       // rectangle edge
    EXPECT_EQ(s.pixel(300 + 150, 250 + 120), qRgb(0, 0, 0));   // not filled
    EXPECT_EQ(s.pixel(300 + 250, 250 + 150), green.rgb());     // line
    EXPECT_EQ(s.pixel(300 + 101, 250 + 151), blue.rgb());      // point over line over rectangle
    EXPECT_EQ(s.pixel(300 + 250, 250 + 50), blue.rgb());       // filled point
    EXPECT_TRUE(close_to(s.pixel(300 + 250 + 6, 250 + 50), Qt::white));  // white ring, radius 7
    EXPECT_EQ(s.pixel(300 + 250 + 9, 250 + 50), qRgb(0, 0, 0));

    // Zooming moves the markers but not their size.
    view.set_zoom_level(2.0);  // corner (0, 0) at (100, 100)
    s = shot();
    EXPECT_EQ(s.pixel(100 + 500, 100 + 100), blue.rgb());
    EXPECT_TRUE(close_to(s.pixel(100 + 500 + 6, 100 + 100), Qt::white));
    EXPECT_EQ(s.pixel(100 + 500 + 9, 100 + 100), qRgb(0, 0, 0));
}

TEST_F(Viewport, HighlightStyleDrawsOpenRingsWithCrossArms)
{
    view.set_image(bgr(400, 300));
    view.set_zoom_level(1.0);
    const QColor orange(255, 165, 0);
    view.set_points({{200, 150, orange, {}}});
    view.set_highlight_points(true);
    const QImage s = shot();
    const int px = 300 + 200, py = 250 + 150;
    EXPECT_EQ(s.pixel(px, py), qRgb(0, 0, 0));          // no fill
    EXPECT_EQ(s.pixel(px + 3, py), qRgb(0, 0, 0));      // gap before the arm
    EXPECT_EQ(s.pixel(px + 18, py), orange.rgb());      // right arm
    EXPECT_EQ(s.pixel(px - 18, py), orange.rgb());      // left arm
    EXPECT_EQ(s.pixel(px, py + 18), orange.rgb());      // lower arm
    EXPECT_EQ(s.pixel(px - 1, py - 18), orange.rgb());  // upper arm (2 px wide)
    EXPECT_TRUE(close_to(s.pixel(px + 9, py + 9), orange, 90));  // ring of radius 14 on the diagonal
    EXPECT_EQ(s.pixel(px + 30, py), qRgb(0, 0, 0));
}

TEST_F(Viewport, RubberBandIsDashedInItsColourAndThePolygonStaysOpen)
{
    view.set_image(bgr(400, 300));
    view.set_zoom_level(1.0);
    auto count_row = [&](const QImage& s, int y, int x0, int x1, QRgb colour) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += s.pixel(x, y) == colour;
        return n;
    };
    auto count_column = [&](const QImage& s, int x, int y0, int y1, QRgb colour) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            n += s.pixel(x, y) == colour;
        return n;
    };

    RubberBand line;
    line.type = RubberBand::Type::Line;
    line.x1 = 10, line.y1 = 100, line.x2 = 210, line.y2 = 100;
    view.set_rubber_band(line);
    int yellow = count_row(shot(), 250 + 100, 310, 510, qRgb(255, 255, 0));
    EXPECT_GT(yellow, 50);
    EXPECT_LT(yellow, 190) << "dashed, with gaps";

    line.color = QColor(255, 0, 0);
    view.set_rubber_band(line);
    EXPECT_GT(count_row(shot(), 250 + 100, 310, 510, qRgb(255, 0, 0)), 50);

    // Polygon (10, 10) → (50, 10), open end to the mouse at (50, 40).
    RubberBand poly;
    poly.type = RubberBand::Type::Polygon;
    poly.points = {QPointF(10, 10), QPointF(50, 10)};
    poly.x_mouse = 50, poly.y_mouse = 40;
    view.set_rubber_band(poly);
    QImage s = shot();
    const QRgb y_ = qRgb(255, 255, 0);
    EXPECT_GT(count_row(s, 250 + 10, 312, 348, y_), 10);
    EXPECT_GT(count_column(s, 300 + 50, 262, 288, y_), 8);
    int closing = 0;  // along (50, 40) → (10, 10), away from the drawn sides
    for (int t = 5; t < 36; ++t) {
        const int x = 300 + 50 - t, y = 250 + 40 - t * 30 / 40;
        closing += qRed(s.pixel(x, y)) > 0;
    }
    EXPECT_EQ(closing, 0);

    poly.points.clear();
    view.set_rubber_band(poly);
    EXPECT_EQ(count_row(shot(), 250 + 10, 300, 400, y_), 0);
}

TEST_F(Viewport, GridAndZoomStripPaintOverTheImage)
{
    view.set_image(bgr(400, 300, cv::Scalar(255, 255, 255)));
    view.set_zoom_level(1.0);
    view.set_grid(100);
    QApplication::processEvents();
    QImage s = shot();
    EXPECT_NE(s.pixel(300 + 100, 250 + 50), qRgb(255, 255, 255));  // vertical line at 1 m
    EXPECT_EQ(s.pixel(300 + 150, 250 + 50), qRgb(255, 255, 255));
    view.set_grid(0, 0);
    EXPECT_EQ(shot().pixel(300 + 100, 250 + 50), qRgb(255, 255, 255));

    // The strip's translucent dark background shows in its left margin.
    view.set_image(bgr(1000, 800, cv::Scalar(255, 255, 255)));
    QApplication::processEvents();
    const QRect g = view.zoom_overlay()->geometry();
    s = shot();
    const QRgb margin = s.pixel(g.left() + 3, g.center().y());
    EXPECT_LT(qRed(margin), 130);
    EXPECT_GT(qRed(margin), 60);
}

namespace {

TEST_F(Viewport, LabelsOfPointsCloseTogetherDoNotOverlap)
{
    view.set_image(bgr(500, 400));
    const QColor c(255, 165, 0);
    // A reference end and the two ends of a short vertical reference, a few pixels apart,
    // one point without a label, and a clump at the view's right edge.
    view.set_points({{300, 100, c, QStringLiteral("R2")},
                     {301, 102, c, QStringLiteral("RV1")},
                     {302, 105, c, QStringLiteral("RV2")},
                     {200, 200, c, {}},
                     {499, 10, c, QStringLiteral("M1")},
                     {499, 12, c, QStringLiteral("M2")}});
    const std::vector<QRectF> boxes = view.point_label_boxes();
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_TRUE(boxes[3].isEmpty());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].isEmpty())
            continue;
        EXPECT_TRUE(QRectF(view.rect()).contains(boxes[i])) << i;
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
    }
}

}  // namespace
