// vCard: the cards written for records and the records read from cards of every version.
#include "exchange/vcard_format.h"

#include <gtest/gtest.h>

#include <QList>

#include "core/person_record.h"
#include "exchange_records.h"

namespace quillary {
namespace {

using testing::fields;
using testing::Texts;

QByteArray cardsOf(const std::vector<Texts>& records, const ExchangeSettings& s = {}) {
    return testing::writtenBy(writeVCards, records, s);
}

std::vector<RecordFields> read(const QByteArray& bytes, const ExchangeSettings& s = {}) {
    return parseVCards(bytes, s).records;
}

const Texts kAnn{"Ann",   "Lee",      "93/01/02", "Sales",     "North",
                 "Clerk", "555-1234", "555-9",    "ann@x.org", "one\r\ntwo, three"};

TEST(WriteVCards, WritesEveryFieldAsItsProperty) {
    EXPECT_EQ(cardsOf({kAnn}), QByteArray("BEGIN:VCARD\r\n"
                                          "VERSION:4.0\r\n"
                                          "PRODID:-//Quillary//Quillary 1.0//EN\r\n"
                                          "UID:urn:uuid:48b25438-704c-52d3-9f10-62869631b039\r\n"
                                          "FN:Ann Lee\r\n"
                                          "N:Lee;Ann;;;\r\n"
                                          "ORG:Sales;North\r\n"
                                          "TITLE:Clerk\r\n"
                                          "TEL;TYPE=work,voice;VALUE=text:555-1234\r\n"
                                          "TEL;TYPE=work,fax;VALUE=text:555-9\r\n"
                                          "EMAIL;TYPE=work:ann@x.org\r\n"
                                          "NOTE:one\\ntwo\\, three\r\n"
                                          "X-QUILLARY-DATE:93/01/02\r\n"
                                          "ANNIVERSARY:19930102\r\n"
                                          "CATEGORIES:Sales,North,Clerk\r\n"
                                          "END:VCARD\r\n"));
}

TEST(WriteVCards, LeavesOutEmptyAndExcludedFieldsAndOddDates) {
    ExchangeSettings s;
    s.included[toIndex(FieldId::Phone)] = false;
    EXPECT_EQ(cardsOf({{"Bo", "", "12/34/56", "", "", "", "555"}}, s),
              QByteArray("BEGIN:VCARD\r\n"
                         "VERSION:4.0\r\n"
                         "PRODID:-//Quillary//Quillary 1.0//EN\r\n"
                         "UID:urn:uuid:a1509018-765b-5d34-8253-a228d6afc732\r\n"
                         "FN:Bo\r\n"
                         "N:;Bo;;;\r\n"
                         "X-QUILLARY-DATE:12/34/56\r\n"
                         "END:VCARD\r\n"));
}

TEST(WriteVCards, UidStaysForTheSameRecordAndDiffersForEqualOnes) {
    const QByteArray twice = cardsOf({kAnn, kAnn});
    EXPECT_TRUE(twice.contains("UID:urn:uuid:48b25438-704c-52d3-9f10-62869631b039\r\n"));
    EXPECT_TRUE(twice.contains("UID:urn:uuid:38539c94-a417-5468-b833-7416a7a87f0e\r\n"));
    EXPECT_EQ(cardsOf({kAnn}), cardsOf({kAnn}));
}

TEST(WriteVCards, ANumberedRecordsUidFollowsItsIdThroughAnEdit) {
    PersonRecord ann(kAnn), renamed(Texts{"Anna", "Berg", "99/12/31"}), other(kAnn);
    ann.setId(42);
    renamed.setId(42);
    other.setId(43);
    const auto uid = [](const PersonRecord& r) {
        const QByteArray card = writeVCards({&r}, ExchangeSettings{});
        const qsizetype at = card.indexOf("UID:");
        return card.mid(at, card.indexOf("\r\n", at) - at);
    };
    EXPECT_EQ(uid(ann), "UID:urn:uuid:f3b9d215-1f38-5b22-924d-e923c00708d1");
    EXPECT_EQ(uid(renamed), uid(ann));
    EXPECT_NE(uid(other), uid(ann));
}

TEST(WriteVCards, EscapesAndConvertsToUtf8AndFoldsAt75Octets) {
    const std::string note = "Caf\xe9 \x80 a;b\\c " + std::string(70, 'x') + "\xe9\xe9";
    const QByteArray bytes = cardsOf({{"Ren\xe9", "O;Neil", "", "", "", "", "", "", "", note}});
    EXPECT_TRUE(bytes.contains("FN:Ren\xc3\xa9 O\\;Neil\r\n"));
    EXPECT_TRUE(bytes.contains("N:O\\;Neil;Ren\xc3\xa9;;;\r\n"));
    // 75 octets, then the rest after a space; the two-byte é is not split.
    EXPECT_TRUE(bytes.contains("NOTE:Caf\xc3\xa9 \xe2\x82\xac a\\;b\\\\c " + QByteArray(52, 'x') +
                               "\r\n " + QByteArray(18, 'x') + "\xc3\xa9\xc3\xa9\r\n"));
    for (const QByteArray& line : bytes.split('\n'))
        EXPECT_LE(line.size(), 76) << line.toStdString();
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<RecordFields> expected;
    int withoutFirstName = 0;
    int unreadDates = 0;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadVCards : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadVCards, GivesTheRecords) {
    const ReadCase& c = GetParam();
    const VCardContent content = parseVCards(QByteArray::fromStdString(c.bytes), {});
    EXPECT_EQ(content.records, c.expected);
    EXPECT_EQ(content.skipped.withoutFirstName, c.withoutFirstName);
    EXPECT_EQ(content.skipped.unreadDates, c.unreadDates);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadVCards,
    ::testing::Values(
        ReadCase{
            "Version4WithItsOwnDate",
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nORG:;Sales;North\r\n"
            "TITLE:Clerk\r\nTEL;TYPE=\"work,voice\";VALUE=uri:tel:555-1234\r\n"
            "TEL;TYPE=work,fax:555-9\r\nEMAIL;TYPE=work:ann@x.org\r\nNOTE:a\\nb\\, c\\;d\\\\\r\n"
            "X-QUILLARY-DATE:93/01/02\r\nANNIVERSARY:20010203\r\nEND:VCARD\r\n",
            {fields({"Ann", "Lee", "93/01/02", "Sales", "North", "Clerk", "555-1234", "555-9",
                     "ann@x.org", "a\r\nb, c;d\\"})}},
        ReadCase{"Version3WithGroupsAndFoldedLines",
                 "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nFN:Ann Lee\nitem1.EMAIL;TYPE=INTERNET:a@\n"
                 " x.org\nTEL;TYPE=CELL:111\nTEL;TYPE=WORK:222\nTEL;TYPE=FAX:333\nORG:Acme\n"
                 "ANNIVERSARY:1999-12-31\nX-UNKNOWN;FOO=bar:skipped\nPHOTO;ENCODING=b:AAAA\n"
                 "END:VCARD\n",
                 {fields({"Ann", "Lee", "99/12/31", "Acme", "", "", "222", "333", "a@x.org"})}},
        ReadCase{"Version21QuotedPrintableAndCharsets",
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:M\xfcller;J\xfcrgen\r\n"
                 "TEL;WORK;VOICE:12\r\nTEL;WORK;FAX:34\r\nEMAIL;INTERNET:j@x.de\r\n"
                 "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9=0D=0Aline =\r\n"
                 "two=E2=82=AC\r\nTITLE;QUOTED-PRINTABLE:A=3DB\r\nEND:VCARD\r\n",
                 {fields({"J\xfcrgen", "M\xfcller", "99/99/99", "", "", "A=B", "12", "34", "j@x.de",
                          "Caf\xe9\r\nline two\x80"})}},
        ReadCase{"SeveralCardsAndNamesFromFn",
                 "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bo Berg Jr\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Kim;;;;\r\nFN:Dr\r\nEND:VCARD\r\n"
                 "begin:vcard\r\nversion:3.0\r\nn:Moe;Cy\r\nend:vcard\r\n",
                 {fields({"Bo", "Berg Jr", "99/99/99"}), fields({"Dr", "Kim", "99/99/99"}),
                  fields({"Cy", "Moe", "99/99/99"})}},
        ReadCase{"CardsWithoutAFirstNameAreCounted",
                 "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;;;;\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:\r\nEMAIL:x@y\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nVERSION:4.0\r\nN:;Al;;;\r\nEND:VCARD\r\n",
                 {fields({"Al", "Unknown", "99/99/99"})},
                 2},
        ReadCase{"TextsAreCutAndLostCharactersMarked",
                 "BEGIN:VCARD\r\nVERSION:4.0\r\nN:" + std::string(80, 'l') + ";\xe2\x98\x83" +
                     "a;;;\r\nNOTE:" + std::string(2100, 'n') + "\r\nEND:VCARD\r\n",
                 {fields({"?a", std::string(75, 'l'), "99/99/99", "", "", "", "", "", "",
                          std::string(2051, 'n')})}},
        // A cut that would fall inside a line break's CR LF is made before it, so that the
        // text reads back the same from the book's own export.
        ReadCase{
            "NotesAreNeverCutInsideALineBreak",
            "BEGIN:VCARD\r\nFN:Al\r\nNOTE:" + std::string(2050, 'n') +
                "\\nmore\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nFN:Bo\r\nNOTE:" +
                std::string(2038, 'n') + "\\nmore\r\nANNIVERSARY:soon\r\nEND:VCARD\r\n",
            {fields({"Al", "Unknown", "99/99/99", "", "", "", "", "", "", std::string(2050, 'n')}),
             fields({"Bo", "Unknown", "99/99/99", "", "", "", "", "", "",
                     std::string(2038, 'n') + "\r\nDate: soon"})},
            0,
            1},
        // Two units or more are the division and department; otherwise the name and unit are.
        ReadCase{"TheOrganisationsNameAndUnits",
                 "BEGIN:VCARD\r\nFN:Al\r\nORG:Sales;North\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nFN:Bo\r\nORG:Acme;Sales;North\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nFN:Cy\r\nORG:;Sales;North\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nFN:Di\r\nORG:;;North\r\nEND:VCARD\r\n",
                 {fields({"Al", "Unknown", "99/99/99", "Sales", "North"}),
                  fields({"Bo", "Unknown", "99/99/99", "Sales", "North"}),
                  fields({"Cy", "Unknown", "99/99/99", "Sales", "North"}),
                  fields({"Di", "Unknown", "99/99/99", "", "North"})}},
        ReadCase{"AgentCardsInsideAreNotCardsOfTheirOwn",
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nAGENT:\r\nBEGIN:VCARD\r\nN:Spy;Sam\r\n"
                 "END:VCARD\r\nTITLE:Boss\r\nEND:VCARD\r\nEND:VCARD\r\nN:Stray;Line\r\n",
                 {fields({"Ann", "Lee", "99/99/99", "", "", "Boss"})}},
        ReadCase{
            "DatesInIsoOrTheBooksFormatBirthdaysNever",
            "BEGIN:VCARD\r\nFN:Ann\r\nBDAY:19700506\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nFN:Bo\r\nANNIVERSARY:04/20/84\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nFN:Cy\r\nX-QUILLARY-DATE:99/99/99\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nFN:Di\r\nNOTE:hi\r\nANNIVERSARY:next spring\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nFN:Ed\r\nX-QUILLARY-DATE:1990-02-30\r\n"
            "ANNIVERSARY:19900228\r\nEND:VCARD\r\n",
            {fields({"Ann", "Unknown", "99/99/99"}), fields({"Bo", "Unknown", "84/04/20"}),
             fields({"Cy", "Unknown", "99/99/99"}),
             fields({"Di", "Unknown", "99/99/99", "", "", "", "", "", "",
                     "hi\r\nDate: next spring"}),
             fields({"Ed", "Unknown", "99/99/99", "", "", "", "", "", "", "Date: 1990-02-30"})},
            0,
            2},
        ReadCase{"NoCards", "garbage\r\n:\r\n;;;\r\nEND:VCARD\r\n", {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ReadVCards, TakesOnlyTheIncludedFields) {
    ExchangeSettings s;
    s.included.fill(false);
    s.included[toIndex(FieldId::LastName)] = s.included[toIndex(FieldId::EMail)] = true;
    EXPECT_EQ(read(cardsOf({kAnn, {"", "Kim"}}), s),
              (std::vector<RecordFields>{
                  fields({"Unknown", "Lee", "99/99/99", "", "", "", "", "", "ann@x.org"}),
                  fields({"Unknown", "Kim", "99/99/99"})}));
}

TEST(VCardSoftBreaks, ManyAreJoinedInLinearTime) {
    QByteArray soft = "BEGIN:VCARD\r\nN;QUOTED-PRINTABLE=\r\n";
    const qsizetype size = 2'000'000;
    while (soft.size() + 4 <= size) soft += "a=\r\n";
    soft += QByteArray(size - soft.size(), 'a');
    testing::expectReadInLinearTime(soft, testing::realisticOf(writeVCards, size),
                                    [](const QByteArray& b) { read(b); });
    // The joined line is the one property it always was.
    EXPECT_EQ(read("BEGIN:VCARD\r\nN;QUOTED-PRINTABLE=\r\n:Lee;A=\r\nnn\r\nEND:VCARD\r\n"),
              std::vector{fields({"Ann", "Lee", "99/99/99"})});
}

TEST(VCardRoundTrip, GivesTheRecordsBack) {
    const std::vector<Texts> records{
        kAnn,
        {"Ren\xe9", "O;Neil, Jr\\", "", "a,b", "", "", "", "", "",
         "Caf\xe9\r\n\r\n\x80 " + std::string(300, 'y')},
        {"\x81\x8d\x8f\x90\x9d", "\xff\xa0", "01/02/03"},
    };
    std::vector<RecordFields> expected;
    for (const Texts& t : records) {
        RecordFields f = fields(t);
        completeRecordFields(f, {});
        expected.push_back(f);
    }
    EXPECT_EQ(read(cardsOf(records)), expected);
}

}  // namespace
}  // namespace quillary
