/*
 * Draws a record as clipped columns side by side on a painted button. setColumns is the one way
 * the data changes: it shortens the texts, builds the accessible name and asks for a repaint,
 * after which paintContent reads the stored columns.
 */
#include "toc_button.h"

#include <QPainter>
#include <QStringList>

#include "core/ansi_text.h"

namespace quillary {

TocButton::TocButton(QWidget* parent) : PaintedButton(parent) { setColumns({}); }

void TocButton::setColumns(std::vector<TocColumn> columns) {
    for (TocColumn& c : columns) {
        if (c.text.size() > TocColumn::kMaxText) c.text.resize(TocColumn::kMaxText);
    }
    m_columns = std::move(columns);
    setDown(false);
    QStringList texts;
    for (const TocColumn& c : m_columns) {
        if (!c.text.empty()) texts << fromAnsi(c.text);
    }
    setAccessibleName(texts.isEmpty() ? tr("Empty entry") : texts.join(QStringLiteral(", ")));
    update();
}

QString TocButton::caption() const {
    return m_columns.empty() ? QString() : fromAnsi(m_columns.front().text);
}

void TocButton::paintContent(QPainter& painter, const QRect& content, int x, int y) {
    const int contentRight = content.left() + content.width();  // one past the last pixel
    const QPen textPen = painter.pen();
    int left = content.left();
    int textX = x;
    for (const TocColumn& column : m_columns) {
        const int right = std::min(left + column.width, contentRight);
        // A column's own colour is for that column only.
        painter.setPen(column.colour ? QPen(*column.colour) : textPen);
        const QString text = fromAnsi(column.text);
        int drawX = textX;
        if (!column.leftAligned) {
            // Right-aligned text keeps 6 pixels free at the end. It uses the column's cut width,
            // so it moves left when the content ends early.
            drawX = textX + (right - left) - painter.fontMetrics().horizontalAdvance(text) - 6;
        }
        if (right > left) {
            painter.setClipRect(QRect(left, content.top(), right - left, content.height()));
            painter.drawText(drawX, y + 1 + painter.fontMetrics().ascent(), text);
        }
        // With content 0 to 100 and two columns of 60, the second starts at 61 and is cut at 100.
        // A third gets left 101 and right 100, so it is not drawn.
        left = right + 1;
        textX += column.width + 1;
    }
    painter.setClipping(false);
}

}  // namespace quillary
