#pragma once

#include <QSerialPort>

#include "serial_line.h"

namespace quillary {

// A serial line on QSerialPort.
class QtSerialLine : public SerialLine {
public:
    bool open(const QString& device, QString& reason) override;
    bool configure(const PortSettings& settings) override;
    qint64 write(const QByteArray& bytes) override;
    bool close() override;

private:
    QSerialPort m_port;
};

}  // namespace quillary
