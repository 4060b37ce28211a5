#include "search_dialog.h"

#include "page_fields.h"
#include "kit/services.h"
#include "core/ansi_text.h"

#include <QLineEdit>
#include <QRadioButton>

namespace quillary {

SearchDialog::SearchDialog(const std::string& text, QWidget* parent)
    : TemplateDialog(QStringLiteral("SEARCH_DLG"), parent) {
    auto* edit = control<QLineEdit>(kText);
    edit->setText(fromAnsi(text));
    for (int id : {kAllFields, kLastName, kDescription}) {
        auto* radio = control<QRadioButton>(id);
        radio->setChecked(id == kAllFields);
    }
    edit->setFocus();
}

std::string SearchDialog::typedText() const { return toAnsi(control<QLineEdit>(kText)->text()); }

int SearchDialog::scope() const {
    if (control<QRadioButton>(kLastName)->isChecked()) return 2;
    if (control<QRadioButton>(kDescription)->isChecked()) return 3;
    return 1;
}

bool runSearchDialog(QWidget* owner, const std::string& current, std::string& typed, int& scope) {
    SearchDialog dialog(current, owner);
    if (!services().runModal(dialog)) return false;
    typed = dialog.typedText();
    scope = dialog.scope();
    return true;
}

}  // namespace quillary
