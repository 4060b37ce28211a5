#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>

namespace quillary::testing {

// This program runs on a screen of twice the density (dense_screen.json): grabs are in screen
// pixels, two to a window pixel each way.
inline constexpr int kRatio = 2;

// The colour of the screen pixel at (x, y).
inline QColor screenPixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// The four screen pixels of the window pixel at `at`, which must all have that colour: a sharp
// drawing fills whole window pixels and blends nothing into them.
inline ::testing::AssertionResult fillsWindowPixel(const QImage& image, QPoint at,
                                                   const QColor& colour) {
    for (int dy = 0; dy < kRatio; ++dy) {
        for (int dx = 0; dx < kRatio; ++dx) {
            const QColor found = image.pixelColor(at.x() * kRatio + dx, at.y() * kRatio + dy);
            if (found != colour) {
                return ::testing::AssertionFailure()
                       << "window pixel (" << at.x() << ", " << at.y() << ") has "
                       << found.name().toStdString() << " at screen pixel (" << at.x() * kRatio + dx
                       << ", " << at.y() * kRatio + dy << "), not " << colour.name().toStdString();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace quillary::testing
