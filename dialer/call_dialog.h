#pragma once

#include <string>

#include "core/options.h"
#include "kit/template_dialog.h"

namespace quillary {

class ModemDialer;
class Services;

// CALL_DLG: has the modem dial the phone number, then, 2 seconds later, asks the user to pick up
// the receiver and hangs the modem up. The dialog stays open for further calls.
class CallDialog : public TemplateDialog {
    Q_OBJECT
public:
    // The port and the dial method are those of `options` when the dialog is created.
    CallDialog(Services& services, const std::string& phone, const Options& options,
               ModemDialer& dialer, QWidget* parent = nullptr);
    ~CallDialog() override;

    std::string phoneText() const;
    void done(int result) override;

protected:
    void onCommand(int id) override;

private:
    void dial();
    void pickUp();

    Services& m_services;
    ModemDialer& m_dialer;
    int m_comPort;
    DialType m_dialType;
    // Each dial restarts the one timer: only the latest dial's tick counts.
    int m_dialCount = 0;
    bool m_tickPending = false;
};

// Runs the call dialog over `owner` with the phone text, on the program's modem line.
void runCallDialog(Services& services, QWidget* owner, const std::string& phone,
                   const Options& options, ModemDialer& dialer);

}  // namespace quillary
