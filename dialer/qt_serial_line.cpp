#include "qt_serial_line.h"

#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace quillary {

namespace {

// Long enough for a modem command at 1200 baud with the system's buffers full.
constexpr int kWriteTimeoutMs = 3000;
constexpr qint64 kQueueSize = 1024;

QSerialPort::Parity toQt(Parity parity) {
    switch (parity) {
        case Parity::None:
            return QSerialPort::NoParity;
        case Parity::Even:
            return QSerialPort::EvenParity;
        case Parity::Odd:
            return QSerialPort::OddParity;
        case Parity::Mark:
            return QSerialPort::MarkParity;
        case Parity::Space:
            return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(StopBits stopBits) {
    switch (stopBits) {
        case StopBits::One:
            return QSerialPort::OneStop;
        case StopBits::OneAndHalf:
            return QSerialPort::OneAndHalfStop;
        case StopBits::Two:
            return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}

// False when the system refuses this user the device itself.
bool accessible(const QString& device) {
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0 || errno != EACCES;
}

}  // namespace

bool QtSerialLine::open(const QString& device, QString& reason) {
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(device);
    m_port->setReadBufferSize(kQueueSize);
    if (!m_port->open(QIODevice::ReadWrite)) {
        reason = m_port->errorString();
        // Qt reports a refused device and one locked by another program alike.
        if (m_port->error() == QSerialPort::PermissionError) {
            reason = accessible(device)
                         ? QStringLiteral("Device is in use by another program")
                         : reason + QStringLiteral(
                                        " (the user must be a member of the device's "
                                        "group, usually dialout)");
        }
        m_port.reset();
        return false;
    }
    // The system raises DTR on open; asking again matters only for adapters that do not. A
    // pseudo-terminal or a bare USB adapter has no modem lines, and the line still dials.
    if (!m_port->setDataTerminalReady(true)) m_port->clearError();
    return true;
}

bool QtSerialLine::configure(const PortSettings& settings) {
    if (!m_port) return false;
    const bool ok = m_port->setBaudRate(settings.baudRate) &&
                    m_port->setParity(toQt(settings.parity)) &&
                    m_port->setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits)) &&
                    m_port->setStopBits(toQt(settings.stopBits)) &&
                    m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_port->clearError();
    return ok;
}

qint64 QtSerialLine::write(const QByteArray& bytes) {
    if (!m_port) return -1;
    // QSerialPort only queues the bytes; they reach the system once the queue is flushed.
    if (m_port->write(bytes) != bytes.size()) {
        m_port->clear(QSerialPort::Output);
        m_port->clearError();
        return -1;
    }
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(kWriteTimeoutMs)) break;
    }
    const qint64 taken = bytes.size() - m_port->bytesToWrite();
    const bool failed = m_port->error() != QSerialPort::NoError;
    // What was not sent must not go out ahead of a later command.
    if (m_port->bytesToWrite() > 0) m_port->clear(QSerialPort::Output);
    m_port->clearError();
    return failed ? -1 : taken;
}

bool QtSerialLine::close() {
    if (!m_port) return false;
    m_port->clearError();
    m_port->close();
    const bool ok = m_port->error() == QSerialPort::NoError;
    // Whatever the close reported, the device is no longer ours to write to.
    m_port.reset();
    return ok;
}

}  // namespace quillary
