// The LDAP peer against a real slapd on loopback: publishing, fetching whole and by cookie,
// writes checked against the entries' stamps, names that need escaping, the failures' messages,
// TLS, a server without the program's schema or the sync operation, and two replicating
// providers.
#include "directory/ldap_peer.h"

#include <gtest/gtest.h>
#include <ldap.h>

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "directory/ldap_escape.h"
#include "directory/sync_engine.h"
#include "directory/sync_state.h"
#include "document/book_document.h"
#include "exchange/record_uid.h"
#include "support/slapd_server.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::SlapdServer;
using Texts = std::vector<std::string>;

QString ldapTool(const char* name) { return QStringLiteral("/usr/bin/") + QLatin1String(name); }

LdapSettings rootSettings(const SlapdServer& server, const std::string& base) {
    LdapSettings s;
    s.url = server.url();
    s.baseDn = base;
    s.bindDn = SlapdServer::kRootDn;
    s.password = SlapdServer::kRootPassword;
    return s;
}

const PeerChanges& changesOf(const std::variant<PeerChanges, PeerFailure>& fetched) {
    if (const auto* f = std::get_if<PeerFailure>(&fetched)) {
        ADD_FAILURE() << "fetch failed: " << f->message.toStdString();
        static const PeerChanges none;
        return none;
    }
    return std::get<PeerChanges>(fetched);
}

QString failureOf(const std::variant<PeerChanges, PeerFailure>& fetched) {
    if (const auto* f = std::get_if<PeerFailure>(&fetched)) return f->message;
    return QStringLiteral("(no failure)");
}

const PeerEntry* find(const PeerChanges& changes, const std::string& key) {
    for (const PeerEntry& e : changes.changed) {
        if (e.key == key) return &e;
    }
    return nullptr;
}

