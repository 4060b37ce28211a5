#include "carddav_peer.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/book.h"
#include "directory/carddav_card.h"
#include "directory/webdav_multistatus.h"
#include "exchange/record_uid.h"

namespace quillary {
namespace {

// Cards asked for in one addressbook-multiget.
constexpr size_t kCardsPerMultiget = 250;
// Rounds of a sync report the server cuts short (507 on the collection) before giving up.
constexpr int kMostSyncRounds = 100;

const QByteArray kXmlType = "application/xml; charset=utf-8";

QByteArray escaped(const QByteArray& text) {
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

QByteArray propfindBody(const QByteArray& properties) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:prop>" +
           properties + "</d:prop></d:propfind>";
}

QByteArray syncBody(const std::string& token) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>" +
           escaped(QByteArray::fromStdString(token)) +
           "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
           "</d:sync-collection>";
}

QString withSlash(QString path) {
    if (!path.endsWith(u'/')) path += u'/';
    return path;
}

bool is2xx(int status) { return status >= 200 && status < 300; }

std::string keyOf(const QString& path) { return path.toStdString(); }
QString pathOf(const std::string& key) { return QString::fromStdString(key); }

}  // namespace

CardDavPeer::CardDavPeer(CardDavSettings settings)
    : m_settings(std::move(settings)), m_client(m_settings.server) {}

CardDavPeer::~CardDavPeer() = default;

QString CardDavPeer::serverName() const { return m_client.serverName(); }

void CardDavPeer::setRecordIds(const std::vector<RecordId>& ids) {
    m_idOfUid.clear();
    m_idOfUid.reserve(ids.size());
    UidMaker uids;
    for (RecordId id : ids) {
        if (id != 0) m_idOfUid.emplace(std::string(uids.uidOf(id)), id);
    }
}

std::optional<PeerFailure> CardDavPeer::connect() {
    if (!m_collection.isEmpty()) return std::nullopt;
    return discover();
}

std::variant<DavReply, PeerFailure> CardDavPeer::propfind(QString& path, const QByteArray& depth,
                                                          const QByteArray& properties) {
    return m_client.sendFollowing("PROPFIND", path, {{"Depth", depth}, {"Content-Type", kXmlType}},
                                  propfindBody(properties));
}

std::optional<PeerFailure> CardDavPeer::discover() {
    const QByteArray kAbout =
        "<d:resourcetype/><d:current-user-principal/><c:addressbook-home-set/>"
        "<d:supported-report-set/>";
    QString principal, home;
    // Reads what `path` says of itself: an address book ends the search.
    auto about = [&](QString path, bool quiet) -> std::optional<PeerFailure> {
        auto answer = propfind(path, "0", kAbout);
        if (auto* f = std::get_if<PeerFailure>(&answer)) return *f;
        const DavReply& reply = std::get<DavReply>(answer);
        if (reply.status != 207) {
            if (quiet || reply.status == 404) return std::nullopt;
            return m_client.refused(reply, "PROPFIND", path);
        }
        auto read = parseMultistatus(reply.body);
        if (auto* reason = std::get_if<QString>(&read)) return m_client.failure(*reason);
        for (const DavResponse& r : std::get<Multistatus>(read).responses) {
            if (!is2xx(r.status)) continue;
            if (r.addressBook) {
                m_collection = withSlash(m_client.pathOfHref(r.href));
                m_syncReport = r.syncReport;
                return std::nullopt;
            }
            if (principal.isEmpty() && !r.principal.isEmpty()) {
                principal = m_client.pathOfHref(r.principal);
            }
            if (home.isEmpty() && !r.homeSet.isEmpty()) home = m_client.pathOfHref(r.homeSet);
        }
        return std::nullopt;
    };

    if (std::optional<PeerFailure> refusal = m_client.check()) return refusal;
    const QString start = m_client.startPath();
    if (start == u"/") {
        if (auto f = about(QStringLiteral("/.well-known/carddav"), true)) return f;
        if (!m_collection.isEmpty()) return std::nullopt;
    }
    if (principal.isEmpty() && home.isEmpty()) {
        if (auto f = about(start, false)) return f;
        if (!m_collection.isEmpty()) return std::nullopt;
    }
    if (home.isEmpty() && !principal.isEmpty()) {
        if (auto f = about(principal, false)) return f;
        if (!m_collection.isEmpty()) return std::nullopt;
    }
    const PeerFailure none =
        m_client.failure(QStringLiteral("no address book found at %1").arg(start));
    if (home.isEmpty()) return none;

    // The home's address books; the first by path, so that every sync finds the same one.
    auto answer = propfind(home, "1", "<d:resourcetype/><d:supported-report-set/>");
    if (auto* f = std::get_if<PeerFailure>(&answer)) return *f;
    const DavReply& reply = std::get<DavReply>(answer);
    if (reply.status == 404) return none;
    if (reply.status != 207) return m_client.refused(reply, "PROPFIND", home);
    auto read = parseMultistatus(reply.body);
    if (auto* reason = std::get_if<QString>(&read)) return m_client.failure(*reason);
    std::map<QString, bool> books;  // path -> offers the sync report
    for (const DavResponse& r : std::get<Multistatus>(read).responses) {
        if (is2xx(r.status) && r.addressBook) {
            books.emplace(withSlash(m_client.pathOfHref(r.href)), r.syncReport);
        }
    }
    if (books.empty()) return none;
    m_collection = books.begin()->first;
    m_syncReport = books.begin()->second;
    return std::nullopt;
}

