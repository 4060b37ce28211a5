#include "sync_peers.h"

#include <QUrl>

#include "carddav_peer.h"
#include "ldap_peer.h"

namespace quillary {

PeerMade makeSyncPeer(const DirectorySettings& settings, const QString& password, int dateFormat,
                      std::function<bool()> stopRequested) {
    if (settings.isLdap()) {
        LdapSettings ldap;
        ldap.url = settings.url;
        ldap.startTls = settings.startTls;
        ldap.baseDn = settings.baseDn.toStdString();
        ldap.bindDn = settings.bindDn.toStdString();
        ldap.password = password.toStdString();
        ldap.filter = settings.filter.toStdString();
        ldap.caFile = settings.caFile;
        return {std::make_unique<LdapPeer>(std::move(ldap)), {}};
    }
    if (settings.isCardDav()) {
        CardDavSettings dav;
        dav.server.url = QUrl(settings.url);
        dav.server.user = settings.user;
        dav.server.password = password;
        dav.server.caFile = settings.caFile;
        dav.server.stopRequested = std::move(stopRequested);
        dav.dateFormat = dateFormat;
        return {std::make_unique<CardDavPeer>(std::move(dav)), {}};
    }
    return {nullptr, QStringLiteral("%1: the server's URL must start with ldap://, ldaps://, "
                                    "http:// or https://")
                         .arg(settings.urlForMessages())};
}

}  // namespace quillary
