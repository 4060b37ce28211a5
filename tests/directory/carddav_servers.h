#pragma once

#include <QString>
#include <memory>
#include <ostream>

#include "directory/carddav_peer.h"
#include "support/radicale_server.h"
#include "support/xandikos_server.h"

namespace quillary::testing {

// The servers of this test program: one Radicale and one xandikos, each started when a test
// first asks for it and stopped after the last test. Radicale knows the user "alice" with the
// password "secret".
RadicaleServer& radicale();
XandikosServer& xandikos();

// One of the two servers, for the cases that run on both.
struct ServerKind {
    const char* name;
    bool isRadicale;
};
inline void PrintTo(const ServerKind& kind, std::ostream* os) { *os << kind.name; }

DavServer& serverOf(const ServerKind& kind);
// A new, empty address book for the running test, named after it: its path.
QString freshAddressBook(const ServerKind& kind);
// The settings that reach `path` on the server (with alice's login on Radicale).
CardDavSettings settingsFor(const ServerKind& kind, const QString& path);

}  // namespace quillary::testing
