#include "options_dialog.h"

#include "password_dialogs.h"
#include "kit/services.h"

#include <QAbstractButton>

namespace quillary {

OptionsDialog::OptionsDialog(Options& options, QWidget* parent)
    : TemplateDialog(QStringLiteral("OPTIONS_DLG"), parent), m_options(options) {
    for (int w = 0; w < Options::kWordCount; ++w) {
        button(Options::wordTable()[w].controlId)->setChecked(options.word(w) == 1);
    }
    QAbstractButton* box = button(kPasswordBox);
    QWidget* setPassword = control(kSetPassword);
    setPassword->setEnabled(box->isChecked());
    connect(box, &QAbstractButton::toggled, setPassword, &QWidget::setEnabled);
}

Options::Words OptionsDialog::words() const {
    Options::Words words{};
    for (int w = 0; w < Options::kWordCount; ++w) {
        words[w] = button(Options::wordTable()[w].controlId)->isChecked() ? 1 : 0;
    }
    return words;
}

void OptionsDialog::onCommand(int id) {
    if (id == kSetPassword) {
        changePassword(this, m_options);
        return;
    }
    TemplateDialog::onCommand(id);
}

OptionsDialogOutcome showOptionsDialog(QWidget* owner, Options& options, Book& book) {
    // A password set in an earlier, cancelled run of the dialog must not slip in now.
    options.clearPendingPassword();
    OptionsDialog dialog(options, owner);
    OptionsDialogOutcome outcome;
    if (services().runModal(dialog)) {
        const OptionsChange change = applyOptionWords(options, dialog.words(), book);
        outcome.accepted = true;
        outcome.columnsChanged = change.columnsChanged;
        outcome.refreshNeeded = change.refreshNeeded();
    }
    options.clearPendingPassword();
    return outcome;
}

}  // namespace quillary
