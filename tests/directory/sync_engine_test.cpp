// The sync engine end to end: books in temporary folders synced with a real slapd on loopback,
// through the LDAP peer, as the window and the command line run it.
#include "directory/sync_engine.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/options.h"
#include "directory/directory_settings.h"
#include "directory/sync_peers.h"
#include "directory/sync_state.h"
#include "document/book_document.h"
#include "support/document_support.h"
#include "support/slapd_server.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;
using testing::SlapdServer;
using Texts = std::vector<std::string>;

Texts ten(std::initializer_list<const char*> given) {
    Texts t(given.begin(), given.end());
    t.resize(10);
    return t;
}

const Texts kAnn = ten({"Ann", "Lee", "93/01/02", "Sales", "North", "Clerk", "555-1234"});
const Texts kBob = ten({"Bob", "Day", "", "Stock", "", "Boss"});
const Texts kCy = ten({"Cy", "Fox", "", "Sales", "South", "Driver"});

// What a sync did, in one line to compare.
std::string counts(const SyncReport& r) {
    if (r.failure) return "failed: " + r.failure->message.toStdString();
    return "book +" + std::to_string(r.addedLocal) + " ~" + std::to_string(r.updatedLocal) + " -" +
           std::to_string(r.removedLocal) + ", server +" + std::to_string(r.addedRemote) + " ~" +
           std::to_string(r.updatedRemote) + " -" + std::to_string(r.removedRemote) +
           ", kept both " + std::to_string(r.conflictsKeptBoth);
}

const std::string kAgreed = "book +0 ~0 -0, server +0 ~0 -0, kept both 0";

