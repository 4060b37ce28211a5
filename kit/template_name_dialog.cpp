#include "template_name_dialog.h"

#include <QLineEdit>

#include "core/ansi_text.h"
#include "resources/templates/rpt_save_ids.h"

namespace quillary {

TemplateNameDialog::TemplateNameDialog(QWidget* parent)
    : TemplateDialog(QStringLiteral("RPT_SAVE"), parent) {
    control<QLineEdit>(ids::RptSave::kName)->clear();
    control<QLineEdit>(ids::RptSave::kName)->setFocus();
}

std::string TemplateNameDialog::name() const {
    return toAnsi(control<QLineEdit>(ids::RptSave::kName)->text());
}

std::optional<std::string> askTemplateName(Services& services, QWidget* owner) {
    TemplateNameDialog dialog(owner);
    if (!services.runModal(dialog)) return std::nullopt;

    std::string name = dialog.name();
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace quillary