bool CardDavPeer::isMember(const QString& path) const {
    return path.startsWith(m_collection) && path.size() > m_collection.size() &&
           !path.endsWith(u'/');
}

std::variant<PeerChanges, PeerFailure> CardDavPeer::fetch(const std::string& cookie) {
    if (std::optional<PeerFailure> f = connect()) return *f;
    if (m_syncReport && m_settings.useSyncReport) return fetchBySyncReport(cookie);
    return fetchByEtags();
}

std::variant<PeerChanges, PeerFailure> CardDavPeer::fetchBySyncReport(const std::string& cookie) {
    PeerChanges changes;
    std::string token = cookie;
    changes.complete = token.empty();
    std::map<std::string, std::string> changed;  // key -> ETag
    std::set<std::string> removed;
    for (int round = 0;; ++round) {
        if (round == kMostSyncRounds) {
            return m_client.failure(
                QStringLiteral("the sync report of %1 does not come to an end").arg(m_collection));
        }
        QString path = m_collection;
        auto answer = m_client.send("REPORT", path, {{"Depth", "0"}, {"Content-Type", kXmlType}},
                                    syncBody(token));
        if (auto* f = std::get_if<PeerFailure>(&answer)) return *f;
        DavReply reply = std::get<DavReply>(std::move(answer));
        if (reply.status != 207 && !token.empty() && round == 0) {
            // The server forgot the token (or never gave it): all of the address book, anew.
            token.clear();
            changes.complete = true;
            answer = m_client.send("REPORT", path, {{"Depth", "0"}, {"Content-Type", kXmlType}},
                                   syncBody(token));
            if (auto* f = std::get_if<PeerFailure>(&answer)) return *f;
            reply = std::get<DavReply>(std::move(answer));
        }
        if (reply.status != 207) return m_client.refused(reply, "REPORT", path);
        auto read = parseMultistatus(reply.body);
        if (auto* reason = std::get_if<QString>(&read)) return m_client.failure(*reason);
        Multistatus& status = std::get<Multistatus>(read);
        bool cutShort = false;
        for (const DavResponse& r : status.responses) {
            const QString member = m_client.pathOfHref(r.href);
            if (withSlash(member) == m_collection) {
                cutShort = cutShort || r.status == 507;
                continue;
            }
            if (!isMember(member)) continue;
            const std::string key = keyOf(member);
            if (r.status == 404) {
                changed.erase(key);
                removed.insert(key);
            } else if (is2xx(r.status)) {
                removed.erase(key);
                changed[key] = r.etag.toStdString();
            }
        }
        token = status.syncToken.toStdString();
        if (!cutShort || token.empty()) break;
    }
    Listing listing(changed.begin(), changed.end());
    if (changes.complete && listing.size() > size_t(Book::kCapacity)) {
        // More than a book holds: the count alone, for the sync to refuse, no card read.
        changes.inScope = static_cast<int>(listing.size());
        changes.cookie = token;
        return changes;
    }
    std::vector<std::string> gone;
    if (std::optional<PeerFailure> f = loadCards(listing, gone)) return *f;
    for (const auto& [key, etag] : listing) {
        const auto card = m_cards.find(key);
        if (card != m_cards.end()) changes.changed.push_back(entryOf(key, card->second));
    }
    if (!changes.complete) {
        removed.insert(gone.begin(), gone.end());
        changes.removed.assign(removed.begin(), removed.end());
    } else {
        changes.inScope = static_cast<int>(changes.changed.size());
    }
    for (const std::string& key : removed) m_cards.erase(key);
    changes.cookie = token;
    m_known.clear();
    for (const PeerEntry& e : changes.changed) m_known[e.key] = e.stamp;
    for (const std::string& key : removed) m_known[key].clear();
    m_fetchedToken = token;
    m_wrote = false;
    return changes;
}

