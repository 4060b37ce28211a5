#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

#include "document/book_document.h"
#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;
using Texts = std::vector<std::string>;

std::string firstNames(const Book& book) {
    std::string out;
    for (int i = 0; i < book.count(); ++i) out += std::string(book.at(i).text(0)) + " ";
    return out;
}

RecordId idOf(const BookDocument& document, std::string_view lastName) {
    for (const PersonRecord* r : document.book().allRecordsInKeyOrder()) {
        if (r->text(1) == lastName) return r->id();
    }
    return 0;
}

const Texts kAnn = {"Ann", "One", "93/09/29", "North", "", "", "555-1234", "", "ann@x", "first"};
const Texts kBob = {"Bob", "Two", "", "South"};
const Texts kCid = {"Cid", "Three", "", "North"};
const Texts kAnnOnServer = {"Ann", "One", "93/09/29", "West", "", "", "555-9999", "", "", "moved"};
const Texts kDee = {"Dee", "Four", "", "North", "", "", "", "", "", "from the server"};

// A saved book of Ann, Bob and Cid, opened by the document.
class PullEditTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        {
            BookDocument first;
            first.open(dirPath());
            testing::addRecords(first, {kAnn, kBob, kCid});
            ASSERT_EQ(first.save(), std::nullopt);
        }
        document.open(dirPath());
        ASSERT_EQ(document.save(), std::nullopt);
        saved = readFile(path("DATA.dat"));
        ann = idOf(document, "One");
        bob = idOf(document, "Two");
        cid = idOf(document, "Three");
    }

    QByteArray written() {
        EXPECT_EQ(document.save(), std::nullopt);
        return readFile(path("DATA.dat"));
    }

    // Ann takes the server's texts, Bob leaves the book and Dee comes in.
    edits::Pull serverSide() {
        return edits::Pull{{{ann, 0, kAnnOnServer}, {bob, 0, std::nullopt}, {0, 0, kDee}}};
    }

    BookDocument document;
    QByteArray saved;
    RecordId ann = 0, bob = 0, cid = 0;
};

TEST_F(PullEditTest, OneStepThatKeepsTheRemovedRecordAndUndoesExactly) {
    std::vector<ChangeSet> changes;
    QObject::connect(&document, &BookDocument::changed,
                     [&](const ChangeSet& c) { changes.push_back(c); });
    const ApplyResult result = document.apply(serverSide());
    ASSERT_EQ(result.ids.size(), 3u);
    const RecordId dee = result.ids[2];
    EXPECT_EQ(result.outcomes, (std::vector<Book::InsertResult>{Book::InsertResult::Inserted,
                                                                Book::InsertResult::Disposed,
                                                                Book::InsertResult::Inserted}));
    EXPECT_EQ(result.change, (ChangeSet{ChangeKind::Pull, {ann, bob, dee}, 0}));
    EXPECT_EQ(changes, std::vector<ChangeSet>{result.change});
    EXPECT_EQ(firstNames(document.book()), "Ann Cid Dee ");
    EXPECT_EQ(document.find(ann)->texts(), kAnnOnServer);
    EXPECT_EQ(document.find(dee)->texts(), kDee);
    ASSERT_EQ(document.deletedRecords().records().size(), 1u);
    EXPECT_EQ(document.deletedRecords().records()[0].id, bob);
    EXPECT_EQ(document.deletedRecords().records()[0].record->texts(), kBob);
    const QByteArray pulled = written();

    // Undo: Bob is back under his id and out of the deleted records; Dee, whom the server still
    // holds, leaves without a copy.
    ASSERT_TRUE(document.canUndo());
    EXPECT_TRUE(document.undo().done);
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(written(), saved);
    EXPECT_EQ(idOf(document, "Two"), bob);
    EXPECT_EQ(document.find(dee), nullptr);
    EXPECT_TRUE(document.deletedRecords().records().empty());

    EXPECT_TRUE(document.redo().done);
    EXPECT_EQ(written(), pulled);
    EXPECT_EQ(document.find(dee)->texts(), kDee);
    ASSERT_EQ(document.deletedRecords().records().size(), 1u);
    EXPECT_EQ(document.deletedRecords().records()[0].id, bob);
}

