#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quillary::testing {

// A socat pseudo-terminal pair standing in for a modem line: the program opens modemPath() as
// its serial port, the test reads what it sent from the other end.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();

    bool started() const { return m_started; }
    QString modemPath() const { return m_dir.filePath(QStringLiteral("modem")); }
    // The bytes that came through, read until `expected` bytes are there or the line stays quiet.
    QByteArray read(qsizetype expected);
    // Everything the line still brings within a short quiet time.
    QByteArray drain();

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    int m_fd = -1;
    bool m_started = false;
};

// Sets QUILLARY_COMn for the scope of a test.
class ScopedComDevice {
public:
    ScopedComDevice(int port, const QString& device)
        : m_variable("QUILLARY_COM" + QByteArray::number(port)) {
        qputenv(m_variable.constData(), QFile::encodeName(device));
    }
    ~ScopedComDevice() { qunsetenv(m_variable.constData()); }

private:
    QByteArray m_variable;
};

}  // namespace quillary::testing
