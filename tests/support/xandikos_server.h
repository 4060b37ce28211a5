#pragma once

#include "dav_server.h"

namespace quillary::testing {

// Xandikos serving its temporary folder, with the default principal /user/ and its address book
// /user/contacts/addressbook/ made at start; it asks for no login.
class XandikosServer : public DavServer {
public:
    static QString addressBookPath() { return QStringLiteral("/user/contacts/addressbook/"); }
    // Makes another address book in the user's home while the server runs (an extended MKCOL);
    // its path, "/user/contacts/NAME/", or an empty text when the server refused.
    QString addAddressBook(const QString& name) const {
        const QString path = QStringLiteral("/user/contacts/%1/").arg(name);
        const Answer made = request(
            "MKCOL", path, {{"Content-Type", "application/xml; charset=utf-8"}},
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><mkcol xmlns=\"DAV:\" "
            "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><set><prop><resourcetype><collection/>"
            "<C:addressbook/></resourcetype></prop></set></mkcol>");
        return made.status == 201 ? path : QString();
    }

protected:
    QString program() const override { return QStringLiteral("xandikos"); }
    QStringList arguments() const override {
        return {QStringLiteral("--autocreate"), QStringLiteral("--defaults"),
                QStringLiteral("-l"),           QStringLiteral("127.0.0.1"),
                QStringLiteral("-p"),           QString::number(port()),
                QStringLiteral("-d"),           folder() + QStringLiteral("/store")};
    }
};

}  // namespace quillary::testing
