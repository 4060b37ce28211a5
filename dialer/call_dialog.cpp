#include "call_dialog.h"

#include <QLineEdit>
#include <QPointer>

#include "core/ansi_text.h"
#include "kit/services.h"
#include "modem_dialer.h"
#include "resources/templates/call_dlg_ids.h"

namespace quillary {

namespace {
constexpr int kPickupDelayMs = 2000;
}

CallDialog::CallDialog(Services& services, const std::string& phone, const Options& options,
                       ModemDialer& dialer, QWidget* parent)
    : TemplateDialog(QStringLiteral("CALL_DLG"), parent),
      m_services(services),
      m_dialer(dialer),
      m_comPort(options.comPort()),
      m_dialType(options.dialType()) {
    auto* edit = control<QLineEdit>(ids::CallDlg::kPhone);
    edit->setText(fromAnsi(phone));
    edit->setFocus();
}

std::string CallDialog::phoneText() const {
    return toAnsi(control<QLineEdit>(ids::CallDlg::kPhone)->text());
}

void CallDialog::onCommand(int id) {
    if (id == ids::CallDlg::kDial) {
        dial();
        return;
    }
    TemplateDialog::onCommand(id);
}

void CallDialog::dial() {
    if (const auto notice = m_dialer.dial(m_comPort, m_dialType, phoneText())) {
        m_services.show(this, *notice);
    }
    // The prompt comes 2 seconds after Dial whatever happened on the line.
    const int dialNumber = ++m_dialCount;
    m_tickPending = true;
    m_services.singleShot(this, kPickupDelayMs, [this, dialNumber] {
        if (dialNumber == m_dialCount && m_tickPending) pickUp();
    });
}

void CallDialog::pickUp() {
    m_tickPending = false;
    m_services.show(this, pickupNotice());
    if (const auto notice = m_dialer.hangUp()) m_services.show(this, *notice);
}

CallDialog::~CallDialog() {
    // Deleted before the prompt (its owner went): the modem is hung up all the same, silently.
    if (m_tickPending) m_dialer.hangUp();
}

void CallDialog::done(int result) {
    // Closed before the prompt: the modem must not stay off-hook, holding the port.
    if (m_tickPending) {
        m_tickPending = false;
        if (const auto notice = m_dialer.hangUp()) m_services.show(this, *notice);
    }
    TemplateDialog::done(result);
}

void runCallDialog(Services& services, QWidget* owner, const std::string& phone,
                   const Options& options, ModemDialer& dialer) {
    // On the heap: the owner may be deleted while the dialog is open (the program closing with
    // the dialog up), and it then deletes the dialog with its other children.
    QPointer<CallDialog> dialog = new CallDialog(services, phone, options, dialer, owner);
    services.runModal(*dialog);

    delete dialog.data();
}

}  // namespace quillary