// The value of the first RDN of a DN, as libldap reads it.
std::string firstRdnValue(const std::string& dn) {
    LDAPDN parsed = nullptr;
    if (ldap_str2dn(dn.c_str(), &parsed, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS) return {};
    std::string value(parsed[0][0]->la_value.bv_val, parsed[0][0]->la_value.bv_len);
    ldap_dnfree(parsed);
    return value;
}

std::vector<std::string> keysOf(const PeerChanges& changes) {
    std::vector<std::string> keys;
    for (const PeerEntry& e : changes.changed) keys.push_back(e.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// One server for the suite; each test works below an ou of its own.
class LdapPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SlapdServer::Options options;
        options.sizeLimit = 20;
        s_server = new SlapdServer(options);
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(s_server->error().isEmpty()) << s_server->error().toStdString();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_base = "ou=" + name + "," + SlapdServer::kBase;
        add("dn: " + m_base + "\nobjectClass: organizationalUnit\nou: " + name + "\n");
    }

    void add(const std::string& ldif) {
        const auto run = s_server->tool(ldapTool("ldapadd"), {}, QByteArray::fromStdString(ldif));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    void modify(const std::string& ldif) {
        const auto run =
            s_server->tool(ldapTool("ldapmodify"), {}, QByteArray::fromStdString(ldif));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    std::string search(const std::string& base, const QStringList& more = {}) {
        const auto run =
            s_server->tool(ldapTool("ldapsearch"),
                           QStringList{QStringLiteral("-LLL"), QStringLiteral("-o"),
                                       QStringLiteral("ldif-wrap=no"), QStringLiteral("-b"),
                                       QString::fromStdString(base)} +
                               more);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out.toStdString();
    }

    std::unique_ptr<LdapPeer> connected(LdapSettings settings) {
        auto peer = std::make_unique<LdapPeer>(std::move(settings));
        const auto failure = peer->connect();
        EXPECT_FALSE(failure) << failure->message.toStdString();
        return peer;
    }
    std::unique_ptr<LdapPeer> connected() { return connected(rootSettings(*s_server, m_base)); }

    std::string dnOf(RecordId id) const { return "uid=" + recordUid(id) + "," + m_base; }
    QString server() const { return s_server->url(); }

    static SlapdServer* s_server;
    std::string m_base;
};

SlapdServer* LdapPeerTest::s_server = nullptr;

const Texts kAnn{"Ann",   "Lee",      "93/01/02", "Sales",           "North",
                 "Clerk", "555-1234", "555-9999", "ann@example.org", "First line\r\nSecond line"};
// Accents and the euro sign of the code page; no last name.
const Texts kRene{"Ren\xe9",
                  "",
                  "",
                  "R\x80"
                  "D",
                  "",
                  "",
                  "",
                  "",
                  "",
                  ""};
// No names at all.
const Texts kNobody{"", "", "", "", "", "Porter", "", "", "", ""};

TEST_F(LdapPeerTest, PublishesRecordsAndFetchesThemWhole) {
    auto peer = connected();
    EXPECT_TRUE(peer->publishesDate());
    peer->setRecordIds({7, 8, 9});
    const PeerWrite ann = peer->create(7, kAnn);
    ASSERT_EQ(ann.outcome, PeerWrite::Outcome::Done) << ann.failure.message.toStdString();
    // Named by the same UUID a card of record 7 carries as its UID.
    EXPECT_EQ(ann.key, "uid=e99571e8-647f-563a-a281-d85f281bd1dc," + m_base);
    EXPECT_NE(ann.stamp.find('#'), std::string::npos) << ann.stamp;  // an entryCSN
    const PeerWrite rene = peer->create(8, kRene);
    ASSERT_EQ(rene.outcome, PeerWrite::Outcome::Done) << rene.failure.message.toStdString();
    const PeerWrite nobody = peer->create(9, kNobody);
    ASSERT_EQ(nobody.outcome, PeerWrite::Outcome::Done) << nobody.failure.message.toStdString();

    const auto fetched = peer->fetch({});
    const PeerChanges& all = changesOf(fetched);
    EXPECT_TRUE(all.complete);
    EXPECT_EQ(all.inScope, 3);
    EXPECT_TRUE(all.removed.empty());
    EXPECT_TRUE(all.notices.empty());
    EXPECT_TRUE(all.cookie.starts_with("sync:")) << all.cookie;
    ASSERT_EQ(all.changed.size(), 3u);
    const struct {
        const PeerWrite& write;
        RecordId id;
        const Texts& texts;
    } expected[] = {{ann, 7, kAnn}, {rene, 8, kRene}, {nobody, 9, kNobody}};
    for (const auto& e : expected) {
        const PeerEntry* entry = find(all, e.write.key);
        ASSERT_NE(entry, nullptr) << e.write.key;
        EXPECT_EQ(entry->id, e.id);
        EXPECT_EQ(entry->stamp, e.write.stamp);
        Texts texts = e.texts;
        texts.resize(10);
        EXPECT_EQ(entry->texts, texts);
        EXPECT_FALSE(entry->transliterated);
    }
}

// ldapsearch, an independent reader, sees the entries with the attributes of inetOrgPerson and
// the program's class, in UTF-8, the line break of the description kept.
TEST_F(LdapPeerTest, LdapsearchReadsThePublishedEntries) {
    auto peer = connected();
    ASSERT_EQ(peer->create(7, kAnn).outcome, PeerWrite::Outcome::Done);
    ASSERT_EQ(peer->create(8, kRene).outcome, PeerWrite::Outcome::Done);
    ASSERT_EQ(peer->create(9, kNobody).outcome, PeerWrite::Outcome::Done);
    const std::string uid7 = recordUid(7), uid8 = recordUid(8), uid9 = recordUid(9);
    EXPECT_EQ(search(dnOf(7), {QStringLiteral("-s"), QStringLiteral("base")}),
              "dn: uid=" + uid7 + "," + m_base +
                  "\n"
                  "objectClass: top\nobjectClass: person\nobjectClass: organizationalPerson\n"
                  "objectClass: inetOrgPerson\nobjectClass: quillaryPerson\n"
                  "uid: " +
                  uid7 +
                  "\n"
                  "givenName: Ann\nsn: Lee\ncn: Ann Lee\nquillaryEntryDate: 93/01/02\n"
                  "ou: Sales\ndepartmentNumber: North\ntitle: Clerk\n"
                  "telephoneNumber: 555-1234\nfacsimileTelephoneNumber: 555-9999\n"
                  "mail: ann@example.org\n"
                  "description:: Rmlyc3QgbGluZQ0KU2Vjb25kIGxpbmU=\n\n");
    EXPECT_EQ(
        search(dnOf(8), {QStringLiteral("-s"), QStringLiteral("base"), QStringLiteral("givenName"),
                         QStringLiteral("sn"), QStringLiteral("cn"), QStringLiteral("ou")}),
        "dn: uid=" + uid8 + "," + m_base +
            "\ngivenName:: UmVuw6k=\nsn:: UmVuw6k=\ncn:: UmVuw6k=\nou:: UuKCrEQ=\n\n");
    EXPECT_EQ(
        search(dnOf(9), {QStringLiteral("-s"), QStringLiteral("base"), QStringLiteral("givenName"),
                         QStringLiteral("sn"), QStringLiteral("cn"), QStringLiteral("title")}),
        "dn: uid=" + uid9 + "," + m_base + "\nsn: " + uid9 + "\ncn: " + uid9 +
            "\ntitle: Porter\n\n");
}

TEST_F(LdapPeerTest, FetchByCookieBringsOnlyWhatChanged) {
    auto peer = connected();
    for (RecordId id = 1; id <= 5; ++id) {
        Texts t = kAnn;
        t[0] = "Person" + std::to_string(id);
        ASSERT_EQ(peer->create(id, t).outcome, PeerWrite::Outcome::Done);
    }
    const auto first = peer->fetch({});
    const std::string cookie = changesOf(first).cookie;
    ASSERT_EQ(changesOf(first).changed.size(), 5u);

    // Nothing changed: nothing comes.
    const auto unchanged = peer->fetch(cookie);
    EXPECT_FALSE(changesOf(unchanged).complete);
    EXPECT_TRUE(changesOf(unchanged).changed.empty());
    EXPECT_TRUE(changesOf(unchanged).removed.empty());

    // Another program changes one entry and adds one; an entry outside the filter's scope is
    // not seen.
    modify("dn: " + dnOf(2) + "\nchangetype: modify\nreplace: title\ntitle: Manager\n");
    add("dn: cn=Outside One," + m_base +
        "\nobjectClass: inetOrgPerson\ncn: Outside One\nsn: One\ngivenName: Outside\n");
    const auto changed = peer->fetch(cookie);
    const PeerChanges& c = changesOf(changed);
    EXPECT_FALSE(c.complete);
    EXPECT_EQ(keysOf(c), (std::vector<std::string>{"cn=Outside One," + m_base, dnOf(2)}));
    if (const PeerEntry* two = find(c, dnOf(2))) {
        EXPECT_EQ(two->texts[5], "Manager");
        EXPECT_EQ(two->id, 0u);  // the peer was not told the book's ids
    }
    if (const PeerEntry* outside = find(c, "cn=Outside One," + m_base)) {
        EXPECT_EQ(outside->id, 0u);
        EXPECT_EQ(outside->texts, (Texts{"Outside", "One", "", "", "", "", "", "", "", ""}));
    }
    EXPECT_NE(c.cookie, cookie);

    // An entry gone: the scope comes whole, so the engine sees which.
    const auto run = s_server->tool(ldapTool("ldapdelete"), {QString::fromStdString(dnOf(4))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto afterDelete = peer->fetch(c.cookie);
    EXPECT_TRUE(changesOf(afterDelete).complete);
    EXPECT_EQ(changesOf(afterDelete).changed.size(), 5u);
    EXPECT_EQ(find(changesOf(afterDelete), dnOf(4)), nullptr);
    const auto quiet = peer->fetch(changesOf(afterDelete).cookie);
    EXPECT_FALSE(changesOf(quiet).complete);
    EXPECT_TRUE(changesOf(quiet).changed.empty());
}

TEST_F(LdapPeerTest, WritesAreCheckedAgainstTheStamp) {
    auto peer = connected();
    const PeerWrite made = peer->create(7, kAnn);
    ASSERT_EQ(made.outcome, PeerWrite::Outcome::Done);
    // An attribute the book does not own stays through its updates.
    modify("dn: " + dnOf(7) + "\nchangetype: modify\nadd: roomNumber\nroomNumber: 12\n");
    const auto fetched = peer->fetch({});
    const std::string stamp = changesOf(fetched).changed.at(0).stamp;
    EXPECT_NE(stamp, made.stamp);

    Texts edited = kAnn;
    edited[5] = "Chief";
    edited[9] = "";
    const PeerWrite stale = peer->update(dnOf(7), made.stamp, edited);
    EXPECT_EQ(stale.outcome, PeerWrite::Outcome::Conflict);
    ASSERT_TRUE(stale.current);
    EXPECT_EQ(stale.current->texts, kAnn);
    EXPECT_EQ(stale.current->stamp, stamp);

    const PeerWrite updated = peer->update(dnOf(7), stamp, edited);
    ASSERT_EQ(updated.outcome, PeerWrite::Outcome::Done) << updated.failure.message.toStdString();
    EXPECT_EQ(updated.key, dnOf(7));
    EXPECT_NE(updated.stamp, stamp);
    EXPECT_EQ(
        search(dnOf(7), {QStringLiteral("-s"), QStringLiteral("base"), QStringLiteral("title"),
                         QStringLiteral("description"), QStringLiteral("roomNumber")}),
        "dn: " + dnOf(7) + "\nroomNumber: 12\ntitle: Chief\n\n");

    const PeerWrite staleRemove = peer->remove(dnOf(7), stamp);
    EXPECT_EQ(staleRemove.outcome, PeerWrite::Outcome::Conflict);
    ASSERT_TRUE(staleRemove.current);
    EXPECT_EQ(staleRemove.current->texts[5], "Chief");
    EXPECT_EQ(peer->remove(dnOf(7), updated.stamp).outcome, PeerWrite::Outcome::Done);
    EXPECT_EQ(search(m_base, {QStringLiteral("-s"), QStringLiteral("one")}), "");
    // Gone already: nothing left to do.
    EXPECT_EQ(peer->remove(dnOf(7), updated.stamp).outcome, PeerWrite::Outcome::Done);
    // An update of an entry gone from the server is a conflict with nothing current.
    const PeerWrite gone = peer->update(dnOf(7), updated.stamp, kAnn);
    EXPECT_EQ(gone.outcome, PeerWrite::Outcome::Conflict);
    EXPECT_FALSE(gone.current);
}

TEST_F(LdapPeerTest, CreatingAnExistingEntryIsAConflict) {
    auto peer = connected();
    const PeerWrite made = peer->create(7, kAnn);
    ASSERT_EQ(made.outcome, PeerWrite::Outcome::Done);
    const PeerWrite again = peer->create(7, kRene);
    EXPECT_EQ(again.outcome, PeerWrite::Outcome::Conflict);
    EXPECT_EQ(again.key, dnOf(7));
    EXPECT_EQ(again.stamp, made.stamp);
    ASSERT_TRUE(again.current);
    EXPECT_EQ(again.current->texts, kAnn);
}

// An entry made by another program keeps its name; the date it gets from the book brings the
// program's class with it.
TEST_F(LdapPeerTest, EntryMadeElsewhereKeepsItsName) {
    const std::string dn = "cn=Bo Day," + m_base;
    add("dn: " + dn +
        "\nobjectClass: inetOrgPerson\ncn: Bo Day\nsn: Day\ngivenName: Bo\nou: Sales\n"
        "ou: Second unit\n");
    auto peer = connected();
    const auto fetched = peer->fetch({});
    ASSERT_EQ(changesOf(fetched).changed.size(), 1u);
    const PeerEntry& entry = changesOf(fetched).changed[0];
    EXPECT_EQ(entry.key, dn);
    EXPECT_EQ(entry.id, 0u);
    EXPECT_EQ(entry.texts, (Texts{"Bo", "Day", "", "Sales", "", "", "", "", "", ""}));
    Texts edited = entry.texts;
    edited[2] = "01/12/31";
    const PeerWrite updated = peer->update(dn, entry.stamp, edited);
    ASSERT_EQ(updated.outcome, PeerWrite::Outcome::Done) << updated.failure.message.toStdString();
    EXPECT_EQ(
        search(dn, {QStringLiteral("-s"), QStringLiteral("base"), QStringLiteral("objectClass"),
                    QStringLiteral("quillaryEntryDate"), QStringLiteral("ou")}),
        "dn: " + dn +
            "\nobjectClass: inetOrgPerson\nobjectClass: quillaryPerson\n"
            "quillaryEntryDate: 01/12/31\nou: Sales\n\n");
}

// Names with the characters DNs and filters give meaning to: an entry named by each is found
// by a filter on its value alone, and reads back to the exact name.
TEST_F(LdapPeerTest, NamesNeedingEscapesRoundTripAndMatchOnlyThemselves) {
    const std::vector<std::string> names{"O'Brien, Jr. (*)\\ #+<>;=\"",
                                         "O'Brien, Jr. (x)\\ #+<>;=\"",
                                         "O'Brien",
                                         "*",
                                         "(*)",
                                         "# lead",
                                         "trail\\",
                                         "a=b+c=d"};
    for (const std::string& name : names) {
        add("dn: cn=" + escapeDnValue(name) + "," + m_base +
            "\nobjectClass: inetOrgPerson\ncn: " + name + "\nsn: " + name + "\n");
    }
    for (const std::string& name : names) {
        LdapSettings settings = rootSettings(*s_server, m_base);
        settings.filter = "(sn=" + escapeFilterValue(name) + ")";
        auto peer = connected(settings);
        const auto fetched = peer->fetch({});
        ASSERT_EQ(changesOf(fetched).changed.size(), 1u) << name;
        const PeerEntry& entry = changesOf(fetched).changed[0];
        // The server writes the name in escapes of its own; it still names the same value.
        EXPECT_EQ(firstRdnValue(entry.key), name);
        EXPECT_TRUE(entry.key.ends_with("," + m_base)) << entry.key;
        EXPECT_EQ(entry.texts[1], name);
        // Written back under its escaped name.
        Texts edited = entry.texts;
        edited[0] = name;
        EXPECT_EQ(peer->update(entry.key, entry.stamp, edited).outcome, PeerWrite::Outcome::Done)
            << name;
        const auto again = peer->fetch({});
        ASSERT_EQ(changesOf(again).changed.size(), 1u);
        EXPECT_EQ(changesOf(again).changed[0].texts[0], name);
        EXPECT_EQ(changesOf(again).changed[0].texts[1], name);
    }
}

TEST_F(LdapPeerTest, FilterNamesThePartOfTheDirectory) {
    add("dn: cn=A B," + m_base + "\nobjectClass: inetOrgPerson\ncn: A B\nsn: B\nou: Sales\n\n" +
        "dn: cn=C D," + m_base + "\nobjectClass: inetOrgPerson\ncn: C D\nsn: D\nou: Lab\n\n" +
        "dn: cn=E F," + m_base + "\nobjectClass: person\ncn: E F\nsn: F\n");
    for (const char* filter : {"(ou=Sales)", "ou=Sales"}) {
        LdapSettings s = rootSettings(*s_server, m_base);
        s.filter = filter;
        auto peer = connected(s);
        const auto fetched = peer->fetch({});
        EXPECT_EQ(keysOf(changesOf(fetched)), std::vector<std::string>{"cn=A B," + m_base})
            << filter;
    }
    // No filter: every inetOrgPerson below the base.
    EXPECT_EQ(keysOf(changesOf(connected()->fetch({}))),
              (std::vector<std::string>{"cn=A B," + m_base, "cn=C D," + m_base}));
}

TEST_F(LdapPeerTest, ServerTextsOnTheWayInAreTransliteratedAndCut) {
    add("dn: cn=Jir\xc3\xad," + m_base +
        "\nobjectClass: inetOrgPerson\ncn: Ji\xc5\x99\xc3\xad\nsn: Dvo\xc5\x99\xc3\xa1k\n"
        "givenName: Ren\xc3\xa9\ndescription: " +
        std::string(3000, 'x') + "\n");
    auto peer = connected();
    const auto fetched = peer->fetch({});
    ASSERT_EQ(changesOf(fetched).changed.size(), 1u);
    const PeerEntry& e = changesOf(fetched).changed[0];
    EXPECT_TRUE(e.transliterated);
    EXPECT_EQ(e.texts[0], "Ren\xe9");
    EXPECT_EQ(e.texts[1], "Dvor\xe1k");
    EXPECT_EQ(e.texts[9], std::string(2051, 'x'));  // what the description field keeps
}

// A scope holding more entries than a book can: counted, none kept.
TEST(LdapCapacityTest, MoreEntriesThanABookHoldsAreCountedNotKept) {
    SlapdServer::Options options;
    for (int i = 0; i < 16381; ++i) {
        options.entries += "dn: cn=P" + QByteArray::number(i) +
                           ",dc=example,dc=org\nobjectClass: inetOrgPerson\ncn: P" +
                           QByteArray::number(i) + "\nsn: P\n\n";
    }
    SlapdServer server(options);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    LdapPeer peer(rootSettings(server, SlapdServer::kBase));
    ASSERT_FALSE(peer.connect());
    const auto fetched = peer.fetch({});
    const PeerChanges& changes = changesOf(fetched);
    EXPECT_EQ(changes.inScope, 16381);
    EXPECT_FALSE(changes.complete);
    EXPECT_TRUE(changes.changed.empty());

    // A sync of an empty book with that scope takes none and says how many there are.
    QTemporaryDir folder;
    BookDocument document;
    document.startEmpty(folder.filePath(QStringLiteral("DATA.dat")));
    SyncState state;
    ASSERT_EQ(state.open(document.filePath(), "scope"), std::nullopt);
    SyncEngine engine(document, peer, state);
    const std::optional<PeerFailure> failed = engine.prepare();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message,
              server.url() + QStringLiteral(": the server holds 16,381 entries for this "
                                            "book, more than a book holds (16,380), so "
                                            "none were taken."));
    EXPECT_EQ(document.book().totalCount(), 0);
}

TEST_F(LdapPeerTest, FailuresNameTheServerAndTheReason) {
    {
        LdapSettings s = rootSettings(*s_server, m_base);
        s.password = "wrong";
        LdapPeer peer(s);
        const auto failure = peer.connect();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, server() + QStringLiteral(": wrong bind DN or password"));
    }
    {
        LdapSettings s = rootSettings(*s_server, m_base);
        s.bindDn = "cn=nobody,dc=example,dc=org";
        LdapPeer peer(s);
        const auto failure = peer.connect();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, server() + QStringLiteral(": wrong bind DN or password"));
    }
    const struct {
        const char* url;
        bool startTls;
        const char* message;
    } refused[] = {
        {"ldap://directory.example.org", false,
         "ldap://directory.example.org: a connection without encryption to another machine is "
         "refused; use ldaps:// or turn StartTLS on"},
        {"ldap://10.0.0.1:389", false,
         "ldap://10.0.0.1:389: a connection without encryption to another machine is refused; "
         "use ldaps:// or turn StartTLS on"},
        // A name is not an address, whatever it begins with.
        {"ldap://127.example.org", false,
         "ldap://127.example.org: a connection without encryption to another machine is "
         "refused; use ldaps:// or turn StartTLS on"},
        {"http://127.0.0.1:389", false,
         "http://127.0.0.1:389: not a server address; it begins with ldap:// or ldaps://, then "
         "the server's name"},
        {"ldap://127.0.0.1:1", false,
         "ldap://127.0.0.1:1: the server does not answer (Can't contact LDAP server)"},
        {"ldap://[::1]:1", false,
         "ldap://[::1]:1: the server does not answer (Can't contact LDAP server)"},
    };
    for (const auto& r : refused) {
        LdapSettings s = rootSettings(*s_server, m_base);
        s.url = QString::fromLatin1(r.url);
        s.startTls = r.startTls;
        LdapPeer peer(s);
        const auto failure = peer.connect();
        ASSERT_TRUE(failure) << r.url;
        EXPECT_EQ(failure->message, QString::fromUtf8(r.message));
    }
    {
        // Only the one server the address names is ever tried, never one listed after it.
        LdapSettings s = rootSettings(*s_server, m_base);
        s.url = QStringLiteral("ldap://127.0.0.1:1/,") + server();
        LdapPeer peer(s);
        const auto failure = peer.connect();
        ASSERT_TRUE(failure);
        EXPECT_EQ(
            failure->message,
            s.url + QStringLiteral(": the server does not answer (Can't contact LDAP server)"));
    }
    {
        LdapSettings s = rootSettings(*s_server, m_base);
        s.filter = "(ou=Sales";
        auto peer = connected(s);
        EXPECT_EQ(failureOf(peer->fetch({})),
                  server() + QStringLiteral(": the filter (ou=Sales is not a valid LDAP filter"));
    }
    {
        // An entry the server refuses: its own words.
        auto peer = connected();
        Texts bad = kAnn;
        bad[6] = "555#1234";
        const PeerWrite w = peer->create(7, bad);
        EXPECT_EQ(w.outcome, PeerWrite::Outcome::Failed);
        EXPECT_EQ(w.failure.message,
                  server() + QStringLiteral(": the server refused the entry ") +
                      QString::fromStdString(dnOf(7)) +
                      QStringLiteral(": Invalid syntax (telephoneNumber: value #0 invalid per "
                                     "syntax)"));
    }
}

TEST_F(LdapPeerTest, SizeLimitIsAFailureThatSaysHowFarItGot) {
    std::string ldif;
    for (int i = 0; i < 21; ++i) {
        ldif += "dn: cn=P" + std::to_string(i) + "," + m_base +
                "\nobjectClass: inetOrgPerson\ncn: P" + std::to_string(i) + "\nsn: P\n\n";
    }
    add(ldif);
    LdapSettings s = rootSettings(*s_server, m_base);
    s.bindDn = SlapdServer::kReaderDn;
    s.password = SlapdServer::kReaderPassword;
    auto peer = connected(s);
    EXPECT_EQ(failureOf(peer->fetch({})),
              server() + QStringLiteral(": the server's size limit stopped the listing after 20 "
                                        "entries; the part of the directory named holds more"));
}

// A server without the program's schema and without the sync operation: the dates stay in the
// book (the user told once), and changes are found by their modifyTimestamp.
class LdapPlainServerTest : public LdapPeerTest {
protected:
    static void SetUpTestSuite() {
        SlapdServer::Options options;
        options.programSchema = false;
        options.syncProvider = false;
        s_server = new SlapdServer(options);
    }
};

TEST_F(LdapPlainServerTest, WithoutTheSchemaTheDateIsNotPublished) {
    auto peer = connected();
    EXPECT_FALSE(peer->publishesDate());
    ASSERT_EQ(peer->create(7, kAnn).outcome, PeerWrite::Outcome::Done);
    EXPECT_EQ(search(dnOf(7),
                     {QStringLiteral("-s"), QStringLiteral("base"), QStringLiteral("objectClass")}),
              "dn: " + dnOf(7) +
                  "\nobjectClass: top\nobjectClass: person\nobjectClass: organizationalPerson\n"
                  "objectClass: inetOrgPerson\n\n");
    const auto first = peer->fetch({});
    ASSERT_EQ(changesOf(first).notices.size(), 1u);
    EXPECT_EQ(changesOf(first).notices[0].text,
              server() + QStringLiteral(" does not know the quillaryPerson schema, so the "
                                        "records' dates are not published there. The server's "
                                        "administrator can load quillary.ldif into it."));
    EXPECT_EQ(changesOf(first).notices[0].caption, QStringLiteral("Directory"));
    Texts withoutDate = kAnn;
    withoutDate[2] = "";
    EXPECT_EQ(changesOf(first).changed.at(0).texts, withoutDate);
    // Once.
    EXPECT_TRUE(changesOf(peer->fetch(changesOf(first).cookie)).notices.empty());
}

TEST_F(LdapPlainServerTest, ChangesAreFoundByTheirTimestamp) {
    auto peer = connected();
    for (RecordId id = 1; id <= 3; ++id) {
        ASSERT_EQ(peer->create(id, kAnn).outcome, PeerWrite::Outcome::Done);
    }
    const auto first = peer->fetch({});
    const std::string cookie = changesOf(first).cookie;
    EXPECT_TRUE(cookie.starts_with("time:")) << cookie;
    EXPECT_TRUE(changesOf(first).complete);

    // Timestamps count in seconds, so this change may fall in the second of the entries' making;
    // their entryCSNs, named in the cookie, tell the unchanged ones apart.
    modify("dn: " + dnOf(2) + "\nchangetype: modify\nreplace: title\ntitle: Manager\n");
    const auto changed = peer->fetch(cookie);
    EXPECT_FALSE(changesOf(changed).complete);
    EXPECT_EQ(keysOf(changesOf(changed)), std::vector<std::string>{dnOf(2)});
    EXPECT_EQ(changesOf(changed).inScope, 3);

    // A stale stamp is refused here too.
    const std::string stamp = changesOf(changed).changed.at(0).stamp;
    EXPECT_EQ(peer->update(dnOf(2),
                           changesOf(first).changed.at(0).stamp == stamp
                               ? std::string("20000101000000Z")
                               : changesOf(first).changed.at(0).stamp,
                           kAnn)
                  .outcome,
              PeerWrite::Outcome::Conflict);

    const auto run = s_server->tool(ldapTool("ldapdelete"), {QString::fromStdString(dnOf(3))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto afterDelete = peer->fetch(changesOf(changed).cookie);
    EXPECT_TRUE(changesOf(afterDelete).complete);
    EXPECT_EQ(keysOf(changesOf(afterDelete)), (std::vector<std::string>{dnOf(1), dnOf(2)}));
}

TEST_F(LdapPlainServerTest, AStoppedServerIsNamed) {
    SlapdServer own;
    ASSERT_TRUE(own.error().isEmpty()) << own.error().toStdString();
    LdapPeer peer(rootSettings(own, SlapdServer::kBase));
    ASSERT_FALSE(peer.connect());
    own.stop();
    const QString down = own.url() + QStringLiteral(
                                         ": the server does not answer (Can't contact "
                                         "LDAP server)");
    EXPECT_EQ(failureOf(peer.fetch({})), down);
    EXPECT_EQ(peer.create(1, kAnn).failure.message, down);
    const auto again = peer.connect();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->message, down);
}

class LdapTlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SlapdServer::Options options;
        options.tls = true;
        s_server = new SlapdServer(options);
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_server->error().isEmpty()) << s_server->error().toStdString();
    }
    static SlapdServer* s_server;
};
SlapdServer* LdapTlsTest::s_server = nullptr;

