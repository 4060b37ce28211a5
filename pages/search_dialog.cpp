#include "search_dialog.h"

#include <QLineEdit>
#include <QRadioButton>

#include "core/ansi_text.h"
#include "kit/services.h"
#include "page_fields.h"
#include "resources/templates/search_dlg_ids.h"

namespace quillary {

SearchDialog::SearchDialog(const std::string& text, QWidget* parent)
    : TemplateDialog(QStringLiteral("SEARCH_DLG"), parent) {
    auto* edit = control<QLineEdit>(ids::SearchDlg::kText);
    edit->setText(fromAnsi(text));
    for (int id :
         {ids::SearchDlg::kAllFields, ids::SearchDlg::kLastName, ids::SearchDlg::kDescription}) {
        auto* radio = control<QRadioButton>(id);
        radio->setChecked(id == ids::SearchDlg::kAllFields);
    }
    edit->setFocus();
}

std::string SearchDialog::typedText() const {
    // Back to code-page bytes, the form in which the state's text is kept and compared.
    return toAnsi(control<QLineEdit>(ids::SearchDlg::kText)->text());
}

int SearchDialog::scope() const {
    if (control<QRadioButton>(ids::SearchDlg::kLastName)->isChecked()) return 2;
    if (control<QRadioButton>(ids::SearchDlg::kDescription)->isChecked()) return 3;
    // All fields is also the answer when no button is checked.
    return 1;
}

void showSearchOutcome(Services& services, QWidget* owner, SearchOutcome outcome) {
    if (const auto notice = searchOutcomeNotice(outcome)) services.show(owner, *notice);
}

SearchOutcome searchFromDialog(
    Services& services, QWidget* owner, const SearchState& state,
    const std::function<SearchOutcome(const std::string& typed, int scope)>& search) {
    SearchDialog dialog(state.text, owner);
    if (!services.runModal(dialog)) return SearchOutcome::NothingSearched;
    const SearchOutcome outcome = search(dialog.typedText(), dialog.scope());
    showSearchOutcome(services, owner, outcome);
    return outcome;
}

}  // namespace quillary
