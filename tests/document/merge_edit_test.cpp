#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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

const Texts kAnnOne = {"Ann", "One", "93/09/29", "", "", "", "555-1234", "", "ann@x", "first"};
const Texts kAnnTwo = {"Ann", "Two", "", "North", "", "", "5551234", "", "", "second"};
const Texts kMerged = {"Ann", "One", "93/09/29", "North", "", "", "555-1234", "", "ann@x", "both"};

// A saved book of Ann twice and Bob, opened by the document.
class MergeEditTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        {
            BookDocument first;
            first.open(dirPath());
            testing::addRecords(first, {kAnnOne, kAnnTwo, Texts{"Bob", "Mid"}});
            ASSERT_EQ(first.save(), std::nullopt);
        }
        document.open(dirPath());
        ASSERT_EQ(document.save(), std::nullopt);
        saved = readFile(path("DATA.dat"));
        one = idOf(document, "One");
        two = idOf(document, "Two");
    }

    QByteArray written() {
        EXPECT_EQ(document.save(), std::nullopt);
        return readFile(path("DATA.dat"));
    }

    BookDocument document;
    QByteArray saved;
    RecordId one = 0, two = 0;
};

TEST_F(MergeEditTest, OneStepKeepsTheMergedAwayRecordAndUndoesExactly) {
    std::vector<ChangeSet> changes;
    QObject::connect(&document, &BookDocument::changed,
                     [&](const ChangeSet& c) { changes.push_back(c); });
    const ApplyResult result = document.apply(edits::Merge{{one, 0, kMerged}, {two, 0, {}}});
    EXPECT_EQ(result.change, (ChangeSet{ChangeKind::Merge, {one, two}, 0}));
    EXPECT_EQ(changes, std::vector<ChangeSet>{result.change});
    EXPECT_EQ(firstNames(document.book()), "Ann Bob ");
    ASSERT_NE(document.find(one), nullptr);
    EXPECT_EQ(document.find(one)->texts(), kMerged);
    EXPECT_EQ(document.find(two), nullptr);
    ASSERT_EQ(document.deletedRecords().records().size(), 1u);
    EXPECT_EQ(document.deletedRecords().records()[0].id, two);
    EXPECT_EQ(document.deletedRecords().records()[0].record->texts(), kAnnTwo);

    ASSERT_TRUE(document.canUndo());
    EXPECT_TRUE(document.undo().done);
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(written(), saved);
    EXPECT_EQ(idOf(document, "One"), one);
    EXPECT_EQ(idOf(document, "Two"), two);
    EXPECT_TRUE(document.deletedRecords().records().empty());

    EXPECT_TRUE(document.redo().done);
    EXPECT_EQ(document.find(one)->texts(), kMerged);
    EXPECT_EQ(document.find(two), nullptr);
    ASSERT_EQ(document.deletedRecords().records().size(), 1u);
    EXPECT_EQ(document.deletedRecords().records()[0].id, two);
}

TEST_F(MergeEditTest, NothingChangesWhenTheMergeCannotBeMade) {
    struct Case {
        const char* what;
        edits::Merge merge;
    };
    const Case cases[] = {
        {"kept not in the book", {{999, 0, kMerged}, {two, 0, {}}}},
        {"merged not in the book", {{one, 0, kMerged}, {999, 0, {}}}},
        {"a record with itself", {{one, 0, kMerged}, {one, 0, {}}}},
        {"no kept texts", {{one, 0, {}}, {two, 0, {}}}},
        {"no first name", {{one, 0, Texts{"", "One"}}, {two, 0, {}}}},
        {"coming back while in the book", {{one, 0, kMerged}, {two, 5, kAnnTwo}}},
    };
    for (const Case& c : cases) {
        const ApplyResult result = document.apply(c.merge);
        EXPECT_TRUE(result.change.ids.empty()) << c.what;
        EXPECT_FALSE(document.canUndo()) << c.what;
        EXPECT_EQ(written(), saved) << c.what;
        EXPECT_TRUE(document.deletedRecords().records().empty()) << c.what;
    }
}

TEST_F(MergeEditTest, NothingIsMergedAwayThatCouldNotBeKeptFirst) {
    // A folder in the way of the deleted-records book's rename.
    QDir().mkdir(path("DATA.del"));
    const ApplyResult result = document.apply(edits::Merge{{one, 0, kMerged}, {two, 0, {}}});
    EXPECT_TRUE(result.change.ids.empty());
    ASSERT_EQ(result.notices.size(), 1u);
    EXPECT_EQ(result.notices[0],
              (Notice{"The record could not be kept in DATA.del, the book of deleted records, so "
                      "it was not deleted.",
                      "ERROR", MessageIcon::Exclamation}));
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(written(), saved);
}

}  // namespace
}  // namespace quillary
