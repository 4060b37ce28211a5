#pragma once

#include <QSerialPort>
#include <memory>

#include "serial_line.h"

namespace quillary {

// A serial line on QSerialPort. The port object lives only from open to close, so that none
// outlives the application object in a line kept for the program's lifetime.
class QtSerialLine : public SerialLine {
public:
    bool open(const QString& device, QString& reason) override;
    bool configure(const PortSettings& settings) override;
    qint64 write(const QByteArray& bytes) override;
    bool close() override;

private:
    std::unique_ptr<QSerialPort> m_port;
};

}  // namespace quillary
