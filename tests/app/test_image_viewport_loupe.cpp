// The loupe of a viewport: the pixel under its crosshair, its placement,
// nudging, magnification, the overlays inside it and what a move repaints.

#include "image_viewport.h"
#include "support/pixel_checks.h"

#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

using namespace trevanox;
using trevanox::testing::close_to;

namespace {

// Every pixel a colour of its own: blue = x mod 256, green = y mod 256, red
// carries the high bits (x / 256 in its upper nibble, y / 256 in the lower).
cv::Mat coded_image(int w, int h)
{
    cv::Mat m(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(x % 256, y % 256, (x / 256) * 16 + y / 256);
    return m;
}

QPoint decode(QRgb c)
{
    return QPoint(qBlue(c) + (qRed(c) / 16) * 256, qGreen(c) + (qRed(c) % 16) * 256);
}

void send_move(QWidget& w, QPointF pos)
{
    QMouseEvent ev(QEvent::MouseMove, pos, w.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &ev);
}

void send_button(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                 Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent ev(type, pos, w.mapToGlobal(pos), button, held, mods);
    QApplication::sendEvent(&w, &ev);
}

void send_key(QWidget& w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent ev(type, key, mods);
    QApplication::sendEvent(&w, &ev);
}

void send_wheel(QWidget& w, QPointF pos, QPoint delta, Qt::KeyboardModifiers mods)
{
    QWheelEvent ev(pos, w.mapToGlobal(pos), QPoint(), delta, Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &ev);
}

// A viewport that records the areas it is asked to repaint.
class RecordingViewport : public ImageViewport {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        ImageViewport::paintEvent(event);
    }
};

class Loupe : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(1000, 800);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.set_image(coded_image(600, 400));
        view.set_loupe_enabled(true);
    }

    QImage shot() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The pixel a left click at `pos` reports.
    QPoint clicked_at(QPointF pos)
    {
        QSignalSpy spy(&view, &ImageViewport::point_clicked);
        send_button(view, QEvent::MouseButtonPress, pos, Qt::LeftButton);
        send_button(view, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
        return QPoint(spy.at(0).at(0).toInt(), spy.at(0).at(1).toInt());
    }

    // Shift-drags the image by `by` widget pixels.
    void pan(QPointF by)
    {
        const QPointF from(500, 400);
        send_button(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ShiftModifier);
        send_move(view, from + by);
        send_button(view, QEvent::MouseButtonRelease, from + by, Qt::LeftButton);
    }

    RecordingViewport view;
};

}  // namespace

