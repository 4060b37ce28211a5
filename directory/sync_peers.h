#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "directory_settings.h"
#include "sync_peer.h"

namespace quillary {

// The peer for the settings' server, chosen by its URL's scheme: ldap:// and ldaps:// speak
// LDAP, http:// and https:// CardDAV. `password` is held in memory only; `dateFormat` is the
// book's (Options), by which a card's date is read. `stopRequested`, where given, is asked while
// a CardDAV request waits for its answer: true gives it up (an LDAP peer waits for its answers
// or its timeouts).
struct PeerMade {
    std::unique_ptr<SyncPeer> peer;
    QString failure;  // why none could be made, for the user, when `peer` is null
};
PeerMade makeSyncPeer(const DirectorySettings& settings, const QString& password, int dateFormat,
                      std::function<bool()> stopRequested = {});

}  // namespace quillary
