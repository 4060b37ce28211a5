// CSV: the rows written for records and the records read from rows with named columns.
#include "exchange/csv_format.h"

#include <gtest/gtest.h>

#include "core/ansi_text.h"
#include "core/person_record.h"
#include "exchange/exchange_text.h"
#include "exchange_records.h"

namespace quillary {
namespace {

using testing::fields;
using testing::Texts;

QByteArray csvOf(const std::vector<Texts>& records, const ExchangeSettings& s = {}) {
    return testing::writtenBy(writeCsv, records, s);
}

ExchangeSettings only(std::initializer_list<FieldId> fieldsIncluded) {
    ExchangeSettings s;
    s.included.fill(false);
    for (FieldId f : fieldsIncluded) s.included[static_cast<size_t>(toIndex(f))] = true;
    return s;
}

TEST(WriteCsv, HeaderThenQuotedWhereNeededInUtf8) {
    EXPECT_EQ(csvOf({{"Ann", "Lee", "93/01/02", "Sales", "North", "Clerk", "555", "", "a@x.org",
                      "one\r\ntwo"},
                     {"Ren\xe9", "O\"Neil", "99/99/99", "a,b", "", "", "", "", "", "\x80"},
                     {"Cy", "Odd", "1990-02-30"}}),
              QByteArray("First Name,Last Name,Date,Division,Department,Position,Phone,Fax,E-Mail,"
                         "Description\r\n"
                         "Ann,Lee,1993-01-02,Sales,North,Clerk,555,,a@x.org,\"one\r\ntwo\"\r\n"
                         "Ren\xc3\xa9,\"O\"\"Neil\",,\"a,b\",,,,,,\xe2\x82\xac\r\n"
                         "Cy,Odd,1990-02-30,,,,,,,\r\n"));
}

TEST(WriteCsv, TheTableConversionEqualsTheTextConversion) {
    std::string every;
    for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
    for (const std::string& text :
         {every, std::string("Zo\xE9 \x80 and \x81\x9F"), std::string(), std::string("plain")}) {
        std::string out("x");
        appendUtf8(out, text);
        EXPECT_EQ(QByteArray::fromStdString(out), "x" + fromAnsi(text).toUtf8());
    }
    std::string out;
    appendUtf8(out, "Zo\xE9\x80");
    EXPECT_EQ(out, "Zo\xC3\xA9\xE2\x82\xAC");
}

TEST(ReadCsv, TheDirectConversionEqualsTheTextConversion) {
    // Every character, one at a time and all together; one beyond the 16-bit range is one
    // character too.
    QString all;
    for (char32_t c = 1; c < 0x110000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const QString one = QString::fromUcs4(&c, 1);
        const QByteArray utf8 = one.toUtf8();
        ASSERT_EQ(ansiOfUtf8(std::string_view(utf8.constData(), utf8.size())), ansiOf(one))
            << static_cast<uint32_t>(c);
        if (c < 0x3000) all += one;
    }
    const QByteArray utf8 = all.toUtf8();
    EXPECT_EQ(ansiOfUtf8(std::string_view(utf8.constData(), utf8.size())), ansiOf(all));
    EXPECT_EQ(ansiOfUtf8("Zo\xC3\xA9 \xE2\x82\xAC"), "Zo\xE9 \x80");
}

TEST(WriteCsv, OnlyTheIncludedColumns) {
    EXPECT_EQ(
        csvOf({{"Ann", "Lee", "93/01/02", "Sales"}}, only({FieldId::LastName, FieldId::Division})),
        QByteArray("Last Name,Division\r\nLee,Sales\r\n"));
}

struct ReadCase {
    const char* name;
    ExchangeSettings settings;
    std::string bytes;
    std::vector<RecordFields> expected;
    int withoutFirstName = 0;
    int unreadDates = 0;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadCsv : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCsv, GivesTheRecords) {
    const ReadCase& c = GetParam();
    const CsvContent content = parseCsv(QByteArray::fromStdString(c.bytes), c.settings);
    EXPECT_EQ(content.records, c.expected);
    EXPECT_EQ(content.skipped.withoutFirstName, c.withoutFirstName);
    EXPECT_EQ(content.skipped.unreadDates, c.unreadDates);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCsv,
    ::testing::Values(
        ReadCase{"SpreadsheetHeadingsInAnyCaseAndOrder",
                 {},
                 "Surname,given name,JOB TITLE,Company,Department,Business Phone,Fax,"
                 "E-mail Address,Notes,Birthday,Start Date,Mobile\r\n"
                 "Lee,Ann,Clerk,Acme,Sales,555,556,a@x.org,hi,70/05/06,01/02/93,999\r\n",
                 {fields({"Ann", "Lee", "93/01/02", "Acme", "Sales", "Clerk", "555", "556",
                          "a@x.org", "hi"})}},
        ReadCase{"DatesInIsoOrTheBooksFormatAreStoredAndOtherTextsKeptInTheDescription",
                 only({FieldId::FirstName, FieldId::EntryDate, FieldId::Description}),
                 "First Name,Hire Date,Notes\r\nAnn,1990-04-12,\r\nBo,20010203,\r\nEd,04/20/84,\r\n"
                 "Gus,99/99/99,\r\nCy,1990-02-30,\r\nDi,12/04/1990,\r\nFay,20/04/84,hi\r\n",
                 {fields({"Ann", "Unknown", "90/04/12"}), fields({"Bo", "Unknown", "01/02/03"}),
                  fields({"Ed", "Unknown", "84/04/20"}), fields({"Gus", "Unknown", "99/99/99"}),
                  fields({"Cy", "Unknown", "99/99/99", "", "", "", "", "", "", "Date: 1990-02-30"}),
                  fields({"Di", "Unknown", "99/99/99", "", "", "", "", "", "", "Date: 12/04/1990"}),
                  fields({"Fay", "Unknown", "99/99/99", "", "", "", "", "", "",
                          "hi\r\nDate: 20/04/84"})},
                 0,
                 3},
        ReadCase{"AFullDescriptionIsCutToKeepTheDate",
                 {},
                 "First Name,Date,Notes\r\nAnn,soon," + std::string(2100, 'n') + "\r\n",
                 {fields({"Ann", "Unknown", "99/99/99", "", "", "", "", "", "",
                          std::string(2051 - 12, 'n') + "\r\nDate: soon"})},
                 0,
                 1},
        ReadCase{"AnUnreadDateKeepsTheDescriptionsLineBreaks",
                 {},
                 "First Name,Date,Notes\r\nAnn,\"one\rtwo\",hi\r\n",
                 {fields({"Ann", "Unknown", "99/99/99", "", "", "", "", "", "",
                          "hi\r\nDate: one\r\ntwo"})},
                 0,
                 1},
        ReadCase{"AnExcludedDateIsNoneToRead",
                 only({FieldId::FirstName, FieldId::Description}),
                 "First Name,Date\r\nAnn,soon\r\n",
                 {fields({"Ann", "Unknown", "99/99/99"})}},
        ReadCase{"QuotedCommasQuotesAndLineBreaks",
                 {},
                 "First Name,Last "
                 "Name,Description\n\"A,nn\",\"O\"\"Neil\",\"one\r\ntwo\nthree\rfour\"\n",
                 // The description's line breaks are the book's, CR LF.
                 {fields({"A,nn", "O\"Neil", "99/99/99", "", "", "", "", "", "",
                          "one\r\ntwo\r\nthree\r\nfour"})}},
        ReadCase{"ByteOrderMarkAndUtf8",
                 {},
                 "\xEF\xBB\xBF\"First Name\",Email\r\nRen\xc3\xa9,\xe2\x82\xac@x\r\n",
                 {fields({"Ren\xe9", "Unknown", "99/99/99", "", "", "", "", "", "\x80@x"})}},
        ReadCase{"CodePageBytesWhereTheFileIsNotUtf8",
                 {},
                 "First Name,Last Name\r\nRen\xe9,M\xfcller\r\n",
                 {fields({"Ren\xe9", "M\xfcller", "99/99/99"})}},
        ReadCase{"WithoutKnownHeadingsColumnsFollowTheFields",
                 only({FieldId::FirstName, FieldId::LastName, FieldId::Phone}),
                 "Ann,Lee,555,extra\r\nBo,Berg\r\n",
                 {fields({"Ann", "Lee", "99/99/99", "", "", "", "555"}),
                  fields({"Bo", "Berg", "99/99/99"})}},
        ReadCase{"RowsWithoutFirstNameAreCountedAndBlankLinesSkipped",
                 {},
                 "First Name,Last Name\r\n,Lee\r\n\r\n\r\nAl,\r\n,\r\n",
                 {fields({"Al", "Unknown", "99/99/99"})},
                 2},
        ReadCase{"ExcludedFieldsStayEmptyAndTheFirstColumnOfANameWins",
                 only({FieldId::FirstName, FieldId::EMail}),
                 "First Name,Last Name,Email,E-Mail\r\nAnn,Lee,a@x,b@x\r\n",
                 {fields({"Ann", "Unknown", "99/99/99", "", "", "", "", "", "a@x"})}},
        ReadCase{"TextsAreCut",
                 {},
                 "First Name,Notes\r\n" + std::string(80, 'f') + "," + std::string(2100, 'n'),
                 {fields({std::string(75, 'f'), "Unknown", "99/99/99", "", "", "", "", "", "",
                          std::string(2051, 'n')})}},
        ReadCase{"EmptyFile", {}, "", {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(CsvDates, AreReadInTheBooksDateFormat) {
    for (const auto& [format, stored] : std::vector<std::pair<int, std::string>>{
             {0, "01/02/03"}, {1, "03/01/02"}, {2, "03/02/01"}}) {
        ExchangeSettings s = only({FieldId::FirstName, FieldId::EntryDate});
        s.dateFormat = format;
        EXPECT_EQ(parseCsv("First Name,Date\r\nAnn,01/02/03\r\n", s).records,
                  std::vector{fields({"Ann", "Unknown", stored})})
            << format;
    }
}

TEST(CsvHeadings, ARowOfManyColumnsIsReadInLinearTime) {
    const qsizetype size = 200'000;
    const QByteArray commas = "First Name" + QByteArray(size - 10, ',');
    testing::expectReadInLinearTime(commas, testing::realisticOf(writeCsv, size),
                                    [](const QByteArray& b) { parseCsv(b, {}); });
    EXPECT_EQ(parseCsv(commas + "\r\nAnn", {}).records,
              std::vector{fields({"Ann", "Unknown", "99/99/99"})});
}

TEST(CsvRoundTrip, GivesTheRecordsBack) {
    const std::vector<Texts> records{
        {"Ann", "Lee", "93/01/02", "Sales", "North", "Clerk", "555", "556", "a@x.org",
         "one\r\ntwo"},
        {"Ren\xe9", "O\"Neil, Jr", "", "a,b", "", "", "", "", "", "\x80\x81\x8d\x8f\x90\x9d\xff"},
    };
    std::vector<RecordFields> expected;
    for (const Texts& t : records) {
        RecordFields f = fields(t);
        completeRecordFields(f, {});
        expected.push_back(f);
    }
    EXPECT_EQ(parseCsv(csvOf(records), {}).records, expected);
}

TEST(ExchangeFormats, ChosenByTheFileNamesExtension) {
    EXPECT_EQ(&formatForPath("/x/staff.csv"), &csvFormat());
    EXPECT_EQ(&formatForPath("/x/STAFF.CSV"), &csvFormat());
    EXPECT_EQ(&formatForPath("/x/staff.vcf"), &vCardFormat());
    EXPECT_EQ(&formatForPath("/x/staff.Vcf"), &vCardFormat());
    for (const char* name :
         {"/x/staff.txt", "/x/staff", "/x/staff.csv.txt", "/x/vcf", "/x/a.vcard"}) {
        EXPECT_EQ(&formatForPath(QString::fromLatin1(name)), &delimitedTextFormat()) << name;
    }
}

}  // namespace
}  // namespace quillary
