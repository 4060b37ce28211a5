#pragma once

#include <QString>
#include <optional>

#include "kit/template_dialog.h"

class QLineEdit;

namespace quillary {

class Options;
class Services;

// The start-up question (ENTERPASS_DLG): one masked edit and OK. Closing the window is ignored;
// Escape refuses.
class StartupPasswordDialog : public TemplateDialog {
    Q_OBJECT
public:
    explicit StartupPasswordDialog(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The password change (PASSWORD_DLG): old, new and confirmation, each masked.
class ChangePasswordDialog : public TemplateDialog {
    Q_OBJECT
public:
    ChangePasswordDialog(Services& services, Options& options, QWidget* parent = nullptr);

protected:
    void onCommand(int id) override;

private:
    Services& m_services;
    Options& m_options;
};

// Asks for the password of a directory account (DIRPASS_DLG) when no secret store kept one;
// nothing when cancelled.
std::optional<QString> askDirectoryPassword(Services& services, QWidget* owner, const QString& user,
                                            const QString& server);

// Lets the edit take only printable characters of the code page, at most twelve of them.
void restrictToPasswordCharacters(QLineEdit& edit);

// Asks the start-up password when it is switched on and one is set. True when the program may
// go on: no question was needed, or the text typed matches exactly. A wrong text is told to the
// user; Escape refuses silently.
bool askStartupPassword(Services& services, const Options& options);

// Runs the change dialog over `owner`. An accepted change leaves the new text as the options'
// pending password (true); otherwise none is pending (false).
bool changePassword(Services& services, QWidget* owner, Options& options);

}  // namespace quillary
