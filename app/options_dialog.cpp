#include "options_dialog.h"

#include <QAbstractButton>
#include <array>

#include "document/book_document.h"
#include "kit//services.h"
#include "password_dialogs.h"
#include "resources/templates/options_dlg_ids.h"

namespace quillary {
namespace {

// The radio button or check box that shows each option word, in word order.
constexpr std::array<int, Options::kWordCount> kWordControls = {
    ids::OptionsDlg::kSortFirstName,
    ids::OptionsDlg::kSortLastName,
    ids::OptionsDlg::kSortDate,
    ids::OptionsDlg::kSortDivision,
    ids::OptionsDlg::kSortDepartment,
    ids::OptionsDlg::kSortPosition,
    ids::OptionsDlg::kSortPhone,
    ids::OptionsDlg::kDateDDMMYY,
    ids::OptionsDlg::kDateMMDDYY,
    ids::OptionsDlg::kDateYYMMDD,
    ids::OptionsDlg::kPassword,
    ids::OptionsDlg::kThirdDivision,
    ids::OptionsDlg::kThirdDepartment,
    ids::OptionsDlg::kThirdPosition,
    ids::OptionsDlg::kThirdEMail,
    ids::OptionsDlg::kFourthDate,
    ids::OptionsDlg::kFourthPhone,
    ids::OptionsDlg::kFourthFax,
    ids::OptionsDlg::kCom1,
    ids::OptionsDlg::kCom2,
    ids::OptionsDlg::kCom3,
    ids::OptionsDlg::kCom4,
    ids::OptionsDlg::kTone,
    ids::OptionsDlg::kPulse,
};

}  // namespace

OptionsDialog::OptionsDialog(Services& services, Options& options, QWidget* parent)
    : TemplateDialog(QStringLiteral("OPTIONS_DLG"), parent),
      m_services(services),
      m_options(options) {
    for (int w = 0; w < Options::kWordCount; ++w) {
        button(kWordControls[static_cast<size_t>(w)])->setChecked(options.word(w) == 1);
    }
    QAbstractButton* box = button(ids::OptionsDlg::kPassword);
    QWidget* setPassword = control(ids::OptionsDlg::kSetPassword);
    setPassword->setEnabled(box->isChecked());
    connect(box, &QAbstractButton::toggled, setPassword, &QWidget::setEnabled);
}

Options::Words OptionsDialog::words() const {
    Options::Words words{};
    for (int w = 0; w < Options::kWordCount; ++w) {
        words[w] = button(kWordControls[static_cast<size_t>(w)])->isChecked() ? 1 : 0;
    }
    return words;
}

void OptionsDialog::onCommand(int id) {
    if (id == ids::OptionsDlg::kSetPassword) {
        changePassword(m_services, this, m_options);
        return;
    }
    TemplateDialog::onCommand(id);
}

OptionsDialogOutcome showOptionsDialog(Services& services, QWidget* owner, Options& options,
                                       BookDocument& document) {
    // A password set in an earlier, cancelled run of the dialog must not slip in now.
    options.clearPendingPassword();
    OptionsDialog dialog(services, options, owner);
    OptionsDialogOutcome outcome;
    if (services.runModal(dialog)) {
        const OptionsChange change = applyOptionWords(options, dialog.words());
        if (change.sortChanged) {
            document.apply(edits::Resort{sortKeyRangeForChoice(options.sortChoice())});
        }
        outcome.accepted = true;
        outcome.columnsChanged = change.columnsChanged;
        outcome.refreshNeeded = change.refreshNeeded();
    }
    options.clearPendingPassword();
    return outcome;
}

}  // namespace quillary
