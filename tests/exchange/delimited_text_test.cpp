// Delimited text: the bytes written for records and the records read back from bytes.
#include "exchange/delimited_text.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/person_record.h"
#include "exchange_records.h"

namespace quillary {
namespace {

using Fields = testing::Texts;
using testing::fields;

ExchangeSettings settingsWith(char separator, char delimiter,
                              std::initializer_list<FieldId> included) {
    ExchangeSettings s;
    s.separator = separator;
    s.delimiter = delimiter;
    s.included.fill(false);
    for (FieldId f : included) s.included[static_cast<size_t>(toIndex(f))] = true;
    return s;
}

const ExchangeSettings kTabNames = settingsWith('\t', 0, {FieldId::FirstName, FieldId::LastName});
const ExchangeSettings kCommaQuotedNames =
    settingsWith(',', '"', {FieldId::FirstName, FieldId::LastName});

struct ParseCase {
    const char* name;
    ExchangeSettings settings;
    std::string input;
    std::vector<RecordFields> expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseDelimitedText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDelimitedText, GivesTheRecords) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(parseDelimitedText(c.input, c.settings), c.expected);
}

TEST_P(ParseDelimitedText, GivesTheSameRecordsFedByteByByte) {
    const ParseCase& c = GetParam();
    std::vector<RecordFields> got;
    DelimitedTextParser parser(c.settings,
                               [&got](const FieldViews& f) { got.push_back(fieldsOf(f)); });
    for (char b : c.input) parser.feed(std::string_view(&b, 1));
    parser.finish();
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDelimitedText,
    ::testing::Values(
        ParseCase{"ShortLineAfterLongerLeavesTheRestEmpty",
                  settingsWith('\t', 0, {FieldId::FirstName, FieldId::LastName, FieldId::Division}),
                  "A\tB\tC\t\r\nD\t\r\n",
                  {fields({"A", "B", "99/99/99", "C"}), fields({"D", "Unknown", "99/99/99"})}},
        ParseCase{"LastFieldWithoutSeparatorEndsAtTheLineEnd",
                  kTabNames,
                  "A\tB\r\n",
                  {fields({"A", "B", "99/99/99"})}},
        ParseCase{"FieldsBeyondTheIncludedOnesAreSkipped",
                  kTabNames,
                  "A\tB\tC\tD\r\nE\tF\t\r\n",
                  {fields({"A", "B", "99/99/99"}), fields({"E", "F", "99/99/99"})}},
        ParseCase{"LineWithoutFirstNameAddsNothingAndTheNextStartsEmpty",
                  kTabNames,
                  "\tx\r\nA\tB\r\n",
                  {fields({"A", "B", "99/99/99"})}},
        ParseCase{"EmptyLinesAddNothing",
                  kTabNames,
                  "\r\n\r\nA\tB\r\n\r\n",
                  {fields({"A", "B", "99/99/99"})}},
        ParseCase{"FirstNameNotIncludedNeedsTheLastSeparator",
                  settingsWith('\t', 0, {FieldId::LastName, FieldId::Division}),
                  "B\tC\r\nD\tE\t\r\n",
                  {fields({"Unknown", "D", "99/99/99", "E"})}},
        ParseCase{"LineFeedAloneRunsLinesTogether",
                  kTabNames,
                  "A\tB\nC\tD\n",
                  {fields({"A", "BC", "99/99/99"})}},
        ParseCase{"SkippedRestRunsToTheNextCarriageReturn",
                  kTabNames,
                  "A\tB\tx\nC\tD\t\nE\tF\t\r\nG\tH\t\r\n",
                  {fields({"A", "B", "99/99/99"}), fields({"G", "H", "99/99/99"})}},
        ParseCase{"ControlBytesAreDroppedAndTabsKept",
                  settingsWith(',', 0, {FieldId::FirstName}),
                  "A\x01\tb\x7f,\r\n",
                  {fields({"A\tb\x7f", "Unknown", "99/99/99"})}},
        ParseCase{"TextsAreCutToTheFieldLimits",
                  settingsWith('\t', 0, {FieldId::FirstName, FieldId::Description}),
                  std::string(80, 'a') + "\t" + std::string(2100, 'd') + "\t\r\n",
                  {fields({std::string(75, 'a'), "Unknown", "99/99/99", "", "", "", "", "", "",
                           std::string(2051, 'd')})}},
        ParseCase{"RecordOpenAtTheEndIsDropped",
                  kTabNames,
                  "A\tB\tC\t\r\nD\tE",
                  {fields({"A", "B", "99/99/99"})}},
        ParseCase{"NoFieldIncludedCompletesAtEverySeparator",
                  settingsWith('\t', 0, {}),
                  "x\t\r\n\r\ny\r\n",
                  {fields({"Unknown", "Unknown", "99/99/99"})}},
        ParseCase{"DelimitedFieldsKeepEveryByte",
                  kCommaQuotedNames,
                  "\"A\tB\r\n\x01\",\"Smith\",\r\n",
                  {fields({"A\tB\r\n\x01", "Smith", "99/99/99"})}},
        ParseCase{"DelimitedFieldsContinueIntoTheNextLine",
                  kCommaQuotedNames,
                  "\"A\"\r\n\"B\"\r\n\"C\",\"D\",\r\n",
                  {fields({"A", "B", "99/99/99"}), fields({"C", "D", "99/99/99"})}},
        ParseCase{"DoubledDelimiterInsideAFieldIsOneDelimiter",
                  kCommaQuotedNames,
                  "\"Jo\"\"e\",\"\"\"Smith\"\"\",\r\n",
                  {fields({"Jo\"e", "\"Smith\"", "99/99/99"})}},
        ParseCase{"LoneDelimiterInsideAFieldEndsIt",
                  kCommaQuotedNames,
                  "\"Jo\"e\",\"Smith\",\r\n",
                  {fields({"Jo", "Smith", "99/99/99"})}},
        ParseCase{"EmptyDelimitedFieldsAreCompleted",
                  kCommaQuotedNames,
                  "\"\",\"\",\r\n",
                  {fields({"Unknown", "Unknown", "99/99/99"})}},
        ParseCase{"ClosingDelimiterAsTheLastByteTakesTheField",
                  kCommaQuotedNames,
                  "\"A\",\"B\"",
                  {fields({"A", "B", "99/99/99"})}},
        ParseCase{"OtherDelimiterAndSeparator",
                  settingsWith(';', '\'', {FieldId::FirstName, FieldId::EntryDate}),
                  "x'Ann';'93/01/02';\r\n",
                  {fields({"Ann", "Unknown", "93/01/02"})}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

PersonRecord record(Fields texts) { return PersonRecord(texts); }

struct WriteCase {
    const char* name;
    ExchangeSettings settings;
    Fields texts;
    QByteArray expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteDelimitedText : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteDelimitedText, WritesTheLine) {
    const WriteCase& c = GetParam();
    const PersonRecord r = record(c.texts);
    EXPECT_EQ(writeDelimitedText({&r, &r}, c.settings), c.expected + c.expected);
}

const Fields kJohn{"John",  "Smith",    "93/01/02", "Sales",    "North",
                   "Clerk", "555-1234", "",         "js@x.org", "Line one\r\nline two"};

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteDelimitedText,
    ::testing::Values(
        WriteCase{"TabsWithoutDelimiter",
                  settingsWith('\t', 0, {FieldId::FirstName, FieldId::LastName, FieldId::Division}),
                  kJohn, QByteArray("John\tSmith\tSales\t\r\n")},
        WriteCase{"CommasAndQuotes",
                  settingsWith(',', '"', {FieldId::FirstName, FieldId::LastName, FieldId::Fax}),
                  kJohn, QByteArray("\"John\",\"Smith\",\"\",\r\n")},
        WriteCase{"DescriptionLineBreaksAsSpaces",
                  settingsWith('\t', 0, {FieldId::EMail, FieldId::Description}), kJohn,
                  QByteArray("js@x.org\tLine one  line two\t\r\n")},
        WriteCase{"SpaceDelimiterDoublesTheSpacesOfLineBreaks",
                  settingsWith(',', ' ', {FieldId::Description}),
                  {"", "", "", "", "", "", "", "", "", "a b\r\n"},
                  QByteArray(" a  b     ,\r\n")},
        WriteCase{"NoFieldIncludedGivesEmptyLines", settingsWith('\t', 0, {}), kJohn,
                  QByteArray("\r\n")},
        WriteCase{"SeparatorInsideATextIsLeftAsItIs",
                  settingsWith(',', 0, {FieldId::FirstName, FieldId::Phone}),
                  {"A,B", "", "", "", "", "", "1\t2"},
                  QByteArray("A,B,1\t2,\r\n")}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(WriteDelimitedText, DoublesTheDelimiterInsideTextsOfEveryField) {
    ExchangeSettings all;
    all.separator = ',';
    all.delimiter = '"';
    const PersonRecord r = record({"Jo\"e", "Smith", "", "", "", "", "", "", "", "a\"b\r\n"});
    EXPECT_EQ(
        writeDelimitedText({&r}, all),
        QByteArray("\"Jo\"\"e\",\"Smith\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"a\"\"b  \",\r\n"));
}

TEST(ParseDelimitedTextInTime, RunsOfControlBytesAreReadInLinearTime) {
    const qsizetype size = 4 << 20;
    const QByteArray realistic = testing::realisticOf(writeDelimitedText, size);
    for (const auto& [settings, hostile] : std::vector<std::pair<ExchangeSettings, QByteArray>>{
             {kTabNames, "A\t" + QByteArray(size - 2, '\0')},
             {kCommaQuotedNames, "\"A\"" + QByteArray(size - 3, '\0')}}) {
        testing::expectReadInLinearTime(hostile, realistic, [&](const QByteArray& b) {
            parseDelimitedText(std::string_view(b.constData(), size_t(b.size())), settings);
        });
    }
}

TEST(WriteDelimitedText, NoRecordsGiveAnEmptyFile) {
    EXPECT_EQ(writeDelimitedText({}, kTabNames), QByteArray());
}

// What an export followed by an import with the same settings gives: copies, with the
// description's line breaks as spaces, long texts cut and empty required fields completed.
TEST(DelimitedTextRoundTrip, GivesCopiesWithTheKnownChanges) {
    const std::vector<Fields> records{
        kJohn,
        {"", "", "", "Div", "", "", "", "", "", "x"},
        {std::string(90, 'n'), "O\"Brien", "94/12/31", "", "", "", "", "", "",
         std::string(2060, 'd')},
        {"Ann\t", "Lee,", "", "", "", "", "", "", "", "a\rb\nc"},
    };
    const std::vector<RecordFields> expected{
        fields({"John", "Smith", "93/01/02", "Sales", "North", "Clerk", "555-1234", "", "js@x.org",
                "Line one  line two"}),
        fields({"Unknown", "Unknown", "99/99/99", "Div", "", "", "", "", "", "x"}),
        fields({std::string(75, 'n'), "O\"Brien", "94/12/31", "", "", "", "", "", "",
                std::string(2051, 'd')}),
        fields({"Ann\t", "Lee,", "99/99/99", "", "", "", "", "", "", "a b c"}),
    };
    for (char delimiter : {'"', '\''}) {
        ExchangeSettings s;
        s.separator = ',';
        s.delimiter = delimiter;
        const QByteArray bytes = testing::writtenBy(writeDelimitedText, records, s);
        EXPECT_EQ(parseDelimitedText(bytes.toStdString(), s), expected) << delimiter;
    }
}

}  // namespace
}  // namespace quillary
