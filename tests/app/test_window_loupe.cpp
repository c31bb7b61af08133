// The loupe in the window: the modes that offer it, its switch remembered in
// the settings, and keyboard placing through the window.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>

#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;

namespace {

class WindowLoupe : public WindowTest {
protected:
    void SetUp() override
    {
        // The window reads these settings when it is built, so they are removed before the base
        // fixture sets up. A value left by an earlier run would otherwise change the starting
        // state.
        forget_loupe_settings();
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        // The settings are removed only after the base fixture has finished, so that nothing it
        // stores while closing down stays behind.
        WindowTest::TearDown();
        forget_loupe_settings();
    }
    static void forget_loupe_settings()
    {
        QSettings settings(QStringLiteral("Velmuntor"), QStringLiteral("Trevanox"));
        settings.remove(QStringLiteral("loupe"));
        settings.remove(QStringLiteral("loupe_magnification"));
    }
};

void hover(ImageViewport* view, QPointF pos)
{
    // Sent straight to the view and handled before sendEvent() returns, so the result can be
    // checked at once. No button is held, which makes it a hover and not a drag.
    QMouseEvent ev(QEvent::MouseMove, pos, view->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &ev);
}

}  // namespace

TEST_F(WindowLoupe, OfferedExactlyInTheModesThatPlacePoints)
{
    open_and_rectify();
    struct Case {
        ToolKind mode;
        bool source;
        bool rectified;
    };
    // No mode offers the loupe in both views. The modes that work on the photograph have it in the
    // source view, those that work on the rectified image have it there, and idle has it in
    // neither.
    const std::vector<Case> cases = {
        {ToolKind::Idle, false, false},
        {ToolKind::Corners, true, false},
        {ToolKind::AdjustCorners, true, false},
        {ToolKind::Crop, false, true},
        {ToolKind::Calibrate, false, true},
        {ToolKind::CalibrateVertical, false, true},
        {ToolKind::Measure, false, true},
        {ToolKind::Select, false, true},
        {ToolKind::Line, false, true},
        {ToolKind::Rectangle, false, true},
        {ToolKind::Polygon, false, true},
        {ToolKind::Circle, false, true},
        {ToolKind::Arc, false, true},
        {ToolKind::Shape, false, true},
        {ToolKind::AdjustReference, false, true},
        {ToolKind::LensLines, true, false},
    };
    window->escape();  // releases the select tool, which idle would otherwise give back
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        window->set_tool(c.mode);
        EXPECT_EQ(window->source_viewport->loupe_enabled(), c.source);
        EXPECT_EQ(window->rectified_viewport->loupe_enabled(), c.rectified);
        // The pointer is over the rectified view in each round, so whether the loupe shows there
        // depends on the mode alone.
        hover(window->rectified_viewport, {200, 200});
        EXPECT_EQ(window->rectified_viewport->loupe_visible(), c.rectified);
    }
}

TEST_F(WindowLoupe, SwitchAndMagnificationAreRemembered)
{
    open_photo();
    EXPECT_EQ(window->act_loupe->text(), QStringLiteral("&Lupe"));
    EXPECT_EQ(window->act_loupe->shortcut(), QKeySequence(Qt::Key_F2));
    // With the settings removed in SetUp() the loupe starts switched on, so the trigger below
    // switches it off.
    ASSERT_TRUE(window->act_loupe->isChecked());
    EXPECT_TRUE(window->source_viewport->loupe_enabled());

    window->act_loupe->trigger();
    EXPECT_FALSE(window->source_viewport->loupe_enabled());
    // A magnification set in one view holds for both.
    window->rectified_viewport->set_loupe_magnification(16);
    EXPECT_EQ(window->source_viewport->loupe_magnification(), 16);

    // The old window is destroyed before the new one is built, so the new one can know the switch
    // and the magnification only from the settings.
    window.reset();
    window = std::make_unique<MainWindow>();
    EXPECT_FALSE(window->act_loupe->isChecked());
    EXPECT_EQ(window->source_viewport->loupe_magnification(), 16);
    EXPECT_EQ(window->rectified_viewport->loupe_magnification(), 16);
}

TEST_F(WindowLoupe, ArrowsAndSpacePlaceACornerOnTheExactPixel)
{
    open_photo(800, 600);
    ImageViewport* view = window->source_viewport;
    // A text field with the focus keeps its keys.
    auto* field = new QLineEdit(window.get());
    field->show();
    field->setFocus();
    // The middle of pixel (120, 80), from which the later key steps are counted.
    hover(view, view->img_to_widget(120.5, 80.5));
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_TRUE(window->tool().pending_points().empty());
    delete field;

    // Whatever else has the keyboard, the keys reach the loupe under the pointer.
    window->rectified_viewport->setFocus();
    // Right moves by one pixel and Shift+Down by ten, so Space places the point at (120 + 1, 80 +
    // 10) = (121, 90). The keys sent to the text field must not have moved it before.
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Space);
    ASSERT_EQ(window->tool().pending_points().size(), 1u);
    EXPECT_EQ(double(window->tool().pending_points()[0].x), 121.0);
    EXPECT_EQ(double(window->tool().pending_points()[0].y), 90.0);

    // Without the loupe the keys do nothing here.
    window->act_loupe->trigger();
    // The loupe is switched off, so Space must not add a second point.
    key(Qt::Key_Space);
    EXPECT_EQ(window->tool().pending_points().size(), 1u);
}
