#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/notice.h"
#include "directory_settings.h"
#include "secret_store.h"
#include "sync_engine.h"
#include "sync_peer.h"
#include "sync_state.h"

namespace quillary {

class BookDocument;

// Makes the peer for the server the settings name, signed in with `password`; a failure when
// the settings name no server this program syncs with.
using PeerMaker = std::function<std::variant<std::unique_ptr<SyncPeer>, PeerFailure>(
    const DirectorySettings& settings, const QString& password)>;

// The account whose password the settings need: the bind DN for LDAP, the user for CardDAV.
SecretKey secretKeyFor(const DirectorySettings& settings);
// Whether the settings sign in with a password (an anonymous LDAP bind needs none).
bool needsPassword(const DirectorySettings& settings);

// One sync of the open book with the server its settings name, in the engine's two steps:
// prepare() reads the server and finds the conflicts, changing nothing; the caller settles
// them; run() writes both sides.
class DirectorySync {
public:
    DirectorySync(BookDocument& document, PeerMaker maker);
    ~DirectorySync();
    DirectorySync(const DirectorySync&) = delete;
    DirectorySync& operator=(const DirectorySync&) = delete;

    std::optional<PeerFailure> prepare(const DirectorySettings& settings, const QString& password);
    // What reading the sync state said (a damaged file kept aside), for the user.
    const std::vector<Notice>& notices() const { return m_notices; }
    // The conflicts prepare() found; empty before.
    std::vector<SyncConflict>& conflicts();
    void settleConflicts(ConflictPolicy policy);
    // Once, after a prepare() that did not fail.
    SyncReport run();

private:
    BookDocument& m_document;
    PeerMaker m_maker;
    std::unique_ptr<SyncPeer> m_peer;
    SyncState m_state;
    std::unique_ptr<SyncEngine> m_engine;
    std::vector<SyncConflict> m_none;
    std::vector<Notice> m_notices;
};

// Connects and signs in, changing nothing; nullopt when the server takes the settings.
std::optional<PeerFailure> testConnection(const DirectorySettings& settings,
                                          const QString& password, const PeerMaker& maker);

// What a sync did, in a few lines for the user: the counts on each side and the conflicts, or
// the failure.
QString syncReportText(const SyncReport& report);

}  // namespace quillary
