#include <memory>

#include "core/person_record.h"
#include "reports/printout.h"
#include "reports/report_columns.h"
#include "reports/report_content.h"
#include "reports/wrap_to_width.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using Lines = std::vector<std::string>;

// Every character 10 pixels wide, lines 12 pixels apart.
const FixedWidthMeasure kMeasure(10, 12);

// n is the number of spaces put before each line, and they count towards the width: with n = 3 on
// 100 pixels, 7 characters are left for the text.
struct WrapCase {
    const char* name;
    const char* value;
    int n;
    int pageWidth;
    Lines lines;
};

class WrapToWidthTest : public ::testing::TestWithParam<WrapCase> {};

// On 100 pixels ten characters fit, and a value of just ten stays whole. A longer word with no
// place to break is cut at nine, one short of the width, and on 300 pixels at 29.
TEST_P(WrapToWidthTest, BreaksTheValueIntoLines) {
    const WrapCase& c = GetParam();
    Lines out;
    wrapToWidth(c.value, c.n, kMeasure, c.pageWidth, out);
    EXPECT_EQ(out, c.lines);
}

// A line normally ends after the last word that fits, its space included: "aaaa bbbb " is ten
// characters. If that leaves less than half the width used, as "ab " would with 30 of 100 pixels,
// the next word is cut to fill the line: "ab cdefgh". CR LF is one break, but LF CR is two and
// leaves an empty line between. Where not even one character fits, a line still takes one, so the
// wrapping comes to an end.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapToWidthTest,
    ::testing::Values(
        WrapCase{"FitsWhole", "short", 0, 100, {"short"}},
        WrapCase{"ExactFitIsOneLine", "abcdefghij", 0, 100, {"abcdefghij"}},
        WrapCase{"LongWordIsCutNarrowerThanTheWidth",
                 "abcdefghijklmnopqrstuvwxy",
                 0,
                 100,
                 {"abcdefghi", "jklmnopqr", "stuvwxy"}},
        WrapCase{"BreaksAfterTheLastFittingWordKeepingItsSpace",
                 "aaaa bbbb cccc dddd",
                 0,
                 100,
                 {"aaaa bbbb ", "cccc dddd"}},
        WrapCase{"ALineUnderHalfTheWidthIsFilledInstead",
                 "ab cdefghijklmnop",
                 0,
                 100,
                 {"ab cdefgh", "ijklmnop"}},
        WrapCase{"AWordEndingExactlyAtTheWidthEndsTheLine",
                 "aaaaaaaaaa bb",
                 0,
                 100,
                 {"aaaaaaaaaa", " bb"}},
        WrapCase{"CrLfStartsANewLine", "one\r\ntwo", 0, 100, {"one", "two"}},
        WrapCase{"CrLfInATextTooLongForOneLine",
                 "abc\r\nxxxxxxxxxxxxxxx",
                 0,
                 100,
                 {"abc", "xxxxxxxxx", "xxxxxx"}},
        WrapCase{"AnEmptyLineBetweenTwoPairs", "a\r\n\r\nb", 0, 100, {"a", "", "b"}},
        // Line breaks of imported text (CSV, other programs) may be a lone LF or CR.
        WrapCase{"LoneLfStartsANewLine", "one\ntwo", 0, 100, {"one", "two"}},
        WrapCase{"LoneCrStartsANewLine", "one\rtwo", 0, 100, {"one", "two"}},
        WrapCase{"LoneLfInATextTooLongForOneLine",
                 "abc\nxxxxxxxxxxxxxxx",
                 0,
                 100,
                 {"abc", "xxxxxxxxx", "xxxxxx"}},
        WrapCase{"LfCrIsTwoBreaks", "a\n\rb", 0, 100, {"a", "", "b"}},
        WrapCase{"TabsCountAsSpaces", "a\tb", 0, 100, {"a b"}},
        WrapCase{"IndentNarrowsTheLine", "aaaa bbbb", 3, 100, {"   aaaa ", "   bbbb"}},
        WrapCase{"LongCutStepsInTens",
                 "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ",
                 0,
                 300,
                 {"abcdefghijklmnopqrstuvwxyz012", "3456789ABCDEFGHIJ"}},
        WrapCase{"ALineNarrowerThanOneCharacterStillMovesOn", "abc", 0, 5, {"a", "b", "c"}},
        WrapCase{"EmptyGivesNoLine", "", 3, 100, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The texts of page n without positions and styles. Pages count from 1.
std::vector<std::string> pageTexts(const Printout& p, int n) {
    std::vector<std::string> out;
    for (const PrintedText& t : p.page(n)) out.push_back(t.text);
    return out;
}

TEST(LinePrintoutPages, APageBreakOnTheLastLineOfAPageAddsNoBlankPage) {
    LinePrintout p("Printing Data");
    // A line that is just \x0C ends the page. It takes up a line itself and comes out as a single
    // space.
    for (const char* line : {"a1", "a2", " ", "\x0C", "b1", " ", "\x0C"}) p.addLine(line);
    // 53 pixels hold four lines of 12, and the 5 left over are not used. The first break is the
    // fourth line, so it falls together with the natural end of the page and must not end a second
    // one.
    p.prepare(4 * 12 + 5, 12);
    EXPECT_EQ(p.linesPerPage(), 4);
    ASSERT_EQ(p.pageCount(), 2);
    EXPECT_EQ(pageTexts(p, 1), (Lines{"a1", "a2", " ", " "}));
    EXPECT_EQ(pageTexts(p, 2), (Lines{"b1", " ", " "}));
    const auto page2 = p.page(2);
    // Positions start again at 0 on each page, so the second line stands at 12.
    EXPECT_EQ(page2[1].y, 12);
}

TEST(LinePrintoutPages, APageBreakAfterAFullPageLeavesTheNextPageBlank) {
    LinePrintout p("Printing Data");
    // Here four lines fill the page before the break, which moves to page 2 as its first line and
    // ends that page at once. The text b1 starts page 3.
    for (const char* line : {"a1", "a2", "a3", " ", "\x0C", "b1", " ", "\x0C"}) p.addLine(line);
    p.prepare(48, 12);
    ASSERT_EQ(p.pageCount(), 3);
    EXPECT_EQ(pageTexts(p, 2), (Lines{" "}));
    EXPECT_EQ(pageTexts(p, 3), (Lines{"b1", " ", " "}));
}

TEST(LinePrintoutPages, SectionsStartOnNewPagesAndStyleCodesPickTheFont) {
    LinePrintout p("Printing Data");
    p.addLine("\x11Sales");
    p.addLine("\x12   Last Name");
    // The new section leaves page 1 with two of its four lines. The five lines that follow need
    // two more pages, which makes three.
    p.startSection();
    for (const char* line : {"\x0E u", "\x0F i", "\x10 b", "x", "y"}) p.addLine(line);
    p.prepare(48, 12);
    ASSERT_EQ(p.pageCount(), 3);
    const auto first = p.page(1);
    ASSERT_EQ(first.size(), 2u);
    // The style code is taken off the text. Lines carry width and height 0, where the cells of a
    // column printout carry the size of their column.
    EXPECT_EQ(first[0], (PrintedText{0, 0, 0, 0, FontStyle::BoldUnderline, "Sales"}));
    EXPECT_EQ(first[1].style, FontStyle::ItalicUnderline);
    const auto second = p.page(2);
    EXPECT_EQ(second[0].style, FontStyle::Underline);
    EXPECT_EQ(second[1].style, FontStyle::Italic);
    EXPECT_EQ(second[2].style, FontStyle::Bold);
    EXPECT_EQ(second[3].style, FontStyle::Normal);
    EXPECT_EQ(pageTexts(p, 3), (Lines{"y"}));
}

TEST(LinePrintoutPages, AnEmptyReportPrintsOneEmptyPage) {
    LinePrintout lines("Printing Data");
    lines.prepare(48, 12);
    EXPECT_EQ(lines.pageCount(), 1);
    EXPECT_TRUE(lines.page(1).empty());
    // Without rows the column header is not printed either, so the single page is empty.
    ColumnPrintout columns("Printing Data", {{"\x12Last Name", 80, 16}}, {});
    columns.prepare(48, 12);
    EXPECT_EQ(columns.pageCount(), 1);
    EXPECT_TRUE(columns.page(1).empty());
}

TEST(ColumnPrintoutPages, TheHeaderRowTopsEveryPageAndCellsAreClippedToTheirColumns) {
    // The literal is split after \x12 because the F of "First" is a hex digit and would be read as
    // part of the escape.
    ColumnPrintout p("Printing Data",
                     {{"\x12"
                       "First Name",
                       80, 16},
                      {"Date", 40, 8}},
                     {{"r1", "d1"}, {"r2"}, {"r3", "d3"}, {"\x10r4", "d4", "extra"}});
    p.prepare(48, 12);  // four lines: the header and three rows
    EXPECT_EQ(p.linesPerPage(), 3);
    ASSERT_EQ(p.pageCount(), 2);
    const auto one = p.page(1);
    // Two header cells, two for r1, one for r2, which has no second cell, and two for r3.
    ASSERT_EQ(one.size(), 2u + 2 + 1 + 2);
    EXPECT_EQ(one[0], (PrintedText{0, 0, 80, 12, FontStyle::ItalicUnderline, "First Name"}));
    // The second column starts at 130, which is 50 pixels past the right edge of the first at 80.
    // The style code in the first header cell holds for the whole row.
    EXPECT_EQ(one[1], (PrintedText{130, 0, 40, 12, FontStyle::ItalicUnderline, "Date"}));
    EXPECT_EQ(one[2], (PrintedText{0, 12, 80, 12, FontStyle::Normal, "r1"}));
    EXPECT_EQ(one[4], (PrintedText{0, 24, 80, 12, FontStyle::Normal, "r2"}));
    const auto two = p.page(2);
    // Two header cells and the two of the last row. Its third cell has no column and is dropped,
    // and the code before r4 makes d4 bold too.
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two[0].text, "First Name");
    EXPECT_EQ(two[2], (PrintedText{0, 12, 80, 12, FontStyle::Bold, "r4"}));
    EXPECT_EQ(two[3], (PrintedText{130, 12, 40, 12, FontStyle::Bold, "d4"}));
}

// Fills the texts up to the full number of fields. The load order decides between records whose
// sort keys are equal.
PersonRecord person(std::vector<std::string> texts, int loadOrder) {
    texts.resize(kFieldCount);
    PersonRecord r(texts);
    r.setLoadOrder(loadOrder);
    return r;
}

class ReportContentTest : public ::testing::Test {
protected:
    // The divisions are picked for the grouping: one empty, one that m_divisions does not list,
    // "Sales" and "sales" to differ in case, and two in Admin, one of them without a last name.
    void SetUp() override {
        // First, last, date, division.
        m_records = {
            person({"Ann", "Zeller", "", "Sales"}, 1), person({"Bob", "Young", "", ""}, 2),
            person({"Cid", "Xu", "", "Unlisted"}, 3),  person({"Dee", "adams", "", "sales"}, 4),
            person({"Eve", "Brown", "", "Admin"}, 5),  person({"Fay", "", "", "Admin"}, 6)};
        // Taken once the vector is complete. Tests may change texts in place, but adding or
        // removing records would leave these pointers dangling.
        for (const PersonRecord& r : m_records) m_pointers.push_back(&r);
    }
    // Marks the chosen fields in the option flags and in the layout's own list, and turns the
    // field names off. The page of 200 pixels takes 20 characters. The layout points at the
    // fixture's divisions and must not outlive the fixture.
    ReportLayout layout(std::initializer_list<int> fields, int groupBy) const {
        ReportLayout l;
        for (int f = 0; f < kFieldCount; ++f) l.options.flags[f] = false;
        l.options.setFlag(ReportOptions::kPrintFieldNames, false);
        for (int f : fields) {
            l.options.flags[f] = true;
            l.fields[static_cast<size_t>(f)] = true;
        }
        l.groupBy = groupBy;
        l.groupItems = groupBy >= 0 ? &m_divisions : nullptr;
        l.measure = &kMeasure;
        l.pageWidth = 200;
        return l;
    }
    std::vector<std::string> lastNames(const std::vector<const PersonRecord*>& list) const {
        std::vector<std::string> out;
        for (const PersonRecord* r : list) out.emplace_back(r->text(FieldId::LastName));
        return out;
    }

    std::vector<PersonRecord> m_records;
    std::vector<const PersonRecord*> m_pointers;
    // "Empty Division" has no records, to show that a listed group without any gets no heading.
    ItemSet m_divisions{"Admin", "Empty Division", "Sales"};
};

TEST_F(ReportContentTest, ThePrintListOrdersByGroupThenOrderFieldThenLoadOrder) {
    // Case does not count, so "adams" comes before "Brown", and an empty text sorts first.
    EXPECT_EQ(lastNames(buildPrintList(m_pointers, kGroupNone, 1)),
              (Lines{"", "adams", "Brown", "Xu", "Young", "Zeller"}));
    // The groups run empty, Admin, Sales, Unlisted, with "sales" and "Sales" as one. The unlisted
    // division is still in this list; the report built from it leaves it out.
    EXPECT_EQ(lastNames(buildPrintList(m_pointers, 3, 1)),
              (Lines{"Young", "", "Brown", "adams", "Zeller", "Xu"}));
    // No record has a date, so the load order 1 to 6 alone decides.
    EXPECT_EQ(lastNames(buildPrintList(m_pointers, kGroupNone, 2)),
              (Lines{"Zeller", "Young", "Xu", "adams", "Brown", ""}));
}

TEST_F(ReportContentTest, GroupedInRowsTextHasHeadingsTheEmptyGroupFirstAndNoUnlistedRecords) {
    ReportLayout l = layout({0, 1, 3}, 3);
    l.options.setFlag(ReportOptions::kPrintFieldNames, true);
    l.options.setFlag(ReportOptions::kSeparatePages, true);
    const auto report = buildInRowsReport(buildPrintList(m_pointers, 3, 1), l);
    // The division was chosen as a field but appears just as the heading. An empty value prints as
    // one space, a record ends with such a line too, and the page break after it shows as an empty
    // line. Xu is missing because the division is not listed.
    EXPECT_EQ(
        report->text(),
        QByteArray("<EMPTY>\r\n"
                   "   First Name\r\n      Bob\r\n   Last Name\r\n      Young\r\n \r\n\r\n"
                   "Admin\r\n"
                   "   First Name\r\n      Fay\r\n   Last Name\r\n \r\n \r\n\r\n"
                   "   First Name\r\n      Eve\r\n   Last Name\r\n      Brown\r\n \r\n\r\n"
                   "Sales\r\n"
                   "   First Name\r\n      Dee\r\n   Last Name\r\n      adams\r\n \r\n\r\n"
                   "   First Name\r\n      Ann\r\n   Last Name\r\n      Zeller\r\n \r\n\r\n"));
    ASSERT_EQ(report->sections().size(), 1u);
    EXPECT_EQ(report->sections()[0][1], "\x12   First Name");
    EXPECT_EQ(report->sections()[0][7],
              "\x11"
              "Admin");
}

TEST_F(ReportContentTest, UngroupedInRowsWithoutNamesWrapsValuesAfterThreeSpaces) {
    // Three of the 20 characters go to the indent. "one two three four" has 18 and does not fit in
    // the other 17, so the line breaks before "four".
    m_records[0].setText(9, "one two three four five six");
    const auto report = buildInRowsReport(m_pointers, layout({1, 9}, kGroupNone));
    const QByteArray text = report->text();
    EXPECT_TRUE(
        text.startsWith("   Zeller\r\n   one two three \r\n   four five six\r\n \r\n"
                        "   Young\r\n \r\n \r\n"))
        << text.toStdString();
}

TEST_F(ReportContentTest, ALongReportStartsANewSectionBetweenRecords) {
    std::vector<PersonRecord> many;
    for (int i = 0; i < 1300; ++i) many.push_back(person({"A", "B", "C"}, i));
    std::vector<const PersonRecord*> list;
    // Collected in a second loop because the vector moves its records as it grows.
    for (const PersonRecord& r : many) list.push_back(&r);
    const auto report = buildInRowsReport(list, layout({0, 1, 2}, kGroupNone));
    // Four lines a record: a section takes records until it holds more than 5000 lines.
    ASSERT_EQ(report->sections().size(), 2u);
    // 1250 records make exactly 5000 lines, which is not more than 5000, so one more joins: 1251 x
    // 4 = 5004. The other 49 give 196.
    EXPECT_EQ(report->sections()[0].size(), 5004u);
    EXPECT_EQ(report->sections()[1].size(), 196u);
}

TEST_F(ReportContentTest, InColumnsTextPadsCellsAndLinesUpWithTheHeader) {
    m_records[0].setText(0, "Annabelle Smithers");  // 18: longer than its column
    m_records[1].setText(0, "Robert  Jr");          // exactly the 10 characters of the column
    ReportLayout l = layout({0, 2}, 3);
    const std::vector<ReportColumn> columns = {{"\x12"
                                                "First Name",
                                                50, 10},
                                               {"Date", 40, 8}};
    m_records[1].setText(2, "05/03/07");
    // In columns a group gets no heading, just a separator row before it, the first group
    // included. The long name is not cut in the text, so the rest of its row moves to the right.
    // The record of the unlisted division is left out here too.
    const auto report = buildInColumnsReport(buildPrintList(m_pointers, 3, 1), l, columns);
    // Separator rows hold one cell; an empty date is " " padded to its 8 characters.
    EXPECT_EQ(report->text(), QByteArray("First NameDate    \r\n"
                                         "          \r\n"
                                         "Robert  Jr05/03/07\r\n"
                                         "          \r\n"
                                         "Fay               \r\n"
                                         "Eve               \r\n"
                                         "          \r\n"
                                         "Dee               \r\n"
                                         "Annabelle Smithers        \r\n"));
}

TEST(ReportColumnsTest, TheWidthTestBuildsColumnsOrSaysWhyNot) {
    ReportOptions options;
    options.flags[9] = false;  // Description
    // "W" 10 wide: units 8+8+4+10+10+8+8+8+10 = 74 -> 740 pixels.
    ColumnsOutcome fits = buildReportColumns(options, kMeasure, 740);
    ASSERT_FALSE(fits.notice);
    ASSERT_EQ(fits.columns.size(), 9u);
    // A unit is the width of one "W" and counts for two characters: 8 units are 80 pixels and 16
    // characters, 4 units are 40 and 8.
    EXPECT_EQ(fits.columns[0], (ReportColumn{"\x12"
                                             "First Name",
                                             80, 16}));
    EXPECT_EQ(fits.columns[2], (ReportColumn{"Date", 40, 8}));
    EXPECT_EQ(fits.columns[8], (ReportColumn{"E-Mail", 100, 20}));

    // One pixel less than the columns need is enough to refuse them, and then no columns are given
    // at all.
    ColumnsOutcome wide = buildReportColumns(options, kMeasure, 739);
    EXPECT_TRUE(wide.columns.empty());
    EXPECT_EQ(wide.notice,
              (Notice{"Report too Wide! Select less columns, choose smaller font, or switch to "
                      "Landscape.",
                      "Warning", MessageIcon::Stop}));
    EXPECT_FALSE(buildReportColumns(options, kMeasure, 0).notice);  // no page width: no test

    for (bool& flag : options.flags) flag = false;
    // A field is selected, yet the message is the one for no fields, since Description never
    // becomes a column.
    options.flags[9] = true;  // Description alone has no width
    EXPECT_EQ(buildReportColumns(options, kMeasure, 740).notice,
              (Notice{"Please, select at least one field.", "Warning", MessageIcon::Stop}));
}

// What a template's stored Group By and Order By stand for, as the print options take them.
TEST(ReportOptionsTest, StoredGroupAndOrderReadAsTheDialogsListsTakeThem) {
    const std::pair<int, int> groups[] = {
        {255, kGroupNone}, {3, 3},          {4, 4},          {5, 5},
        {2, kGroupNone},   {6, kGroupNone}, {-1, kGroupNone}};
    for (const auto& [stored, groupBy] : groups) {
        EXPECT_EQ(groupByOfStored(stored), groupBy) << stored;
    }
    const std::pair<int, int> orders[] = {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {0, 2}, {6, 2}, {255, 2}};
    for (const auto& [stored, orderBy] : orders) {
        EXPECT_EQ(orderByOfStored(stored), orderBy) << stored;
    }
    EXPECT_EQ(groupListNumber(3), 1);
    EXPECT_EQ(groupListNumber(5), 3);
    EXPECT_EQ(groupListNumber(kGroupNone), 0);
}

TEST(ReportOptionsTest, TheColumnsLayoutDropsTheDescriptionNamesFieldsAndKeepsOnePage) {
    ReportOptions options;
    options.setFlag(ReportOptions::kPrintFieldNames, false);
    options.setFlag(ReportOptions::kSeparatePages, true);
    ReportOptions rows = options;
    setReportLayout(rows, false);
    EXPECT_EQ(rows, options);  // In Rows is the default layout and keeps every other flag

    setReportLayout(options, true);
    EXPECT_TRUE(options.flag(ReportOptions::kInColumns));
    EXPECT_FALSE(options.flag(ReportOptions::kInRows));
    EXPECT_FALSE(options.flags[9]);
    EXPECT_TRUE(options.flag(ReportOptions::kPrintFieldNames));
    EXPECT_FALSE(options.flag(ReportOptions::kSeparatePages));
    EXPECT_TRUE(options.flags[0]);
}

TEST(ReportColumnsTest, TheChecksBeforeAReportNeedAFieldInRowsAndTheWidthTestInColumns) {
    const Notice noFields{"Please, select at least one field.", "Warning", MessageIcon::Stop};
    ReportOptions options;
    for (int f = 0; f < kFieldCount; ++f) options.flags[f] = false;
    EXPECT_EQ(checkReportLayout(options, kMeasure, 740).notice, noFields);
    options.flags[9] = true;  // Description alone is a field of the In Rows layout
    const ColumnsOutcome rows = checkReportLayout(options, kMeasure, 740);
    EXPECT_FALSE(rows.notice);
    EXPECT_TRUE(rows.columns.empty());

    setReportLayout(options, true);
    EXPECT_EQ(checkReportLayout(options, kMeasure, 740).notice, noFields);
    options.flags[1] = true;
    const ColumnsOutcome columns = checkReportLayout(options, kMeasure, 740);
    EXPECT_FALSE(columns.notice);
    EXPECT_EQ(columns.columns, (std::vector<ReportColumn>{{"\x12"
                                                           "Last Name",
                                                           80, 16}}));
    EXPECT_EQ(checkReportLayout(options, kMeasure, 79).notice,
              (Notice{"Report too Wide! Select less columns, choose smaller font, or switch to "
                      "Landscape.",
                      "Warning", MessageIcon::Stop}));
}

TEST(RecordPageReportTest, PrintsTheShownTextsWithoutIndentBeforeNames) {
    PageTexts texts;
    texts[1] = "Zeller";
    texts[2] = "05/03/07";
    ReportLayout l;
    // Field 4 is chosen but has no text. In rows it prints its name and a line of one space, in
    // columns a blank cell.
    l.fields[1] = l.fields[2] = l.fields[4] = true;
    l.measure = &kMeasure;
    l.pageWidth = 200;
    EXPECT_EQ(buildPageInRowsReport(texts, l)->text(),
              QByteArray("Last Name\r\n   Zeller\r\nDate\r\n   05/03/07\r\nDepartment\r\n \r\n"));
    // The cells are padded to 16, 8 and 20 characters in the header and in the row, so both lines
    // come to 44.
    const auto columns = buildPageInColumnsReport(
        texts, l, {{"\x12Last Name", 80, 16}, {"Date", 40, 8}, {"Department", 100, 20}});
    EXPECT_EQ(columns->text(), QByteArray("Last Name       Date    Department          \r\n"
                                          "Zeller          05/03/07                    \r\n"));
}

}  // namespace
}  // namespace quillary
