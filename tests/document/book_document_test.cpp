#include "document/book_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/data_file.h"
#include "document/record_ids.h"
#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;
using Texts = std::vector<std::string>;

std::string firstNames(const Book& book) {
    std::string out;
    for (int i = 0; i < book.count(); ++i) out += std::string(book.at(i).text(0)) + " ";
    return out;
}

// Each record's id by its first name, hidden records too.
std::map<std::string, RecordId> idsByName(const Book& book) {
    std::map<std::string, RecordId> out;
    for (const PersonRecord* r : book.allRecordsInKeyOrder())
        out[std::string(r->text(0))] = r->id();
    return out;
}

// Everything an exact undo must bring back: the file's bytes and each record's id and order.
struct Snapshot {
    QByteArray bytes;
    std::vector<std::tuple<RecordId, int32_t, Texts>> records;
    bool hidden;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
Snapshot snapshot(const Book& book) {
    Snapshot s{serializeBook(book), {}, book.hasHiddenRecords()};
    for (int i = 0; i < book.count(); ++i) {
        s.records.emplace_back(book.at(i).id(), book.at(i).loadOrder(), book.at(i).texts());
    }
    for (const RecordPtr& r : book.hiddenRecords()) {
        s.records.emplace_back(r->id(), r->loadOrder(), r->texts());
    }
    return s;
}

const QByteArray kFourRecords = Bytes()
                                    .dataHeader()
                                    .u16(4)
                                    .u16(4)
                                    .u16(1)
                                    .record({"Ann", "Lee", "93/01/02", "North"})
                                    .record({"Bob", "Ray", "94/02/03", "South"})
                                    .record({"Cy", "Dee", "95/03/04", "North"})
                                    .record({"Di", "Fox", "96/04/05", "South"})
                                    .u8(1)
                                    .raw(std::string("\x12\x94\0\0\0\0\0\0\0\0\0\0", 12));

class BookDocumentTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        writeFile(path("DATA.dat"), kFourRecords);
        QObject::connect(&document, &BookDocument::changed,
                         [this](const ChangeSet& c) { changes.push_back(c); });
    }
    void open() {
        ASSERT_TRUE(document.open(dirPath()).empty());
        changes.clear();
    }
    RecordId idOf(const std::string& name) { return idsByName(document.book())[name]; }
    // A document reading the folder afresh, as the next start of the program does.
    std::map<std::string, RecordId> idsOfTheNextStart() {
        BookDocument next;
        EXPECT_TRUE(next.open(dirPath()).empty());
        return idsByName(next.book());
    }

    BookDocument document;
    const Book& book = document.book();
    std::vector<ChangeSet> changes;
};

TEST_F(BookDocumentTest, OpeningGivesEveryRecordItsOwnIdAndTellsOneLoad) {
    ASSERT_TRUE(document.open(dirPath()).empty());
    const std::map<std::string, RecordId> ids = idsByName(book);
    ASSERT_EQ(ids.size(), 4u);
    std::set<RecordId> distinct;
    for (const auto& [name, id] : ids) {
        EXPECT_NE(id, 0u) << name;
        distinct.insert(id);
    }
    EXPECT_EQ(distinct.size(), 4u);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, ChangeKind::Load);
    EXPECT_EQ(changes[0].ids.size(), 4u);
    // The lists have learned the book's values by the time the load is told.
    EXPECT_TRUE(document.lists().list(1).contains("South"));
}

