// The viewport: its zoom strip, showing an image, fit and zoom steps, mouse
// input and the overlays it keeps.

#include "image_viewport.h"
#include "support/viewport_fixture.h"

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

using trevanox::testing::bgr;
using trevanox::testing::Viewport;

namespace {

void send_mouse(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Qt lists in buttons() what is still down after the event: a press includes its own button, a
    // release no longer does.
    Qt::MouseButtons held = button;
    if (type == QEvent::MouseButtonRelease)
        held = Qt::NoButton;
    QMouseEvent ev(type, pos, w.mapToGlobal(pos), button, held, mods);
    QApplication::sendEvent(&w, &ev);
}

void send_move(QWidget& w, QPointF pos, Qt::MouseButtons held = Qt::NoButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // A move is caused by no button, so that argument stays NoButton and a drag is expressed
    // through the held buttons alone.
    QMouseEvent ev(QEvent::MouseMove, pos, w.mapToGlobal(pos), Qt::NoButton, held, mods);
    QApplication::sendEvent(&w, &ev);
}

void send_wheel(QWidget& w, QPointF pos, int delta_y)
{
    // Only the angle delta is filled in; the pixel delta stays null. Qt counts in eighths of a
    // degree, so 120 is one notch of a common mouse wheel.
    QWheelEvent ev(pos, w.mapToGlobal(pos), QPoint(), QPoint(0, delta_y), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &ev);
}

// Every input signal of a viewport, in arrival order, as "name(x,y)".
struct SignalLog {
    std::vector<std::string> events;

