#include "spine.h"

#include <QPainter>

#include "accessible_role.h"

namespace quillary {

Spine::Spine(QWidget* parent) : QWidget(parent), m_picture(QStringLiteral(":/pictures/spine.png")) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleRole(this, QAccessible::Graphic);
}

void Spine::setDrawingRect(const QRect& rect) {
    if (!m_sourceSize.isValid()) m_sourceSize = size();
    setGeometry(rect);
}

void Spine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize part = (m_sourceSize.isValid() ? m_sourceSize : size()).boundedTo(m_picture.size());
    p.drawPixmap(rect(), m_picture, QRect(QPoint(0, 0), part));
}

}  // namespace quillary
