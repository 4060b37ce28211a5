#include "help_box.h"

#include "services.h"
#include "shaded_panel.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPalette>

namespace quillary {

const QColor HelpBox::kBackground(0, 255, 255);
const QColor HelpBox::kShadowColour(128, 128, 128);

namespace {

QWidget* makeShadow() {
    auto* w = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                       Qt::WindowTransparentForInput);
    w->setObjectName(QStringLiteral("HelpBoxShadow"));
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, HelpBox::kShadowColour);
    w->setPalette(p);
    w->setEnabled(false);
    return w;
}

}  // namespace

HelpBox::HelpBox(const QString& templateName, QWidget* parent) : TemplateDialog(templateName, parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBackground);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    for (ShadedPanel* panel : findChildren<ShadedPanel*>()) panel->setFillColour(kBackground);
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setAutoFillBackground(false);
        label->setWordWrap(true);
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(lp);
    }
    m_bottom = makeShadow();
    m_right = makeShadow();
}

HelpBox::~HelpBox() {
    delete m_bottom;
    delete m_right;
}

void HelpBox::placeShadows() {
    if (!m_bottom || !m_right) return;
    const QRect box = frameGeometry();
    // Bottom: from 10 pixels right of the left edge to 10 beyond the right edge.
    m_bottom->setGeometry(box.left() + kShadow, box.bottom() + 1, box.width(), kShadow);
    // Right: from 10 pixels below the top edge to 10 below the bottom edge.
    m_right->setGeometry(box.right() + 1, box.top() + kShadow, kShadow, box.height());
}

void HelpBox::showEvent(QShowEvent* event) {
    TemplateDialog::showEvent(event);
    placeShadows();
    m_bottom->show();
    m_right->show();
}

void HelpBox::hideEvent(QHideEvent* event) {
    if (m_bottom) m_bottom->hide();
    if (m_right) m_right->hide();
    TemplateDialog::hideEvent(event);
}

void HelpBox::moveEvent(QMoveEvent* event) {
    TemplateDialog::moveEvent(event);
    placeShadows();
}

bool HelpBox::event(QEvent* event) {
    // Coming back to the application raises the shadows with the box again.
    if (event->type() == QEvent::WindowActivate && isVisible()) {
        placeShadows();
        m_bottom->raise();
        m_right->raise();
    }
    return TemplateDialog::event(event);
}

void showHelpBox(QWidget* owner, const QString& templateName) {
    if (!findDialogTemplate(templateName)) return;
    HelpBox box(templateName, owner);
    services().runModal(box);
}

}  // namespace quillary
