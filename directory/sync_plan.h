#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/book.h"
#include "sync_peer.h"
#include "sync_state.h"

namespace quillary {

using SyncTexts = std::vector<std::string>;

// What a sync is to do for one record or entry, from the book now, the texts last synced and
// the server now.
struct PlannedChange {
    enum class Action {
        Agree,     // equal texts on both sides: the state learns the entry as it is now
        Forget,    // gone on both sides: the state forgets the record
        Create,    // new in the book: a new entry
        Update,    // changed in the book only: the entry takes the book's texts
        Remove,    // deleted from the book only: the entry goes
        Take,      // new, changed or removed on the server only: the book takes that
        Conflict,  // changed on both sides, or changed on one and deleted on the other
    };
    Action action = Action::Agree;
    RecordId id = 0;    // 0: an entry new to the book
    std::string key;    // the entry's; empty where there is none
    std::string stamp;  // the entry's, as the server gave it
    std::optional<SyncTexts> local;
    std::optional<SyncTexts> remote;
    bool transliterated = false;  // the server's texts had characters given their nearest letters
    friend bool operator==(const PlannedChange&, const PlannedChange&) = default;
};

struct SyncPlan {
    // The records the state knows by rising id, then the entries new to the state in the
    // server's order, then the book's records new to it in the book's order. Records that
    // are the same on all three sides are not named.
    std::vector<PlannedChange> changes;
    int recordsIn = 0;   // records the book gains at most: new entries, conflicts kept as both
    int recordsOut = 0;  // records the book loses: entries removed on the server
};

// A record's ten texts, as the server and the sync state hold them.
SyncTexts syncTexts(const PersonRecord& record);
SyncTexts syncTexts(const SyncTexts& texts);

// Compares the book (hidden records included), the state and what the server changed since
// the state's cookie, record by record, in time linear in their sizes. A record the state does
// not know and an entry it does not know are the same when their texts are equal (a sync
// interrupted before its state was saved, or a state lost), and else when the entry's name
// carries the record's id (then different texts are a conflict).
SyncPlan planSync(const Book& book, const SyncStateContent& state, const PeerChanges& changes);

}  // namespace quillary
