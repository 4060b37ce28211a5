#include "modem_dialer.h"

#include "qt_serial_line.h"

namespace quillary {

ModemDialer::ModemDialer(std::unique_ptr<SerialLine> line) : m_line(std::move(line)) {}

std::optional<Notice> ModemDialer::dial(int comPort, DialType type, std::string_view phone) {
    const std::string command = modemCommand(type, phone);
    // For port 2 the text "COM2:12,n,8,1" parses to 1200 baud, no parity, 8 data bits, 1 stop bit.
    const auto settings = parsePortSettings(portSettingsText(comPort));
    if (m_open) return {};
    if (!settings) return dialErrorNotice();

    const QString device = serialDevice(comPort);
    QString reason;
    if (!m_line->open(device, reason)) return cannotOpenNotice(comPort, device, reason);
    // Set before configuring, so that after a failed configure or write hangUp still closes the
    // port.
    m_open = true;
    m_device = device;
    m_settings = *settings;
    if (!m_line->configure(m_settings)) return dialErrorNotice();
    const QByteArray bytes(command.data(), static_cast<qsizetype>(command.size()));
    // A short count fails as -1 does, since part of a number must not pass as dialled.
    if (m_line->write(bytes) != bytes.size()) return dialErrorNotice();
    return {};
}

std::optional<Notice> ModemDialer::hangUp() {
    if (!m_open) return {};
    // Five bytes are "ATH" plus CR LF; the result is kept so that a failed write still leads to
    // the close.
    const bool sent = m_line->write(QByteArrayLiteral("ATH\r\n")) == 5;
    if (!m_line->close()) return hangupErrorNotice();
    m_open = false;
    m_device.clear();
    if (!sent) return hangupErrorNotice();
    return {};
}

Notice dialErrorNotice() {
    return {QStringLiteral("Dial Error"), QStringLiteral("Error"), MessageIcon::None};
}

Notice hangupErrorNotice() {
    return {QStringLiteral("Hangup Error"), QStringLiteral("Error"), MessageIcon::None};
}

Notice pickupNotice() {
    return {QStringLiteral(
                "Pickup your phone receiver. Click on the OK button after you hear a signal."),
            QStringLiteral("INFO"), MessageIcon::Information};
}

Notice cannotOpenNotice(int comPort, const QString& device, const QString& reason) {
    return {QStringLiteral("Cannot open %1 (%2): %3")
                .arg(QString::fromStdString(portName(comPort)), device, reason),
            QStringLiteral("Error"), MessageIcon::None};
}

}  // namespace quillary
