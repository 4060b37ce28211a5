#include "radicale_server.h"

#include <QDir>
#include <QFile>

namespace quillary::testing {
namespace {

void writeText(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
}

}  // namespace

RadicaleServer::RadicaleServer() { writeUsers(); }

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
    return {QStringLiteral("--config"),
            config,
            QStringLiteral("--server-hosts"),
            QStringLiteral("127.0.0.1:%1").arg(port()),
            QStringLiteral("--no-server-ssl"),
            QStringLiteral("--auth-type"),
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
