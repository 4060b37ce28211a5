#include "password_dialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

#include "core/ansi_text.h"
#include "core/options.h"
#include "kit/character_filter.h"
#include "kit/services.h"
#include "resources/templates/dirpass_dlg_ids.h"
#include "resources/templates/enterpass_dlg_ids.h"
#include "resources/templates/password_dlg_ids.h"

namespace quillary {
namespace {

QLineEdit* passwordEdit(const TemplateDialog& dialog, int id) {
    auto* edit = dialog.control<QLineEdit>(id);
    Q_ASSERT(edit);
    restrictToPasswordCharacters(*edit);
    return edit;
}

std::string textOf(const TemplateDialog& dialog, int id) {
    // The limit is applied again in bytes, since the edit's own maximum counts QString characters
    // before the conversion.
    return toAnsi(dialog.control<QLineEdit>(id)->text()).substr(0, Options::kPasswordMax);
}

}  // namespace

void restrictToPasswordCharacters(QLineEdit& edit) {
    // Printable characters only: every byte a password can hold is then at least 0x20, and no
    // character meets a scramble byte (all below 0x20) to give a zero in the file.
    edit.setValidator(new CharacterFilter(&edit, &CharacterFilter::printable));
    edit.setMaxLength(Options::kPasswordMax);
    edit.setEchoMode(QLineEdit::Password);
}

StartupPasswordDialog::StartupPasswordDialog(QWidget* parent)
    : TemplateDialog(QStringLiteral("ENTERPASS_DLG"), parent) {
    passwordEdit(*this, ids::EnterpassDlg::kPassword)->setFocus();
}

void StartupPasswordDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

bool askStartupPassword(Services& services, const Options& options) {
    if (!options.passwordEnabled() || options.password().empty()) return true;
    StartupPasswordDialog dialog;
    if (!services.runModal(dialog)) return false;
    if (textOf(dialog, ids::EnterpassDlg::kPassword) == options.password()) return true;
    services.show(nullptr, wrongPasswordNotice());
    return false;
}

ChangePasswordDialog::ChangePasswordDialog(Services& services, Options& options, QWidget* parent)
    : TemplateDialog(QStringLiteral("PASSWORD_DLG"), parent),
      m_services(services),
      m_options(options) {
    QLineEdit* old = passwordEdit(*this, ids::PasswordDlg::kOldPassword);
    passwordEdit(*this, ids::PasswordDlg::kNewPassword);
    passwordEdit(*this, ids::PasswordDlg::kConfirmPassword);
    // A first password needs no old one.
    const bool hasPassword = !m_options.password().empty();
    old->setEnabled(hasPassword);
    control(ids::PasswordDlg::kOldLabel)->setEnabled(hasPassword);
    control(hasPassword ? ids::PasswordDlg::kOldPassword : ids::PasswordDlg::kNewPassword)
        ->setFocus();
}

void ChangePasswordDialog::onCommand(int id) {
    if (id != ids::PasswordDlg::kOk) {
        TemplateDialog::onCommand(id);
        return;
    }
    const std::string newText = textOf(*this, ids::PasswordDlg::kNewPassword);
    if (isPasswordChangeAccepted(m_options.password(),
                                 textOf(*this, ids::PasswordDlg::kOldPassword), newText,
                                 textOf(*this, ids::PasswordDlg::kConfirmPassword))) {
        m_options.setPendingPassword(newText);
        accept();
        return;
    }
    m_services.show(this, passwordChangeRefusedNotice());
    m_options.clearPendingPassword();
    for (int edit : {ids::PasswordDlg::kOldPassword, ids::PasswordDlg::kNewPassword,
                     ids::PasswordDlg::kConfirmPassword})
        control<QLineEdit>(edit)->clear();
    control(m_options.password().empty() ? ids::PasswordDlg::kNewPassword
                                         : ids::PasswordDlg::kOldPassword)
        ->setFocus();
}

bool changePassword(Services& services, QWidget* owner, Options& options) {
    options.clearPendingPassword();
    ChangePasswordDialog dialog(services, options, owner);
    if (!services.runModal(dialog)) options.clearPendingPassword();
    return !options.pendingPassword().empty();
}

std::optional<QString> askDirectoryPassword(Services& services, QWidget* owner, const QString& user,
                                            const QString& server) {
    TemplateDialog dialog(QStringLiteral("DIRPASS_DLG"), owner);
    dialog.control<QLabel>(ids::DirpassDlg::kAccount)
        ->setText(TemplateDialog::tr("Password for %1 on %2:").arg(user, server));
    auto* edit = dialog.control<QLineEdit>(ids::DirpassDlg::kPassword);
    // Any Unicode text, not the book's code page.
    edit->setValidator(nullptr);
    edit->setFocus();
    if (!services.runModal(dialog)) return std::nullopt;
    return edit->text();
}

}  // namespace quillary
