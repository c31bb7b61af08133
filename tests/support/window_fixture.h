#pragma once
// A shown main window with a scripted dialog host, a private temporary
// folder and helpers to make photographs and click into the views.

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <opencv2/core/mat.hpp>

#include "image_viewport.h"
#include "main_window.h"
#include "support/scripted_dialog_host.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace trevanox {
// Tools by name in failure messages.
std::ostream& operator<<(std::ostream& os, ToolKind kind);
}  // namespace trevanox

namespace trevanox::testing {

// A photograph of w × h pixels with some texture, written as PNG/JPEG by extension.
cv::Mat make_photo(int w, int h);
QString write_photo(const QString& path, int w, int h);

// Presses and releases the left button at image pixel (x, y) of a view.
void click_image(ImageViewport* view, int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void press_image(ImageViewport* view, int x, int y);
void move_image(ImageViewport* view, int x, int y, Qt::MouseButtons buttons = Qt::NoButton);
void release_image(ImageViewport* view, int x, int y);
// A double click as the system delivers it: press, release, double click, release.
void double_click_image(ImageViewport* view, int x, int y);
QPoint widget_pos(ImageViewport* view, double x, double y);
// The metre grid spacings (horizontal, vertical) a view holds.
std::pair<double, double> grid(const ImageViewport* view);

// Fill in the modal dialogs the way a user would.
void fill_reference_dialog(QDialog& dialog, double value, double value_v, const QString& mode);
void fill_measurement_dialog(QDialog& dialog, const QString& label);
void fill_export_dialog(QDialog& dialog, const QString& path, int model_scale, bool export_dxf);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a new photograph of the given size in the window.
    QString open_photo(int w = 800, int h = 600, const QString& name = QStringLiteral("house.png"));
    // Opens a photo and rectifies it with the axis-parallel corners
    // (100,100) (500,100) (500,300) (100,300).
    void open_and_rectify(int w = 800, int h = 600);
    // Calibrates isotropically: `length_m` between (x1,y1) and (x2,y2) of the rectified view.
    void calibrate(double length_m, int x1, int y1, int x2, int y2);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QString status() const;

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    ScriptedDialogHost* dialogs = nullptr;  // owned by the window
};

}  // namespace trevanox::testing
