#include "template_name_dialog.h"

#include "core/ansi_text.h"

#include <QLineEdit>

namespace quillary {

TemplateNameDialog::TemplateNameDialog(QWidget* parent)
    : TemplateDialog(QStringLiteral("RPT_SAVE"), parent) {
    control<QLineEdit>(kName)->clear();
    control<QLineEdit>(kName)->setFocus();
}

std::string TemplateNameDialog::name() const { return toAnsi(control<QLineEdit>(kName)->text()); }

std::optional<std::string> askTemplateName(QWidget* owner) {
    TemplateNameDialog dialog(owner);
    if (!services().runModal(dialog)) return std::nullopt;
    // The text is read while the dialog, and with it the edit field, still exists.
    std::string name = dialog.name();
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace quillary