// Every record's first name, last name and position, sorted, hidden ones too.
std::vector<std::string> people(const BookDocument& document) {
    std::vector<std::string> out;
    for (const PersonRecord* r : document.book().allRecordsInKeyOrder()) {
        out.push_back(std::string(r->text(0)) + " " + std::string(r->text(1)) + ", " +
                      std::string(r->text(5)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

RecordId idOf(const BookDocument& document, std::string_view first) {
    for (const PersonRecord* r : document.book().allRecordsInKeyOrder()) {
        if (r->text(0) == first) return r->id();
    }
    return 0;
}

// One sync as the command line runs it: a new peer and the state read afresh from its file.
// `between` runs after prepare(), before run().
SyncReport syncOnce(BookDocument& document, const DirectorySettings& settings,
                    const QString& password, std::optional<ConflictPolicy> policy = std::nullopt,
                    const std::function<void(SyncEngine&)>& between = {}) {
    SyncState state;
    EXPECT_EQ(state.open(document.filePath(), settings.scope()), std::nullopt);
    PeerMade made = makeSyncPeer(settings, password, Options::kMMDDYY);
    EXPECT_TRUE(made.peer) << made.failure.toStdString();
    SyncEngine engine(document, *made.peer, state);
    if (policy) engine.settleConflicts(*policy);
    SyncReport report;
    if (auto failed = engine.prepare()) {
        report.failure = failed;
        return report;
    }
    if (between) between(engine);
    return engine.run();
}

// One server for the suite; each test works below an ou of its own, with books in folders of
// its temporary folder.
class SyncEngineTest : public testing::TempDirTest {
protected:
    static void SetUpTestSuite() { s_server = new SlapdServer(); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(s_server->error().isEmpty()) << s_server->error().toStdString();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_base = "ou=" + name + "," + SlapdServer::kBase;
        ldap("ldapadd", {}, "dn: " + m_base + "\nobjectClass: organizationalUnit\nou: " + name);
        m_settings.url = s_server->url();
        m_settings.baseDn = QString::fromStdString(m_base);
        m_settings.bindDn = QString::fromLatin1(SlapdServer::kRootDn);
        m_password = QString::fromLatin1(SlapdServer::kRootPassword);
    }

    void ldap(const char* program, const QStringList& arguments, const std::string& input = {}) {
        const auto run = s_server->tool(QStringLiteral("/usr/bin/") + QLatin1String(program),
                                        arguments, QByteArray::fromStdString(input));
        ASSERT_EQ(run.exitCode, 0) << program << ": " << run.err.toStdString();
    }
    // The entries in scope as "cn, title", sorted.
    std::vector<std::string> entries() {
        const auto run = s_server->tool(
            QStringLiteral("/usr/bin/ldapsearch"),
            {"-LLL", "-o", "ldif-wrap=no", "-s", "one", "-b", QString::fromStdString(m_base),
             "(objectClass=inetOrgPerson)", "cn", "title"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        std::vector<std::string> out;
        std::string cn, title;
        for (const QByteArray& line : run.out.split('\n')) {
            if (line.startsWith("cn: ")) cn = line.mid(4).toStdString();
            if (line.startsWith("title: ")) title = line.mid(7).toStdString();
            if (line.isEmpty() && !cn.empty()) {
                out.push_back(cn + ", " + title);
                cn.clear();
                title.clear();
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The DN of the entry whose cn is given.
    std::string dnOf(const std::string& cn) {
        const auto run = s_server->tool(
            QStringLiteral("/usr/bin/ldapsearch"),
            {"-LLL", "-o", "ldif-wrap=no", "-s", "one", "-b", QString::fromStdString(m_base),
             QString::fromStdString("(cn=" + cn + ")"), "1.1"});
        const QByteArray dn = run.out.split('\n').value(0);
        EXPECT_TRUE(dn.startsWith("dn: ")) << cn;
        return dn.mid(4).toStdString();
    }

    // A book in a folder of its own, as the program opens it.
    std::unique_ptr<BookDocument> openBook(const QString& name,
                                           const std::vector<Texts>& records = {}) {
        QDir().mkpath(path(name));
        auto document = std::make_unique<BookDocument>();
        document->open(path(name));
        if (!records.empty()) testing::addRecords(*document, records);
        EXPECT_EQ(document->save(), std::nullopt);
        return document;
    }

    SyncReport sync(BookDocument& document, std::optional<ConflictPolicy> policy = std::nullopt,
                    const std::function<void(SyncEngine&)>& between = {}) {
        return syncOnce(document, m_settings, m_password, policy, between);
    }

    static SlapdServer* s_server;
    std::string m_base;
    DirectorySettings m_settings;
    QString m_password;
};

SlapdServer* SyncEngineTest::s_server = nullptr;

TEST_F(SyncEngineTest, PublishesABookAndThenAgrees) {
    auto book = openBook("a", {kAnn, kBob});
    const QByteArray bookBytes = readFile(path("a/DATA.dat"));
    EXPECT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +2 ~0 -0, kept both 0");
    EXPECT_EQ(entries(), (std::vector<std::string>{"Ann Lee, Clerk", "Bob Day, Boss"}));
    // A publish changes nothing in the book.
    EXPECT_EQ(readFile(path("a/DATA.dat")), bookBytes);
    const QByteArray stateBytes = readFile(path("a/DATA.sync"));
    EXPECT_FALSE(stateBytes.isEmpty());

    // Nothing changed: nothing moves and the book is not written; the state learns the
    // server's newer cookie, and then nothing is written at all.
    EXPECT_EQ(counts(sync(*book)), kAgreed);
    EXPECT_EQ(readFile(path("a/DATA.dat")), bookBytes);
    const QByteArray learned = readFile(path("a/DATA.sync"));
    EXPECT_EQ(learned.size(), stateBytes.size());
    EXPECT_EQ(counts(sync(*book)), kAgreed);
    EXPECT_EQ(readFile(path("a/DATA.sync")), learned);
}

TEST_F(SyncEngineTest, PullsIntoAnEmptyBookAsOneUndoableStep) {
    ldap("ldapadd", {},
         "dn: cn=Dee Kay," + m_base +
             "\nobjectClass: inetOrgPerson\ncn: Dee Kay\ngivenName: Dee\nsn: Kay\ntitle: Nurse\n"
             "\ndn: cn=Eve Moe," +
             m_base + "\nobjectClass: inetOrgPerson\ncn: Eve Moe\ngivenName: Eve\nsn: Moe\n");
    auto book = openBook("a");
    EXPECT_EQ(counts(sync(*book)), "book +2 ~0 -0, server +0 ~0 -0, kept both 0");
    EXPECT_EQ(people(*book), (std::vector<std::string>{"Dee Kay, Nurse", "Eve Moe, "}));
    // Saved: the book read again holds them.
    BookDocument reread;
    reread.inspect(path("a/DATA.dat"));
    EXPECT_EQ(people(reread), people(*book));
    EXPECT_EQ(counts(sync(*book)), kAgreed);

    ASSERT_TRUE(book->canUndo());
    EXPECT_TRUE(book->undo().done);
    EXPECT_EQ(people(*book), std::vector<std::string>{});
    EXPECT_FALSE(book->canUndo());
}

TEST_F(SyncEngineTest, ChangesOnEachSideReachTheOther) {
    auto book = openBook("a", {kAnn, kBob, kCy});
    ASSERT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +3 ~0 -0, kept both 0");
    // Ann changes in the book, Bob on the server; Cy is deleted in the book, and a new entry
    // comes on the server.
    Texts ann = kAnn;
    ann[5] = "Chief";
    book->apply(edits::Replace{{{idOf(*book, "Ann"), 0, ann}}});
    book->apply(edits::Delete{{idOf(*book, "Cy")}});
    ldap("ldapmodify", {},
         "dn: " + dnOf("Bob Day") + "\nchangetype: modify\nreplace: title\ntitle: Owner\n");
    ldap("ldapadd", {},
         "dn: cn=Dee Kay," + m_base +
             "\nobjectClass: inetOrgPerson\ncn: Dee Kay\ngivenName: Dee\nsn: Kay\n");

    EXPECT_EQ(counts(sync(*book)), "book +1 ~1 -0, server +0 ~1 -1, kept both 0");
    EXPECT_EQ(people(*book),
              (std::vector<std::string>{"Ann Lee, Chief", "Bob Day, Owner", "Dee Kay, "}));
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"Ann Lee, Chief", "Bob Day, Owner", "Dee Kay, "}));
    EXPECT_EQ(counts(sync(*book)), kAgreed);
}

TEST_F(SyncEngineTest, AnEntryRemovedOnTheServerMovesItsRecordToTheDeletedRecords) {
    auto book = openBook("a", {kAnn, kBob});
    ASSERT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +2 ~0 -0, kept both 0");
    const RecordId bob = idOf(*book, "Bob");
    ldap("ldapdelete", {QString::fromStdString(dnOf("Bob Day"))});
    EXPECT_EQ(counts(sync(*book)), "book +0 ~0 -1, server +0 ~0 -0, kept both 0");
    EXPECT_EQ(people(*book), std::vector<std::string>{"Ann Lee, Clerk"});
    ASSERT_EQ(book->deletedRecords().records().size(), 1u);
    EXPECT_EQ(book->deletedRecords().records()[0].id, bob);
    EXPECT_EQ(book->deletedRecords().records()[0].record->texts(), kBob);
    EXPECT_EQ(counts(sync(*book)), kAgreed);
}

struct ConflictRow {
    const char* what;
    std::optional<ConflictPolicy> policy;
    std::string report;
    std::vector<std::string> book;
    std::vector<std::string> server;
    std::string next;  // the sync after it
};

class SyncConflictTest : public SyncEngineTest,
                         public ::testing::WithParamInterface<ConflictRow> {};

// Ann's position changes to Chief in the book and to Manager on the server.
TEST_P(SyncConflictTest, IsSettledByThePolicy) {
    const ConflictRow& row = GetParam();
    auto book = openBook("a", {kAnn});
    ASSERT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +1 ~0 -0, kept both 0");
    const RecordId id = idOf(*book, "Ann");
    Texts ann = kAnn;
    ann[5] = "Chief";
    book->apply(edits::Replace{{{id, 0, ann}}});
    ldap("ldapmodify", {},
         "dn: " + dnOf("Ann Lee") + "\nchangetype: modify\nreplace: title\ntitle: Manager\n");

    std::vector<SyncConflict> seen;
    EXPECT_EQ(counts(sync(*book, row.policy, [&](SyncEngine& e) { seen = e.conflicts(); })),
              row.report);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, id);
    EXPECT_EQ((*seen[0].local)[5], "Chief");
    EXPECT_EQ((*seen[0].remote)[5], "Manager");
    EXPECT_EQ(people(*book), row.book);
    EXPECT_EQ(entries(), row.server);
    EXPECT_EQ(counts(sync(*book)), row.next);
    EXPECT_EQ(counts(sync(*book)), kAgreed);
    EXPECT_EQ(people(*book), entries());
}

INSTANTIATE_TEST_SUITE_P(
    Policies, SyncConflictTest,
    ::testing::Values(
        // Nothing lost: the server's version comes in as another record, published next time.
        ConflictRow{"keep both (the default)",
                    std::nullopt,
                    "book +1 ~0 -0, server +0 ~1 -0, kept both 1",
                    {"Ann Lee, Chief", "Ann Lee, Manager"},
                    {"Ann Lee, Chief"},
                    "book +0 ~0 -0, server +1 ~0 -0, kept both 0"},
        ConflictRow{"the book's version",
                    ConflictPolicy::Local,
                    "book +0 ~0 -0, server +0 ~1 -0, kept both 0",
                    {"Ann Lee, Chief"},
                    {"Ann Lee, Chief"},
                    kAgreed},
        ConflictRow{"the server's version",
                    ConflictPolicy::Remote,
                    "book +0 ~1 -0, server +0 ~0 -0, kept both 0",
                    {"Ann Lee, Manager"},
                    {"Ann Lee, Manager"},
                    kAgreed}),
    [](const auto& info) {
        return std::string(info.param.policy == ConflictPolicy::Local    ? "Local"
                           : info.param.policy == ConflictPolicy::Remote ? "Remote"
                                                                         : "KeepBoth");
    });

TEST_F(SyncEngineTest, MergedTextsChosenFieldByFieldGoToBothSides) {
    auto book = openBook("a", {kAnn});
    ASSERT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +1 ~0 -0, kept both 0");
    Texts ann = kAnn;
    ann[5] = "Chief";
    book->apply(edits::Replace{{{idOf(*book, "Ann"), 0, ann}}});
    ldap("ldapmodify", {},
         "dn: " + dnOf("Ann Lee") +
             "\nchangetype: modify\nreplace: sn\nsn: Leigh\n"
             "-\nreplace: cn\ncn: Ann Leigh\n");
    Texts merged = ann;
    merged[1] = "Leigh";
    EXPECT_EQ(counts(sync(*book, std::nullopt,
                          [&](SyncEngine& e) {
                              ASSERT_EQ(e.conflicts().size(), 1u);
                              e.conflicts()[0].merged = merged;
                          })),
              "book +0 ~1 -0, server +0 ~1 -0, kept both 0");
    EXPECT_EQ(people(*book), std::vector<std::string>{"Ann Leigh, Chief"});
    EXPECT_EQ(entries(), std::vector<std::string>{"Ann Leigh, Chief"});
    EXPECT_EQ(counts(sync(*book)), kAgreed);
}

TEST_F(SyncEngineTest, ADeleteMeetsAChangeOnTheOtherSide) {
    auto book = openBook("a", {kAnn, kBob});
    ASSERT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +2 ~0 -0, kept both 0");
    // Ann is deleted in the book and changed on the server; Bob changed in the book and
    // deleted on the server. Kept as both, each comes back where it went.
    book->apply(edits::Delete{{idOf(*book, "Ann")}});
    Texts bob = kBob;
    bob[5] = "Owner";
    book->apply(edits::Replace{{{idOf(*book, "Bob"), 0, bob}}});
    ldap("ldapmodify", {},
         "dn: " + dnOf("Ann Lee") + "\nchangetype: modify\nreplace: title\ntitle: Manager\n");
    ldap("ldapdelete", {QString::fromStdString(dnOf("Bob Day"))});
    EXPECT_EQ(counts(sync(*book)), "book +1 ~0 -0, server +1 ~0 -0, kept both 0");
    EXPECT_EQ(people(*book), (std::vector<std::string>{"Ann Lee, Manager", "Bob Day, Owner"}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"Ann Lee, Manager", "Bob Day, Owner"}));
    EXPECT_EQ(counts(sync(*book)), kAgreed);
}

struct MeanwhileRow {
    std::optional<ConflictPolicy> policy;
    std::string report;
    std::vector<std::string> book;
    std::vector<std::string> server;
};

class SyncMeanwhileTest : public SyncEngineTest,
                          public ::testing::WithParamInterface<MeanwhileRow> {};

// Ann's position changes to Chief in the book; after the sync read the server, another program
// changes it there to Manager. The write meets the change: it is never written over unless the
// book's side is to win, and then only over what the sync has now seen.
TEST_P(SyncMeanwhileTest, AnEntryChangedBetweenTheFetchAndTheWriteIsSettledByThePolicy) {
    const MeanwhileRow& row = GetParam();
    auto book = openBook("a", {kAnn});
    ASSERT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +1 ~0 -0, kept both 0");
    Texts ann = kAnn;
    ann[5] = "Chief";
    book->apply(edits::Replace{{{idOf(*book, "Ann"), 0, ann}}});
    const auto meanwhile = [&](SyncEngine&) {
        ldap("ldapmodify", {},
             "dn: " + dnOf("Ann Lee") + "\nchangetype: modify\nreplace: title\ntitle: Manager\n");
    };
    EXPECT_EQ(counts(sync(*book, row.policy, meanwhile)), row.report);
    EXPECT_EQ(people(*book), row.book);
    EXPECT_EQ(entries(), row.server);
}

INSTANTIATE_TEST_SUITE_P(Policies, SyncMeanwhileTest,
                         ::testing::Values(
                             // Both stay as they are; the next sync sees the conflict.
                             MeanwhileRow{std::nullopt,
                                          "book +0 ~0 -0, server +0 ~0 -0, kept both 1",
                                          {"Ann Lee, Chief"},
                                          {"Ann Lee, Manager"}},
                             MeanwhileRow{ConflictPolicy::Local,
                                          "book +0 ~0 -0, server +0 ~1 -0, kept both 0",
                                          {"Ann Lee, Chief"},
                                          {"Ann Lee, Chief"}},
                             MeanwhileRow{ConflictPolicy::Remote,
                                          "book +0 ~1 -0, server +0 ~0 -0, kept both 0",
                                          {"Ann Lee, Manager"},
                                          {"Ann Lee, Manager"}}),
                         [](const auto& info) {
                             return std::string(info.param.policy == ConflictPolicy::Local ? "Local"
                                                : info.param.policy == ConflictPolicy::Remote
                                                    ? "Remote"
                                                    : "Unsettled");
                         });

TEST_F(SyncEngineTest, AConflictMetInWritingIsKeptAsBothAtTheNextSync) {
    auto book = openBook("a", {kAnn});
    ASSERT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +1 ~0 -0, kept both 0");
    Texts ann = kAnn;
    ann[5] = "Chief";
    book->apply(edits::Replace{{{idOf(*book, "Ann"), 0, ann}}});
    const auto meanwhile = [&](SyncEngine&) {
        ldap("ldapmodify", {},
             "dn: " + dnOf("Ann Lee") + "\nchangetype: modify\nreplace: title\ntitle: Manager\n");
    };
    const SyncReport met = sync(*book, std::nullopt, meanwhile);
    EXPECT_EQ(counts(met), "book +0 ~0 -0, server +0 ~0 -0, kept both 1");
    ASSERT_EQ(met.notices.size(), 1u);
    EXPECT_EQ(met.notices[0].text,
              "1 of the entries changed on " + s_server->url() +
                  " while the book was written to it; the book's records and the server's "
                  "entries are both kept as they are, for the next sync.");
    EXPECT_EQ(counts(sync(*book)), "book +1 ~0 -0, server +0 ~1 -0, kept both 1");
    EXPECT_EQ(people(*book), (std::vector<std::string>{"Ann Lee, Chief", "Ann Lee, Manager"}));
    EXPECT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +1 ~0 -0, kept both 0");
    EXPECT_EQ(entries(), (std::vector<std::string>{"Ann Lee, Chief", "Ann Lee, Manager"}));
}

// A sync cut short after the server took its writes (the state file cannot be written, as
// when the program is killed there) and run again ends as one uninterrupted sync would.
TEST_F(SyncEngineTest, ASyncCutShortAndRunAgainEndsAsOne) {
    ldap("ldapadd", {},
         "dn: cn=Dee Kay," + m_base +
             "\nobjectClass: inetOrgPerson\ncn: Dee Kay\ngivenName: Dee\nsn: Kay\n");
    auto book = openBook("a", {kAnn, kBob});
    QDir().mkdir(path("a/DATA.sync"));  // in the way of the state's rename
    EXPECT_EQ(counts(sync(*book)),
              "failed: " + s_server->url().toStdString() +
                  ": the sync state could not be written to DATA.sync; the next sync settles "
                  "what this one did.");
    QDir().rmdir(path("a/DATA.sync"));
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"Ann Lee, Clerk", "Bob Day, Boss", "Dee Kay, "}));
    EXPECT_EQ(people(*book),
              (std::vector<std::string>{"Ann Lee, Clerk", "Bob Day, Boss", "Dee Kay, "}));

    // The book killed before its own save too: read again from its file.
    EXPECT_EQ(counts(sync(*book)), kAgreed);
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"Ann Lee, Clerk", "Bob Day, Boss", "Dee Kay, "}));
    EXPECT_EQ(people(*book),
              (std::vector<std::string>{"Ann Lee, Clerk", "Bob Day, Boss", "Dee Kay, "}));

    // A state lost altogether: equal texts agree, nothing is written twice.
    QFile::remove(path("a/DATA.sync"));
    EXPECT_EQ(counts(sync(*book)), kAgreed);
    EXPECT_EQ(entries().size(), 3u);
    EXPECT_EQ(people(*book).size(), 3u);
}

