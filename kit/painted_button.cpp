#include "painted_button.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "core/font_faces.h"
#include "pixel_painting.h"

namespace quillary {
namespace {

const QColor kGrey(0x80, 0x80, 0x80);

}  // namespace

PaintedButton::PaintedButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rectangle first, so Qt need not erase the background before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintedButton::setColours(const QColor& text, const QColor& background) {
    if (text == m_text && background == m_background) return;
    m_text = text;
    m_background = background;
    update();
}

void PaintedButton::setCaption(const QString& caption) {
    if (caption == m_caption) return;
    m_caption = caption;
    // A caption that changes during a press cancels that press: the release then finds the button
    // up and emits nothing.
    setDown(false);
    setAccessibleName(caption);
    update();
}

// Button texts take the platform's normal font smoothing: small digits stay legible.
QFont PaintedButton::windowFont() {
    QFont font(faceFor(QStringLiteral("MS Sans Serif")));
    font.setPixelSize(16);
    return font;
}

QFont PaintedButton::sharedButtonFont() {
    QFont font(faceFor(QStringLiteral("MS Sans Serif")));
    font.setPixelSize(8);
    return font;
}

void PaintedButton::paintContent(QPainter& painter, const QRect& content, int x, int y) {
    painter.setClipRect(content);
    // drawText takes the baseline, while y is the top of the text, so the ascent is added.
    painter.drawText(x, y + painter.fontMetrics().ascent(), m_caption);
    painter.setClipping(false);
}

void PaintedButton::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.fillRect(rect(), m_background);
    fillPixelFrame(p, rect(), Qt::black);

    p.setPen(m_text);
    p.setBackground(m_background);
    p.setBackgroundMode(Qt::OpaqueMode);
    QFont font = windowFont();
    QFontMetrics fm(font);
    int textHeight = fm.height();
    int y = 0;
    // The normal font needs more than one spare pixel above and below. With text 16 high, a button
    // 21 high keeps it (19 > 18) and gets y = 2; at 20 the test 18 > 18 fails and the small font
    // is used.
    m_smallFont = !(h - 2 > textHeight + 2);
    if (!m_smallFont) {
        y = ((h - 2) - textHeight) / 2 + 1;
    } else {
        font = sharedButtonFont();
        fm = QFontMetrics(font);
        textHeight = fm.height();
        y = ((h - 2) - textHeight) / 2;
    }
    p.setFont(font);
    const int textWidth = fm.horizontalAdvance(caption());
    // The inner rectangle (1, 1)-(w - 1, h - 1), its right edge 3 pixels further in.
    const QRect content(1, 1, (w - 1 - 3) - 1, (h - 1) - 1);
    paintContent(p, content, kTextX, y);
    p.setBackgroundMode(Qt::TransparentMode);

    if (m_smallFont) fillPixelFrame(p, rect(), Qt::black);
    const bool pressed = isDown();
    const QColor light = pressed ? kGrey : QColor(Qt::white);
    const QColor dark = pressed ? QColor(Qt::white) : kGrey;
    // The later lines win where two meet, so the bottom-left and top-right corners end in the dark
    // colour.
    fillPixelLine(p, QPoint(1, h - 2), QPoint(1, 1), light);
    fillPixelLine(p, QPoint(1, 1), QPoint(w - 2, 1), light);
    fillPixelLine(p, QPoint(w - 2, 1), QPoint(w - 2, h - 2), dark);
    fillPixelLine(p, QPoint(w - 2, h - 2), QPoint(1, h - 2), dark);

    if (hasFocus()) {
        // A caption that nearly fills the button moves the focus frame out to the pixels just
        // inside the edge lines.
        const bool nearlyFull = textWidth + 4 >= w - 2 || textHeight + 2 >= h - 2;
        const int dx = nearlyFull ? 2 : 4;
        const int dy = nearlyFull ? 2 : 3;
        fillDottedFrame(p, QRect(QPoint(dx, dy), QPoint(w - 1 - dx, h - 1 - dy)));
    }
}

void PaintedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_holdsMouse = true;
    setFocus(Qt::MouseFocusReason);
    // Must follow setFocus, because focusInEvent clears the down state.
    setDown(true);
    update();
}

void PaintedButton::mouseMoveEvent(QMouseEvent* event) {
    // Leaving the button lets go of the mouse: coming back does not press it again.
    if (m_holdsMouse && !rect().contains(event->position().toPoint())) {
        m_holdsMouse = false;
        setDown(false);
        update();
    }
}

void PaintedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_holdsMouse = false;
    if (!isDown()) return;
    setDown(false);
    // Painted at once, not queued, so the button looks raised before the slots of clicked run,
    // however long they take.
    repaint();
    emit clicked(false);
}

// The button stays up here, so the release that follows emits no click.
void PaintedButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click gives no second command.
    event->accept();
}

void PaintedButton::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    setDown(false);
    update();
}

void PaintedButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    m_holdsMouse = false;
    setDown(false);
    update();
}

}  // namespace quillary
