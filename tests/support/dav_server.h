#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>

namespace quillary::testing {

// A WebDAV server the tests start themselves: a real program, listening on 127.0.0.1 only, on a
// free port, with its files in a temporary folder, stopped by its process id (at the latest
// when the fixture goes). A stopped server starts again on the same port with the same files.
class DavServer {
public:
    DavServer();
    virtual ~DavServer();
    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    // Starts the server and waits until it takes connections; false (see log()) when it does
    // not come up.
    bool start();
    // Ends the server's process (SIGTERM, then SIGKILL) and waits for it.
    void stop();
    bool running() const;
    // Stops the server's process where it is (SIGSTOP) and lets it go on (SIGCONT): a server
    // that takes connections and does not answer.
    void pause();
    void resume();

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT" ("https://" for a server over TLS).
    QString url() const;
    QString folder() const { return m_dir.path(); }
    // What the server wrote to its output, for failures.
    QString log() const { return m_log; }

    // One HTTP request as another client sends it (a plain socket, nothing of the program's):
    // the status, the headers as sent (names in lower case) and the body. Status 0 when the
    // server did not answer.
    struct Answer {
        int status = 0;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };
    Answer request(const QByteArray& method, const QString& path,
                   const QList<std::pair<QByteArray, QByteArray>>& headers = {},
                   const QByteArray& body = {}) const;
    // The login request() sends, "user:password" (none when empty).
    void setLogin(const QByteArray& login) { m_login = login; }

protected:
    void setScheme(const QString& scheme) { m_scheme = scheme; }
    virtual QString program() const = 0;
    virtual QStringList arguments() const = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_log;
    QByteArray m_login;
    QString m_scheme = QStringLiteral("http");
};

}  // namespace quillary::testing