TEST_F(LdapTlsTest, CertificateIsVerifiedAgainstTheCaFile) {
    const struct {
        const char* name;
        bool ldaps;
        bool startTls;
        bool withCa;
        bool connects;
        const char* reason;
    } cases[] = {
        {"ldaps with the CA", true, false, true, true, ""},
        {"StartTLS with the CA", false, true, true, true, ""},
        {"ldaps without the CA", true, false, false, false,
         "the server's certificate was not accepted"},
        {"StartTLS without the CA", false, true, false, false,
         "the server's certificate was not accepted"},
    };
    for (const auto& c : cases) {
        LdapSettings s = rootSettings(*s_server, SlapdServer::kBase);
        s.url = c.ldaps ? s_server->ldapsUrl() : s_server->url();
        s.startTls = c.startTls;
        if (c.withCa) s.caFile = s_server->caFile();
        LdapPeer peer(s);
        const auto failure = peer.connect();
        if (c.connects) {
            EXPECT_FALSE(failure) << c.name << ": " << failure->message.toStdString();
            EXPECT_TRUE(std::holds_alternative<PeerChanges>(peer.fetch({}))) << c.name;
        } else {
            ASSERT_TRUE(failure) << c.name;
            EXPECT_EQ(failure->message,
                      s.url + QStringLiteral(": the secure connection was refused (") +
                          QString::fromLatin1(c.reason) + QLatin1Char(')'))
                << c.name;
        }
    }
}

