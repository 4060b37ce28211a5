#pragma once

#include "dav_server.h"

namespace quillary::testing {

// Radicale with its own configuration in the temporary folder: collections on the filesystem
// there, logins checked against a plain htpasswd file there, each user owning only their own
// collections.
class RadicaleServer : public DavServer {
public:
    RadicaleServer();

    // Adds (or replaces) a user's password.
    void addUser(const QString& user, const QString& password);
    // Serves over TLS from the next start, with a certificate for 127.0.0.1 (and no other name)
    // signed by a CA made for the fixture; the CA's PEM file, empty when openssl failed.
    QString useTls();

    // Makes an address book of a user's, before or while the server runs; its path on the
    // server, "/USER/NAME/".
    QString addAddressBook(const QString& user, const QString& name);

protected:
    QString program() const override { return QStringLiteral("radicale"); }
    QStringList arguments() const override;

private:
    void writeUsers() const;
    QStringList m_users;
    bool m_tls = false;
};

}  // namespace quillary::testing
