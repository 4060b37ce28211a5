/*
 * Draws lines, frames and focus outlines as filled rectangles instead of pen strokes. The solid
 * frame is built from fillPixelLine and the two focus frames from fillPixel, so both rest on the
 * painter's fillRect.
 */
#include "pixel_painting.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace quillary {

void fillPixelLine(QPainter& painter, QPoint from, QPoint to, const QColor& colour) {
    // The ends may come in either order: (1, 20) to (1, 1) fills one column of 20 pixels.
    painter.fillRect(QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                           QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y()))),
                     colour);
}

void fillPixelFrame(QPainter& painter, const QRect& rect, const QColor& colour) {
    // An empty QRect has its right edge left of its left edge; fillPixelLine would swap the two
    // and still paint.
    if (rect.width() <= 0 || rect.height() <= 0) return;
    fillPixelLine(painter, rect.topLeft(), rect.topRight(), colour);
    fillPixelLine(painter, rect.bottomLeft(), rect.bottomRight(), colour);
    fillPixelLine(painter, rect.topLeft(), rect.bottomLeft(), colour);
    fillPixelLine(painter, rect.topRight(), rect.bottomRight(), colour);
}

void fillPixel(QPainter& painter, QPoint at, const QColor& colour) {
    painter.fillRect(QRect(at, QSize(1, 1)), colour);
}

void fillDottedFrame(QPainter& painter, const QRect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    for (int x = rect.left(); x <= rect.right(); x += 2) {
        fillPixel(painter, QPoint(x, rect.top()), Qt::black);
        fillPixel(painter, QPoint(x, rect.bottom()), Qt::black);
    }
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        fillPixel(painter, QPoint(rect.left(), y), Qt::black);
        fillPixel(painter, QPoint(rect.right(), y), Qt::black);
    }
}

void fillDashedFrame(QPainter& painter, const QRect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const int across = rect.right() - rect.left();
    const int down = rect.bottom() - rect.top();
    // The distance of each pixel along the outline, clockwise from the top-left corner.
    auto dot = [&](int x, int y, int along) {
        if (along % 2 == 1) fillPixel(painter, QPoint(x, y), Qt::black);
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        dot(x, rect.top(), x - rect.left());
        dot(x, rect.bottom(), across + down + (rect.right() - x));
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        dot(rect.right(), y, across + (y - rect.top()));
        dot(rect.left(), y, 2 * across + down + (rect.bottom() - y));
    }
}

qreal pixelPenShift(const QPainter& painter) {
    // A ratio of 2 gives 0.5 - 0.25 = 0.25. A painter without a device counts as normal density.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    return ratio > 1.0 ? 0.5 - 0.5 / ratio : 0.0;
}

}  // namespace quillary
