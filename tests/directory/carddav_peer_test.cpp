// The CardDAV peer against real servers: Radicale and xandikos, started on loopback by the
// tests. What another client does on the server is done here through plain HTTP requests.
#include "directory/carddav_peer.h"

#include <gtest/gtest.h>

#include <map>

#include "carddav_servers.h"
#include "directory/carddav_card.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::DavServer;
using testing::ServerKind;
using Texts = std::vector<std::string>;

const Texts kAnn{"Ann",   "Lee",      "93/01/02", "Sales",     "North",
                 "Clerk", "555-1234", "555-9",    "ann@x.org", "one\r\ntwo"};
const Texts kBo{"Bo", "Ek", "", "", "", "", "", "", "", ""};
const Texts kCy{"Cy", "Dahl", "", "Ops", "", "Lead", "", "", "cy@x.org", ""};

// The names of the records' cards: "<record UID>.vcf".
constexpr const char* kCard7 = "e99571e8-647f-563a-a281-d85f281bd1dc.vcf";

QByteArray lines(std::initializer_list<const char*> list) {
    QByteArray out;
    for (const char* line : list) out += QByteArray(line) + "\r\n";
    return out;
}

// A card made elsewhere, in vCard 3.0.
const QByteArray kElsewhere =
    lines({"BEGIN:VCARD", "VERSION:3.0", "UID:made-elsewhere", "N:Fox;Di;;;", "FN:Di Fox",
           "TITLE:Editor", "TEL;TYPE=WORK:777", "END:VCARD"});
const Texts kElsewhereTexts{"Di", "Fox", "", "", "", "Editor", "777", "", "", ""};

class OnServer : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        // Running again should a case before have left it stopped.
        if (!server().running()) {
            ASSERT_TRUE(server().start()) << server().log().toStdString();
        }
        m_book = testing::freshAddressBook(GetParam());
        ASSERT_FALSE(m_book.isEmpty());
    }
    DavServer& server() { return testing::serverOf(GetParam()); }
    std::unique_ptr<CardDavPeer> peer(bool syncReport = true) {
        CardDavSettings settings = testing::settingsFor(GetParam(), m_book);
        settings.useSyncReport = syncReport;
        auto p = std::make_unique<CardDavPeer>(settings);
        p->setRecordIds({7, 8, 9});
        return p;
    }
    std::string key(const char* name) const {
        return (m_book + QString::fromUtf8(name)).toStdString();
    }
    // Another client's writes and reads.
    DavServer::Answer put(const std::string& at, const QByteArray& card,
                          const QByteArray& etag = {}) {
        QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "text/vcard"}};
        if (!etag.isEmpty()) headers.append({"If-Match", etag});
        return server().request("PUT", QString::fromStdString(at), headers, card);
    }
    DavServer::Answer get(const std::string& at) {
        return server().request("GET", QString::fromStdString(at));
    }

    QString m_book;
};

std::map<std::string, PeerEntry> byKey(const std::vector<PeerEntry>& entries) {
    std::map<std::string, PeerEntry> out;
    for (const PeerEntry& e : entries) out[e.key] = e;
    return out;
}

PeerChanges fetched(CardDavPeer& peer, const std::string& cookie) {
    auto result = peer.fetch(cookie);
    if (auto* f = std::get_if<PeerFailure>(&result)) {
        ADD_FAILURE() << f->message.toStdString();
        return {};
    }
    return std::get<PeerChanges>(result);
}

