#include "radicale_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace quillary::testing {
namespace {

void writeText(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
}

}  // namespace

RadicaleServer::RadicaleServer() { writeUsers(); }

QString RadicaleServer::useTls() {
    const QString dir = folder() + QStringLiteral("/tls");
    QDir().mkpath(dir);
    writeText(dir + QStringLiteral("/server.ext"), QStringLiteral("subjectAltName=IP:127.0.0.1\n"));
    const QStringList key{QStringLiteral("-newkey"), QStringLiteral("ec"),
                          QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const QList<QStringList> steps{
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + key +
            QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                        QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=Quillary test CA")},
        QStringList{QStringLiteral("req")} + key +
            QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                        QStringLiteral("-out"), QStringLiteral("server.csr"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                    QStringLiteral("server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), QStringLiteral("server.ext")}};
    for (const QStringList& step : steps) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir);
        openssl.start(QStringLiteral("openssl"), step);
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return {};
    }
    m_tls = true;
    setScheme(QStringLiteral("https"));
    return dir + QStringLiteral("/ca.pem");
}

void RadicaleServer::addUser(const QString& user, const QString& password) {
    const QString prefix = user + u':';
    m_users.removeIf([&prefix](const QString& line) { return line.startsWith(prefix); });
    m_users << prefix + password;
    writeUsers();
}

void RadicaleServer::writeUsers() const {
    writeText(folder() + QStringLiteral("/users"), m_users.join(u'\n') + u'\n');
}

QString RadicaleServer::addAddressBook(const QString& user, const QString& name) {
    const QString path = QStringLiteral("/%1/%2/").arg(user, name);
    const QString dir = folder() + QStringLiteral("/collections/collection-root") + path;
    QDir().mkpath(dir);
    writeText(dir + QStringLiteral(".Radicale.props"),
              QStringLiteral("{\"tag\": \"VADDRESSBOOK\", \"D:displayname\": \"%1\"}").arg(name));
    return path;
}

QStringList RadicaleServer::arguments() const {
    // Every setting on the command line, over whatever the machine's own configuration says.
    const QString config = folder() + QStringLiteral("/config");
    writeText(config, QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n").arg(port()));
    QStringList tls{QStringLiteral("--no-server-ssl")};
    if (m_tls) {
        tls = QStringList{QStringLiteral("--server-ssl"), QStringLiteral("--server-certificate"),
                          folder() + QStringLiteral("/tls/server.pem"),
                          QStringLiteral("--server-key"),
                          folder() + QStringLiteral("/tls/server.key")};
    }
    return QStringList{QStringLiteral("--config"), config, QStringLiteral("--server-hosts"),
                       QStringLiteral("127.0.0.1:%1").arg(port())} +
           tls +
           QStringList{QStringLiteral("--auth-type"),
                       QStringLiteral("htpasswd"),
                       QStringLiteral("--auth-htpasswd-filename"),
                       folder() + QStringLiteral("/users"),
                       QStringLiteral("--auth-htpasswd-encryption"),
                       QStringLiteral("plain"),
                       QStringLiteral("--auth-delay"),
                       QStringLiteral("0"),
                       QStringLiteral("--rights-type"),
                       QStringLiteral("owner_only"),
                       QStringLiteral("--storage-filesystem-folder"),
                       folder() + QStringLiteral("/collections"),
                       QStringLiteral("--logging-level"),
                       QStringLiteral("warning")};
}

}  // namespace quillary::testing
