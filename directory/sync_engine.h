#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/notice.h"
#include "core/person_record.h"
#include "sync_peer.h"

namespace quillary {

class BookDocument;
class SyncState;

// How a record changed on both sides since the last sync is settled.
enum class ConflictPolicy {
    KeepBoth,  // the book keeps its record and takes the server's version as another record
    Local,     // the book's version goes to the server
    Remote,    // the server's version comes into the book
};

// A record changed on both sides since the last sync, or changed on one side and deleted on
// the other. No texts on a side means the record is gone there.
struct SyncConflict {
    RecordId id = 0;
    std::string key;  // the entry's key on the server
    std::optional<std::vector<std::string>> local;
    std::optional<std::vector<std::string>> remote;
    // How it is settled; the window sets it per conflict (or `merged` texts chosen field by
    // field), the command line from --conflicts.
    ConflictPolicy resolution = ConflictPolicy::KeepBoth;
    std::optional<std::vector<std::string>> merged;
};

// What a sync did, for the window's last result and the command line's report.
struct SyncReport {
    int addedLocal = 0, updatedLocal = 0, removedLocal = 0;     // in the book
    int addedRemote = 0, updatedRemote = 0, removedRemote = 0;  // on the server
    int conflictsKeptBoth = 0;
    std::vector<Notice> notices;
    // Set when the sync failed: the book and the sync state are as they were before it.
    std::optional<PeerFailure> failure;
};

// The two steps of a sync. prepare() connects, reads what the server changed since the sync
// state's cookie and compares it with the book and the sync state, changing nothing; the caller
// settles the conflicts; run() writes the server, brings the server's changes into the book as
// one step of the undo history (records the server removed go to the deleted-records book),
// saves the book and then the sync state. A sync interrupted anywhere and run again ends as one
// uninterrupted sync. The state must be open for the book's file and the peer's scope.
class SyncEngine {
public:
    SyncEngine(BookDocument& document, SyncPeer& peer, SyncState& state);
    ~SyncEngine();
    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    std::optional<PeerFailure> prepare();
    // The conflicts prepare() found, each to be settled before run().
    std::vector<SyncConflict>& conflicts();
    // Settles every conflict by the policy, and those a write meets during run() (an entry
    // changed on the server between the fetch and the write) too. Without it those are kept:
    // the book's record stays as it is and the server's entry too, for the next sync.
    void settleConflicts(ConflictPolicy policy);
    // Once per prepare(); a failure in `failure` when prepare() found none to run.
    SyncReport run();

private:
    struct Plan;
    BookDocument& m_document;
    SyncPeer& m_peer;
    SyncState& m_state;
    std::unique_ptr<Plan> m_plan;
    std::vector<SyncConflict> m_conflicts;
    std::optional<ConflictPolicy> m_policy;
};

}  // namespace quillary