std::variant<PeerChanges, PeerFailure> CardDavPeer::fetchByEtags() {
    QString path = m_collection;
    auto answer = propfind(path, "1", "<d:resourcetype/><d:getetag/>");
    if (auto* f = std::get_if<PeerFailure>(&answer)) return *f;
    const DavReply& reply = std::get<DavReply>(answer);
    if (reply.status != 207) return m_client.refused(reply, "PROPFIND", path);
    auto read = parseMultistatus(reply.body);
    if (auto* reason = std::get_if<QString>(&read)) return m_client.failure(*reason);
    Listing listing;
    for (const DavResponse& r : std::get<Multistatus>(read).responses) {
        const QString member = m_client.pathOfHref(r.href);
        if (is2xx(r.status) && !r.collection && isMember(member)) {
            listing.emplace_back(keyOf(member), r.etag.toStdString());
        }
    }
    std::sort(listing.begin(), listing.end());
    PeerChanges changes;
    if (listing.size() > size_t(Book::kCapacity)) {
        changes.complete = true;
        changes.inScope = static_cast<int>(listing.size());
        return changes;
    }
    std::vector<std::string> gone;
    if (std::optional<PeerFailure> f = loadCards(listing, gone)) return *f;
    changes.complete = true;
    for (const auto& [key, etag] : listing) {
        const auto card = m_cards.find(key);
        if (card != m_cards.end()) changes.changed.push_back(entryOf(key, card->second));
    }
    changes.inScope = static_cast<int>(changes.changed.size());
    return changes;
}

std::optional<PeerFailure> CardDavPeer::loadCards(const Listing& listing,
                                                  std::vector<std::string>& gone) {
    std::vector<std::string> wanted;
    for (const auto& [key, etag] : listing) {
        const auto held = m_cards.find(key);
        if (held == m_cards.end() || etag.empty() || held->second.etag != etag) {
            wanted.push_back(key);
        }
    }
    for (size_t from = 0; from < wanted.size(); from += kCardsPerMultiget) {
        const size_t to = std::min(wanted.size(), from + kCardsPerMultiget);
        QByteArray body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<c:addressbook-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
            "<d:prop><d:getetag/><c:address-data/></d:prop>";
        for (size_t i = from; i < to; ++i) {
            body += "<d:href>" + escaped(WebDavClient::hrefOfPath(pathOf(wanted[i]))) + "</d:href>";
        }
        body += "</c:addressbook-multiget>";
        QString path = m_collection;
        auto answer =
            m_client.send("REPORT", path, {{"Depth", "1"}, {"Content-Type", kXmlType}}, body);
        if (auto* f = std::get_if<PeerFailure>(&answer)) return *f;
        const DavReply& reply = std::get<DavReply>(answer);
        if (reply.status != 207) return m_client.refused(reply, "REPORT", path);
        auto read = parseMultistatus(reply.body);
        if (auto* reason = std::get_if<QString>(&read)) return m_client.failure(*reason);
        std::set<std::string> answered;
        for (DavResponse& r : std::get<Multistatus>(read).responses) {
            const std::string key = keyOf(m_client.pathOfHref(r.href));
            if (is2xx(r.status) && !r.addressData.isEmpty()) {
                m_cards[key] = Card{r.etag.toStdString(), std::move(r.addressData)};
                answered.insert(key);
            }
        }
        // A card asked for and not given went between the listing and the multiget.
        for (size_t i = from; i < to; ++i) {
            if (!answered.count(wanted[i])) {
                m_cards.erase(wanted[i]);
                gone.push_back(wanted[i]);
            }
        }
    }
    return std::nullopt;
}

