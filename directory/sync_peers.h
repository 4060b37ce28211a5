#pragma once

#include "directory_sync.h"

namespace quillary {

// The program's peers: LDAP for ldap:// and ldaps:// URLs, CardDAV for http:// and https://.
std::variant<std::unique_ptr<SyncPeer>, PeerFailure> makeSyncPeer(const DirectorySettings& settings,
                                                                  const QString& password,
                                                                  const BookDocument& document);

}  // namespace quillary