TEST_F(SyncEngineTest, AServerStoppedBeforeTheWritesLeavesTheBookAndTheStateAsTheyWere) {
    auto book = openBook("a", {kAnn});
    ASSERT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +1 ~0 -0, kept both 0");
    Texts ann = kAnn;
    ann[5] = "Chief";
    book->apply(edits::Replace{{{idOf(*book, "Ann"), 0, ann}}});
    ldap("ldapadd", {},
         "dn: cn=Dee Kay," + m_base +
             "\nobjectClass: inetOrgPerson\ncn: Dee Kay\ngivenName: Dee\nsn: Kay\n");
    ASSERT_EQ(book->save(), std::nullopt);
    const QByteArray bookBytes = readFile(path("a/DATA.dat"));
    const QByteArray stateBytes = readFile(path("a/DATA.sync"));
    const SyncReport cut = sync(*book, std::nullopt, [&](SyncEngine&) { s_server->stop(); });
    ASSERT_TRUE(s_server->start());
    ASSERT_TRUE(cut.failure);
    EXPECT_TRUE(cut.failure->message.startsWith(s_server->url() + QStringLiteral(": ")))
        << cut.failure->message.toStdString();
    EXPECT_EQ(people(*book), std::vector<std::string>{"Ann Lee, Chief"});
    EXPECT_EQ(readFile(path("a/DATA.dat")), bookBytes);
    EXPECT_EQ(readFile(path("a/DATA.sync")), stateBytes);

    EXPECT_EQ(counts(sync(*book)), "book +1 ~0 -0, server +0 ~1 -0, kept both 0");
    EXPECT_EQ(counts(sync(*book)), kAgreed);
}

