#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "core/data_file.h"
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

std::vector<RecordId> ids(const Book& book) {
    std::vector<RecordId> out;
    for (const PersonRecord* r : book.allRecordsInKeyOrder()) out.push_back(r->id());
    return out;
}

RecordId idOf(const BookDocument& document, std::string_view firstName) {
    for (const PersonRecord* r : document.book().allRecordsInKeyOrder()) {
        if (r->text(0) == firstName) return r->id();
    }
    return 0;
}

// A book on disk of three records, opened by the document.
class UndoHistoryTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        {
            BookDocument first;
            first.open(dirPath());
            testing::addRecords(first, {Texts{"Cy", "Low", "01/02/99", "North", "Sales", "Clerk",
                                              "555", "", "cy@x", "\xE9t\xE9"},
                                        Texts{"Ann", "High"}, Texts{"Bob", "Mid", "", "South"}});
            ASSERT_EQ(first.save(), std::nullopt);
        }
        document.open(dirPath());
        ASSERT_EQ(firstNames(document.book()), "Ann Bob Cy ");
        ASSERT_FALSE(document.canUndo());
        ASSERT_EQ(document.save(), std::nullopt);
        saved = readFile(path("DATA.dat"));
        savedIds = ids(document.book());
    }

    QByteArray written() {
        EXPECT_EQ(document.save(), std::nullopt);
        return readFile(path("DATA.dat"));
    }

    BookDocument document;
    QByteArray saved;
    std::vector<RecordId> savedIds;
};

TEST_F(UndoHistoryTest, UndoOfADeleteGivesBackTheSameFileAndIdsAndRedoDeletesAgain) {
    const RecordId cy = idOf(document, "Cy");
    document.apply(edits::Delete{{cy, idOf(document, "Ann")}});
    EXPECT_EQ(firstNames(document.book()), "Bob ");
    ASSERT_EQ(document.deletedRecords().records().size(), 2u);
    EXPECT_EQ(document.deletedRecords().records()[0].record->text(0), "Ann");
    EXPECT_EQ(document.deletedRecords().records()[1].id, cy);

    const BookDocument::HistoryOutcome undone = document.undo();
    EXPECT_TRUE(undone.done);
    EXPECT_EQ(undone.touched.size(), 2u);
    EXPECT_TRUE(undone.hidden.empty());
    EXPECT_EQ(written(), saved);
    EXPECT_EQ(ids(document.book()), savedIds);
    // Back in the book, they are no longer deleted ones.
    EXPECT_TRUE(document.deletedRecords().records().empty());
    EXPECT_FALSE(document.canUndo());
    EXPECT_TRUE(document.canRedo());

    EXPECT_TRUE(document.redo().done);
    EXPECT_EQ(firstNames(document.book()), "Bob ");
    EXPECT_EQ(document.deletedRecords().records().size(), 2u);
    EXPECT_FALSE(document.redo().done);  // nothing left to redo
    document.undo();
    EXPECT_EQ(written(), saved);
}

TEST_F(UndoHistoryTest, ARecordUndoneBackAfterASaveStaysAmongTheDeletedUntilTheNextSave) {
    document.apply(edits::Delete{{idOf(document, "Cy")}});
    ASSERT_EQ(document.save(), std::nullopt);
    const QByteArray kept = readFile(path("DATA.del"));
    document.undo();
    EXPECT_TRUE(document.deletedRecords().records().empty());
    // The book's file on the disk does not hold Cy yet: a kill now must not lose it.
    EXPECT_EQ(readFile(path("DATA.del")), kept);
    EXPECT_EQ(written(), saved);
    DeletedRecords after;
    after.open(path("DATA.dat"));
    EXPECT_TRUE(after.records().empty());
}

TEST_F(UndoHistoryTest, ADeleteTheBookWasNeverSavedAfterIsForgottenAtTheNextOpen) {
    // Bob is edited, then Bob and Cy are deleted, and the program is killed: the book's file
    // still holds both as they were.
    const RecordId bob = idOf(document, "Bob");
    const PersonRecord* was = nullptr;
    for (const PersonRecord* r : document.book().allRecordsInKeyOrder()) {
        if (r->id() == bob) was = r;
    }
    ASSERT_NE(was, nullptr);
    document.apply(edits::Replace{{{bob, was->loadOrder(), Texts{"Bob", "Mid", "", "North"}}}});
    document.apply(edits::Delete{{bob, idOf(document, "Cy")}});
    ASSERT_EQ(document.deletedRecords().records().size(), 2u);

    BookDocument reopened;
    reopened.open(dirPath());
    EXPECT_EQ(firstNames(reopened.book()), "Ann Bob Cy ");
    // Cy is in the book as he was deleted, so he is no deleted record; Bob's edit is kept.
    ASSERT_EQ(reopened.deletedRecords().records().size(), 1u);
    EXPECT_EQ(reopened.deletedRecords().records()[0].record->text(3), "North");
    DeletedRecords onDisk;
    onDisk.open(path("DATA.dat"));
    ASSERT_EQ(onDisk.records().size(), 1u);
    EXPECT_EQ(onDisk.records()[0].id, bob);
}

