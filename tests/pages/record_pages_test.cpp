#include "pages/record_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/document_support.h"

namespace quillary {
namespace {

using Texts = std::vector<std::string>;

// Builds a page from the first texts given. Fields without a text stay empty, and texts beyond the
// size of the page are ignored.
PageTexts page(const Texts& t) {
    PageTexts p;
    for (size_t i = 0; i < t.size() && i < p.size(); ++i) p[i] = t[i];
    return p;
}

PageTexts person(const std::string& first, const std::string& last,
                 const std::string& date = "93/09/29") {
    return page({first, last, date, "North", "Sales", "Clerk", "555-1234", "", "a@b.c", "notes"});
}

// A book sorted by last name: "L00" ... with first names "F00" ...
void fill(BookDocument& document, int n) {
    document.apply(edits::Resort{{1, 1}});
    std::vector<Texts> records;
    for (int i = 0; i < n; ++i) {
        const std::string k = (i < 10 ? "0" : "") + std::to_string(i);
        const PageTexts p = person("F" + k, "L" + k);
        records.emplace_back(p.begin(), p.end());
    }
    testing::addRecords(document, records);
}

Texts lastNames(const Book& book) {
    Texts out;
    for (int i = 0; i < book.count(); ++i) out.emplace_back(book.at(i).text(FieldId::LastName));
    return out;
}

struct AcceptCase {
    const char* name;
    Texts texts;
    bool acceptable;
};

class PageAcceptance : public ::testing::TestWithParam<AcceptCase> {};

// A page is acceptable when first name, last name and date all have text, or when all ten fields
// are empty. Text in any other field alone, such as a description, makes the page neither complete
// nor blank.
TEST_P(PageAcceptance, NeedsNameAndDateOrBlank) {
    EXPECT_EQ(isPageAcceptable(page(GetParam().texts)), GetParam().acceptable);
}

// A blank counts as text: three of them pass as names and date, while a single one in the first
// name leaves the last name and the date missing.
INSTANTIATE_TEST_SUITE_P(Pages, PageAcceptance,
                         ::testing::Values(AcceptCase{"Complete", {"Ann", "Lee", "93/09/29"}, true},
                                           AcceptCase{"Blank", {}, true},
                                           AcceptCase{"SpacesAreText", {" ", " ", " "}, true},
                                           AcceptCase{"NoLastName", {"Ann", "", "93/09/29"}, false},
                                           AcceptCase{"NoDate", {"Ann", "Lee", ""}, false},
                                           AcceptCase{"OnlyDescription",
                                                      {"", "", "", "", "", "", "", "", "", "x"},
                                                      false},
                                           AcceptCase{"SpaceFirstNameOnly", {" "}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordPages, OpensOnTheEvenIndexAndGivesTenTexts) {
    BookDocument document;
    fill(document, 6);
    testing::addRecords(document, {{"Zoe", "L99"}});

    RecordPages pages(document, 5);
    EXPECT_EQ(pages.leftIndex(), 4);
    EXPECT_TRUE(pages.startsOnRightPage());
    EXPECT_EQ(pages.texts(RecordPages::kRight)[0], "F05");

    RecordPages atEnd(document, 7);  // Count, odd: the last record on the left, a blank right page
    EXPECT_EQ(atEnd.leftIndex(), 6);
    EXPECT_TRUE(atEnd.startsOnRightPage());
    EXPECT_EQ(atEnd.texts(RecordPages::kLeft), page({"Zoe", "L99"}));
    EXPECT_EQ(atEnd.texts(RecordPages::kRight), PageTexts{});
}

TEST(RecordPages, CommitMovesTheEditedRecordAndKeepsItsLoadOrder) {
    BookDocument document;
    const Book& book = document.book();
    fill(document, 40);
    RecordPages pages(document, 2);
    const int32_t order = book.at(2).loadOrder();
    const PersonRecord* shown = pages.record(RecordPages::kLeft);

    const auto result = pages.commitPages({person("F02", "L99"), pages.texts(RecordPages::kRight)});
    EXPECT_TRUE(result.accepted);
    EXPECT_FALSE(result.full);
    ASSERT_EQ(book.count(), 40);
    EXPECT_EQ(&book.at(39), shown);  // the same object, now last
    EXPECT_EQ(book.at(39).loadOrder(), order);
    EXPECT_EQ(book.at(2).text(FieldId::LastName), "L03");
    EXPECT_EQ(pages.leftIndex(), 2);
}

TEST(RecordPages, RefusedPageStaysBoundToItsRecordsUntilTheNextCommit) {
    BookDocument document;
    const Book& book = document.book();
    fill(document, 40);
    RecordPages pages(document, 10);
    // Left page moves to the end, the right page loses its last name: refused.
    const PageTexts left = person("F10", "L95");
    PageTexts right = pages.texts(RecordPages::kRight);
    const int32_t rightOrder = pages.record(RecordPages::kRight)->loadOrder();
    right[1].clear();

    auto result = pages.commitPages({left, right});
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(book.count(), 39);
    EXPECT_TRUE(pages.holdsRecordOutsideBook(RecordPages::kRight));
    EXPECT_EQ(pages.texts(RecordPages::kRight), right);
    // What now sits at indexes 10 and 11 belongs to other pages and must survive.
    const Texts others = {"L12", "L13"};
    EXPECT_EQ(book.at(10).text(FieldId::LastName), others[0]);

    right[1] = "L00";
    result = pages.commitPages({person("F10", "L96"), right});
    EXPECT_TRUE(result.accepted);
    Texts expected = {"L00", "L00"};
    for (int i = 1; i < 40; ++i) {
        if (i != 10 && i != 11) expected.push_back((i < 10 ? "L0" : "L") + std::to_string(i));
    }
    expected.push_back("L96");
    EXPECT_EQ(lastNames(book), expected);
    EXPECT_EQ(book.at(1).loadOrder(), rightOrder);  // equal key: after the older L00
}

TEST(RecordPages, DiscardingARefusedPageLosesOnlyItsRecord) {
    BookDocument document;
    const Book& book = document.book();
    fill(document, 4);
    RecordPages pages(document, 0);
    PageTexts left = pages.texts(RecordPages::kLeft);
    left[2].clear();
    EXPECT_FALSE(pages.commitPages({left, pages.texts(RecordPages::kRight)}).accepted);
    pages.discardRefused();
    EXPECT_EQ(lastNames(book), (Texts{"L01", "L02", "L03"}));
    EXPECT_EQ(pages.record(RecordPages::kLeft), nullptr);
}

TEST(RecordPages, BlankAndNewPages) {
    BookDocument document;
    const Book& book = document.book();
    fill(document, 3);
    testing::addRecords(document, {{"Ann", "L50", "99/01/01"}});
    RecordPages pages(document, 2);  // L02 and the short record

    // The left page emptied completely goes without a question; the short record gets ten texts.
    auto result = pages.commitPages({PageTexts{}, pages.texts(RecordPages::kRight)});
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(lastNames(book), (Texts{"L00", "L01", "L50"}));
    EXPECT_EQ(book.at(2).textCount(), 10);

    // A new record typed on the blank page after the last gets the next load order.
    pages.newRecord();
    EXPECT_EQ(pages.leftIndex(), 2);
    const int32_t next = book.lastLoadOrder() + 1;
    result = pages.commitPages({pages.texts(RecordPages::kLeft), person("Bob", "L10")});
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(lastNames(book), (Texts{"L00", "L01", "L10", "L50"}));
    EXPECT_EQ(book.at(2).loadOrder(), next);
}

TEST(RecordPages, TheSameNewRecordOnBothBlankPagesGoesInTwiceTheRightPagesFirst) {
    BookDocument document;
    const Book& book = document.book();
    RecordPages pages(document, 0);
    const int32_t next = book.lastLoadOrder() + 1;
    const auto result = pages.commitPages({person("Ann", "Lee"), person("Ann", "Lee")});
    EXPECT_TRUE(result.accepted);
    ASSERT_EQ(book.count(), 2);
    // The right page's record is taken out (made) first, so it has the earlier load order and
    // stands first among the equal keys.
    EXPECT_EQ(book.at(0).loadOrder(), next);
    EXPECT_EQ(book.at(1).loadOrder(), next + 1);
    EXPECT_EQ(pages.record(RecordPages::kRight), &book.at(0));
    EXPECT_EQ(pages.record(RecordPages::kLeft), &book.at(1));
    EXPECT_EQ(pages.texts(RecordPages::kRight), person("Ann", "Lee"));
    EXPECT_EQ(pages.texts(RecordPages::kLeft), person("Ann", "Lee"));
}

TEST(RecordPages, AFullBookKeepsTheNewRecordOnItsPage) {
    BookDocument document;
    const Book& book = document.book();
    fill(document, 1);
    std::vector<Texts> more;
    for (int i = 1; i < Book::kCapacity; ++i)
        more.push_back({"F", "L" + std::to_string(i), "93/09/29"});
    testing::addRecords(document, more);
    RecordPages pages(document, book.count());
    const auto result = pages.commitPages({PageTexts{}, person("New", "Person")});
    EXPECT_TRUE(result.full);
    EXPECT_EQ(book.count(), Book::kCapacity);
    EXPECT_TRUE(pages.holdsRecordOutsideBook(RecordPages::kRight));
    EXPECT_EQ(pages.texts(RecordPages::kRight), person("New", "Person"));
    EXPECT_EQ(RecordPages::fullNotice(),
              (Notice{"The book is full: it holds 16,380 records, the most a book can hold.\r"
                      "The new record cannot be added. Note what you need from its page, remove "
                      "it with Delete on that page, delete a record you no longer need, and then "
                      "type the new one again.",
                      "WARNING", MessageIcon::Exclamation}));

    // Delete on the other, blank page leaves the held record alone.
    EXPECT_EQ(pages.deletePage(RecordPages::kLeft), RecordPages::DeleteResult::Cleared);
    EXPECT_EQ(pages.texts(RecordPages::kRight), person("New", "Person"));
    // Following the message: the held record goes, a record is deleted, the new one then fits.
    EXPECT_EQ(pages.deletePage(RecordPages::kRight), RecordPages::DeleteResult::Deleted);
    pages.first();
    EXPECT_EQ(pages.deletePage(RecordPages::kLeft), RecordPages::DeleteResult::Deleted);
    EXPECT_EQ(pages.newRecord(), RecordPages::kRight);
    EXPECT_FALSE(
        pages.commitPages({pages.texts(RecordPages::kLeft), person("New", "Person")}).full);
    EXPECT_EQ(book.count(), Book::kCapacity);
}

// One paging command with its start and its expected end. The command is a pointer to a member
// function and returns the page that gets the focus, 0 for the left and 1 for the right.
struct PagingCase {
    const char* name;
    int count;
    int start;
    int (RecordPages::*command)();
    int left;
    int focusPage;
};

class Paging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(Paging, MovesTheLeftIndex) {
    const PagingCase& c = GetParam();
    BookDocument document;
    fill(document, c.count);
    RecordPages pages(document, c.start);
    EXPECT_EQ((pages.*c.command)(), c.focusPage);
    EXPECT_EQ(pages.leftIndex(), c.left);
    EXPECT_EQ(pages.canPageUp(), c.left > 0);
    EXPECT_EQ(pages.canPageDown(), c.left + 1 < c.count);
}

// The even and odd counts are the cases to watch. Last on 8 records shows 6 and 7 with the focus
// on the right, while on 9 it shows record 8 on the left. A new record goes to the right page for
// 9 records and to a fresh spread at index 8 for 8.
INSTANTIATE_TEST_SUITE_P(
    Commands, Paging,
    ::testing::Values(PagingCase{"FirstFromFour", 9, 4, &RecordPages::first, 0, 0},
                      PagingCase{"PageUpStopsAtZero", 9, 0, &RecordPages::pageUp, 0, 0},
                      PagingCase{"PageUp", 9, 4, &RecordPages::pageUp, 2, 0},
                      PagingCase{"PageDownToBlankPages", 2, 0, &RecordPages::pageDown, 2, 0},
                      PagingCase{"PageDownOnBlankPages", 2, 2, &RecordPages::pageDown, 2, 0},
                      PagingCase{"LastOdd", 9, 0, &RecordPages::last, 8, 0},
                      PagingCase{"LastEven", 8, 0, &RecordPages::last, 6, 1},
                      PagingCase{"NewOddCount", 9, 0, &RecordPages::newRecord, 8, 1},
                      PagingCase{"NewEvenCount", 8, 0, &RecordPages::newRecord, 8, 0},
                      PagingCase{"NewEmptyBook", 0, 0, &RecordPages::newRecord, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordPages, PagesFindTheirRecordsAgainAfterAChangeElsewhere) {
    BookDocument document;
    const Book& book = document.book();
    fill(document, 4);
    RecordPages pages(document, 2);  // L02 and L03
    const RecordId left = pages.record(RecordPages::kLeft)->id();
    const RecordId right = pages.record(RecordPages::kRight)->id();
    document.apply(edits::Delete{{right}});
    testing::addRecords(document, {Texts{"F", "A", "93/09/29"}});
    pages.rebind();
    EXPECT_EQ(pages.record(RecordPages::kLeft), document.find(left));
    EXPECT_EQ(pages.record(RecordPages::kLeft)->text(FieldId::LastName), "L02");
    EXPECT_EQ(pages.record(RecordPages::kRight), nullptr);
    EXPECT_EQ(book.count(), 4);
}

TEST(RecordPages, DeleteRemovesTheShownRecordEvenAfterItMoved) {
    BookDocument document;
    const Book& book = document.book();
    fill(document, 10);
    RecordPages pages(document, 4);
    PageTexts right = pages.texts(RecordPages::kRight);
    right[2].clear();
    // The left record moves to the front; the right page stays incomplete.
    EXPECT_FALSE(pages.commitPages({person("F04", "A"), right}).accepted);
    EXPECT_EQ(pages.deletePage(RecordPages::kLeft), RecordPages::DeleteResult::Deleted);
    EXPECT_EQ(lastNames(book), (Texts{"L00", "L01", "L02", "L03", "L06", "L07", "L08", "L09"}));

    RecordPages blank(document, book.count());
    EXPECT_EQ(blank.deletePage(RecordPages::kLeft), RecordPages::DeleteResult::Cleared);
    EXPECT_EQ(book.count(), 8);
}

}  // namespace
}  // namespace quillary
