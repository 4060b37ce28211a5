/*
 * Works out the chart window's geometry from sizes alone, touching no widget and keeping no state.
 * layoutChart places the buttons and sizes the pane; chartScrollRanges then tells how far a
 * picture overhangs the room inside such a pane.
 */
#include "chart_layout.h"

#include <algorithm>

namespace quillary {
namespace {

constexpr int kButtonsTop = 5;
constexpr int kLoadFromRight = 130;
constexpr int kCloseFromRight = 65;
constexpr QPoint kPaneAt{8, 40};
constexpr int kRightMargin = 12;   // the pane's left 8 and 4 to spare
constexpr int kBottomMargin = 44;  // the pane's top 40 and 4 to spare
constexpr int kBorder = 2;         // one pixel each side

}  // namespace

ChartLayout layoutChart(QSize client, QSize picture) {
    ChartLayout layout;
    const int right = client.width();
    const int bottom = client.height();
    layout.load = QPoint(right - kLoadFromRight, kButtonsTop);
    layout.close = QPoint(right - kCloseFromRight, kButtonsTop);
    const int availableWidth = right - kRightMargin;
    const int availableHeight = bottom - kBottomMargin;
    // In a client 540 wide, 528 is available: a picture of 500 gets a pane of 502, one of 600 gets
    // 528.
    const int width =
        picture.width() + kBorder < availableWidth ? picture.width() + kBorder : availableWidth;
    const int height =
        picture.height() + kBorder < availableHeight ? picture.height() + kBorder : availableHeight;
    // A window smaller than the margins would give negative sizes; they become 0.
    layout.pane = QRect(kPaneAt, QSize(std::max(0, width), std::max(0, height)));
    return layout;
}

QSize chartScrollRanges(QSize inside, QSize bars, QSize picture) {
    bool wide = picture.width() > inside.width();
    bool tall = picture.height() > inside.height();
    // One bar can make the other necessary.
    if (wide && !tall) tall = picture.height() > inside.height() - bars.height();
    // With 100x100 inside, bars of 10 and a 105x95 picture, the horizontal bar leaves a height of
    // 90, so the vertical one is needed too; the ranges are 15 and 5.
    if (tall && !wide) wide = picture.width() > inside.width() - bars.width();
    const int width = inside.width() - (tall ? bars.width() : 0);
    const int height = inside.height() - (wide ? bars.height() : 0);
    return QSize(std::max(0, picture.width() - width), std::max(0, picture.height() - height));
}

}  // namespace quillary