// The lists learn the book's values when they are first looked at, but as the book was loaded:
// whatever comes first after the load (an edit, a filter, another book, the end) finds them
// learned from the book as it was read.
TEST_F(BookDocumentTest, TheListsLearnTheBookAsLoadedWhateverComesFirst) {
    writeFile(
        path("other.dat"),
        Bytes().dataHeader().u16(1).u16(1).u16(1).record({"Eve", "Odd", "97/05/06", "East"}).u8(1));
    const struct {
        const char* first;
        std::function<void(BookDocument&)> step;
        int count;  // the records in view after it
    } cases[] = {
        {"an edit",
         [](BookDocument& d) {
             d.apply(edits::Delete{
                 testing::idsWhere(d.book(),
                                   [](const PersonRecord& r) { return r.text(3) == "South"; }),
                 false});
         },
         2},
        // The filter's selections are the lists': every value learned is selected.
        {"a filter", [](BookDocument& d) { d.applyFilter(); }, 4},
        {"another book",
         [this](BookDocument& d) { EXPECT_TRUE(d.loadOther(path("other.dat")).empty()); }, 1},
        {"the end", [](BookDocument& d) { EXPECT_TRUE(d.close().empty()); }, 4},
    };
    for (const auto& c : cases) {
        writeFile(path("DATA.dat"), kFourRecords);
        QFile::remove(path("LIST1.cmb"));
        BookDocument d;
        ASSERT_TRUE(d.open(dirPath()).empty()) << c.first;
        c.step(d);
        EXPECT_EQ(d.book().count(), c.count) << c.first;
        for (const char* division : {"North", "South"}) {
            EXPECT_TRUE(d.lists().list(1).contains(division)) << c.first << " " << division;
        }
    }
    // What the end wrote holds the values learned.
    EXPECT_TRUE(readFile(path("LIST1.cmb")).contains("South"));
}

// A book read ahead (on another thread, while the window is made) opens as its file does: the
// same records under the same ids; and where the file was replaced after the reading, it is read
// again and the ids follow the new contents, not the records read ahead.
TEST_F(BookDocumentTest, ABookReadAheadOpensAsItsFileDoes) {
    open();
    ASSERT_FALSE(document.save());
    const std::map<std::string, RecordId> saved = idsByName(book);
    {
        BookDocument ahead;
        EXPECT_TRUE(ahead.open(dirPath(), readDocumentAhead(path("DATA.dat"))).empty());
        EXPECT_EQ(idsByName(ahead.book()), saved);
    }
    DocumentReadAhead stale = readDocumentAhead(path("DATA.dat"));
    writeFile(path("DATA.dat"), Bytes()
                                    .dataHeader()
                                    .u16(4)
                                    .u16(4)
                                    .u16(1)
                                    .record({"Ann", "Leeds", "93/01/02", "North"})
                                    .record({"Bob", "Ray", "94/02/03", "South"})
                                    .record({"Cy", "Dee", "95/03/04", "North"})
                                    .record({"Di", "Fox", "96/04/05", "South"})
                                    .u8(1));
    BookDocument replaced;
    EXPECT_TRUE(replaced.open(dirPath(), std::move(stale)).empty());
    EXPECT_EQ(replaced.book().at(0).text(1), "Leeds");
    const std::map<std::string, RecordId> ids = idsByName(replaced.book());
    EXPECT_NE(ids.at("Ann"), saved.at("Ann"));  // changed elsewhere: a new id
    EXPECT_EQ(ids.at("Bob"), saved.at("Bob"));
    EXPECT_EQ(ids, idsOfTheNextStart());
}

TEST_F(BookDocumentTest, IdsSurviveEditsResortFilterImportSaveAndReload) {
    open();
    const std::map<std::string, RecordId> before = idsByName(book);

    const PersonRecord& bob = *document.find(idOf("Bob"));
    Texts texts = bob.texts();
    texts[1] = "Zed";
    document.apply(edits::Replace{{{bob.id(), bob.loadOrder(), texts}}});
    document.apply(edits::Resort{{1, 1}});
    testing::hideFailing(document, [](const PersonRecord& r) { return r.text(3) == "North"; });
    document.apply(edits::Restore{});
    writeFile(path("in.txt"), "Eve\tOdd\t97/05/06\r\n");
    edits::ImportBatch batch;
    batch.records.push_back(std::make_unique<PersonRecord>(Texts{"Eve", "Odd", "97/05/06"}));
    document.apply(std::move(batch));
    std::map<std::string, RecordId> after = idsByName(book);
    const RecordId eve = after["Eve"];
    after.erase("Eve");
    EXPECT_EQ(after, before);

    ASSERT_FALSE(document.save());
    std::map<std::string, RecordId> reread = idsOfTheNextStart();
    EXPECT_EQ(reread["Eve"], eve);
    reread.erase("Eve");
    EXPECT_EQ(reread, before);
}

