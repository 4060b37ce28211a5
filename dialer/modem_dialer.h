#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string_view>

#include "core/notice.h"
#include "core/options.h"
#include "serial_line.h"

namespace quillary {

// The modem line for the program's lifetime: at most one port open, from a dial until its
// hang-up. A dial while a port is still open sends nothing.
class ModemDialer {
public:
    explicit ModemDialer(std::unique_ptr<SerialLine> line);

    // Opens the port of `comPort` (1..4), applies 1200 baud, no parity, 8 data bits, 1 stop bit
    // and sends the dial command for `phone`. The notice to show, if any.
    std::optional<Notice> dial(int comPort, DialType type, std::string_view phone);
    // Sends "ATH" and closes the port, when one is open. The notice to show, if any.
    std::optional<Notice> hangUp();

    bool portOpen() const { return m_open; }
    // The device of the open port.
    const QString& device() const { return m_device; }

private:
    std::unique_ptr<SerialLine> m_line;
    bool m_open = false;
    QString m_device;
    PortSettings m_settings;
};

Notice dialErrorNotice();
Notice hangupErrorNotice();
Notice pickupNotice();
// The port cannot be opened: names the port, its device and the system's reason.
Notice cannotOpenNotice(int comPort, const QString& device, const QString& reason);

}  // namespace quillary