PeerEntry CardDavPeer::entryOf(const std::string& key, const Card& card) const {
    CardContent content = readCard(card.bytes, m_settings.dateFormat);
    PeerEntry entry;
    entry.key = key;
    entry.stamp = card.etag;
    const auto id = m_idOfUid.find(content.uid);
    entry.id = id == m_idOfUid.end() ? 0 : id->second;
    entry.texts = std::move(content.texts);
    entry.transliterated = content.transliterated;
    return entry;
}

std::optional<PeerEntry> CardDavPeer::readEntry(const std::string& key) {
    auto answer = m_client.send("GET", pathOf(key));
    const DavReply* reply = std::get_if<DavReply>(&answer);
    if (!reply || !is2xx(reply->status)) {
        m_cards.erase(key);
        if (reply && (reply->status == 404 || reply->status == 410)) return goneEntry(key);
        return std::nullopt;
    }
    Card& card = m_cards[key] = Card{reply->etag.toStdString(), reply->body};
    return entryOf(key, card);
}

PeerEntry CardDavPeer::goneEntry(const std::string& key) {
    PeerEntry gone;
    gone.key = key;
    return gone;
}

PeerWrite CardDavPeer::conflict(const std::string& key) { return conflict(key, readEntry(key)); }

PeerWrite CardDavPeer::conflict(const std::string& key, std::optional<PeerEntry> current) {
    PeerWrite write;
    write.outcome = PeerWrite::Outcome::Conflict;
    write.key = key;
    write.current = std::move(current);
    if (write.current) write.stamp = write.current->stamp;
    return write;
}

PeerWrite CardDavPeer::failed(PeerFailure failure) const {
    PeerWrite write;
    write.outcome = PeerWrite::Outcome::Failed;
    write.failure = std::move(failure);
    return write;
}

std::string CardDavPeer::stampAfterWrite(const std::string& key, const DavReply& reply) {
    if (!reply.etag.isEmpty()) return reply.etag.toStdString();
    // A server that changes what it stores gives no ETag: ask for it.
    QString path = pathOf(key);
    auto answer = propfind(path, "0", "<d:getetag/>");
    if (const DavReply* r = std::get_if<DavReply>(&answer); r && r->status == 207) {
        auto read = parseMultistatus(r->body);
        if (auto* status = std::get_if<Multistatus>(&read); status && !status->responses.empty()) {
            return status->responses.front().etag.toStdString();
        }
    }
    return {};
}

PeerWrite CardDavPeer::create(RecordId id, const std::vector<std::string>& texts) {
    if (std::optional<PeerFailure> f = connect()) return failed(*f);
    const std::string key =
        keyOf(m_collection + QString::fromStdString(recordUid(id)) + QStringLiteral(".vcf"));
    const QByteArray card = cardOfRecord(id, texts);
    auto answer = m_client.send(
        "PUT", pathOf(key), {{"If-None-Match", "*"}, {"Content-Type", "text/vcard; charset=utf-8"}},
        card);
    if (auto* f = std::get_if<PeerFailure>(&answer)) return failed(*f);
    const DavReply& reply = std::get<DavReply>(answer);
    if (reply.status == 412) return conflict(key);
    if (!is2xx(reply.status)) return failed(m_client.refused(reply, "PUT", pathOf(key)));
    PeerWrite write;
    write.outcome = PeerWrite::Outcome::Done;
    write.key = key;
    write.stamp = stampAfterWrite(key, reply);
    if (!reply.etag.isEmpty()) m_cards[key] = Card{write.stamp, card};
    wrote(key, write.stamp);
    return write;
}