TEST_P(OnServer, PublishesACardNamedByTheRecordsUid) {
    auto p = peer();
    ASSERT_EQ(p->connect(), std::nullopt);
    EXPECT_EQ(p->collection(), m_book);
    EXPECT_TRUE(p->offersSyncReport());
    const PeerWrite made = p->create(7, kAnn);
    ASSERT_EQ(made.outcome, PeerWrite::Outcome::Done) << made.failure.message.toStdString();
    EXPECT_EQ(made.key, key(kCard7));
    const DavServer::Answer stored = get(made.key);
    ASSERT_EQ(stored.status, 200);
    EXPECT_EQ(stored.header("etag").toStdString(), made.stamp);
    EXPECT_EQ(readCard(stored.body, 1).texts, kAnn);
    EXPECT_EQ(readCard(stored.body, 1).uid, "e99571e8-647f-563a-a281-d85f281bd1dc");

    // The same record again: the card exists, and is given as it stands.
    const PeerWrite again = p->create(7, kBo);
    ASSERT_EQ(again.outcome, PeerWrite::Outcome::Conflict);
    ASSERT_TRUE(again.current.has_value());
    EXPECT_EQ(again.current->texts, kAnn);
    EXPECT_EQ(again.current->id, 7u);
    EXPECT_EQ(again.current->stamp, made.stamp);
}

TEST_P(OnServer, FetchesEverythingThenWhatChangedSinceTheToken) {
    auto p = peer();
    const PeerWrite ann = p->create(7, kAnn);
    const PeerWrite bo = p->create(8, kBo);
    const PeerWrite cy = p->create(9, kCy);
    ASSERT_EQ(cy.outcome, PeerWrite::Outcome::Done);

    const PeerChanges all = fetched(*p, "");
    EXPECT_TRUE(all.complete);
    EXPECT_EQ(all.inScope, 3);
    EXPECT_FALSE(all.cookie.empty());
    EXPECT_TRUE(all.removed.empty());
    auto entries = byKey(all.changed);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[ann.key].id, 7u);
    EXPECT_EQ(entries[ann.key].texts, kAnn);
    EXPECT_EQ(entries[ann.key].stamp, ann.stamp);
    EXPECT_EQ(entries[bo.key].id, 8u);
    EXPECT_EQ(entries[bo.key].texts, kBo);
    EXPECT_EQ(entries[cy.key].texts, kCy);

    // Another client changes one card, deletes one and adds one of its own.
    QByteArray boTitled = get(bo.key).body;
    boTitled.replace("END:VCARD", "TITLE:Chief\r\nEND:VCARD");
    ASSERT_EQ(put(bo.key, boTitled, QByteArray::fromStdString(bo.stamp)).status / 100, 2);
    ASSERT_EQ(server().request("DELETE", QString::fromStdString(cy.key)).status / 100, 2);
    ASSERT_EQ(put(key("elsewhere.vcf"), kElsewhere).status, 201);

    const PeerChanges since = fetched(*p, all.cookie);
    EXPECT_FALSE(since.complete);
    EXPECT_EQ(since.removed, std::vector<std::string>{cy.key});
    entries = byKey(since.changed);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[bo.key].texts, (Texts{"Bo", "Ek", "", "", "", "Chief", "", "", "", ""}));
    EXPECT_EQ(entries[bo.key].id, 8u);
    EXPECT_NE(entries[bo.key].stamp, bo.stamp);
    EXPECT_EQ(entries[key("elsewhere.vcf")].texts, kElsewhereTexts);
    EXPECT_EQ(entries[key("elsewhere.vcf")].id, 0u);
    EXPECT_NE(since.cookie, all.cookie);

    const PeerChanges quiet = fetched(*p, since.cookie);
    EXPECT_TRUE(quiet.changed.empty());
    EXPECT_TRUE(quiet.removed.empty());
    EXPECT_FALSE(quiet.complete);
}

TEST_P(OnServer, ATokenTheServerForgotReadsEverything) {
    auto p = peer();
    ASSERT_EQ(p->create(7, kAnn).outcome, PeerWrite::Outcome::Done);
    const PeerChanges all = fetched(*p, "forgotten-token");
    EXPECT_TRUE(all.complete);
    ASSERT_EQ(all.changed.size(), 1u);
    EXPECT_EQ(all.changed[0].texts, kAnn);
    EXPECT_FALSE(all.cookie.empty());
}