TEST_F(SyncEngineTest, ARecordThatCannotBeKeptFirstStaysInTheBook) {
    auto book = openBook("a", {kAnn, kBob});
    ASSERT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +2 ~0 -0, kept both 0");
    ldap("ldapdelete", {QString::fromStdString(dnOf("Bob Day"))});
    const QByteArray stateBytes = readFile(path("a/DATA.sync"));
    QDir().mkdir(path("a/DATA.del"));  // in the way of the deleted-records book's rename
    EXPECT_EQ(counts(sync(*book)), "failed: " + s_server->url().toStdString() +
                                       ": The record could not be kept in DATA.del, the book of "
                                       "deleted records, so it was not deleted.");
    EXPECT_EQ(people(*book), (std::vector<std::string>{"Ann Lee, Clerk", "Bob Day, Boss"}));
    EXPECT_EQ(readFile(path("a/DATA.sync")), stateBytes);
    QDir().rmdir(path("a/DATA.del"));
    EXPECT_EQ(counts(sync(*book)), "book +0 ~0 -1, server +0 ~0 -0, kept both 0");
    EXPECT_EQ(book->deletedRecords().records().size(), 1u);
}

TEST_F(SyncEngineTest, CharactersTheBookCannotHoldAreTransliteratedAndTold) {
    // "Łukasz Dvořák" in UTF-8.
    ldap("ldapadd", {},
         "dn: cn=Lukasz," + m_base +
             "\nobjectClass: inetOrgPerson\ncn: Lukasz\ngivenName:: xYF1a2Fzeg==\n"
             "sn:: RHZvxZnDoWs=\n");
    auto book = openBook("a");
    SyncReport report = sync(*book);
    EXPECT_EQ(counts(report), "book +1 ~0 -0, server +0 ~0 -0, kept both 0");
    ASSERT_EQ(report.notices.size(), 1u);
    EXPECT_EQ(report.notices[0],
              (Notice{"1 of the records from " + s_server->url() +
                          " held characters the book cannot hold; they were given their "
                          "nearest letters.",
                      "INFORMATION", MessageIcon::Information}));
    EXPECT_EQ(people(*book), std::vector<std::string>{"Lukasz Dvor\xE1k, "});
    // The server keeps its own spelling; the next sync has nothing to do.
    EXPECT_EQ(counts(sync(*book)), kAgreed);
}

