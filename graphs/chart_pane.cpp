/*
 * Paints one picture, shifted by the scroll bars' values, and keeps the bars' ranges in step with
 * it. The ranges depend on both the picture and the pane's size, so setPicture and resizeEvent
 * each end in updateRanges. Painting only reads the bars and the picture, so a scroll needs no
 * other bookkeeping.
 */
#include "chart_pane.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "chart_layout.h"

namespace quillary {

ChartPane::ChartPane(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Window);
    setAccessibleName(QStringLiteral("Chart"));
    // A blank white picture gives painting and layout a real size before any file is loaded.
    m_picture = QImage(500, 400, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    updateRanges();
}

void ChartPane::setPicture(QImage picture) {
    // Painted often while scrolling: kept in a format the screen draws without converting. The
    // copy stays within QImage's allocation limit, which is reckoned at 32 bits a pixel whatever
    // the picture's depth.
    if (picture.format() != QImage::Format_RGB32 &&
        picture.format() != QImage::Format_ARGB32_Premultiplied) {
        picture = picture.convertToFormat(
            picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    }
    m_picture = std::move(picture);
    updateRanges();
    viewport()->update();
}

void ChartPane::scrollToOrigin() {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void ChartPane::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // Scrolling right by 30 draws the picture at x = -30, so its column 30 lands on the viewport's
    // left edge.
    painter.drawImage(QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value()),
                      m_picture);
}

void ChartPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

void ChartPane::updateRanges() {
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // maximumViewportSize is the room without scroll bars, as chartScrollRanges expects; the
    // viewport's current size may already have lost the bars' room, which would then be taken off
    // twice.
    const QSize ranges =
        chartScrollRanges(maximumViewportSize(),
                          QSize(v->sizeHint().width(), h->sizeHint().height()), m_picture.size());
    h->setRange(0, ranges.width());
    // The picture less its range is the part in view: 600 wide with a range of 100 pages by 500.
    h->setPageStep(std::max(1, m_picture.width() - ranges.width()));
    v->setRange(0, ranges.height());
    v->setPageStep(std::max(1, m_picture.height() - ranges.height()));
}

}  // namespace quillary