TEST_P(OnServer, WithoutTheSyncReportEveryCardsEtagIsRead) {
    ASSERT_EQ(peer()->create(7, kAnn).outcome, PeerWrite::Outcome::Done);
    ASSERT_EQ(put(key("elsewhere.vcf"), kElsewhere).status, 201);
    auto p = peer(false);
    const PeerChanges all = fetched(*p, "");
    EXPECT_TRUE(all.complete);
    EXPECT_EQ(all.inScope, 2);
    EXPECT_EQ(all.cookie, "");
    auto entries = byKey(all.changed);
    EXPECT_EQ(entries[key(kCard7)].texts, kAnn);
    EXPECT_EQ(entries[key(kCard7)].id, 7u);
    EXPECT_EQ(entries[key("elsewhere.vcf")].texts, kElsewhereTexts);
    // Unchanged cards are not read again; a changed one is.
    const std::string stamp = entries[key("elsewhere.vcf")].stamp;
    ASSERT_EQ(put(key("elsewhere.vcf"), lines({"BEGIN:VCARD", "VERSION:3.0", "UID:made-elsewhere",
                                               "FN:Di Fox", "N:Fox;Di;;;", "END:VCARD"}))
                      .status /
                  100,
              2);
    entries = byKey(fetched(*p, "").changed);
    EXPECT_EQ(entries[key("elsewhere.vcf")].texts[5], "");
    EXPECT_NE(entries[key("elsewhere.vcf")].stamp, stamp);
    EXPECT_EQ(entries[key(kCard7)].texts, kAnn);
}

// After the book's writes, the token kept is one that covers them, unless another client changed
// the address book meanwhile: then the older one, so that the next fetch reads that change.
TEST_P(OnServer, TheTokenKeptAfterWritesNeverHidesAnotherClientsChange) {
    auto p = peer();
    const PeerChanges first = fetched(*p, "");
    EXPECT_EQ(p->cookieAfterWrites(first.cookie), first.cookie);  // nothing written
    const PeerWrite ann = p->create(7, kAnn);
    ASSERT_EQ(ann.outcome, PeerWrite::Outcome::Done);
    const std::string covering = p->cookieAfterWrites(first.cookie);
    EXPECT_NE(covering, first.cookie);
    EXPECT_TRUE(fetched(*p, covering).changed.empty());

    const PeerChanges second = fetched(*p, covering);
    ASSERT_EQ(put(key("elsewhere.vcf"), kElsewhere).status, 201);
    ASSERT_EQ(p->remove(ann.key, ann.stamp).outcome, PeerWrite::Outcome::Done);
    EXPECT_EQ(p->cookieAfterWrites(second.cookie), second.cookie);
    const PeerChanges third = fetched(*p, second.cookie);
    ASSERT_EQ(third.changed.size(), 1u);
    EXPECT_EQ(third.changed[0].texts, kElsewhereTexts);
    EXPECT_EQ(third.removed, std::vector<std::string>{ann.key});
}