TEST_F(Loupe, CrosshairShowsThePixelAClickReports)
{
    struct Case {
        const char* name;
        double zoom;  // 0: fitted
        QPointF pan;
        std::vector<QPointF> pointers;
    };
    const std::vector<Case> cases = {
        {"fitted", 0.0, {0, 0}, {{500.3, 400.7}, {72.9, 161.2}, {930.0, 640.5}}},
        {"small", 0.31, {-13.4, 7.8}, {{420.6, 370.2}, {505.5, 395.5}}},
        {"large", 7.3, {123.45, -67.8}, {{211.7, 318.2}, {870.1, 90.9}}},
        // In the dark margin a click reports the nearest border pixel.
        {"margin", 0.5, {0, 0}, {{20.0, 20.0}, {990.0, 790.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.zoom > 0.0)
            view.set_zoom_level(c.zoom);
        else
            view.fit_in_view();
        pan(c.pan);
        for (const QPointF& pointer : c.pointers) {
            SCOPED_TRACE(::testing::Message() << pointer.x() << ", " << pointer.y());
            send_move(view, pointer);
            const auto loupe = view.loupe_layout();
            ASSERT_TRUE(loupe);
            const QPoint clicked = clicked_at(pointer);
            EXPECT_EQ(loupe->pixel, clicked);
            // What is painted inside the crosshair's square is that pixel.
            const QPointF cell_centre = loupe->to_widget(clicked.x() + 0.5, clicked.y() + 0.5);
            EXPECT_EQ(decode(shot().pixel(cell_centre.toPoint())), clicked);
            EXPECT_LT(QLineF(cell_centre, loupe->frame.center()).length(), 1.0);
            // The loupe never covers the spot being clicked.
            EXPECT_FALSE(loupe->bounds().adjusted(-8, -8, 8, 8).contains(pointer));
        }
    }
}

TEST_F(Loupe, SitsBesideThePointerAndFlipsAtTheEdges)
{
    const QSize widget(1000, 800);
    const double gap = loupe_pointer_gap;
    const double side = loupe_frame_side;
    const double tall = side + loupe_caption_height;
    struct Case {
        QPointF pointer;
        QPointF top_left;
    };
    const std::vector<Case> cases = {
        {{100, 100}, {100 + gap, 100 + gap}},                           // below right
        {{900, 100}, {900 - gap - side, 100 + gap}},                    // right edge: to the left
        {{100, 700}, {100 + gap, 700 - gap - tall}},                    // bottom edge: above
        {{990, 790}, {990 - gap - side, 790 - gap - tall}},             // corner: both
    };
    for (const Case& c : cases) {
        const LoupeLayout loupe = compute_loupe_layout(widget, c.pointer, QPoint(5, 5), 8);
        EXPECT_EQ(loupe.frame.topLeft(), c.top_left) << c.pointer.x() << ", " << c.pointer.y();
        EXPECT_EQ(loupe.caption.top(), loupe.frame.bottom());
        EXPECT_TRUE(QRectF(QPointF(0, 0), widget).contains(loupe.bounds()));
    }
}

TEST_F(Loupe, ShownOnlyWhenEnabledAndThePointerIsOver)
{
    EXPECT_FALSE(view.loupe_visible());  // no pointer yet
    send_move(view, {400, 300});
    EXPECT_TRUE(view.loupe_visible());
    view.set_loupe_enabled(false);
    EXPECT_FALSE(view.loupe_visible());
    EXPECT_FALSE(view.handle_loupe_key(QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier)));
    // Nothing of it is painted: the pixel beside the pointer is the image's.
    const QPointF beside(400 + loupe_pointer_gap + 40, 300 + loupe_pointer_gap + 40);
    EXPECT_EQ(decode(shot().pixel(beside.toPoint())), view.widget_to_img(beside.x(), beside.y()));
    view.set_loupe_enabled(true);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.loupe_visible());
}