TEST_F(PullEditTest, EntriesThatChangeNothingOrNameNoRecord) {
    struct Case {
        const char* what;
        edits::Pull pull;
        std::string names;
    };
    const Case cases[] = {
        {"no records", {}, "Ann Bob Cid "},
        {"removing a record not in the book", {{{999, 0, std::nullopt}}}, "Ann Bob Cid "},
        // No record is ever left without a first name: it leaves the book, kept.
        {"an empty first name", {{{cid, 0, Texts{"", "Three"}}}}, "Ann Bob "},
        {"the last entry for an id counts",
         {{{bob, 0, std::nullopt}, {bob, 0, kBob}}},
         "Ann Bob Cid "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.apply(c.pull);
        EXPECT_EQ(firstNames(document.book()), c.names);
        while (document.canUndo()) document.undo();
        EXPECT_EQ(written(), saved);
    }
    ASSERT_EQ(document.deletedRecords().records().size(), 0u);
}

TEST_F(PullEditTest, NothingLeavesTheBookThatCouldNotBeKeptFirst) {
    // A folder in the way of the deleted-records book's rename.
    QDir().mkdir(path("DATA.del"));
    const ApplyResult result = document.apply(serverSide());
    EXPECT_TRUE(result.change.ids.empty());
    ASSERT_EQ(result.notices.size(), 1u);
    EXPECT_EQ(result.notices[0],
              (Notice{"The record could not be kept in DATA.del, the book of deleted records, so "
                      "it was not deleted.",
                      "ERROR", MessageIcon::Exclamation}));
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(written(), saved);
}

TEST_F(PullEditTest, RecordsTheFilterHidesAreReachedAndStayHidden) {
    // Only North is shown: Bob is hidden.
    for (int n = 2; n <= 3; ++n) testing::selectForFilter(document, n, {"Unknown"});
    testing::selectForFilter(document, 1, {"North"});
    document.applyFilter();
    ASSERT_EQ(firstNames(document.book()), "Ann Cid ");
    const Texts bobMoved = {"Bob", "Two", "", "East", "", "", "", "", "", "moved"};
    const BookDocument::HistoryOutcome outcome = document.applyToAll(
        edits::Pull{{{bob, 0, bobMoved}, {ann, 0, kAnnOnServer}, {0, 0, kDee}}});
    EXPECT_TRUE(outcome.done);
    // Ann now fails the filter too and is hidden with Bob; Dee passes it.
    EXPECT_EQ(firstNames(document.book()), "Cid Dee ");
    EXPECT_EQ(outcome.hidden, (std::vector<RecordId>{bob, ann}));
    std::vector<Texts> all;
    for (const PersonRecord* r : document.book().allRecordsInKeyOrder()) all.push_back(r->texts());
    EXPECT_EQ(all, (std::vector<Texts>{kAnnOnServer, bobMoved, kCid, kDee}));

    EXPECT_TRUE(document.undo().done);
    EXPECT_EQ(firstNames(document.book()), "Ann Cid ");
    document.apply(edits::Restore{});
    EXPECT_EQ(written(), saved);
}

TEST_F(PullEditTest, AFullBookTakesItsOwnRecordsBackAndLeavesNewOnesOut) {
    std::vector<Texts> many;
    for (int i = 3; i < Book::kCapacity; ++i) many.push_back({"Filler" + std::to_string(i)});
    testing::addRecords(document, many);
    ASSERT_TRUE(document.book().isFull());
    const ApplyResult result = document.apply(edits::Pull{{{0, 0, kDee}, {ann, 0, kAnnOnServer}}});
    EXPECT_EQ(result.outcomes, (std::vector<Book::InsertResult>{Book::InsertResult::Full,
                                                                Book::InsertResult::Inserted}));
    EXPECT_EQ(result.change.ids, std::vector<RecordId>{ann});
    EXPECT_EQ(document.find(ann)->texts(), kAnnOnServer);
    EXPECT_EQ(document.book().totalCount(), Book::kCapacity);
}

}  // namespace
}  // namespace quillary