// Another client changes the card between the book's fetch and its write: the write is refused
// and the card keeps the other client's change.
TEST_P(OnServer, AWriteOverAStaleEtagIsAConflict) {
    auto p = peer();
    const PeerWrite made = p->create(7, kAnn);
    ASSERT_EQ(made.outcome, PeerWrite::Outcome::Done);
    ASSERT_EQ(fetched(*p, "").changed.size(), 1u);

    QByteArray theirs = get(made.key).body;
    theirs.replace("TITLE:Clerk", "TITLE:Boss");
    const DavServer::Answer changed = put(made.key, theirs, QByteArray::fromStdString(made.stamp));
    ASSERT_EQ(changed.status / 100, 2);
    const std::string theirStamp = get(made.key).header("etag").toStdString();

    Texts ours = kAnn;
    ours[6] = "555-0000";
    const PeerWrite update = p->update(made.key, made.stamp, ours);
    ASSERT_EQ(update.outcome, PeerWrite::Outcome::Conflict);
    ASSERT_TRUE(update.current.has_value());
    EXPECT_EQ(update.current->texts[5], "Boss");
    EXPECT_EQ(update.current->stamp, theirStamp);
    EXPECT_EQ(update.stamp, theirStamp);

    const PeerWrite removal = p->remove(made.key, made.stamp);
    ASSERT_EQ(removal.outcome, PeerWrite::Outcome::Conflict);
    EXPECT_EQ(removal.current->texts[5], "Boss");

    const CardContent kept = readCard(get(made.key).body, 1);
    EXPECT_EQ(kept.texts[5], "Boss");
    EXPECT_EQ(kept.texts[6], "555-1234");

    // Over the stamp the conflict gave, the write goes through.
    const PeerWrite settled = p->update(made.key, theirStamp, ours);
    ASSERT_EQ(settled.outcome, PeerWrite::Outcome::Done) << settled.failure.message.toStdString();
    EXPECT_NE(settled.stamp, theirStamp);
    EXPECT_EQ(readCard(get(made.key).body, 1).texts, ours);
    EXPECT_EQ(get(made.key).header("etag").toStdString(), settled.stamp);
}

// A card of a phone's, with what the book cannot hold: the update rewrites only the title.
TEST_P(OnServer, AnUpdateKeepsThePropertiesTheBookDoesNotOwn) {
    const QByteArray phone =
        lines({"BEGIN:VCARD", "VERSION:3.0", "UID:phone-1", "N:Fox;Di;;;", "FN:Di Fox",
               "TITLE:Editor", "TEL;TYPE=CELL:+1 555 0100", "TEL;TYPE=WORK:777",
               "EMAIL;TYPE=HOME:di@home.example", "ADR;TYPE=HOME:;;1 Elm St;Springfield;;;",
               "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=", "X-ABLABEL:Favourite", "END:VCARD"});
    ASSERT_EQ(put(key("phone.vcf"), phone).status, 201);
    auto p = peer();
    auto entries = byKey(fetched(*p, "").changed);
    const PeerEntry& card = entries[key("phone.vcf")];
    EXPECT_EQ(card.texts,
              (Texts{"Di", "Fox", "", "", "", "Editor", "777", "", "di@home.example", ""}));
    const QByteArray before = get(key("phone.vcf")).body;

    Texts texts = card.texts;
    texts[5] = "Publisher";
    const PeerWrite update = p->update(card.key, card.stamp, texts);
    ASSERT_EQ(update.outcome, PeerWrite::Outcome::Done) << update.failure.message.toStdString();
    QByteArray expected = before;
    expected.replace("TITLE:Editor", "TITLE:Publisher");
    EXPECT_EQ(get(key("phone.vcf")).body, expected);

    // Texts the card holds already: nothing is written.
    const PeerWrite same = p->update(card.key, update.stamp, texts);
    ASSERT_EQ(same.outcome, PeerWrite::Outcome::Done);
    EXPECT_EQ(same.stamp, update.stamp);
}

TEST_P(OnServer, RemovesTheCard) {
    auto p = peer();
    const PeerWrite made = p->create(8, kBo);
    ASSERT_EQ(made.outcome, PeerWrite::Outcome::Done);
    const PeerWrite removal = p->remove(made.key, made.stamp);
    EXPECT_EQ(removal.outcome, PeerWrite::Outcome::Done);
    EXPECT_EQ(get(made.key).status, 404);
    // Gone already is as good as removed.
    EXPECT_EQ(p->remove(made.key, made.stamp).outcome, PeerWrite::Outcome::Done);
    // An update of a card that is gone is a conflict with a card of no texts.
    const PeerWrite update = p->update(made.key, made.stamp, kBo);
    EXPECT_EQ(update.outcome, PeerWrite::Outcome::Conflict);
    ASSERT_TRUE(update.current.has_value());
    EXPECT_EQ(update.current->key, made.key);
    EXPECT_TRUE(update.current->texts.empty());
}

