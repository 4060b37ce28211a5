/*
 * Paints a push button entirely by itself while QPushButton keeps the input, state and shortcut
 * handling. paintEvent deals with the flat picture button first and returns; otherwise it lays
 * down face, frame and bevel, then one kind of content, then the focus frame, each over the last.
 * The calendar picture takes precedence over an icon, an icon over the caption, and the pie
 * appears when none of them is set. The state is read afresh at each paint, so nothing is cached
 * between calls.
 */
#include "bitmap_button.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "pixel_painting.h"

namespace quillary {

BitmapButton::BitmapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // In a dialog Qt makes push buttons auto-default, and Enter would then press whichever has the
    // focus.
    setAutoDefault(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BitmapButton::setPicture(Picture picture) {
    m_picture = picture;
    update();
}

// All sizes derive from the shorter side of the content. A content of 20 by 16 gives a side of 15
// and a band of 3, which leaves a days area of 11 by 8 with dots at x offsets 1, 3, 6 and 9 and y
// offsets 1, 3 and 6.
void BitmapButton::drawCalendar(QPainter& p, const QRect& content) const {
    // A leaf of a wall calendar: a red band with two rings above a white page of days.
    const int side = std::max(6, std::min(content.width(), content.height()) - 1);
    const QRect leaf(content.center().x() - side / 2, content.center().y() - side / 2, side, side);
    const bool enabled = isEnabled();
    p.fillRect(leaf, Qt::white);
    const int band = std::max(2, side / 4);
    p.fillRect(QRect(leaf.left(), leaf.top(), leaf.width(), band),
               enabled ? QColor(200, 30, 30) : QColor(160, 160, 160));
    const QColor ink = enabled ? QColor(Qt::black) : QColor(128, 128, 128);
    fillPixelFrame(p, leaf, ink);
    // The rings start one pixel above the leaf, so they stick out over its top edge.
    for (int ring : {leaf.left() + side / 4, leaf.right() - side / 4}) {
        fillPixelLine(p, QPoint(ring, leaf.top() - 1), QPoint(ring, leaf.top() + 1), ink);
    }
    const int rows = 3, columns = 4;
    const QRect days = leaf.adjusted(2, band + 2, -2, -2);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Multiplying before dividing spreads the rounding over the grid instead of losing it
            // in every step.
            fillPixel(p,
                      QPoint(days.left() + c * days.width() / columns + 1,
                             days.top() + r * days.height() / rows + 1),
                      ink);
        }
    }
}

void BitmapButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    if (isFlat() && !icon().isNull()) {
        // A flat picture button (the calendar's column headings): only its picture.
        // Drawn from the picture of the screen's density, at its size in window pixels.
        const QPixmap picture = icon().pixmap(iconSize(), devicePixelRatioF());
        const QSize size = picture.deviceIndependentSize().toSize();
        p.drawPixmap(QRect(QPoint(0, 0), size.scaled(r.size(), Qt::KeepAspectRatio))
                         .translated((r.width() - std::min(r.width(), size.width())) / 2,
                                     (r.height() - std::min(r.height(), size.height())) / 2),
                     picture);
        return;
    }
    // A checked button is drawn sunk as well, so a toggle stays down after the mouse is released.
    const bool pressed = isDown() || isChecked();
    const bool enabled = isEnabled();

    // Face: a light grey that brightens towards the top; flatter and darker when sunk.
    QLinearGradient face(0, 0, 0, r.height());
    face.setColorAt(0.0, pressed ? QColor(184, 184, 184) : QColor(246, 246, 246));
    face.setColorAt(1.0, pressed ? QColor(208, 208, 208) : QColor(196, 196, 196));
    // This covers the whole rectangle, as the opaque-paint attribute means Qt doesn't clear the
    // background first.
    p.fillRect(r, face);

    fillPixelFrame(p, r, Qt::black);
    const QRect bevel = r.adjusted(1, 1, -2, -2);
    // Pressing swaps the shading: the top and left edges turn grey and the bottom and right ones
    // pale, so the face seems to sink.
    const QColor light = pressed ? QColor(128, 128, 128) : QColor(Qt::white);
    const QColor dark = pressed ? QColor(224, 224, 224) : QColor(128, 128, 128);
    fillPixelLine(p, bevel.bottomLeft(), bevel.topLeft(), light);
    fillPixelLine(p, bevel.topLeft(), bevel.topRight(), light);
    fillPixelLine(p, bevel.topRight(), bevel.bottomRight(), dark);
    fillPixelLine(p, bevel.bottomRight(), bevel.bottomLeft(), dark);

    // The content moves one pixel down and right while the button is held.
    const QRect content = r.adjusted(3, 2, -3, -2).translated(pressed ? 1 : 0, pressed ? 1 : 0);
    if (m_picture == Picture::Calendar) {
        drawCalendar(p, content);
    } else if (!icon().isNull()) {
        icon().paint(&p, content, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    } else if (text().isEmpty()) {
        // A small pie: the chart viewer's button.
        const int side = std::max(4, std::min(content.width(), content.height()) - 2);
        const QRect pie(content.center().x() - side / 2, content.center().y() - side / 2, side,
                        side);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(enabled ? Qt::black : QColor(128, 128, 128), 1));
        const QColor fills[] = {QColor(200, 40, 40), QColor(40, 120, 200), QColor(240, 200, 40)};
        const int spans[] = {150, 130, 80};
        int start = 90;
        for (int i = 0; i < 3; ++i) {
            p.setBrush(enabled ? fills[i] : QColor(200, 200, 200));
            // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
            // The first slice starts at 90, the top, and runs to 240; the spans 150, 130 and 80
            // add up to 360 and close the circle.
            p.drawPie(pie, start * 16, spans[i] * 16);
            start += spans[i];
        }
        // Smoothing is switched off again so that the focus frame below keeps sharp pixels.
        p.setRenderHint(QPainter::Antialiasing, false);
    } else {
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        p.setFont(font());
        if (!enabled) {
            // The etched look is a white copy one pixel down and right, with the grey text drawn
            // over it; the white has to come first.
            p.setPen(Qt::white);
            p.drawText(content.translated(1, 1), flags, text());
            p.setPen(QColor(128, 128, 128));
        } else {
            p.setPen(Qt::black);
        }
        p.drawText(content, flags, text());
    }

    // Measured from the button and not from the content, so the frame stays put while the button
    // is pressed.
    if (hasFocus()) fillDashedFrame(p, r.adjusted(3, 3, -3, -3));
}

}  // namespace quillary