// The same server under an address its certificate does not name is refused, even with its CA.
TEST_F(LdapTlsTest, AnAddressTheCertificateDoesNotNameIsRefused) {
    LdapSettings s = rootSettings(*s_server, SlapdServer::kBase);
    const QUrl ldaps(s_server->ldapsUrl());
    QTcpSocket mapped;
    mapped.connectToHost(QStringLiteral("::ffff:127.0.0.1"), static_cast<quint16>(ldaps.port()));
    if (!mapped.waitForConnected(3000)) GTEST_SKIP() << "no IPv6 on this machine";
    mapped.abort();
    s.url = s_server->ldapsUrl().replace(QStringLiteral("127.0.0.1"),
                                         QStringLiteral("[::ffff:127.0.0.1]"));
    s.caFile = s_server->caFile();
    LdapPeer peer(s);
    const auto failure = peer.connect();
    ASSERT_TRUE(failure);
    EXPECT_EQ(
        failure->message,
        s.url +
            QStringLiteral(
                ": the secure connection was refused (the server's certificate was not accepted)"));
}

// Book A writes to provider 1, book B to provider 2; each sees the other's edits once the
// providers have replicated them.
TEST(LdapReplicationTest, EditsOnEitherProviderReachTheOther) {
    auto [one, two] = SlapdServer::providerPair();
    ASSERT_TRUE(one->error().isEmpty()) << one->error().toStdString();
    ASSERT_TRUE(two->error().isEmpty()) << two->error().toStdString();
    LdapPeer a(rootSettings(*one, SlapdServer::kBase));
    LdapPeer b(rootSettings(*two, SlapdServer::kBase));
    ASSERT_FALSE(a.connect());
    // Provider 2 has the base entry once replication has started.
    auto waitFor = [](LdapPeer& peer, const std::string& cookie, auto&& seen) {
        std::string current = cookie;
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (!peer.connect()) {
                const auto fetched = peer.fetch(current);
                if (const auto* c = std::get_if<PeerChanges>(&fetched)) {
                    for (const PeerEntry& e : c->changed) {
                        if (seen(e)) return e;
                    }
                }
            }
            QThread::msleep(50);
        }
        ADD_FAILURE() << "not replicated";
        return PeerEntry{};
    };
    const PeerWrite made = a.create(7, kAnn);
    ASSERT_EQ(made.outcome, PeerWrite::Outcome::Done) << made.failure.message.toStdString();
    const PeerEntry atTwo = waitFor(b, {}, [&](const PeerEntry& e) { return e.key == made.key; });
    EXPECT_EQ(atTwo.texts, kAnn);
    EXPECT_EQ(atTwo.stamp, made.stamp);

    Texts edited = kAnn;
    edited[5] = "Chief";
    const PeerWrite updated = b.update(atTwo.key, atTwo.stamp, edited);
    ASSERT_EQ(updated.outcome, PeerWrite::Outcome::Done) << updated.failure.message.toStdString();
    const PeerEntry atOne = waitFor(
        a, {}, [&](const PeerEntry& e) { return e.key == made.key && e.stamp == updated.stamp; });
    EXPECT_EQ(atOne.texts, edited);
}

}  // namespace
}  // namespace quillary