    explicit SignalLog(ImageViewport& v)
    {
        // Builds one slot per signal name, so signals of the same (int, int) shape can be told
        // apart in a single ordered list. The slots capture this, so the log must stay at its
        // address while the viewport emits.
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
        // The 18 is 2 × 8 px padding plus 2 × 1 px border. The text is measured in the bold 13 px
        // font because the button's own font may not reflect the style sheet.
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
    // Pending show and layout events must run before the x positions mean anything.
    QApplication::processEvents();
    EXPECT_LT(o->btn_out->x(), o->zoom_label->x());
    EXPECT_LT(o->zoom_label->x(), o->btn_in->x());
    EXPECT_LT(o->btn_in->x(), o->btn_fit->x());
    EXPECT_LT(o->btn_fit->x(), o->btn_100->x());
}

TEST_F(Viewport, ZoomLabelShowsWholePercent)
{
    // Calls the strip directly, so the view's own zoom plays no part. The factor is shown as a
    // percentage without decimals: 0.0123 is 1.23 % and reads "1%".
    ZoomOverlay* o = view.zoom_overlay();
    for (auto [zoom, text] : std::vector<std::pair<double, QString>>{
             {0.95, "95%"}, {0.48, "48%"}, {1.9, "190%"}, {0.05, "5%"}, {20.0, "2000%"}, {0.0123, "1%"}}) {
        o->update_zoom_label(zoom);
        EXPECT_EQ(o->zoom_label->text(), text) << zoom;
    }
}

TEST_F(Viewport, ZoomStripButtonsDriveTheView)
{
    // The fit takes the smaller of 1000/500 and 800/400, here 2 both ways, times 0.95.
    view.set_image(bgr(500, 400));  // fits at 1.9
    ZoomOverlay* o = view.zoom_overlay();
    QTest::mouseClick(o->btn_in, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.get_zoom(), 1.9 * 1.25);
    QTest::mouseClick(o->btn_out, Qt::LeftButton);
    // The two step factors cancel out: 1.25 × 0.8 = 1, so one step in and one step out return to
    // 1.9 up to rounding.
    EXPECT_DOUBLE_EQ(view.get_zoom(), 1.9 * 1.25 * 0.8);
    QTest::mouseClick(o->btn_100, Qt::LeftButton);
    EXPECT_EQ(view.get_zoom(), 1.0);
    EXPECT_EQ(o->zoom_label->text(), "100%");
    QTest::mouseClick(o->btn_fit, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.get_zoom(), 1.9);
    EXPECT_EQ(o->zoom_label->text(), "190%");
    // A click on the strip gives its view the keyboard focus, as a click into the image does.
    QApplication::setActiveWindow(&view);
    // Focus is dropped first so that the final check can only be met by the click. The window was
    // activated before that because hasFocus() is false in an inactive one.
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
        // The strip takes its size hint and keeps 8 px from the right and bottom edges. The hint
        // is read after each resize rather than fixed in numbers, as it depends on the font.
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
    // OpenCV addresses (row, column) and QImage (x, y), so this pixel is read back below as (2,
    // 1).
    grey.at<uchar>(1, 2) = 200;
    QImage g = cv_to_qimage(grey);
    EXPECT_EQ(g.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(g.size(), QSize(3, 2));
    EXPECT_EQ(qGray(g.pixel(2, 1)), 200);

    cv::Mat colour = bgr(4, 3, cv::Scalar(10, 20, 30));  // B, G, R
    // A row of this region holds 2 × 3 = 6 bytes, but the next one starts 4 × 3 = 12 bytes further
    // on. The conversion must pass on the matrix's step, or the second row would show wrong
    // pixels.
    cv::Mat roi = colour(cv::Rect(1, 1, 2, 2));          // rows not contiguous
    roi.at<cv::Vec3b>(1, 1) = cv::Vec3b(1, 2, 3);
    QImage c = cv_to_qimage(roi);
    EXPECT_EQ(c.size(), QSize(2, 2));
    EXPECT_EQ(c.pixel(0, 0), qRgb(30, 20, 10));
    EXPECT_EQ(c.pixel(1, 1), qRgb(3, 2, 1));
    EXPECT_EQ(c.constBits(), roi.data) << "the display must read the matrix's own buffer";

    cv::Mat bgra(2, 2, CV_8UC4, cv::Scalar(10, 20, 30, 0));  // alpha 0 must not make it transparent
    EXPECT_EQ(cv_to_qimage(bgra).pixel(1, 1), qRgb(30, 20, 10));
    // The third channel is red, and 300 does not fit into 8 bits: it must become 255, not wrap
    // around to 44.
    cv::Mat wide(1, 2, CV_16UC3, cv::Scalar(10, 20, 300));  // saturated to 8 bit
    EXPECT_EQ(cv_to_qimage(wide).pixel(0, 0), qRgb(255, 20, 10));

    // The matrices go; the display keeps the pixels it shows.
    const uchar* shown = c.constBits();
    // With both matrices released, only a reference held by the QImage itself can keep the buffer
    // alive. The address is compared through constBits() because bits() could detach and make a
    // copy.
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
    // The same data pointer shows that the view shares the caller's pixels, so writing to the
    // matrix afterwards would also change what the view holds.
    EXPECT_EQ(view.cv_image().data, image.data);
    EXPECT_EQ(view.image_width(), 500);
    EXPECT_EQ(view.image_height(), 400);
    // The one signal comes from the fit that set_image performs; setting points and a grid
    // beforehand emits none.
    EXPECT_EQ(zooms.count(), 1);

    // An empty matrix is the way to take the image away. Size and display go back to empty, while
    // points and grid stay for the next image.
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
    // Odd columns turn white and even ones stay black, so any block of 4 or 16 columns holds as
    // many of each and averages to 127.5, hence 128 give or take 1.
    for (int x = 1; x < stripes.cols; x += 2)
        stripes.col(x).setTo(cv::Scalar(255, 255, 255));
    const std::vector<ReducedImage> levels = reduced_images(stripes);
    ASSERT_EQ(levels.size(), 2u);  // 1/4 and 1/16; 1/64 would be 128 px wide
    EXPECT_EQ(levels[0].factor, 4);
    // Both sides are divided by the factor: 8192 / 4 = 2048 and 1024 / 4 = 256; for 16 it is 512
    // and 64.
    EXPECT_EQ(levels[0].image.size(), QSize(2048, 256));
    EXPECT_EQ(levels[1].factor, 16);
    EXPECT_EQ(levels[1].image.size(), QSize(512, 64));
    for (const ReducedImage& level : levels)
        EXPECT_NEAR(qGray(level.image.pixel(level.image.width() / 2, 3)), 128, 1);
}

TEST_F(Viewport, FarOutTheImagePaintsFromItsAveragedCopyOnceItArrives)
{
    // The fit is 0.95 × 1000 / 8192, about 0.116, so a screen pixel spans more than 8 columns and
    // sampling single ones would give black or white instead of grey.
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
    // At zoom 1 the pan is (1000 - 8192) / 2 = -3596, a whole number, so each screen column shows
    // exactly one image column and neighbours are pure black and white.
    const QImage near = shot();
    EXPECT_NE(qGray(near.pixel(centre)), qGray(near.pixel(centre + QPoint(1, 0))));
    // Unordered, because it does not matter which of the two columns falls on the centre.
    EXPECT_THAT((std::vector<int>{qGray(near.pixel(centre)), qGray(near.pixel(centre + QPoint(1, 0)))}),
                ::testing::UnorderedElementsAre(0, 255));

    // A new image drops the copies of the old one at once.
    view.set_image(bgr(4096, 2048, cv::Scalar(0, 0, 255)));
    // There is no waiting here on purpose: the very first paint has to be red, and a copy left
    // over from the stripes would show grey.
    EXPECT_EQ(shot().pixel(centre), qRgb(255, 0, 0));
}

// --- fit, zoom steps, wheel -----------------------------------------------------

TEST_F(Viewport, FitCentresAt95PercentOfTheView)
{
    QSignalSpy zooms(&view, &ImageViewport::zoom_changed);
    view.set_image(bgr(500, 400));
    EXPECT_DOUBLE_EQ(view.get_zoom(), 1.9);
    // The image is 950 × 760 on screen, which leaves (1000 - 950) / 2 = 25 and (800 - 760) / 2 =
    // 20 as margins.
    EXPECT_DOUBLE_EQ(view.pan_offset().x(), 25.0);
    EXPECT_DOUBLE_EQ(view.pan_offset().y(), 20.0);
    EXPECT_EQ(view.zoom_overlay()->zoom_label->text(), "190%");
    ASSERT_EQ(zooms.count(), 1);
    EXPECT_DOUBLE_EQ(zooms.at(0).at(0).toDouble(), 1.9);
}

TEST_F(Viewport, FitIsNotLimitedButZoomStepsAre)
{
    view.set_image(bgr(10, 10));
    // The smaller ratio is 800 / 10 = 80, and 95 % of it is 76, well above the limit of 20 that
    // holds for steps.
    EXPECT_DOUBLE_EQ(view.get_zoom(), 76.0);
    view.zoom_in();
    // Zooming in from 76 would give 95; the limit brings it down to 20, so this step in actually
    // makes the image smaller.
    EXPECT_EQ(view.get_zoom(), 20.0);
    view.set_zoom_level(0.001);
    EXPECT_EQ(view.get_zoom(), 0.05);
    // 0.05 × 0.8 would be 0.04, so the lower limit holds the zoom where it is.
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
    // The pan is solved from centre = pan + corner × zoom: 500 - 593.75 = -93.75 across and 400 -
    // 475 = -75 down.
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
    // (120.5 - 25) / 1.9 is 50.26 and (77.25 - 20) / 1.9 is 30.13. The fractions are dropped, so
    // the step moves the corner of pixel (50, 30) under the cursor and the image shifts by a
    // fraction of a pixel.
    const QPoint anchor = view.widget_to_img(pos.x(), pos.y());
    EXPECT_EQ(anchor, QPoint(50, 30));

    send_wheel(view, pos, 120);
    EXPECT_DOUBLE_EQ(view.get_zoom(), 1.9 * 1.03);
    QPointF corner = view.img_to_widget(anchor.x(), anchor.y());
    EXPECT_NEAR(corner.x(), pos.x(), 1e-9);
    EXPECT_NEAR(corner.y(), pos.y(), 1e-9);

    // A single step whatever the size, and a delta of 0 zooms out.
    for (int delta : {-720, 0}) {
        // Only the sign of the delta counts: -720, six notches, divides by 1.03 once, just as 0
        // does.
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
    // The drag adds (230, 60) to the fitted pan of (25, 20), which gives (255, 80).
    send_move(view, QPointF(330, 160), Qt::MiddleButton);
    send_mouse(view, QEvent::MouseButtonRelease, QPointF(330, 160), Qt::MiddleButton);
    ASSERT_EQ(view.pan_offset(), QPointF(255, 80));

    QSignalSpy zooms(&view, &ImageViewport::zoom_changed);
    view.set_zoom_level(1.0);
    EXPECT_EQ(view.get_zoom(), 1.0);
    // The dragged offset is dropped and the margins are computed anew: (1000 - 500) / 2 = 250 and
    // (800 - 400) / 2 = 200.
    EXPECT_EQ(view.pan_offset(), QPointF(250, 200));
    EXPECT_EQ(zooms.count(), 1);
}

TEST_F(Viewport, WithoutAnImageZoomAndInputDoNothing)
{
    QSignalSpy zooms(&view, &ImageViewport::zoom_changed);
    // Spy and log are attached before the first call, so a signal from any of the calls below
    // would be caught. The zoom and pan checks at the end cover silent changes.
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
    // The width decides the fit: 1000 / 400 = 2.5 is less than 800 / 300, and 2.5 × 0.95 = 2.375.
    view.set_image(bgr(400, 300));  // zoom 2.375, pan (25, 43.75)
    SignalLog log(view);
    const QPointF margin_top_left(3, 3);
    // This lies at about (409.7, 317.6) in image terms and is clamped to the last pixel, (399,
    // 299). The top left point comes out negative and is clamped to 0.
    const QPointF beyond_bottom_right(998, 798);
    // Half a pixel in from the corner, so rounding in the conversion there and back cannot tip the
    // result into a neighbour.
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
    // Truncation turns -0.6 into 0, so the strip just left of the image still counts as column 0;
    // rounding down would give -1 and no signal.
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
    // The view looks the same with the pointer beyond the image as with no pointer at all,
    // although a position is still stored in the first case.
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
        // Setting the image again refits it, so the second case does not start from the pan left
        // by the first.
        view.set_image(bgr(400, 300));
        QEnterEvent enter(QPointF(100, 100), QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)));
        // The enter event is what sets the cross cursor; without it there would be no cross to
        // return to after the drag.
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
        // The pan follows the last position relative to the press: (160 - 100, 70 - 100) = (60,
        // -30). The stop at (150.5, 130) in between leaves no trace.
        EXPECT_EQ(view.pan_offset(), start + QPointF(60, -30));
        EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
        EXPECT_FALSE(view.mouse_img_pos().has_value());  // not updated while panning
    }
}

TEST_F(Viewport, PanWithoutImageEndsWithArrowCursor)
{
    send_mouse(view, QEvent::MouseButtonPress, QPointF(100, 100), Qt::MiddleButton);
    // Panning starts even on an empty view; what differs is the cursor afterwards, an arrow here
    // and a cross over an image.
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
    // The double click event takes the place of the second press, so point_clicked appears once
    // while both releases are reported.
    send_mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    send_mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    EXPECT_THAT(log.events, ElementsAre("point_clicked(17,9)", "mouse_released(17,9)", "point_double_clicked(17,9)",
                                        "mouse_released(17,9)"));
}

TEST_F(Viewport, ResizeDiscardsZoomAndPanAndRefits)
{
    view.set_image(bgr(500, 400));
    // Leaves the fitted state, at zoom 2.375, so that a resize which kept the user's zoom would be
    // noticed.
    view.zoom_in();
    QSignalSpy zooms(&view, &ImageViewport::zoom_changed);
    view.resize(600, 400);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.get_zoom(), 0.95);
    // The height decides: 400 / 400 × 0.95 = 0.95. The image is then 475 × 380, leaving (600 -
    // 475) / 2 = 62.5 and (400 - 380) / 2 = 10.
    EXPECT_DOUBLE_EQ(view.pan_offset().x(), 62.5);
    EXPECT_DOUBLE_EQ(view.pan_offset().y(), 10.0);
    // Only a lower bound, so the test does not depend on how many times the view refits during one
    // resize.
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
    // Two different spacings and a hidden grid, so a reset or a mix-up of the two directions would
    // show in the checks after clearing.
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

    // The rubber band has its own way out: passing nullopt removes it, since clearing the overlays
    // does not.
    view.set_rubber_band(std::nullopt);
    EXPECT_FALSE(view.rubber_band().has_value());
    EXPECT_EQ(RubberBand{}.pen_color(), QColor(255, 255, 0));
}
