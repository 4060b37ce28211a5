/*
 * Builds small books, has a SummaryList count them by one field, and compares the counts with
 * results worked out by hand. The book from bookWith goes into compute, which takes the field as
 * its kind. The filled list is then read directly or handed to summaryTable and summaryPrintout,
 * so compute has to run before either of them. The graph helpers need no list and are tested on
 * plain names.
 */
#include "reports/summary_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/book.h"

namespace quillary {
namespace {

using Values = std::vector<std::string>;

// A book whose records carry these values in the field of `kind`.
std::unique_ptr<Book> bookWith(const Values& values, SummaryKind kind = SummaryKind::Division) {
    // Field 0 gets P0, P1 and so on, so records with equal values still differ from each other,
    // and the check on insert would report one that the book did not take.
    auto book = std::make_unique<Book>();
    for (size_t i = 0; i < values.size(); ++i) {
        RecordPtr record = book->createRecord();
        std::vector<std::string> texts(10);
        texts[0] = "P" + std::to_string(i);
        // The number of the kind is used as the index of the text. It must lie between 1 and 9: a
        // 0 would overwrite the name set above, and 10 would be past the end.
        texts[static_cast<size_t>(kind)] = values[i];
        record->setTexts(texts);
        EXPECT_EQ(book->insert(record), Book::InsertResult::Inserted);
    }
    return book;
}

struct SummaryCase {
    const char* what;
    Values values;
    std::vector<SummaryItem> items;
    const char* total;
    // Last and with a default, so that a case about divisions can leave it out.
    SummaryKind kind = SummaryKind::Division;
};

class SummaryListTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryListTest, CountsNamesInByteOrder) {
    const SummaryCase& c = GetParam();
    SummaryList list;
    // The book is a temporary that is destroyed at the end of this statement, so the items, total
    // and kind read below must not refer to it.
    list.compute(*bookWith(c.values, c.kind), c.kind);
    EXPECT_EQ(list.items(), c.items);
    EXPECT_EQ(list.totalText(), c.total);
    EXPECT_EQ(list.kind(), c.kind);
}

// Shares are taken of all counted records: 2 of 3 gives 66.7, and 1 of 20 gives 5, printed as "
// 5.0" to be as wide as "95.0". An empty value counts as Unknown. Names are cut to 18 characters
// before they are counted, which is why two longer names with the same beginning become one item.
// The order compares bytes as unsigned numbers: capitals come before small letters, and 0xC9 after
// both.
INSTANTIATE_TEST_SUITE_P(
    Books, SummaryListTest,
    ::testing::Values(SummaryCase{"empty_book", {}, {}, "0"},
                      SummaryCase{"two_sales_and_one_empty",
                                  {"Sales", "", "Sales"},
                                  {{"Sales", 2, "2", 200.0 / 3, "66.7"},
                                   {"Unknown", 1, "1", 100.0 / 3, "33.3"}},
                                  "3"},
                      SummaryCase{"letter_case_makes_two_items_capitals_first",
                                  {"sales", "Sales"},
                                  {{"Sales", 1, "1", 50, "50.0"}, {"sales", 1, "1", 50, "50.0"}},
                                  "2"},
                      SummaryCase{"twenty_characters_cut_to_eighteen_and_merged",
                                  {"Research and Develo", "Research and Development"},
                                  {{"Research and Devel", 2, "2", 100, "100.0"}},
                                  "2"},
                      SummaryCase{"the_text_Unknown_joins_the_empty_values",
                                  {"Unknown", ""},
                                  {{"Unknown", 2, "2", 100, "100.0"}},
                                  "2"},
                      SummaryCase{"bytes_above_127_after_letters",
                                  {"\xC9tudes", "Zoo", "Art"},
                                  {{"Art", 1, "1", 100.0 / 3, "33.3"},
                                   {"Zoo", 1, "1", 100.0 / 3, "33.3"},
                                   {"\xC9tudes", 1, "1", 100.0 / 3, "33.3"}},
                                  "3"},
                      SummaryCase{"positions",
                                  {"Clerk", "Clerk", "Clerk", "Clerk", "Clerk", "Clerk", "Clerk",
                                   "Clerk", "Clerk", "Clerk", "Clerk", "Clerk", "Clerk", "Clerk",
                                   "Clerk", "Clerk", "Clerk", "Clerk", "Clerk", "Boss"},
                                  {{"Boss", 1, "1", 5, " 5.0"}, {"Clerk", 19, "19", 95, "95.0"}},
                                  "20",
                                  SummaryKind::Position}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SummaryList, CountsOnlyTheChosenField) {
    auto book = std::make_unique<Book>();
    RecordPtr record = book->createRecord();
    record->setTexts({"Ann", "Lee", "95/01/01", "North", "IT", "Clerk"});
    book->insert(record);
    SummaryList list;
    list.compute(*book, SummaryKind::Department);
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.items()[0].name, "IT");
    // A second compute on the same list replaces the first result. If the old item stayed, "IT"
    // would still be at index 0, since it sorts before "North".
    list.compute(*book, SummaryKind::Division);
    EXPECT_EQ(list.items()[0].name, "North");
}

// The predicate tells which records stay visible. The share is taken of those alone: 2 of 2 is
// 100, where the whole book would give 2 of 3.
TEST(SummaryList, LeavesOutTheRecordsAFilterHides) {
    auto book = bookWith({"North", "South", "North"});
    book->hideFailing([](const PersonRecord& r) { return r.text(FieldId::Division) == "North"; });
    SummaryList list;
    list.compute(*book, SummaryKind::Division);
    EXPECT_EQ(list.items(), (std::vector<SummaryItem>{{"North", 2, "2", 100, "100.0"}}));
    EXPECT_EQ(list.totalText(), "2");
}

TEST(SummaryGraph, TitlesAndNamesCutToTwelve) {
    EXPECT_EQ(summaryGraphTitle(SummaryKind::Division), "DIVISIONS");
    EXPECT_EQ(summaryGraphTitle(SummaryKind::Department), "DEPARTMENTS");
    EXPECT_EQ(summaryGraphTitle(SummaryKind::Position), "POSITIONS");
    EXPECT_EQ(summaryGraphName("Research and Devel"), "Research and");
    EXPECT_EQ(summaryGraphName("Sales"), "Sales");
}

using Rows = std::vector<std::vector<std::string>>;

TEST(SummaryTable, ItemRowsABlankRowAndTheTotals) {
    SummaryList list;
    list.compute(*bookWith({"Sales", "", "Sales"}, SummaryKind::Department),
                 SummaryKind::Department);
    const SummaryTable table = summaryTable(list);
    // The heading is split into two literals because D and e are hex digits: written as one, the
    // escape \x12 would go on into "De". "Positions" further down needs no split, as P is not a
    // hex digit.
    EXPECT_EQ(table.columns, (std::vector<SummaryTable::Column>{{"\x12"
                                                                 "Departments",
                                                                 12},
                                                                {"Count", 6},
                                                                {"Percent", 6}}));
    EXPECT_EQ(table.rows, (Rows{{"Sales", "2", "66.7"},
                                {"Unknown", "1", "33.3"},
                                {" "},
                                {"            Totals:", "3", "100.0%"}}));
}

// The totals row says 100.0% even for a count of 0, so that text does not come from a division by
// the total.
TEST(SummaryTable, EmptyBookPrintsTheBlankAndTotalsRows) {
    SummaryList list;
    list.compute(*bookWith({}), SummaryKind::Position);
    const SummaryTable table = summaryTable(list);
    EXPECT_EQ(table.columns[0].heading, "\x12Positions");
    EXPECT_EQ(table.rows, (Rows{{" "}, {"            Totals:", "0", "100.0%"}}));
}

TEST(SummaryPrintout, MeasuresColumnsByTheWidthOfW) {
    SummaryList list;
    list.compute(*bookWith({"Sales", "", "Sales"}), SummaryKind::Division);
    // With 7 units for a character, the table's widths of 12 and 6 become 84 and 42. The last
    // number of each column is twice the table width, 24 and 12, and is the number of characters
    // its cells are padded to in the text.
    const auto printout = summaryPrintout(list, FixedWidthMeasure(7, 10));
    EXPECT_EQ(printout->title(), "Printing Summary");
    EXPECT_EQ(printout->columns(), (std::vector<ReportColumn>{{"\x12"
                                                               "Divisions",
                                                               84, 24},
                                                              {"Count", 42, 12},
                                                              {"Percent", 42, 12}}));
    // The \x12 of the heading is missing from the text. The blank row has a single cell, so its
    // line is 24 spaces long, not 48.
    EXPECT_EQ(printout->text(), QByteArray("Divisions               Count       Percent     \r\n"
                                           "Sales                   2           66.7        \r\n"
                                           "Unknown                 1           33.3        \r\n"
                                           "                        \r\n"
                                           "            Totals:     3           100.0%      \r\n"));
}

}  // namespace
}  // namespace quillary
