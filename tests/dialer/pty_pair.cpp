/*
 * Runs socat to join two pseudo-terminals and reads from one what the program writes to the other.
 * The constructor starts the process, waits for both links and opens the peer end; read and drain
 * poll that descriptor, which stays -1 when the start fails, so started() has to be checked first.
 */
#include "dialer/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QFileInfo>
#include <QThread>

namespace quillary::testing {

namespace {
// Safety limits for a line that never brings the bytes; a passing test does not wait for them.
constexpr int kStartTries = 100;
constexpr int kReadTimeoutMs = 3000;
constexpr int kQuietMs = 200;
}  // namespace

PtyPair::PtyPair() {
    const QString peer = m_dir.filePath(QStringLiteral("peer"));
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=%1").arg(modemPath()),
                   QStringLiteral("pty,raw,echo=0,link=%1").arg(peer)});
    if (!m_socat.waitForStarted()) return;
    // The links may appear only some time after the process has started, so wait up to 100 times
    // 20 ms, about 2 seconds. If the peer never appears, the open below fails and m_started is
    // false.
    for (int i = 0; i < kStartTries; ++i) {
        if (QFileInfo::exists(modemPath()) && QFileInfo::exists(peer)) break;
        QThread::msleep(20);
    }
    m_fd = ::open(QFile::encodeName(peer).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    m_started = m_fd >= 0;
}

PtyPair::~PtyPair() {
    if (m_fd >= 0) ::close(m_fd);
    m_socat.terminate();
    m_socat.waitForFinished();
}

QByteArray PtyPair::read(qsizetype expected) {
    QByteArray bytes;
    while (bytes.size() < expected) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, kReadTimeoutMs) <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    // Draining catches bytes beyond the expected count, so a caller comparing the result also
    // notices surplus output.
    return bytes + drain();
}

QByteArray PtyPair::drain() {
    QByteArray bytes;
    while (true) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, kQuietMs) <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    return bytes;
}

}  // namespace quillary::testing
