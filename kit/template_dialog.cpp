#include "template_dialog.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QShortcut>

namespace quillary {

TemplateDialog::TemplateDialog(const QString& templateName, QWidget* parent,
                               const ControlFactory& factory)
    : TemplateDialog(quillary::dialogTemplate(templateName), parent, factory) {}

TemplateDialog::TemplateDialog(const DialogTemplate& tmpl, QWidget* parent,
                               const ControlFactory& factory)
    : QDialog(parent), m_template(tmpl) {
    setObjectName(tmpl.name);
    setWindowFlags(kDialogFrame);
    m_controls = buildControls(*this, m_template, factory);
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        if (auto* push = qobject_cast<QPushButton*>(it.value())) {
            const int id = it.key();
            connect(push, &QPushButton::clicked, this, [this, id] { onCommand(id); });
            // F1 presses a dialog's Help button, as on the desktop.
            if (plainCaption(push->text()) == QLatin1String("Help")) {
                connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, push,
                        &QAbstractButton::click);
            }
        }
    }
}

void TemplateDialog::onCommand(int id) {
    if (id == kOk) accept();
    if (id == kCancel) reject();
}

QAbstractButton* TemplateDialog::button(int id) const {
    // Null for an id the template lacks and for a control that is no button.
    return qobject_cast<QAbstractButton*>(m_controls.value(id));
}

}  // namespace quillary