TEST_F(UndoHistoryTest, TheBooksSavePutsTheDeletedRecordsOnTheDiskFirst) {
    document.apply(edits::Delete{{idOf(document, "Cy")}});
    const QByteArray kept = readFile(path("DATA.del"));
    ASSERT_FALSE(kept.isEmpty());
    // What the system held is gone: the save writes it again before the book without Cy.
    QFile::remove(path("DATA.del"));
    EXPECT_EQ(document.save(), std::nullopt);
    EXPECT_EQ(readFile(path("DATA.del")), kept);
    BookDocument reread;
    reread.inspect(path("DATA.dat"));
    EXPECT_EQ(firstNames(reread.book()), "Ann Bob ");
}

TEST_F(UndoHistoryTest, AnImportIsOneStepAndItsUndoKeepsNoCopies) {
    std::vector<RecordPtr> batch;
    for (int i = 0; i < 100; ++i) {
        batch.push_back(std::make_unique<PersonRecord>(Texts{"N" + std::to_string(i), "Imp"}));
    }
    document.apply(edits::ImportBatch{std::move(batch)});
    ASSERT_EQ(document.book().count(), 103);
    const std::vector<RecordId> imported = ids(document.book());
    const QByteArray importedFile = written();

    document.undo();
    EXPECT_EQ(written(), saved);
    EXPECT_EQ(ids(document.book()), savedIds);
    EXPECT_TRUE(document.deletedRecords().records().empty());

    document.redo();
    EXPECT_EQ(ids(document.book()), imported);
    EXPECT_EQ(written(), importedFile);
    document.undo();
    EXPECT_EQ(written(), saved);
    EXPECT_FALSE(document.canUndo());
}

TEST_F(UndoHistoryTest, UndoSurvivesASaveAndEndsWhenAnotherBookLoads) {
    const RecordId bob = idOf(document, "Bob");
    document.apply(edits::Replace{{{bob, document.find(bob)->loadOrder(), Texts{"Bob", "New"}}}});
    ASSERT_NE(written(), saved);

    document.undo();
    EXPECT_EQ(written(), saved);
    EXPECT_EQ(document.find(bob)->texts(), (Texts{"Bob", "Mid", "", "South"}));

    document.redo();
    ASSERT_TRUE(document.canUndo());
    QDir().mkdir(path("other"));
    document.loadOther(path("other/B.dat"));
    EXPECT_FALSE(document.canUndo());
    EXPECT_FALSE(document.canRedo());
    EXPECT_FALSE(document.undo().done);
}

TEST_F(UndoHistoryTest, OnlyChangesToTheBookAreSteps) {
    const RecordId ann = idOf(document, "Ann");
    const PersonRecord& a = *document.find(ann);
    // A page commit of what the page already held, the order and the filter.
    document.apply(edits::Replace{{{ann, a.loadOrder(), a.texts()}}});
    // The same with every field of a page: the empty ones at the end show nothing new.
    document.apply(edits::Replace{{{ann, document.find(ann)->loadOrder(),
                                    Texts{"Ann", "High", "", "", "", "", "", "", "", ""}}}});
    document.apply(edits::Resort{SortKeyRange{1, 1}});
    testing::hideFailing(document, [](const PersonRecord& r) { return r.text(0) != "Bob"; });
    document.apply(edits::Restore{});
    // What a list learns from a page.
    CategoryList learned = document.lists().list(2);
    learned.addValue("Audit");
    document.apply(edits::ListEdit{learned, false});
    ASSERT_TRUE(document.lists().list(2).contains("Audit"));
    EXPECT_FALSE(document.canUndo());

    // A new record, then a list change: two steps, undone last first.
    testing::addRecords(document, {Texts{"Dee"}});
    CategoryList list = document.lists().list(1);
    list.insertItem("West");
    document.apply(edits::ListEdit{list});
    ASSERT_TRUE(document.lists().list(1).contains("West"));
    document.undo();
    EXPECT_FALSE(document.lists().list(1).contains("West"));
    EXPECT_NE(idOf(document, "Dee"), 0u);
    document.undo();
    EXPECT_EQ(idOf(document, "Dee"), 0u);
    EXPECT_FALSE(document.canUndo());
}

TEST_F(UndoHistoryTest, ChangesMadeWhileAHistoryStepLivesAreUndoneTogether) {
    {
        BookDocument::HistoryStep step(document);
        document.apply(edits::Delete{{idOf(document, "Ann")}});
        testing::addRecords(document, {Texts{"Ann", "Merged"}});
    }
    EXPECT_EQ(firstNames(document.book()), "Ann Bob Cy ");
    document.undo();
    EXPECT_EQ(written(), saved);
    EXPECT_EQ(ids(document.book()), savedIds);
    EXPECT_FALSE(document.canUndo());
}

