/*
 * Gives tests an assertion that judges a painted pixel by its largest difference in red, green or
 * blue and leaves alpha out.
 */
#pragma once
// Comparing painted pixels: antialiased edges are equal within a few levels per channel.

#include <QColor>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace trevanox::testing {

inline ::testing::AssertionResult close_to(QRgb actual, QColor expected, int tolerance = 8)
{
    // With the default tolerance, 100 against 108 in one channel passes and 100 against 109 fails.
    const int d = std::max({std::abs(qRed(actual) - expected.red()), std::abs(qGreen(actual) - expected.green()),
                            std::abs(qBlue(actual) - expected.blue())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rgb(" << qRed(actual) << "," << qGreen(actual) << "," << qBlue(actual)
                                         << ") is not rgb(" << expected.red() << "," << expected.green() << ","
                                         << expected.blue() << ")";
}

}  // namespace trevanox::testing
