#include "shaded_panel.h"

#include <QPainter>

#include "pixel_painting.h"

namespace quillary {

ShadedPanel::ShadedPanel(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Panels lie under the controls placed on them; they are drawn first and take no input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    lower();
}

void ShadedPanel::setFillColour(const QColor& colour) {
    if (colour == m_fill) return;
    m_fill = colour;
    update();
}

void ShadedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_fill);
    int top = 0;
    if (!m_title.isEmpty()) top = fontMetrics().height() / 2;
    const QRect frame = r.adjusted(0, top, -1, -1);
    // Recessed edge: dark above and left, light below and right.
    const QColor dark(128, 128, 128);
    fillPixelLine(p, frame.topLeft(), frame.topRight(), dark);
    fillPixelLine(p, frame.topLeft(), frame.bottomLeft(), dark);
    fillPixelLine(p, frame.bottomLeft(), frame.bottomRight(), Qt::white);
    fillPixelLine(p, frame.topRight(), frame.bottomRight(), Qt::white);
    if (!m_title.isEmpty()) {
        const int textWidth = fontMetrics().horizontalAdvance(m_title);
        const QRect textRect(6, 0, textWidth + 4, fontMetrics().height());
        p.fillRect(textRect, m_fill);
        p.setPen(Qt::black);
        p.drawText(textRect, Qt::AlignCenter, m_title);
    }
}

}  // namespace quillary
