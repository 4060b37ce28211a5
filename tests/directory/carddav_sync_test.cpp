// Whole syncs of a book with a CardDAV address book on real servers: the engine over the CardDAV
// peer, with another client changing the address book between syncs.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>

#include "carddav_servers.h"
#include "directory/carddav_card.h"
#include "directory/carddav_peer.h"
#include "directory/sync_engine.h"
#include "directory/sync_state.h"
#include "document/book_document.h"
#include "exchange/record_uid.h"
#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::DavServer;
using testing::ServerKind;
using Texts = std::vector<std::string>;

const Texts kAnn{"Ann", "Lee", "93/01/02", "Sales", "North", "Clerk", "555-1234", "", "", ""};
const Texts kBo{"Bo", "Ek", "", "", "", "", "", "", "", ""};
const Texts kCy{"Cy", "Dahl", "", "Ops", "", "Lead", "", "", "cy@x.org", ""};

class CardDavSync : public testing::TempDirTest, public ::testing::WithParamInterface<ServerKind> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (!server().running()) {
            ASSERT_TRUE(server().start()) << server().log().toStdString();
        }
        m_book = testing::freshAddressBook(GetParam());
        ASSERT_FALSE(m_book.isEmpty());
        m_document.open(dirPath());
        testing::addRecords(m_document, {kAnn, kBo, kCy});
        ASSERT_EQ(m_document.save(), std::nullopt);
    }
    DavServer& server() { return testing::serverOf(GetParam()); }

    // One sync as the program runs it: a new peer and the state beside the book.
    SyncReport sync(ConflictPolicy policy = ConflictPolicy::KeepBoth) {
        CardDavPeer peer(testing::settingsFor(GetParam(), m_book));
        std::vector<RecordId> ids;
        for (const PersonRecord* r : m_document.book().allRecordsInKeyOrder()) {
            ids.push_back(r->id());
        }
        peer.setRecordIds(ids);
        SyncState state;
        state.open(m_document.filePath(), (server().url() + m_book).toStdString());
        SyncEngine engine(m_document, peer, state);
        SyncReport report;
        if (std::optional<PeerFailure> failure = engine.prepare()) {
            report.failure = failure;
            return report;
        }
        engine.settleConflicts(policy);
        return engine.run();
    }
    // The address book's cards by their texts, as another client reads them.
    std::vector<Texts> cardsOnServer() {
        CardDavPeer peer(testing::settingsFor(GetParam(), m_book));
        auto fetched = peer.fetch("");
        std::vector<Texts> out;
        if (auto* changes = std::get_if<PeerChanges>(&fetched)) {
            for (const PeerEntry& e : changes->changed) out.push_back(e.texts);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<Texts> recordsInBook() const {
        std::vector<Texts> out;
        for (const PersonRecord* r : m_document.book().allRecordsInKeyOrder()) {
            out.push_back(r->texts());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    RecordId idOf(std::string_view first) const {
        for (const PersonRecord* r : m_document.book().allRecordsInKeyOrder()) {
            if (r->text(0) == first) return r->id();
        }
        return 0;
    }
    // The card of the record as the book published it.
    QString cardOf(std::string_view first) const {
        return m_book + QString::fromStdString(recordUid(idOf(first))) + QStringLiteral(".vcf");
    }
    DavServer::Answer putCard(const QString& at, const QByteArray& card) {
        return server().request("PUT", at, {{"Content-Type", "text/vcard"}}, card);
    }

    QString m_book;
    BookDocument m_document;
};

std::string counts(const SyncReport& r) {
    if (r.failure) return r.failure->message.toStdString();
    return "book +" + std::to_string(r.addedLocal) + " ~" + std::to_string(r.updatedLocal) + " -" +
           std::to_string(r.removedLocal) + ", server +" + std::to_string(r.addedRemote) + " ~" +
           std::to_string(r.updatedRemote) + " -" + std::to_string(r.removedRemote) + ", both " +
           std::to_string(r.conflictsKeptBoth);
}

TEST_P(CardDavSync, PublishesTheBookThenHasNothingToDo) {
    EXPECT_EQ(counts(sync()), "book +0 ~0 -0, server +3 ~0 -0, both 0");
    EXPECT_EQ(cardsOnServer(), recordsInBook());
    EXPECT_EQ(counts(sync()), "book +0 ~0 -0, server +0 ~0 -0, both 0");
}

TEST_P(CardDavSync, TakesWhatAnotherClientChangedAndSendsWhatTheBookChanged) {
    ASSERT_EQ(counts(sync()), "book +0 ~0 -0, server +3 ~0 -0, both 0");
    // Another client: Bo gets a title, Cy goes, Di comes.
    QByteArray bo = server().request("GET", cardOf("Bo")).body;
    bo.replace("END:VCARD", "TITLE:Chief\r\nEND:VCARD");
    ASSERT_EQ(putCard(cardOf("Bo"), bo).status / 100, 2);
    ASSERT_EQ(server().request("DELETE", cardOf("Cy")).status / 100, 2);
    ASSERT_EQ(putCard(m_book + QStringLiteral("di.vcf"),
                      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:di\r\nN:Fox;Di;;;\r\nFN:Di Fox\r\n"
                      "END:VCARD\r\n")
                  .status,
              201);
    // The book: Ann's phone changes.
    Texts ann = kAnn;
    ann[6] = "555-0000";
    m_document.apply(edits::Replace{{{idOf("Ann"), 0, ann}}});

    EXPECT_EQ(counts(sync()), "book +1 ~1 -1, server +0 ~1 -0, both 0");
    const Texts boTitled{"Bo", "Ek", "", "", "", "Chief", "", "", "", ""};
    const Texts di{"Di", "Fox", "", "", "", "", "", "", "", ""};
    EXPECT_EQ(recordsInBook(), (std::vector<Texts>{ann, boTitled, di}));
    EXPECT_EQ(cardsOnServer(), recordsInBook());
    EXPECT_EQ(m_document.deletedRecords().records().size(), 1u);
    EXPECT_EQ(counts(sync()), "book +0 ~0 -0, server +0 ~0 -0, both 0");
}

TEST_P(CardDavSync, ARecordDeletedInTheBookLeavesTheServer) {
    ASSERT_EQ(counts(sync()), "book +0 ~0 -0, server +3 ~0 -0, both 0");
    const QString bo = cardOf("Bo");
    m_document.apply(edits::Delete{{idOf("Bo")}});
    EXPECT_EQ(counts(sync()), "book +0 ~0 -0, server +0 ~0 -1, both 0");
    EXPECT_EQ(server().request("GET", bo).status, 404);
    EXPECT_EQ(cardsOnServer(), (std::vector<Texts>{kAnn, kCy}));
}

TEST_P(CardDavSync, BothSidesChangedKeepsBoth) {
    ASSERT_EQ(counts(sync()), "book +0 ~0 -0, server +3 ~0 -0, both 0");
    QByteArray theirs = server().request("GET", cardOf("Ann")).body;
    theirs.replace("TITLE:Clerk", "TITLE:Boss");
    ASSERT_EQ(putCard(cardOf("Ann"), theirs).status / 100, 2);
    Texts ours = kAnn;
    ours[6] = "555-0000";
    m_document.apply(edits::Replace{{{idOf("Ann"), 0, ours}}});

    const SyncReport report = sync();
    EXPECT_EQ(report.conflictsKeptBoth, 1) << counts(report);
    Texts boss = kAnn;
    boss[5] = "Boss";
    const std::vector<Texts> book = recordsInBook();
    EXPECT_EQ(std::count(book.begin(), book.end(), ours), 1);
    EXPECT_EQ(std::count(book.begin(), book.end(), boss), 1);
    // The server's version, a record of its own now, goes out as one at the next sync.
    EXPECT_EQ(counts(sync()), "book +0 ~0 -0, server +1 ~0 -0, both 0");
    EXPECT_EQ(cardsOnServer(), book);
}

// A sync that stops half way (the server gone after the book was compared with it) changes
// nothing; run again, it ends as one uninterrupted sync. So does one killed after the server
// took a new card and before the state beside the book was written.
TEST_P(CardDavSync, AnInterruptedSyncEndsAsOneUninterrupted) {
    const QByteArray before = testing::readFile(m_document.filePath());
    {
        CardDavPeer peer(testing::settingsFor(GetParam(), m_book));
        SyncState state;
        state.open(m_document.filePath(), (server().url() + m_book).toStdString());
        SyncEngine engine(m_document, peer, state);
        ASSERT_EQ(engine.prepare(), std::nullopt);
        server().stop();
        const SyncReport report = engine.run();
        ASSERT_TRUE(report.failure.has_value());
        EXPECT_EQ(report.failure->message,
                  QStringLiteral("http://127.0.0.1:%1: the connection was refused (is the "
                                 "server running?)")
                      .arg(server().port()));
    }
    EXPECT_EQ(testing::readFile(m_document.filePath()), before);
    EXPECT_FALSE(QFile::exists(syncStatePathFor(m_document.filePath())));
    ASSERT_TRUE(server().start()) << server().log().toStdString();

    // The server has Ann's card already, as if the last sync died right after writing it.
    {
        CardDavPeer peer(testing::settingsFor(GetParam(), m_book));
        ASSERT_EQ(peer.create(idOf("Ann"), kAnn).outcome, PeerWrite::Outcome::Done);
    }
    EXPECT_EQ(counts(sync()), "book +0 ~0 -0, server +2 ~0 -0, both 0");
    EXPECT_EQ(cardsOnServer(), recordsInBook());
    EXPECT_EQ(recordsInBook(), (std::vector<Texts>{kAnn, kBo, kCy}));
    EXPECT_EQ(counts(sync()), "book +0 ~0 -0, server +0 ~0 -0, both 0");
}

// quillary-tool killed (SIGKILL) half-way through publishing a book, and run again: the sync
// ends as one that was never cut short, every record once in the book and once on the server.
TEST_P(CardDavSync, KilledHalfWayAndRunAgainEndsAsOneSync) {
    constexpr int kRecords = 60;
    std::vector<Texts> many;
    for (int i = 0; i < kRecords; ++i) many.push_back({"Person", std::to_string(i)});
    testing::addRecords(m_document, many);
    ASSERT_EQ(m_document.save(), std::nullopt);
    const QByteArray bookBytes = testing::readFile(m_document.filePath());
    const CardDavSettings settings = testing::settingsFor(GetParam(), m_book);
    QStringList arguments{QStringLiteral("sync"), m_document.filePath(), QStringLiteral("--url"),
                          settings.server.url.toString(), QStringLiteral("--password-stdin")};
    if (GetParam().isRadicale) arguments << QStringLiteral("--user") << QStringLiteral("alice");
    const auto cards = [&] {
        const DavServer::Answer listed = server().request(
            "PROPFIND", m_book, {{"Depth", "1"}, {"Content-Type", "application/xml"}},
            "<propfind xmlns=\"DAV:\"><prop><getetag/></prop></propfind>");
        return static_cast<int>(listed.body.count(".vcf<"));
    };
    const auto tool = [&](QProcess& process) {
        process.start(QStringLiteral(QUILLARY_TOOL_PATH), arguments);
        process.write("secret\n");
        process.closeWriteChannel();
    };
    const int total = kRecords + 3;
    {
        QProcess first;
        tool(first);
        ASSERT_TRUE(first.waitForStarted());
        const QDeadlineTimer deadline(60000);
        while (first.state() == QProcess::Running && cards() < total / 3 &&
               !deadline.hasExpired()) {
            first.waitForFinished(20);
        }
        ASSERT_EQ(first.state(), QProcess::Running) << "the sync ended before it was cut short";
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        ASSERT_TRUE(first.waitForFinished(30000));
        EXPECT_LT(cards(), total);
    }
    EXPECT_EQ(testing::readFile(m_document.filePath()), bookBytes) << "the book is as it was";

    QProcess second;
    tool(second);
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(cards(), total);
    BookDocument reread;
    reread.inspect(m_document.filePath());
    EXPECT_EQ(reread.book().totalCount(), total);
    QProcess third;
    tool(third);
    ASSERT_TRUE(third.waitForFinished(60000));
    EXPECT_EQ(third.readAllStandardOutput(),
              QByteArray("in the book: 0 added, 0 updated, 0 removed\n"
                         "on the server: 0 added, 0 updated, 0 removed\n"
                         "conflicts kept as both versions: 0\n"));
}

INSTANTIATE_TEST_SUITE_P(Servers, CardDavSync,
                         ::testing::Values(ServerKind{"Radicale", true},
                                           ServerKind{"Xandikos", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillary
