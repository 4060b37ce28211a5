#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <unordered_map>
#include <vector>

#include "directory/sync_peer.h"
#include "directory/webdav_client.h"

namespace quillary {

struct CardDavSettings {
    // A server (its address book is found through /.well-known/carddav, the user's principal
    // and its address-book home) or an address book's own URL.
    WebDavSettings server;
    int dateFormat = 1;  // the book's, as Options has it: how a card's date is read
    // False reads the cards' ETags by PROPFIND even where the server offers the sync report
    // (for a server whose report cannot be relied on).
    bool useSyncReport = true;
};

// A CardDAV address book (RFC 6352) as a sync peer: one card per record, named
// "<address book>/<record UID>.vcf". Changes are read by the sync-collection report (RFC 6578)
// with the stored token where the server offers it, otherwise by comparing every card's ETag;
// changed cards come by addressbook-multiget. Every write carries If-Match (If-None-Match: * for
// a new card), so a card someone else changed is never overwritten: that is a Conflict.
class CardDavPeer : public SyncPeer {
public:
    explicit CardDavPeer(CardDavSettings settings);
    ~CardDavPeer() override;

    QString serverName() const override;
    // Finds the address book (once) and checks that the login holds.
    std::optional<PeerFailure> connect() override;
    std::variant<PeerChanges, PeerFailure> fetch(const std::string& cookie) override;
    PeerWrite create(RecordId id, const std::vector<std::string>& texts) override;
    PeerWrite update(const std::string& key, const std::string& stamp,
                     const std::vector<std::string>& texts) override;
    PeerWrite remove(const std::string& key, const std::string& stamp) override;
    // The token of a sync report asked after the writes, when all it reports since `fetched`
    // is what the last fetch read and what this peer wrote since; `fetched` otherwise.
    std::string cookieAfterWrites(const std::string& fetched) override;

    // The address book connect() found: its path, ending in "/"; empty before.
    const QString& collection() const { return m_collection; }
    bool offersSyncReport() const { return m_syncReport; }

    // The ids of the book's records: a card whose UID is one of theirs gives that id as its
    // entry's id (0 otherwise).
    void setRecordIds(const std::vector<RecordId>& ids) override;

private:
    struct Card {
        std::string etag;
        QByteArray bytes;
    };
    using Listing = std::vector<std::pair<std::string, std::string>>;  // key, ETag

    std::optional<PeerFailure> discover();
    std::variant<DavReply, PeerFailure> propfind(QString& path, const QByteArray& depth,
                                                 const QByteArray& properties);
    std::variant<PeerChanges, PeerFailure> fetchBySyncReport(const std::string& cookie);
    std::variant<PeerChanges, PeerFailure> fetchByEtags();
    // Reads the cards of the listing not held already; keys the server no longer has are
    // added to `gone`.
    std::optional<PeerFailure> loadCards(const Listing& listing, std::vector<std::string>& gone);
    PeerEntry entryOf(const std::string& key, const Card& card) const;
    // The card at `key` as the server holds it now (no texts: it is gone); nullopt when it
    // cannot be read.
    std::optional<PeerEntry> readEntry(const std::string& key);
    static PeerEntry goneEntry(const std::string& key);
    PeerWrite conflict(const std::string& key);
    PeerWrite conflict(const std::string& key, std::optional<PeerEntry> current);
    PeerWrite failed(PeerFailure failure) const;
    std::string stampAfterWrite(const std::string& key, const DavReply& reply);
    bool isMember(const QString& path) const;
    void wrote(const std::string& key, const std::string& stamp);

    CardDavSettings m_settings;
    WebDavClient m_client;
    QString m_collection;
    bool m_syncReport = false;
    // The cards last read or written, by key, so that a fetch does not read an unchanged card
    // again.
    std::unordered_map<std::string, Card> m_cards;
    std::unordered_map<std::string, RecordId> m_idOfUid;
    // What the last fetch read and this peer wrote since, by key: the ETag, empty for a card
    // that is gone; and the token that fetch gave.
    std::unordered_map<std::string, std::string> m_known;
    std::string m_fetchedToken;
    bool m_wrote = false;
};

}  // namespace quillary
