#include "dav_server.h"

#include <signal.h>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace quillary::testing {
namespace {

quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

}  // namespace

DavServer::DavServer() { m_process.setProcessChannelMode(QProcess::MergedChannels); }

DavServer::~DavServer() { stop(); }

QString DavServer::url() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_scheme).arg(m_port);
}

bool DavServer::running() const { return m_process.state() != QProcess::NotRunning; }

bool DavServer::start() {
    if (running()) return true;
    if (m_port == 0) m_port = freeLoopbackPort();
    m_process.setWorkingDirectory(m_dir.path());
    m_process.start(program(), arguments());
    if (!m_process.waitForStarted(10000)) {
        m_log = m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (!running()) break;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200)) return true;
        QThread::msleep(50);
    }
    m_log += QString::fromLocal8Bit(m_process.readAll());
    stop();
    return false;
}

QByteArray DavServer::Answer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key == name.toLower()) return value;
    }
    return {};
}

DavServer::Answer DavServer::request(const QByteArray& method, const QString& path,
                                     const QList<std::pair<QByteArray, QByteArray>>& headers,
                                     const QByteArray& body) const {
    Answer answer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(5000)) return answer;
    QByteArray head =
        method + ' ' + path.toUtf8() +
        " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) +
        "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!m_login.isEmpty()) head += "Authorization: Basic " + m_login.toBase64() + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    socket.write(head + "\r\n" + body);
    QByteArray all;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000)) {
        all += socket.readAll();
    }
    all += socket.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0) return answer;
    const QList<QByteArray> lines = all.left(end).split('\n');
    const QList<QByteArray> status = lines.value(0).split(' ');
    answer.status = status.value(1).toInt();
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        answer.headers.append({name, value});
        chunked = chunked || (name == "transfer-encoding" && value == "chunked");
    }
    QByteArray rest = all.mid(end + 4);
    if (chunked) {
        // Size lines in hex, each chunk after its line, a chunk of 0 last.
        qsizetype at = 0;
        while (at < rest.size()) {
            const qsizetype lineEnd = rest.indexOf("\r\n", at);
            if (lineEnd < 0) break;
            const qsizetype size = rest.mid(at, lineEnd - at).toLongLong(nullptr, 16);
            if (size <= 0) break;
            answer.body += rest.mid(lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
        }
    } else {
        answer.body = rest;
    }
    return answer;
}

void DavServer::pause() {
    if (running()) ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
}

void DavServer::resume() {
    if (running()) ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
}

void DavServer::stop() {
    if (!running()) return;
    resume();
    m_process.terminate();  // SIGTERM to its pid
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_log += QString::fromLocal8Bit(m_process.readAll());
}

}  // namespace quillary::testing
