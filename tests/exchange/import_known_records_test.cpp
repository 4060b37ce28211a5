// An import and the records the book holds already: likely duplicates counted, kept or left
// out; cards of this book's own export matched to their records by UID and updated from them.
#include <algorithm>

#include "core/book.h"
#include "core/records_in_scope.h"
#include "exchange/exchange.h"
#include "exchange/record_uid.h"
#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using Texts = std::vector<std::string>;
using testing::readFile;
using testing::writeFile;

// Every record of the book as "First Last e-mail", sorted.
std::vector<std::string> summaryOf(const Book& book) {
    std::vector<std::string> out;
    for (const PersonRecord* r : book.allRecordsInKeyOrder()) {
        out.push_back(std::string(r->text(FieldId::FirstName)) + " " +
                      std::string(r->text(FieldId::LastName)) + " " +
                      std::string(r->text(FieldId::EMail)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

class ImportKnownRecordsTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        testing::addRecords(
            document, {{"Ann", "Lee", "94/05/06", "", "", "", "555-0101", "", "ann@example.com"},
                       {"Bob", "Ray", "", "", "", "", "", "", "bob@example.com"}});
    }
    BookDocument document;
    const Book& book = document.book();
};

struct DuplicateCase {
    const char* name;
    const char* rows;  // CSV rows after the heading "First Name,Last Name,E-Mail"
    bool skip;
    int duplicates;
    const char* message;
    std::vector<std::string> added;  // the records the book gains, as summaryOf shows them
};

class ImportDuplicates : public ImportKnownRecordsTest,
                         public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(ImportDuplicates, AreCountedAndKeptOrLeftOut) {
    const DuplicateCase& c = GetParam();
    writeFile(path("in.csv"), QByteArray("First Name,Last Name,E-Mail\r\n") + c.rows);
    const std::vector<std::string> before = summaryOf(book);
    const ImportOutcome outcome = importRecords(document, path("in.csv"), ExchangeSettings{},
                                                csvFormat(), {}, ImportChoices{c.skip, false});
    EXPECT_EQ(outcome.duplicates, c.duplicates);
    EXPECT_EQ(outcome.notices,
              (std::vector<Notice>{{c.message, "Information", MessageIcon::Information}}));
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(summaryOf(book), expected);
    // The whole import is one step back.
    ASSERT_TRUE(document.undo().done);
    EXPECT_EQ(summaryOf(book), before);
}

const DuplicateCase kDuplicateCases[] = {
    {"NoneKept",
     "Cy,Dee,cy@example.com\r\nDi,Eve,di@example.com\r\n",
     false,
     0,
     "Import Completed.\r2 records added.",
     {"Cy Dee cy@example.com", "Di Eve di@example.com"}},
    {"NoneSkipped",
     "Cy,Dee,cy@example.com\r\n",
     true,
     0,
     "Import Completed.\r1 record added.",
     {"Cy Dee cy@example.com"}},
    {"InTheBookKept",
     " ann ,LEE,Ann@Example.com\r\nCy,Dee,cy@example.com\r\n",
     false,
     1,
     "Import Completed.\r2 records added.",
     {" ann  LEE Ann@Example.com", "Cy Dee cy@example.com"}},
    {"InTheBookSkipped",
     " ann ,LEE,Ann@Example.com\r\nCy,Dee,cy@example.com\r\n",
     true,
     1,
     "Import Completed.\r1 record added.\r1 skipped: already in the book.",
     {"Cy Dee cy@example.com"}},
    // The first of a group within the file is kept; the same name alone is no duplicate.
    {"WithinTheFileSkipped",
     "Cy,Dee,cy@example.com\r\nCY,Dee,CY@example.com\r\nCy,Dee,other@example.com\r\n",
     true,
     1,
     "Import Completed.\r2 records added.\r1 skipped: already in the book.",
     {"Cy Dee cy@example.com", "Cy Dee other@example.com"}},
    {"WithinTheFileKept",
     "Cy,Dee,cy@example.com\r\nCY,Dee,CY@example.com\r\n",
     false,
     1,
     "Import Completed.\r2 records added.",
     {"CY Dee CY@example.com", "Cy Dee cy@example.com"}},
    // A group whose first is in the book goes whole.
    {"InTheBookAndWithinTheFileSkipped",
     "Ann,Lee,ann@example.com\r\nAnn,Lee,ann@example.com\r\nBob,Ray,x@example.com\r\n",
     true,
     2,
     "Import Completed.\r1 record added.\r2 skipped: already in the book.",
     {"Bob Ray x@example.com"}},
};

INSTANTIATE_TEST_SUITE_P(Import, ImportDuplicates, ::testing::ValuesIn(kDuplicateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportKnownRecordsTest, DelimitedTextKeepsItsClosingMessage) {
    writeFile(path("in.txt"), "Ann\tLee\t\t\t\t\t555 0101\r\nCy\tDee\r\n");
    const ImportOutcome outcome = importRecords(document, path("in.txt"), ExchangeSettings{},
                                                delimitedTextFormat(), {}, ImportChoices{true});
    EXPECT_EQ(outcome.duplicates, 1);
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(
        outcome.notices,
        (std::vector<Notice>{{"Import Completed.", "Information", MessageIcon::Information}}));
}

TEST_F(ImportKnownRecordsTest, HiddenRecordsAreInTheBookToo) {
    testing::hideFailing(document,
                         [](const PersonRecord& r) { return r.text(FieldId::FirstName) != "Ann"; });
    writeFile(path("in.csv"), "First Name,Last Name,E-Mail\r\nAnn,Lee,ann@example.com\r\n");
    const ImportOutcome outcome = importRecords(document, path("in.csv"), ExchangeSettings{},
                                                csvFormat(), {}, ImportChoices{true});
    EXPECT_EQ(outcome.duplicates, 1);
    EXPECT_EQ(outcome.added, 0);
}

TEST_F(ImportKnownRecordsTest, SkippedDuplicatesLeaveRoomInAFullBook) {
    std::vector<Texts> filler(Book::kCapacity - 4, Texts{"F", "L"});
    testing::addRecords(document, filler);
    writeFile(path("in.csv"),
              "First Name,Last Name,E-Mail\r\nAnn,Lee,ann@example.com\r\nCy,Dee,\r\nDi,Eve,\r\n");
    const ImportOutcome outcome = importRecords(document, path("in.csv"), ExchangeSettings{},
                                                csvFormat(), {}, ImportChoices{true});
    EXPECT_EQ(outcome.added, 2);
    EXPECT_FALSE(outcome.full);
    EXPECT_EQ(book.totalCount(), Book::kCapacity);
}

TEST(RecordUid, IsTheCardsUidOfTheRecordsId) {
    EXPECT_EQ(recordUid(1).size(), 36u);
    EXPECT_EQ(recordUid(7), recordUid(7));
    EXPECT_NE(recordUid(7), recordUid(8));
    const std::string uid = recordUid(7);
    std::string upper = uid;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    for (const std::string& written :
         std::vector<std::string>{"urn:uuid:" + uid, " URN:UUID:" + upper + " ", uid, upper}) {
        EXPECT_EQ(uidOfCard(written), uid) << written;
    }
    for (const std::string& written :
         std::vector<std::string>{"", "urn:uuid:", "urn:uuid:" + uid + "0", uid.substr(1) + "g",
                                  "x" + uid.substr(1, 7) + "-" + uid.substr(9)}) {
        EXPECT_EQ(uidOfCard(written), "") << written;
    }
}

// The book's records exported as vCard, then one card's phone changed in the file as another
// program would change it.
class ImportOwnCardsTest : public ImportKnownRecordsTest {
protected:
    void SetUp() override {
        ImportKnownRecordsTest::SetUp();
        annId = book.at(0).id();
        ASSERT_EQ(book.at(0).text(FieldId::FirstName), "Ann");
        exportRecords(path("out.vcf"), recordsInScope(book).visible, ExchangeSettings{},
                      vCardFormat());
        QByteArray cards = readFile(path("out.vcf"));
        ASSERT_TRUE(cards.contains("TEL;TYPE=work,voice;VALUE=text:555-0101\r\n"));
        cards.replace("555-0101", "555-0199");
        writeFile(path("out.vcf"), cards);
    }
    RecordId annId = 0;
};

TEST_F(ImportOwnCardsTest, UpdateGivesTheRecordTheCardsFieldsUnderItsId) {
    const ImportOutcome outcome = importRecords(document, path("out.vcf"), ExchangeSettings{},
                                                vCardFormat(), {}, ImportChoices{false, true});
    EXPECT_EQ(outcome.matched, 2);
    EXPECT_EQ(outcome.updated, 1);
    EXPECT_EQ(outcome.added, 0);
    EXPECT_EQ(outcome.notices.back().text,
              "Import Completed.\r0 records added.\r1 record of the book updated from its card."
              "\r1 card not added: its record is in the book.");
    ASSERT_EQ(book.count(), 2);
    const PersonRecord* ann = document.find(annId);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->texts(),
              (Texts{"Ann", "Lee", "94/05/06", "", "", "", "555-0199", "", "ann@example.com", ""}));
    // One step back gives the record as it was.
    ASSERT_TRUE(document.undo().done);
    EXPECT_EQ(document.find(annId)->text(FieldId::Phone), "555-0101");
    EXPECT_EQ(book.count(), 2);
}

TEST_F(ImportOwnCardsTest, WithoutUpdateTheCardsAreNotAddedAgain) {
    const ImportOutcome outcome =
        importRecords(document, path("out.vcf"), ExchangeSettings{}, vCardFormat());
    EXPECT_EQ(outcome.matched, 2);
    EXPECT_EQ(outcome.updated, 0);
    EXPECT_EQ(outcome.notices.back().text,
              "Import Completed.\r0 records added.\r2 cards not added: their records are in the "
              "book.");
    ASSERT_EQ(book.count(), 2);
    EXPECT_EQ(document.find(annId)->text(FieldId::Phone), "555-0101");
}

TEST_F(ImportOwnCardsTest, ACardTwiceInTheFileIsNeverAdded) {
    const QByteArray cards = readFile(path("out.vcf"));
    QByteArray twice = cards;
    twice.append(QByteArray(cards).replace("555-0199", "555-0777"));
    writeFile(path("out.vcf"), twice);
    const ImportOutcome outcome = importRecords(document, path("out.vcf"), ExchangeSettings{},
                                                vCardFormat(), {}, ImportChoices{false, true});
    EXPECT_EQ(outcome.matched, 4);
    EXPECT_EQ(outcome.added, 0);
    // The first card of a record speaks for it.
    EXPECT_EQ(outcome.updated, 1);
    EXPECT_EQ(book.count(), 2);
    EXPECT_EQ(document.find(annId)->text(FieldId::Phone), "555-0199");
}

TEST_F(ImportOwnCardsTest, AFieldNotImportedKeepsTheRecordsText) {
    ExchangeSettings noPhone;
    noPhone.included[toIndex(FieldId::Phone)] = false;
    noPhone.included[toIndex(FieldId::EMail)] = false;
    ImportRead read = readImport(path("out.vcf"), noPhone, vCardFormat());
    findKnownRecords(document, read, noPhone);
    EXPECT_EQ(read.matchedCount, 2);
    EXPECT_TRUE(read.updates.empty());
}

TEST_F(ImportOwnCardsTest, ACardRenamedElsewhereIsStillItsRecord) {
    // The UID speaks for the record whatever its names became: no second record for it.
    QByteArray cards = readFile(path("out.vcf"));
    cards.replace("N:Lee;Ann;;;", "N:Kim;Jo;;;").replace("FN:Ann Lee", "FN:Jo Kim");
    writeFile(path("out.vcf"), cards);
    const ImportOutcome outcome = importRecords(document, path("out.vcf"), ExchangeSettings{},
                                                vCardFormat(), {}, ImportChoices{false, true});
    EXPECT_EQ(outcome.matched, 2);
    EXPECT_EQ(outcome.added, 0);
    EXPECT_EQ(outcome.updated, 1);
    ASSERT_NE(document.find(annId), nullptr);
    EXPECT_EQ(document.find(annId)->text(FieldId::Phone), "555-0199");
    EXPECT_EQ(summaryOf(book),
              (std::vector<std::string>{"Bob Ray bob@example.com", "Jo Kim ann@example.com"}));
}

TEST_F(ImportOwnCardsTest, AHiddenRecordIsUpdatedAndStaysHidden) {
    testing::hideFailing(document,
                         [](const PersonRecord& r) { return r.text(FieldId::FirstName) != "Ann"; });
    ASSERT_EQ(document.find(annId), nullptr);
    const ImportOutcome outcome = importRecords(document, path("out.vcf"), ExchangeSettings{},
                                                vCardFormat(), {}, ImportChoices{false, true});
    EXPECT_EQ(outcome.updated, 1);
    EXPECT_EQ(outcome.added, 0);
    EXPECT_EQ(book.count(), 1);
    ASSERT_EQ(book.hiddenRecords().size(), 1u);
    EXPECT_EQ(book.hiddenRecords()[0]->id(), annId);
    EXPECT_EQ(book.hiddenRecords()[0]->text(FieldId::Phone), "555-0199");
}

}  // namespace
}  // namespace quillary