TEST_F(BookDocumentTest, SaveWritesTheIdsBesideTheBookAndTheBackupKeepsItsOwn) {
    open();
    ASSERT_FALSE(document.save());
    EXPECT_EQ(readFile(path("DATA.dat")), kFourRecords);  // the book's bytes as before
    const QByteArray firstIds = readFile(path("DATA.ids"));
    EXPECT_EQ(firstIds.left(4), QByteArray("QIDS"));
    const std::map<std::string, RecordId> first = idsByName(book);

    testing::addRecords(document, {{"Eve", "Odd"}});
    ASSERT_FALSE(document.save());
    EXPECT_EQ(readFile(path("DATA.$$$")), kFourRecords);
    EXPECT_EQ(readFile(path("DATA.$$$.ids")), firstIds);
    BookDocument backup;
    EXPECT_TRUE(backup.inspect(path("DATA.$$$")).empty());
    EXPECT_EQ(idsByName(backup.book()), first);
}

TEST_F(BookDocumentTest, AnUnusableIdFileNeverStopsTheBookFromOpening) {
    open();
    // The same records made again, under ids other than a book read without its ids gets.
    std::vector<Texts> texts;
    for (int i = 0; i < book.count(); ++i) texts.push_back(book.at(i).texts());
    document.apply(
        edits::Delete{testing::idsWhere(book, [](const PersonRecord&) { return true; })});
    testing::addRecords(document, texts);
    ASSERT_FALSE(document.save());
    const QByteArray good = readFile(path("DATA.ids"));
    const std::map<std::string, RecordId> saved = idsByName(book);
    struct Case {
        const char* what;
        std::function<void()> make;
        bool idsKept;
    };
    const QString ids = path("DATA.ids");
    for (const Case& c : std::vector<Case>{
             {"missing", [&] { QFile::remove(ids); }, false},
             {"empty", [&] { writeFile(ids, ""); }, false},
             {"cut short", [&] { writeFile(ids, good.left(good.size() - 3)); }, false},
             {"garbage", [&] { writeFile(ids, QByteArray(good.size(), 'x')); }, false},
             {"a FIFO",
              [&] {
                  QFile::remove(ids);
                  ::mkfifo(QFile::encodeName(ids), 0600);
              },
              false},
             {"a folder",
              [&] {
                  QFile::remove(ids);
                  QDir().mkdir(ids);
              },
              false},
             {"another book's",
              [&] {
                  BookDocument other;
                  other.startEmpty(path("other.dat"));
                  testing::addRecords(other, {{"Zoe", "Other"}});
                  ASSERT_FALSE(other.save());
                  QFile::copy(path("other.ids"), ids);
              },
              false},
             {"its own", [&] { writeFile(ids, good); }, true},
         }) {
        QDir().rmdir(ids);
        QFile::remove(ids);
        c.make();
        BookDocument next;
        EXPECT_TRUE(next.open(dirPath()).empty()) << c.what;
        EXPECT_EQ(firstNames(next.book()), "Ann Bob Cy Di ") << c.what;
        const std::map<std::string, RecordId> got = idsByName(next.book());
        EXPECT_EQ(got == saved, c.idsKept) << c.what;
        std::set<RecordId> distinct;
        for (const auto& [name, id] : got) distinct.insert(id);
        EXPECT_EQ(distinct.size(), 4u) << c.what;
    }
}

TEST_F(BookDocumentTest, ABookChangedByAnotherProgramKeepsTheIdsOfItsUnchangedRecords) {
    open();
    ASSERT_FALSE(document.save());
    const std::map<std::string, RecordId> saved = idsByName(book);
    // Bob edited, Cy gone, Eve new, the order changed.
    writeFile(path("DATA.dat"), Bytes()
                                    .dataHeader()
                                    .u16(4)
                                    .u16(4)
                                    .u16(1)
                                    .record({"Di", "Fox", "96/04/05", "South"})
                                    .record({"Eve", "Odd", "97/05/06", "West"})
                                    .record({"Ann", "Lee", "93/01/02", "North"})
                                    .record({"Bob", "Ray", "94/02/03", "East"})
                                    .u8(1));
    const std::map<std::string, RecordId> got = idsOfTheNextStart();
    EXPECT_EQ(got.at("Ann"), saved.at("Ann"));
    EXPECT_EQ(got.at("Di"), saved.at("Di"));
    for (const char* fresh : {"Bob", "Eve"}) {
        for (const auto& [name, id] : saved) EXPECT_NE(got.at(fresh), id) << fresh << " " << name;
    }
    EXPECT_NE(got.at("Bob"), got.at("Eve"));
}

