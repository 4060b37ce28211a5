#pragma once

#include "directory_sync.h"

namespace quillary {

// The program's peers: LDAP for ldap:// and ldaps:// URLs, CardDAV for http:// and https://,
// each knowing the ids of every record of the book (those a filter hides too). `dateFormat` is
// the book's, as the options give it: how a card's date is read.
std::variant<std::unique_ptr<SyncPeer>, PeerFailure> makeSyncPeer(const DirectorySettings& settings,
                                                                  const QString& password,
                                                                  const BookDocument& document,
                                                                  int dateFormat);

}  // namespace quillary