TEST_F(UndoHistoryTest, ARecordTheFilterFailsComesBackHiddenWhereverTheOrderMoved) {
    const RecordId cy = idOf(document, "Cy");
    document.apply(edits::Delete{{cy}});
    document.apply(edits::Resort{SortKeyRange{1, 1}});  // last names: High, Mid
    // Only South: Ann (no division) and Cy (North) fail.
    for (int n = 2; n <= 3; ++n) testing::selectForFilter(document, n, {"Unknown"});
    testing::selectForFilter(document, 1, {"South"});
    document.applyFilter();
    ASSERT_EQ(firstNames(document.book()), "Bob ");

    const BookDocument::HistoryOutcome undone = document.undo();
    EXPECT_EQ(undone.touched, std::vector<RecordId>{cy});
    EXPECT_EQ(undone.hidden, std::vector<RecordId>{cy});
    EXPECT_EQ(firstNames(document.book()), "Bob ");
    ASSERT_EQ(document.book().hiddenRecords().size(), 2u);
    document.apply(edits::Restore{});
    EXPECT_EQ(firstNames(document.book()), "Ann Cy Bob ");  // Low sorts before Mid
    EXPECT_EQ(document.find(cy)->texts()[9], "\xE9t\xE9");
}

TEST_F(UndoHistoryTest, UndoOfAnEditToAHiddenRecordChangesThatRecord) {
    const RecordId bob = idOf(document, "Bob");
    document.apply(edits::Replace{{{bob, document.find(bob)->loadOrder(), Texts{"Bob", "New"}}}});
    testing::hideFailing(document, [](const PersonRecord& r) { return r.text(0) != "Bob"; });
    ASSERT_EQ(document.find(bob), nullptr);

    const BookDocument::HistoryOutcome undone = document.undo();
    EXPECT_EQ(undone.touched, std::vector<RecordId>{bob});
    EXPECT_EQ(document.book().totalCount(), 3);
    document.apply(edits::Restore{});
    EXPECT_EQ(written(), saved);
}

TEST_F(UndoHistoryTest, DeletedRecordsComeBackUnderTheirIdsAsOneStep) {
    const RecordId ann = idOf(document, "Ann");
    const RecordId cy = idOf(document, "Cy");
    document.apply(edits::Delete{{ann}});
    document.apply(edits::Delete{{cy}});
    ASSERT_EQ(document.deletedRecords().records().size(), 2u);

    // Kept across runs.
    ASSERT_EQ(document.save(), std::nullopt);
    BookDocument reopened;
    reopened.open(dirPath());
    ASSERT_EQ(reopened.deletedRecords().records().size(), 2u);
    EXPECT_EQ(reopened.deletedRecords().records()[1].id, cy);

    const BookDocument::HistoryOutcome restored = reopened.restoreDeleted({1, 0});
    EXPECT_EQ(restored.touched, (std::vector<RecordId>{cy, ann}));
    EXPECT_EQ(firstNames(reopened.book()), "Ann Bob Cy ");
    EXPECT_TRUE(reopened.deletedRecords().records().empty());
    EXPECT_EQ(ids(reopened.book()), savedIds);
    ASSERT_TRUE(reopened.canUndo());
    reopened.undo();
    EXPECT_EQ(firstNames(reopened.book()), "Bob ");
    EXPECT_EQ(reopened.deletedRecords().records().size(), 2u);
}

TEST_F(UndoHistoryTest, ADeletedRecordWhoseIdIsUnknownComesBackUnderANewOne) {
    document.apply(edits::Delete{{idOf(document, "Ann")}});
    ASSERT_EQ(document.save(), std::nullopt);
    QFile::remove(path("DATA.del.when"));

    BookDocument reopened;
    reopened.open(dirPath());
    ASSERT_EQ(reopened.deletedRecords().records().size(), 1u);
    EXPECT_EQ(reopened.deletedRecords().records()[0].id, 0u);
    const RecordId next = reopened.nextId();
    EXPECT_EQ(reopened.restoreDeleted({0}).touched, std::vector<RecordId>{next});
    EXPECT_EQ(idOf(reopened, "Ann"), next);
    EXPECT_EQ(reopened.book().totalCount(), 3);
}

TEST_F(UndoHistoryTest, ADeleteWhoseCopyCannotBeKeptDeletesNothing) {
    QFile::remove(path("DATA.del"));
    QDir().mkdir(path("DATA.del"));  // in the way of the copy's rename
    const ApplyResult result = document.apply(edits::Delete{{idOf(document, "Ann")}});
    EXPECT_TRUE(result.change.ids.empty());
    ASSERT_EQ(result.notices.size(), 1u);
    EXPECT_EQ(result.notices[0],
              (Notice{"The record could not be kept in DATA.del, the book of deleted records, so "
                      "it was not deleted.",
                      "ERROR", MessageIcon::Exclamation}));
    EXPECT_EQ(firstNames(document.book()), "Ann Bob Cy ");
    EXPECT_FALSE(document.canUndo());
}

}  // namespace
}  // namespace quillary