TEST_F(BookDocumentTest, EachEditTellsOneChangeAndItsInverseUndoesItExactly) {
    open();
    document.apply(edits::Resort{{1, 1}});
    changes.clear();
    const RecordId ann = idOf("Ann"), bob = idOf("Bob"), cy = idOf("Cy"), di = idOf("Di");
    CategoryList departments = document.lists().list(2);
    departments.insertItem("Legal");
    const PersonRecord& bobRecord = *document.find(bob);
    struct Case {
        const char* what;
        std::function<BookEdit()> edit;
        ChangeKind kind;
        std::vector<RecordId> ids;  // 0: the id the next new record gets
    };
    for (const Case& c : std::vector<Case>{
             {"insert",
              [] {
                  return edits::Insert{{{0, 0, Texts{"Eve", "Odd"}}}};
              },
              ChangeKind::Insert,
              {0}},
             {"replace",
              [&] {
                  return edits::Replace{
                      {{bob, bobRecord.loadOrder(), Texts{"Bob", "Aab"}}, {cy, 0, std::nullopt}}};
              },
              ChangeKind::Replace,
              {bob, cy}},
             {"delete",
              [&] {
                  return edits::Delete{{di, ann}};
              },
              ChangeKind::Delete,
              {di, ann}},
             {"import",
              [] {
                  edits::ImportBatch batch;
                  batch.records.push_back(std::make_unique<PersonRecord>(Texts{"Fay", "Gee"}));
                  batch.records.push_back(std::make_unique<PersonRecord>(Texts{"", "Nameless"}));
                  return batch;
              },
              ChangeKind::ImportBatch,
              {0}},
             {"hide",
              [&] {
                  return edits::Hide{{bob, cy}};
              },
              ChangeKind::Hide,
              {cy, bob}},
             {"resort",
              [] {
                  return edits::Resort{{0, 0}};
              },
              ChangeKind::Resort,
              {cy, di, ann, bob}},
             {"list", [&] { return edits::ListEdit{departments}; }, ChangeKind::ListEdit, {}},
         }) {
        const Snapshot before = snapshot(book);
        const CategoryList listBefore = document.lists().list(2);
        std::vector<RecordId> expected = c.ids;
        for (RecordId& id : expected) id = id ? id : document.nextId();
        changes.clear();
        ApplyResult done = document.apply(c.edit());
        ASSERT_EQ(changes.size(), 1u) << c.what;
        EXPECT_EQ(changes[0].kind, c.kind) << c.what;
        EXPECT_EQ(changes[0].ids, expected) << c.what;
        EXPECT_EQ(changes[0], done.change) << c.what;
        EXPECT_FALSE(snapshot(book) == before &&
                     document.lists().list(2).items() == listBefore.items())
            << c.what << " changed nothing";
        document.apply(std::move(done.inverse));
        EXPECT_EQ(snapshot(book), before) << c.what;
        EXPECT_EQ(document.lists().list(2).items(), listBefore.items()) << c.what;
    }
}

TEST_F(BookDocumentTest, RestoreAndHideUndoEachOther) {
    open();
    const Snapshot all = snapshot(book);
    const ApplyResult hid =
        testing::hideFailing(document, [](const PersonRecord& r) { return r.text(3) == "North"; });
    EXPECT_EQ(hid.change.ids, (std::vector<RecordId>{idOf("Bob"), idOf("Di")}));
    const Snapshot filtered = snapshot(book);
    ApplyResult restored = document.apply(edits::Restore{});
    EXPECT_EQ(restored.change.kind, ChangeKind::Restore);
    EXPECT_EQ(restored.change.ids, hid.change.ids);
    EXPECT_EQ(snapshot(book).records.size(), all.records.size());
    EXPECT_FALSE(book.hasHiddenRecords());
    document.apply(std::move(restored.inverse));
    EXPECT_EQ(snapshot(book), filtered);
}