PeerWrite CardDavPeer::update(const std::string& key, const std::string& stamp,
                              const std::vector<std::string>& texts) {
    if (std::optional<PeerFailure> f = connect()) return failed(*f);
    const QString path = pathOf(key);
    // The card's own bytes (a multistatus gives them with its line ends changed), so that every
    // line the book does not own is written back as it was.
    auto got = m_client.send("GET", path);
    if (auto* f = std::get_if<PeerFailure>(&got)) return failed(*f);
    const DavReply& current = std::get<DavReply>(got);
    if (current.status == 404 || current.status == 410) return conflict(key, goneEntry(key));
    if (!is2xx(current.status)) return failed(m_client.refused(current, "GET", path));
    const Card& held = m_cards[key] = Card{current.etag.toStdString(), current.body};
    if (!current.etag.isEmpty() && held.etag != stamp) return conflict(key, entryOf(key, held));
    const QByteArray& server = current.body;
    const QByteArray merged = mergeCard(server, texts, m_settings.dateFormat);
    PeerWrite write;
    write.key = key;
    if (merged == server) {
        write.outcome = PeerWrite::Outcome::Done;
        write.stamp = stamp;
        return write;
    }
    auto answer = m_client.send("PUT", path,
                                {{"If-Match", QByteArray::fromStdString(stamp)},
                                 {"Content-Type", "text/vcard; charset=utf-8"}},
                                merged);
    if (auto* f = std::get_if<PeerFailure>(&answer)) return failed(*f);
    const DavReply& reply = std::get<DavReply>(answer);
    if (reply.status == 404 || reply.status == 410) return conflict(key, goneEntry(key));
    if (reply.status == 412) return conflict(key);
    if (!is2xx(reply.status)) return failed(m_client.refused(reply, "PUT", path));
    write.outcome = PeerWrite::Outcome::Done;
    write.stamp = stampAfterWrite(key, reply);
    if (!reply.etag.isEmpty()) {
        m_cards[key] = Card{write.stamp, merged};
    } else {
        m_cards.erase(key);
    }
    wrote(key, write.stamp);
    return write;
}

PeerWrite CardDavPeer::remove(const std::string& key, const std::string& stamp) {
    if (std::optional<PeerFailure> f = connect()) return failed(*f);
    const QString path = pathOf(key);
    auto answer = m_client.send("DELETE", path, {{"If-Match", QByteArray::fromStdString(stamp)}});
    if (auto* f = std::get_if<PeerFailure>(&answer)) return failed(*f);
    const DavReply& reply = std::get<DavReply>(answer);
    if (reply.status == 412) return conflict(key);
    // A card that is gone already is as good as removed.
    if (!is2xx(reply.status) && reply.status != 404 && reply.status != 410) {
        return failed(m_client.refused(reply, "DELETE", path));
    }
    m_cards.erase(key);
    wrote(key, {});
    PeerWrite write;
    write.outcome = PeerWrite::Outcome::Done;
    write.key = key;
    return write;
}

void CardDavPeer::wrote(const std::string& key, const std::string& stamp) {
    m_known[key] = stamp;
    m_wrote = true;
}

std::string CardDavPeer::cookieAfterWrites(const std::string& fetched) {
    if (!m_wrote || fetched.empty() || fetched != m_fetchedToken) return fetched;
    QString path = m_collection;
    auto answer = m_client.send("REPORT", path, {{"Depth", "0"}, {"Content-Type", kXmlType}},
                                syncBody(fetched));
    const DavReply* reply = std::get_if<DavReply>(&answer);
    if (!reply || reply->status != 207) return fetched;
    auto read = parseMultistatus(reply->body);
    const Multistatus* status = std::get_if<Multistatus>(&read);
    if (!status || status->syncToken.isEmpty()) return fetched;
    for (const DavResponse& r : status->responses) {
        const QString member = m_client.pathOfHref(r.href);
        if (withSlash(member) == m_collection) {
            if (r.status == 507) return fetched;  // cut short: not all of it is known
            continue;
        }
        if (!isMember(member)) continue;
        const auto known = m_known.find(keyOf(member));
        // Someone else's change since the fetch: the next sync is to read it.
        if (known == m_known.end()) return fetched;
        if (r.status == 404 ? !known->second.empty() : known->second != r.etag.toStdString()) {
            return fetched;
        }
    }
    m_fetchedToken = status->syncToken.toStdString();
    m_wrote = false;
    return m_fetchedToken;
}

}  // namespace quillary