// The server stops (a crash, a restart) and comes back: the peer says so, then goes on.
TEST_P(OnServer, AStoppedServerIsAFailureUntilItIsBack) {
    auto p = peer();
    ASSERT_EQ(p->connect(), std::nullopt);
    server().stop();
    const QString refused = QStringLiteral(
                                "http://127.0.0.1:%1: the connection was refused (is "
                                "the server running?)")
                                .arg(server().port());
    auto result = p->fetch("");
    ASSERT_TRUE(std::holds_alternative<PeerFailure>(result));
    EXPECT_EQ(std::get<PeerFailure>(result).message, refused);
    const PeerWrite write = p->create(7, kAnn);
    EXPECT_EQ(write.outcome, PeerWrite::Outcome::Failed);
    EXPECT_EQ(write.failure.message, refused);
    const std::optional<PeerFailure> fresh = peer()->connect();
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->message, refused);

    ASSERT_TRUE(server().start()) << server().log().toStdString();
    EXPECT_EQ(p->create(7, kAnn).outcome, PeerWrite::Outcome::Done);
    EXPECT_EQ(fetched(*p, "").changed.size(), 1u);
}

// A server that takes the connection and then says nothing is given up on after the timeout.
TEST_P(OnServer, AServerThatDoesNotAnswerIsGivenUpOn) {
    CardDavSettings settings = testing::settingsFor(GetParam(), m_book);
    settings.server.timeoutSeconds = 2;
    CardDavPeer p(settings);
    ASSERT_EQ(p.connect(), std::nullopt);
    server().pause();
    const PeerWrite write = p.create(7, kAnn);
    server().resume();
    EXPECT_EQ(write.outcome, PeerWrite::Outcome::Failed);
    EXPECT_EQ(
        write.failure.message,
        QStringLiteral("http://127.0.0.1:%1: no answer within 2 seconds").arg(server().port()));
}

