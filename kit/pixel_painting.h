#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

class QPainter;

namespace quillary {

// Painting in whole pixels of the window. A line of one pixel is filled as a rectangle, so that
// on a screen of twice the density it is two of the screen's pixels wide and lies exactly on
// them, as it covers exactly its pixel at the normal density.

// A horizontal or vertical line, both end pixels included.
void fillPixelLine(QPainter& painter, QPoint from, QPoint to, const QColor& colour);
// The outermost pixels of `rect`.
void fillPixelFrame(QPainter& painter, const QRect& rect, const QColor& colour);
void fillPixel(QPainter& painter, QPoint at, const QColor& colour);
// Focus rectangles on the outermost pixels of `rect`: every second pixel black, counted from the
// top or left end of each side (the corners black), or counted clockwise along the whole outline
// from the top-left corner, starting with a gap.
void fillDottedFrame(QPainter& painter, const QRect& rect);
void fillDashedFrame(QPainter& painter, const QRect& rect);

// The shift that puts an aliased pen of one window pixel on whole window pixels: none at the
// normal density, where the pen covers the pixel right of and below each point, and a part of a
// pixel on a denser screen, where the pen would otherwise straddle two window pixels.
qreal pixelPenShift(const QPainter& painter);

}  // namespace quillary
