#pragma once

#include <QByteArray>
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

}  // namespace quillary::testing