INSTANTIATE_TEST_SUITE_P(Servers, OnServer,
                         ::testing::Values(ServerKind{"Radicale", true},
                                           ServerKind{"Xandikos", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Discovery {
    const char* name;
    bool radicale;
    const char* path;        // what the settings give
    const char* collection;  // what is found
};

class DiscoversTheAddressBook : public ::testing::TestWithParam<Discovery> {};

TEST_P(DiscoversTheAddressBook, FromTheUrlGiven) {
    const Discovery& d = GetParam();
    const ServerKind kind{d.name, d.radicale};
    if (d.radicale) {
        // bob's own books; the first by name is the one a server address finds.
        testing::radicale().addUser(QStringLiteral("bob"), QStringLiteral("pw"));
        testing::radicale().addAddressBook(QStringLiteral("bob"), QStringLiteral("work"));
        testing::radicale().addAddressBook(QStringLiteral("bob"), QStringLiteral("contacts"));
    }
    CardDavSettings settings = testing::settingsFor(kind, QString::fromUtf8(d.path));
    if (d.radicale) {
        settings.server.user = QStringLiteral("bob");
        settings.server.password = QStringLiteral("pw");
    }
    CardDavPeer p(settings);
    const std::optional<PeerFailure> failure = p.connect();
    ASSERT_EQ(failure, std::nullopt) << failure->message.toStdString();
    EXPECT_EQ(p.collection(), QString::fromUtf8(d.collection));
    EXPECT_TRUE(p.offersSyncReport());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiscoversTheAddressBook,
    ::testing::Values(
        Discovery{"RadicaleServer", true, "", "/bob/contacts/"},
        Discovery{"RadicaleServerSlash", true, "/", "/bob/contacts/"},
        Discovery{"RadicalePrincipal", true, "/bob/", "/bob/contacts/"},
        Discovery{"RadicaleCollection", true, "/bob/work/", "/bob/work/"},
        Discovery{"RadicaleCollectionWithoutSlash", true, "/bob/work", "/bob/work/"},
        Discovery{"XandikosServer", false, "/", "/user/contacts/addressbook/"},
        Discovery{"XandikosPrincipal", false, "/user/", "/user/contacts/addressbook/"},
        Discovery{"XandikosHome", false, "/user/contacts/", "/user/contacts/addressbook/"},
        Discovery{"XandikosCollection", false, "/user/contacts/addressbook/",
                  "/user/contacts/addressbook/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardDavFailures, NoAddressBookAtThePathGiven) {
    CardDavPeer p(
        testing::settingsFor(ServerKind{"Radicale", true}, QStringLiteral("/alice/none/")));
    const std::optional<PeerFailure> failure = p.connect();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message,
              QStringLiteral("http://127.0.0.1:%1: no address book found at /alice/none/")
                  .arg(testing::radicale().port()));
}

TEST(CardDavFailures, AWrongPasswordOrUserIsSaidSo) {
    for (const auto& [user, password] :
         {std::pair{"alice", "wrong"}, std::pair{"mallory", "secret"}}) {
        CardDavSettings settings =
            testing::settingsFor(ServerKind{"Radicale", true}, QStringLiteral("/"));
        settings.server.user = QString::fromUtf8(user);
        settings.server.password = QString::fromUtf8(password);
        CardDavPeer p(settings);
        const std::optional<PeerFailure> failure = p.connect();
        ASSERT_TRUE(failure.has_value()) << user;
        EXPECT_EQ(failure->message,
                  QStringLiteral("http://127.0.0.1:%1: wrong user name or password")
                      .arg(testing::radicale().port()))
            << user;
    }
}

}  // namespace
}  // namespace quillary

namespace quillary {
namespace {

// Radicale over TLS with a certificate for 127.0.0.1 signed by a CA of the test's own: trusted
// only with that CA's file, and only under the name the certificate gives.
TEST(CardDavOverTls, TheCertificateIsCheckedAndTheCaFileAddsItsCa) {
    testing::RadicaleServer server;
    server.addUser(QStringLiteral("alice"), QStringLiteral("secret"));
    const QString book = server.addAddressBook(QStringLiteral("alice"), QStringLiteral("contacts"));
    const QString ca = server.useTls();
    ASSERT_FALSE(ca.isEmpty());
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    CardDavSettings settings;
    settings.server.url = QUrl(server.url() + book);
    settings.server.user = QStringLiteral("alice");
    settings.server.password = QStringLiteral("secret");
    const QString name = QStringLiteral("https://127.0.0.1:%1").arg(server.port());

    const std::optional<PeerFailure> untrusted = CardDavPeer(settings).connect();
    ASSERT_TRUE(untrusted.has_value());
    EXPECT_EQ(untrusted->message, name + QStringLiteral(": the secure connection failed: The "
                                                        "issuer certificate of a locally looked "
                                                        "up certificate could not be found; No "
                                                        "certificates could be verified"));

    settings.server.caFile = ca;
    CardDavPeer trusted(settings);
    ASSERT_EQ(trusted.connect(), std::nullopt);
    EXPECT_EQ(trusted.create(7, kAnn).outcome, PeerWrite::Outcome::Done);
    EXPECT_EQ(std::get<PeerChanges>(trusted.fetch("")).changed.size(), 1u);

    settings.server.url =
        QUrl(QStringLiteral("https://localhost:%1%2").arg(server.port()).arg(book));
    const std::optional<PeerFailure> otherName = CardDavPeer(settings).connect();
    ASSERT_TRUE(otherName.has_value());
    EXPECT_EQ(otherName->message,
              QStringLiteral("https://localhost:%1: the secure connection failed: The host name "
                             "did not match any of the valid hosts for this certificate")
                  .arg(server.port()));
}

}  // namespace
}  // namespace quillary
