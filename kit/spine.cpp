/*
 * Shows a picture in a widget that lets mouse events through; setDrawingRect fixes which part is
 * used, and paintEvent stretches it to the current size.
 */
#include "spine.h"

#include <QPainter>

#include "accessible_role.h"
#include "picture.h"

namespace quillary {

namespace {

const QString kPicture = QStringLiteral(":/pictures/spine.png");

}  // namespace

Spine::Spine(QWidget* parent) : QWidget(parent), m_picture(loadPicture(kPicture, 1.0)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleRole(this, QAccessible::Graphic);
}

void Spine::setDrawingRect(const QRect& rect) {
    // Taken once, before the geometry changes, so a second call does not mistake the stretched
    // size for the laid-out one.
    if (!m_sourceSize.isValid()) m_sourceSize = size();
    setGeometry(rect);
}

void Spine::paintEvent(QPaintEvent*) {
    // The picture drawn for the screen's density, chosen again when the window moves to another.
    const qreal ratio = devicePixelRatioF();
    if (!qFuzzyCompare(m_picture.devicePixelRatio(), ratio > 1.0 ? 2.0 : 1.0)) {
        m_picture = loadPicture(kPicture, ratio);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal scale = m_picture.devicePixelRatio();
    const QSize logical = (QSizeF(m_picture.size()) / scale).toSize();
    const QSize part = (m_sourceSize.isValid() ? m_sourceSize : size()).boundedTo(logical);
    // The source rectangle counts the pixmap's own pixels: at ratio 2 a 20 x 300 part reads 40 x
    // 600.
    p.drawPixmap(QRectF(rect()), m_picture, QRectF(QPointF(0, 0), QSizeF(part) * scale));
}

}  // namespace quillary