TEST_F(SyncEngineTest, RunsOnlyWhatWasPreparedAndOnlyOnce) {
    auto book = openBook("a", {kAnn});
    SyncState state;
    state.open(book->filePath(), m_settings.scope());
    PeerMade made = makeSyncPeer(m_settings, m_password, Options::kMMDDYY);
    SyncEngine engine(*book, *made.peer, state);
    const std::string refused =
        "failed: " + s_server->url().toStdString() + ": there is no sync prepared to run.";
    EXPECT_EQ(counts(engine.run()), refused);
    ASSERT_EQ(engine.prepare(), std::nullopt);
    EXPECT_EQ(counts(engine.run()), "book +0 ~0 -0, server +1 ~0 -0, kept both 0");
    EXPECT_EQ(counts(engine.run()), refused);
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(SyncEngineTest, AWrongPasswordIsNamedAndChangesNothing) {
    auto book = openBook("a", {kAnn});
    m_password = QStringLiteral("wrong");
    EXPECT_EQ(counts(sync(*book)),
              "failed: " + s_server->url().toStdString() + ": wrong bind DN or password");
    EXPECT_FALSE(QFile::exists(path("a/DATA.sync")));
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(SyncEngineTest, AFetchThatWouldOverfillTheBookTakesNone) {
    std::vector<Texts> many;
    for (int i = 0; i < Book::kCapacity - 1; ++i) many.push_back(ten({"Filler"}));
    auto book = openBook("a", many);
    ldap("ldapadd", {},
         "dn: cn=Dee Kay," + m_base +
             "\nobjectClass: inetOrgPerson\ncn: Dee Kay\ngivenName: Dee\nsn: Kay\n"
             "\ndn: cn=Eve Moe," +
             m_base + "\nobjectClass: inetOrgPerson\ncn: Eve Moe\ngivenName: Eve\nsn: Moe\n");
    EXPECT_EQ(counts(sync(*book)),
              "failed: " + s_server->url().toStdString() +
                  ": the book's 16,379 records and the 2 new entries come to more than a book "
                  "holds (16,380), so none were taken.");
    EXPECT_EQ(book->book().totalCount(), Book::kCapacity - 1);
    EXPECT_EQ(entries().size(), 2u);
    EXPECT_FALSE(QFile::exists(path("a/DATA.sync")));
}

TEST_F(SyncEngineTest, RecordsTheFilterHidesAreNeverTakenForDeleted) {
    auto book = openBook("a", {kAnn, kBob});
    ASSERT_EQ(counts(sync(*book)), "book +0 ~0 -0, server +2 ~0 -0, kept both 0");
    book->learnListValues();
    // Only Ann's division, department and position are shown.
    testing::selectForFilter(*book, 1, {"Sales"});
    testing::selectForFilter(*book, 2, {"North"});
    testing::selectForFilter(*book, 3, {"Clerk"});
    book->applyFilter();
    ASSERT_EQ(book->book().count(), 1);
    ldap("ldapmodify", {},
         "dn: " + dnOf("Bob Day") + "\nchangetype: modify\nreplace: title\ntitle: Owner\n");
    EXPECT_EQ(counts(sync(*book)), "book +0 ~1 -0, server +0 ~0 -0, kept both 0");
    EXPECT_EQ(people(*book), (std::vector<std::string>{"Ann Lee, Clerk", "Bob Day, Owner"}));
    EXPECT_EQ(book->book().count(), 1) << "Bob stays hidden";
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(SyncEngineTest, TwoBooksShareADirectoryThroughIt) {
    auto a = openBook("a", {kAnn});
    ASSERT_EQ(counts(sync(*a)), "book +0 ~0 -0, server +1 ~0 -0, kept both 0");
    auto b = openBook("b");
    ASSERT_EQ(counts(sync(*b)), "book +1 ~0 -0, server +0 ~0 -0, kept both 0");
    Texts ann = kAnn;
    ann[5] = "Chief";
    b->apply(edits::Replace{{{idOf(*b, "Ann"), 0, ann}}});
    EXPECT_EQ(counts(sync(*b)), "book +0 ~0 -0, server +0 ~1 -0, kept both 0");
    EXPECT_EQ(counts(sync(*a)), "book +0 ~1 -0, server +0 ~0 -0, kept both 0");
    EXPECT_EQ(people(*a), std::vector<std::string>{"Ann Lee, Chief"});
}

// Two providers replicating each other: book A syncs with the first, book B with the second,
// and each sees the other's edits once the servers have passed them on.
class SyncReplicationTest : public testing::TempDirTest {};

TEST_F(SyncReplicationTest, EachBookSeesTheOthersEditsThroughItsOwnServer) {
    auto [one, two] = SlapdServer::providerPair();
    ASSERT_TRUE(one->error().isEmpty()) << one->error().toStdString();
    ASSERT_TRUE(two->error().isEmpty()) << two->error().toStdString();
    const QString base = QStringLiteral("ou=replicated,") + QLatin1String(SlapdServer::kBase);
    // The title of the entry whose cn is given, on a server; empty while it has none.
    const auto titleOn = [](const SlapdServer& server, const char* cn) {
        const auto run = server.tool(QStringLiteral("/usr/bin/ldapsearch"),
                                     {"-LLL", "-b", SlapdServer::kBase,
                                      QStringLiteral("(cn=%1)").arg(QLatin1String(cn)), "title"});
        for (const QByteArray& line : run.out.split('\n')) {
            if (line.startsWith("title: ")) return line.mid(7).toStdString();
        }
        return std::string();
    };
    const auto waitFor = [&](const SlapdServer& server, const char* cn, const std::string& title) {
        const QDeadlineTimer deadline(30000);
        while (titleOn(server, cn) != title && !deadline.hasExpired()) QThread::msleep(50);
        return titleOn(server, cn) == title;
    };
    ASSERT_EQ(
        one->tool(QStringLiteral("/usr/bin/ldapadd"), {},
                  "dn: " + base.toUtf8() + "\nobjectClass: organizationalUnit\nou: replicated\n")
            .exitCode,
        0);

    DirectorySettings atOne;
    atOne.url = one->url();
    atOne.baseDn = base;
    atOne.bindDn = QLatin1String(SlapdServer::kRootDn);
    DirectorySettings atTwo = atOne;
    atTwo.url = two->url();
    const QString password = QLatin1String(SlapdServer::kRootPassword);

    QDir().mkpath(path("a"));
    QDir().mkpath(path("b"));
    BookDocument a, b;
    a.open(path("a"));
    b.open(path("b"));
    testing::addRecords(a, {kAnn});
    EXPECT_EQ(counts(syncOnce(a, atOne, password)), "book +0 ~0 -0, server +1 ~0 -0, kept both 0");
    ASSERT_TRUE(waitFor(*two, "Ann Lee", "Clerk"));
    EXPECT_EQ(counts(syncOnce(b, atTwo, password)), "book +1 ~0 -0, server +0 ~0 -0, kept both 0");
    EXPECT_EQ(people(b), std::vector<std::string>{"Ann Lee, Clerk"});

    Texts ann = kAnn;
    ann[5] = "Chief";
    b.apply(edits::Replace{{{idOf(b, "Ann"), 0, ann}}});
    testing::addRecords(b, {kBob});
    EXPECT_EQ(counts(syncOnce(b, atTwo, password)), "book +0 ~0 -0, server +1 ~1 -0, kept both 0");
    ASSERT_TRUE(waitFor(*one, "Ann Lee", "Chief"));
    ASSERT_TRUE(waitFor(*one, "Bob Day", "Boss"));
    EXPECT_EQ(counts(syncOnce(a, atOne, password)), "book +1 ~1 -0, server +0 ~0 -0, kept both 0");
    EXPECT_EQ(people(a), (std::vector<std::string>{"Ann Lee, Chief", "Bob Day, Boss"}));
    EXPECT_EQ(counts(syncOnce(a, atOne, password)), kAgreed);
    EXPECT_EQ(counts(syncOnce(b, atTwo, password)), kAgreed);
}

}  // namespace
}  // namespace quillary
