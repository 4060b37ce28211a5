#include "sync_peers.h"

namespace quillary {

PeerMade makeSyncPeer(const DirectorySettings& settings, const QString& password) {
    (void)password;
    if (settings.isLdap()) {
        return {nullptr,
                QStringLiteral("%1: LDAP servers are not supported yet").arg(settings.url)};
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
