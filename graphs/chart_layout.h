#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quillary {

// Where the chart viewer puts its buttons and its pane in a client area of `client`, for a
// picture of `picture`: the buttons in the top right corner, the pane at (8, 40), as large as
// the picture and its border when that fits, else filling the area to 4 pixels from the right
// and bottom edges.
struct ChartLayout {
    QPoint load;
    QPoint close;
    QRect pane;
};
ChartLayout layoutChart(QSize client, QSize picture);

// The scroll ranges of a pane whose inside (within its border) is `inside`, with scroll bars of
// `bars` (width of the vertical, height of the horizontal one), showing `picture`. A bar appears
// only when the picture does not fit, and takes its room from the other direction; each range
// lets the last row and column of the picture be scrolled into view, and is 0 when it fits.
QSize chartScrollRanges(QSize inside, QSize bars, QSize picture);

}  // namespace quillary
