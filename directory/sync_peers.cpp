#include "sync_peers.h"

#include "ldap_peer.h"

namespace quillary {

PeerMade makeSyncPeer(const DirectorySettings& settings, const QString& password) {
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
        return {nullptr,
                QStringLiteral("%1: CardDAV servers are not supported yet").arg(settings.url)};
    }
    return {nullptr, QStringLiteral("%1: the server's URL must start with ldap://, ldaps://, "
                                    "http:// or https://")
                         .arg(settings.url)};
}

}  // namespace quillary
