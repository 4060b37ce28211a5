#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sync_peer.h"

struct ldap;

namespace quillary {

// Where a book's directory lives on an LDAP server. Texts are UTF-8.
struct LdapSettings {
    QString url;  // ldap://HOST[:PORT] or ldaps://HOST[:PORT]
    bool startTls = false;
    std::string baseDn;    // new entries go right under it; the book's part is searched below it
    std::string bindDn;    // empty: an anonymous bind
    std::string password;  // held in memory only, never written or logged
    std::string filter;    // the part of the directory the book holds, e.g. "(ou=Sales)"
    QString caFile;        // empty: the system's certificate authorities
};

// A book's directory on an LDAP server (OpenLDAP's libldap, synchronous calls).
//
// An entry is an inetOrgPerson named uid=<the record's UUID>,<base DN>; its date goes in
// quillaryEntryDate of the quillaryPerson class (resources/ldap/quillary.ldif) when the server
// knows that class. inetOrgPerson needs sn and cn: a record without a last name gets its first
// name as sn (and cn), one without either name its UUID, and both read back as empty names.
// Writes carry an assertion on the entry's change stamp (entryCSN, else modifyTimestamp), so an
// entry changed since it was read is never overwritten. fetch() uses the Content
// Synchronization operation (refreshOnly) where the server offers it, else modifyTimestamp and
// a listing of the names in scope; a change set in which the server reports entries gone is
// read whole (complete), since the server names gone entries only by UUIDs the book does not
// keep. A scope of more entries than a book holds comes back counted (inScope), none kept.
class LdapPeer : public SyncPeer {
public:
    explicit LdapPeer(LdapSettings settings);
    ~LdapPeer() override;
    LdapPeer(const LdapPeer&) = delete;
    LdapPeer& operator=(const LdapPeer&) = delete;

    QString serverName() const override;
    std::optional<PeerFailure> connect() override;
    std::variant<PeerChanges, PeerFailure> fetch(const std::string& cookie) override;
    PeerWrite create(RecordId id, const std::vector<std::string>& texts) override;
    PeerWrite update(const std::string& key, const std::string& stamp,
                     const std::vector<std::string>& texts) override;
    PeerWrite remove(const std::string& key, const std::string& stamp) override;

    // The ids of the book's records: a fetched entry named by one of them carries that id.
    void setRecordIds(const std::vector<RecordId>& ids) override;
    // After connect(): whether the server holds the program's schema (entries carry the date).
    bool publishesDate() const { return m_schema; }
    // The DN of the entry a record is published as.
    std::string entryDn(RecordId id) const;

private:
    struct Read;
    PeerFailure failure(int code, const QString& what) const;
    PeerWrite writeFailed(int code, const std::string& dn) const;
    std::optional<PeerFailure> search(const std::string& base, int scope, const std::string& filter,
                                      bool namesOnly, void* serverControls, Read& read);
    std::optional<PeerEntry> readEntry(const std::string& dn);
    std::variant<PeerChanges, PeerFailure> fetchWhole(bool sync);
    std::variant<PeerChanges, PeerFailure> fetchSync(const std::string& serverCookie);
    std::variant<PeerChanges, PeerFailure> fetchSince(const std::string& cookie);
    std::string scopeFilter(const char* extra = nullptr) const;
    void addNotices(PeerChanges& changes);
    PeerWrite written(const std::string& dn, void* result);
    // The write to `dn` met an entry changed (or made, or gone) since: the entry as it stands,
    // when `readCurrent`.
    PeerWrite conflictAt(const std::string& dn, bool readCurrent);

    LdapSettings m_settings;
    ldap* m_ld = nullptr;
    std::string m_host;
    int m_port = 0;
    bool m_schema = false;
    bool m_syncOffered = false;
    bool m_noticeGiven = false;
    std::unordered_map<std::string, RecordId> m_idsByUid;
    // Entries known to carry quillaryPerson, so an update need not ask.
    std::unordered_set<std::string> m_withClass;
};

}  // namespace quillary
