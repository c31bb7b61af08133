#pragma once
// A shown viewport of 1000 x 800 pixels and plain images for its tests.

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "image_viewport.h"

namespace trevanox::testing {

inline cv::Mat bgr(int w, int h, cv::Scalar color = cv::Scalar(0, 0, 0))
{
    return cv::Mat(h, w, CV_8UC3, color);
}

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

}  // namespace trevanox::testing
