#pragma once

#include <QByteArray>
#include <QString>

#include "modem_command.h"

namespace quillary {

// The serial line a modem sits on. Production uses QtSerialLine; tests may stand in their own.
class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Opens the device for reading and writing; on failure `reason` holds the system's reason.
    virtual bool open(const QString& device, QString& reason) = 0;
    virtual bool configure(const PortSettings& settings) = 0;
    // Writes the bytes and waits until the system has taken them: the count taken, or -1.
    virtual qint64 write(const QByteArray& bytes) = 0;
    virtual bool close() = 0;
};

}  // namespace quillary
