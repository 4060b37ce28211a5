#include "sync_peers.h"

#include <QCoreApplication>
#include <QUrl>

#include "carddav_peer.h"
#include "document/book_document.h"
#include "ldap_peer.h"

namespace quillary {

std::variant<std::unique_ptr<SyncPeer>, PeerFailure> makeSyncPeer(const DirectorySettings& settings,
                                                                  const QString& password,
                                                                  const BookDocument& document,
                                                                  int dateFormat) {
    std::vector<RecordId> ids;
    for (const PersonRecord* r : document.book().allRecordsInKeyOrder()) ids.push_back(r->id());
    if (settings.isLdap()) {
        LdapSettings ldap;
        ldap.url = settings.url;
        ldap.startTls = settings.startTls;
        ldap.baseDn = settings.baseDn.toStdString();
        ldap.bindDn = settings.bindDn.toStdString();
        ldap.password = password.toStdString();
        ldap.filter = settings.filter.toStdString();
        ldap.caFile = settings.caFile;
        auto peer = std::make_unique<LdapPeer>(std::move(ldap));
        peer->setRecordIds(ids);
        return peer;
    }
    if (settings.isCardDav()) {
        CardDavSettings dav;
        dav.server.url = QUrl(settings.url);
        dav.server.user = settings.user;
        dav.server.password = password;
        dav.server.caFile = settings.caFile;
        dav.dateFormat = dateFormat;
        auto peer = std::make_unique<CardDavPeer>(std::move(dav));
        peer->setRecordIds(ids);
        return peer;
    }
    return PeerFailure{
        QCoreApplication::translate("DirectorySync",
                                    "\"%1\" is no server to sync with: its URL starts with "
                                    "ldap://, ldaps://, http:// or https://.")
            .arg(settings.url)};
}

}  // namespace quillary