TEST_F(BookDocumentTest, HeldChangesReachSubscribersInOrderWhenReleased) {
    open();
    {
        BookDocument::DeferredChanges held(document);
        testing::addRecords(document, {{"Eve", "Odd"}});
        document.apply(edits::Resort{{1, 1}});
        EXPECT_TRUE(changes.empty());
    }
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, ChangeKind::Insert);
    EXPECT_EQ(changes[1].kind, ChangeKind::Resort);
}

TEST_F(BookDocumentTest, LoadOtherFallsBackToThePreviousFile) {
    open();
    writeFile(path("BROKEN.dat"), Bytes().dataHeader().u16(5).u16(5).u16(1));
    const std::map<std::string, RecordId> ids = idsByName(book);
    EXPECT_EQ(document.loadOther(path("BROKEN.dat")),
              (std::vector<Notice>{{"Data file corrupted or in the wrong format!\rFile not loaded.",
                                    "ERROR", MessageIcon::Information}}));
    EXPECT_EQ(document.filePath(), path("DATA.dat"));
    EXPECT_EQ(idsByName(book), ids);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, ChangeKind::Load);
}

TEST_F(BookDocumentTest, LoadOtherSavesThisBookFirstAndKeepsTheNameAsChosen) {
    open();
    testing::addRecords(document, {{"Eve", "Odd"}});
    writeFile(path("other.dat"), Bytes().dataHeader().u16(1).u16(1).u16(1).record({"Zoe"}).u8(1));
    EXPECT_TRUE(document.loadOther(path("other.dat")).empty());
    EXPECT_EQ(document.filePath(), path("other.dat"));
    EXPECT_EQ(firstNames(book), "Zoe ");
    BookDocument saved;
    EXPECT_TRUE(saved.inspect(path("DATA.dat")).empty());
    EXPECT_EQ(firstNames(saved.book()), "Ann Bob Cy Di Eve ");
}

TEST_F(BookDocumentTest, NewBooksGiveTheirRecordsIdsApart) {
    // Their cards' UIDs and directory entries never take one book's record for another's.
    BookDocument first, second;
    first.startEmpty(path("a/DATA.dat"));
    second.startEmpty(path("b/DATA.dat"));
    const RecordId a = first.newRecordEntry().id, b = second.newRecordEntry().id;
    EXPECT_NE(a, b);
    EXPECT_GE(a, RecordId(1) << 32);
    EXPECT_GE(b, RecordId(1) << 32);
}

TEST_F(BookDocumentTest, LoadOtherStaysWhenThisBookCannotBeSaved) {
    document.startEmpty(path("missing/DATA.dat"));
    testing::addRecords(document, {{"Unsaved", "Edit"}});
    writeFile(path("other.dat"), kFourRecords);
    EXPECT_EQ(
        document.loadOther(path("other.dat")),
        (std::vector<Notice>{{"Error Saving data to a file!", "ERROR", MessageIcon::Exclamation}}));
    EXPECT_EQ(document.filePath(), path("missing/DATA.dat"));
    EXPECT_EQ(firstNames(book), "Unsaved ");
}

TEST_F(BookDocumentTest, LoadOtherGoesOnAfterASaveThatCouldNotKeepTheBackup) {
    open();
    ASSERT_TRUE(QDir(dirPath()).mkdir("DATA.$$$"));
    writeFile(path("other.dat"), kFourRecords);
    EXPECT_EQ(document.loadOther(path("other.dat")),
              (std::vector<Notice>{
                  {"The data was saved, but the previous version could not be kept as DATA.$$$: "
                   "something other than a file of yours is in its place.",
                   "WARNING", MessageIcon::Exclamation}}));
    EXPECT_EQ(document.filePath(), path("other.dat"));
    EXPECT_TRUE(QFile::exists(path("DATA.ids")));  // the ids were saved with the book
}

TEST_F(BookDocumentTest, ClosingRestoresHiddenRecordsThenSavesListsBookAndIds) {
    open();
    testing::hideFailing(document, [](const PersonRecord& r) { return r.text(3) == "North"; });
    changes.clear();
    EXPECT_TRUE(document.close().empty());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, ChangeKind::Restore);
    EXPECT_EQ(readFile(path("DATA.dat")), kFourRecords);
    EXPECT_TRUE(QFile::exists(path("LIST1.cmb")));
    EXPECT_EQ(idsOfTheNextStart(), idsByName(book));
}

