#pragma once

#include <QString>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/notice.h"
#include "core/person_record.h"

namespace quillary {

// One person as a directory server holds it, in the book's terms.
struct PeerEntry {
    // Where the entry lives on its server: the entry's DN (LDAP) or the card's href (CardDAV).
    // It never changes while the entry lives; an entry this book made is named by its record's
    // id, one made elsewhere keeps the name it was given there.
    std::string key;
    // The entry's change stamp as the server gives it (entryCSN or modifyTimestamp; ETag):
    // equal stamps mean an unchanged entry, a different one a changed entry.
    std::string stamp;
    // The record id the entry's name or UID carries when this book (or a book sharing its ids)
    // made it; 0 for an entry made elsewhere.
    RecordId id = 0;
    // The ten texts of the record, in the code page the book stores (converted at the edge,
    // transliterated where the code page lacks a character), indexed by FieldId.
    std::vector<std::string> texts;
    // Whether a character had to be transliterated on the way in.
    bool transliterated = false;
};

// Why a peer's step failed: a clear message naming the server and the reason, for the user.
struct PeerFailure {
    QString message;
};

// What the server says changed since the cookie of the last sync (all of its scope when the
// cookie is empty or the server forgot it).
struct PeerChanges {
    // True when `changed` holds every entry in scope: an entry the sync state knows and that is
    // not among them is gone from the server. False: only changed entries and `removed` keys.
    bool complete = false;
    std::vector<PeerEntry> changed;
    std::vector<std::string> removed;  // keys of entries gone from the server
    // The cookie (LDAP sync cookie, CardDAV sync token; empty where the server has none) that
    // names the state just read, to be stored with the sync state once the sync is done.
    std::string cookie;
    // How many entries the scope holds on the server, when the peer knows (else -1).
    int inScope = -1;
    // Things the user is told once, such as a server without the program's schema.
    std::vector<Notice> notices;
};

// What a write to the server gave.
struct PeerWrite {
    enum class Outcome {
        Done,      // written; `stamp` (and `key` for a new entry) say what it is now
        Conflict,  // the entry changed since `stamp` (or exists already, for a new one);
                   // `current` holds it as it stands when the peer could read it
        Failed,    // `failure` says why; nothing was written
    };
    Outcome outcome = Outcome::Failed;
    std::string key;
    std::string stamp;
    std::optional<PeerEntry> current;
    PeerFailure failure;
};

// A directory server as the sync engine speaks to it: LDAP or CardDAV. Every call blocks until
// the server answered (or failed); none changes the book.
class SyncPeer {
public:
    virtual ~SyncPeer() = default;
    // The server as messages name it ("ldap://127.0.0.1:3890").
    virtual QString serverName() const = 0;
    // Connects and authenticates; nullopt when ready.
    virtual std::optional<PeerFailure> connect() = 0;
    // Ids of the book's records, given before every fetch (those the sync state does not know
    // yet): an entry whose name or UID carries one of them gives it as its PeerEntry::id.
    virtual void setRecordIds(const std::vector<RecordId>& ids) { (void)ids; }
    // The entries changed since `cookie` (empty: the whole scope).
    virtual std::variant<PeerChanges, PeerFailure> fetch(const std::string& cookie) = 0;
    // A new entry named by the record's id, holding its texts; Conflict when one of that name
    // exists already.
    virtual PeerWrite create(RecordId id, const std::vector<std::string>& texts) = 0;
    // The entry at `key` takes the texts (only the attributes or properties the book owns; the
    // rest of the entry stays as it is), provided its stamp is still `stamp`.
    virtual PeerWrite update(const std::string& key, const std::string& stamp,
                             const std::vector<std::string>& texts) = 0;
    // The entry at `key` goes, provided its stamp is still `stamp`.
    virtual PeerWrite remove(const std::string& key, const std::string& stamp) = 0;
    // The cookie to keep once this sync's writes are done, in place of `fetched` (what fetch()
    // gave): a newer one where the peer can tell that it names nothing but what the sync read
    // and wrote, so that the next fetch need not rely on a cookie older than the book's own
    // writes (a server may then not report a removal of an entry made after it).
    virtual std::string cookieAfterWrites(const std::string& fetched) { return fetched; }
};

}  // namespace quillary