TEST_F(Loupe, ArrowsNudgeByImagePixelsAndSpaceClicks)
{
    // At 0.25 one image pixel is smaller than a screen pixel; at 5 it is larger.
    for (double zoom : {0.25, 5.0}) {
        SCOPED_TRACE(zoom);
        view.set_zoom_level(zoom);
        send_move(view, view.img_to_widget(300.5, 200.5));
        QSignalSpy moved(&view, &ImageViewport::mouse_moved);
        QSignalSpy clicked(&view, &ImageViewport::point_clicked);
        QSignalSpy released(&view, &ImageViewport::mouse_released);

        send_key(view, QEvent::KeyPress, Qt::Key_Right);
        send_key(view, QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
        send_key(view, QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
        send_key(view, QEvent::KeyPress, Qt::Key_Up);
        ASSERT_EQ(moved.count(), 4);
        const std::vector<QPoint> expected = {{301, 200}, {301, 210}, {291, 210}, {291, 209}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(QPoint(moved.at(i).at(0).toInt(), moved.at(i).at(1).toInt()), expected[i]);
        EXPECT_EQ(view.loupe_layout()->pixel, QPoint(291, 209));
        EXPECT_EQ(view.mouse_img_pos(), QPoint(291, 209));

        // Space is the left button: press clicks, release releases; a held
        // key's repeats do not click again.
        send_key(view, QEvent::KeyPress, Qt::Key_Space);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&view, &repeat);
        send_key(view, QEvent::KeyRelease, Qt::Key_Space);
        ASSERT_EQ(clicked.count(), 1);
        EXPECT_EQ(QPoint(clicked.at(0).at(0).toInt(), clicked.at(0).at(1).toInt()), QPoint(291, 209));
        ASSERT_EQ(released.count(), 1);
        EXPECT_EQ(QPoint(released.at(0).at(0).toInt(), released.at(0).at(1).toInt()), QPoint(291, 209));
    }
    // The pointer stays on the image.
    send_move(view, view.img_to_widget(598.5, 0.5));
    view.nudge_pointer(10, -10);
    EXPECT_EQ(view.loupe_layout()->pixel, QPoint(599, 0));
}

TEST_F(Loupe, AltWheelStepsTheMagnification)
{
    send_move(view, {400, 300});
    QSignalSpy zoom(&view, &ImageViewport::zoom_changed);
    QSignalSpy changed(&view, &ImageViewport::loupe_magnification_changed);
    EXPECT_EQ(view.loupe_magnification(), 8);
    send_wheel(view, {400, 300}, {0, 120}, Qt::AltModifier);
    EXPECT_EQ(view.loupe_magnification(), 12);
    // Some platforms deliver Alt + wheel as a horizontal turn.
    send_wheel(view, {400, 300}, {-120, 0}, Qt::AltModifier);
    send_wheel(view, {400, 300}, {0, -120}, Qt::AltModifier);
    EXPECT_EQ(view.loupe_magnification(), 6);
    for (int i = 0; i < 20; ++i)
        send_wheel(view, {400, 300}, {0, 120}, Qt::AltModifier);
    EXPECT_EQ(view.loupe_magnification(), 32);
    EXPECT_EQ(zoom.count(), 0);
    EXPECT_EQ(changed.count(), 8);  // 12, 8, 6, then 8 … 32
    EXPECT_EQ(view.loupe_layout()->magnification, 32);

    view.set_loupe_magnification(1);
    EXPECT_EQ(view.loupe_magnification(), 2);
    // Without the loupe Alt + wheel zooms the view as any wheel does.
    view.set_loupe_enabled(false);
    send_wheel(view, {400, 300}, {0, 120}, Qt::AltModifier);
    EXPECT_EQ(zoom.count(), 1);
}

TEST_F(Loupe, OverlaysAppearWhereTheyLieOnTheMagnifiedPixels)
{
    view.fit_in_view();
    const QPointF pointer = view.img_to_widget(300.5, 200.5);
    view.set_points({OverlayPoint{303, 198, QColor(255, 0, 0), {}}});
    view.set_lines({OverlayLine{290, 203, 310, 203, QColor(0, 0, 255), 2, {}}});
    send_move(view, pointer);
    const LoupeLayout loupe = *view.loupe_layout();
    const QImage image = shot();
    EXPECT_TRUE(close_to(image.pixel(loupe.to_widget(303, 198).toPoint()), QColor(255, 0, 0)));
    EXPECT_TRUE(close_to(image.pixel(loupe.to_widget(295, 203).toPoint()), QColor(0, 0, 255), 40));
    // Beside them the image shows through.
    EXPECT_EQ(decode(image.pixel(loupe.to_widget(296.5, 205.5).toPoint())), QPoint(296, 205));
}

TEST_F(Loupe, AMoveRepaintsOnlyTheLoupesAndCrosshairsOldAndNewPlaces)
{
    view.fit_in_view();
    send_move(view, {300, 300});
    const QRectF before = view.loupe_layout()->bounds();
    QApplication::processEvents();
    view.painted = QRegion();
    send_move(view, {340, 320});
    const QRectF after = view.loupe_layout()->bounds();
    QApplication::processEvents();
    const QRegion& painted = view.painted;
    EXPECT_TRUE(painted.contains(before.toAlignedRect()));
    EXPECT_TRUE(painted.contains(after.toAlignedRect()));
    // The dashed crosshair runs through the whole view, old and new.
    for (int x : {300, 340})
        EXPECT_TRUE(painted.contains(QRect(x, 0, 1, 800)));
    for (int y : {300, 320})
        EXPECT_TRUE(painted.contains(QRect(0, y, 1000, 1)));
    // The rest of the photograph is left alone.
    EXPECT_FALSE(painted.intersects(QRect(600, 500, 300, 200)));
}

TEST(LoupeRepaint, APartialRepaintPutsThePixelsWhereAFullOneDoes)
{
    ImageViewport view;
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.set_image(coded_image(600, 400));
    for (double zoom : {0.37, 3.3}) {
        SCOPED_TRACE(zoom);
        view.set_zoom_level(zoom);
        const QImage full = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect part(313, 271, 57, 43);
        const QImage partial = view.grab(part).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(partial.size(), part.size());
        EXPECT_EQ(partial, full.copy(part));
    }
}