TEST(ApplyFilterTest, HidesFailingRecordsInKeyOrderAndStartsFromAllRecordsEachTime) {
    BookDocument document;
    for (int n = 2; n <= 3; ++n) testing::selectForFilter(document, n, {"Unknown"});
    testing::selectForFilter(document, 1, {"North", "Unknown"});
    std::vector<Texts> records;
    for (const char* name : {"Ann", "Bob", "Cy", "Di", "Ed", "Fay"}) {
        const bool north = name[0] == 'A' || name[0] == 'C' || name[0] == 'E';
        records.push_back(Texts{name, "X", "", north ? "North" : "South"});
    }
    testing::addRecords(document, records);
    const Book& book = document.book();
    const PersonRecord* bob = &book.at(1);

    document.applyFilter();
    EXPECT_EQ(firstNames(book), "Ann Cy Ed ");
    ASSERT_TRUE(book.hasHiddenRecords());
    const auto& hidden = book.hiddenRecords();
    std::string hiddenNames;
    for (const RecordPtr& r : hidden) hiddenNames += std::string(r->text(0)) + " ";
    EXPECT_EQ(hiddenNames, "Bob Di Fay ");
    EXPECT_EQ(hidden[0].get(), bob);  // moved aside, not copied

    // Applying another filter starts from every record.
    testing::selectForFilter(document, 1, {"South"});
    document.applyFilter();
    EXPECT_EQ(firstNames(book), "Bob Di Fay ");
    EXPECT_EQ(book.totalCount(), 6);
    EXPECT_EQ(&book.at(0), bob);
}

// --- a save killed at any moment ----------------------------------------------------------------

// The child: opens the folder's book and saves it again and again with its "~version" record
// changed, telling the parent through the pipe each version it completed.
[[noreturn]] void saveForever(const QString& folder, int pipeOut) {
    BookDocument document;
    if (!document.open(folder).empty()) ::_exit(3);
    for (int64_t v = 1;; ++v) {
        const PersonRecord* version = nullptr;
        for (int i = 0; i < document.book().count(); ++i) {
            if (document.book().at(i).text(0) == "~version") version = &document.book().at(i);
        }
        if (!version) ::_exit(5);
        document.apply(edits::Replace{
            {{version->id(), version->loadOrder(), Texts{"~version", std::to_string(v)}}}});
        if (document.save()) ::_exit(4);
        if (::write(pipeOut, &v, sizeof v) != sizeof v) ::_exit(6);
    }
}

TEST_F(BookDocumentTest, AKilledSaveLeavesBookAndIdsConsistent) {
    document.startEmpty(path("DATA.dat"));
    std::vector<Texts> records{{"~version", "0"}};
    for (int i = 0; i < 300; ++i) records.push_back({"P" + std::to_string(i), "Q", "93/01/02"});
    testing::addRecords(document, records);
    ASSERT_FALSE(document.save());
    std::map<std::string, RecordId> stable = idsByName(book);
    RecordId versionId = stable["~version"];
    stable.erase("~version");

    std::mt19937 random(4242);
    int rematched = 0;
    for (int round = 0; round < 60; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            saveForever(dirPath(), fds[1]);
        }
        ::close(fds[1]);
        ::usleep(std::uniform_int_distribution<useconds_t>(500, 20000)(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << WEXITSTATUS(status);

        BookDocument next;
        ASSERT_TRUE(next.open(dirPath()).empty()) << "round " << round;
        std::map<std::string, RecordId> got = idsByName(next.book());
        ASSERT_EQ(got.size(), 301u);
        // Both old or both new keep every id. A new book beside the ids before it keeps the id
        // of every record the ids still describe; the version record then gets a new one.
        const RecordId version = got["~version"];
        got.erase("~version");
        EXPECT_EQ(got, stable) << "round " << round;
        if (version != versionId) {
            ++rematched;
            for (const auto& [name, id] : stable) EXPECT_NE(version, id) << name;
            versionId = version;
        }
    }
    RecordProperty("rematched", rematched);
}

}  // namespace
}  // namespace quillary
