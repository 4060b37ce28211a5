#include "template_dialog.h"

#include <QAbstractButton>
#include <QPushButton>

namespace quillary {

TemplateDialog::TemplateDialog(const QString& templateName, QWidget* parent,
                               const ControlFactory& factory)
    : QDialog(parent), m_template(quillary::dialogTemplate(templateName)) {
    setObjectName(templateName);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_controls = buildControls(*this, m_template, factory);
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        if (auto* push = qobject_cast<QPushButton*>(it.value())) {
            const int id = it.key();
            connect(push, &QPushButton::clicked, this, [this, id] { onCommand(id); });
        }
    }
}

void TemplateDialog::onCommand(int id) {
    if (id == kOk) accept();
    if (id == kCancel) reject();
}

QAbstractButton* TemplateDialog::button(int id) const {
    return qobject_cast<QAbstractButton*>(m_controls.value(id));
}

}  // namespace quillary
