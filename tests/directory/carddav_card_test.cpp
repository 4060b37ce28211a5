// The cards of an address-book server as the book reads them, and the server's card with the
// book's changes in the properties it owns, every other line kept as it was.
#include "directory/carddav_card.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quillary {
namespace {

using Texts = std::vector<std::string>;

QByteArray joined(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& line : lines) out += line + "\r\n";
    return out;
}

// A card as a phone writes it: vCard 3.0, a photo, an address, more numbers and addresses than
// the book holds, a folded line and a property of its own.
const QList<QByteArray> kPhoneCard{
    "BEGIN:VCARD",
    "VERSION:3.0",
    "PRODID:-//Phone//EN",
    "UID:urn:uuid:0F0E0D0C-0000-4000-8000-000000000001",
    "N:Dvo\xC5\x99\xC3\xA1k;Anton\xC3\xADn;;Dr.;",
    "FN:Dr. Anton\xC3\xADn Dvo\xC5\x99\xC3\xA1k",
    "ORG:;Music;Strings",
    "TITLE:Composer",
    "TEL;TYPE=CELL:+420 111",
    "TEL;TYPE=WORK,VOICE:+420 222",
    "TEL;TYPE=WORK,FAX:+420 333",
    "EMAIL;TYPE=HOME:home@example.org",
    "item1.EMAIL;TYPE=WORK:work@example.org",
    "ADR;TYPE=WORK:;;Main St 1;Prague;;11000;CZ",
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD",
    " /2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEx8=",
    "X-PHONE-FAVOURITE:1",
    "NOTE:Plays viola",
    "END:VCARD",
};

// The phone's card as the book reads it: the work number and the work address, the names in
// the code page (ř has no place there and becomes r).
const Texts kPhoneTexts{"Anton\xEDn",       "Dvor\xE1k",  "",         "Music",
                        "Strings",          "Composer",   "+420 222", "+420 333",
                        "work@example.org", "Plays viola"};

TEST(ReadCard, ReadsAVersion3CardInTheCodePage) {
    const CardContent card = readCard(joined(kPhoneCard), 1);
    EXPECT_EQ(card.texts, kPhoneTexts);
    EXPECT_TRUE(card.transliterated);
    EXPECT_EQ(card.uid, "0f0e0d0c-0000-4000-8000-000000000001");
}

TEST(ReadCard, TheTextsOfTheBooksOwnCardComeBackAsTheyWere) {
    for (const Texts& texts : {Texts{"Ann", "", "", "", "", "", "", "", "", ""},
                               Texts{"Ann", "Unknown", "99/99/99", "", "", "", "", "", "", ""},
                               Texts{"Ann", "Lee", "93/01/02", "Sales", "North", "Clerk",
                                     "555-1234", "555-9", "ann@x.org", "one\r\ntwo"}}) {
        EXPECT_EQ(readCard(cardOfRecord(7, texts), 1).texts, texts);
    }
}

TEST(ReadCard, ACardWithoutNamesIsStillARecord) {
    const CardContent card =
        readCard("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:x-1\r\nEMAIL:a@b.org\r\nEND:VCARD\r\n", 1);
    EXPECT_EQ(card.texts, (Texts{"Unknown", "", "", "", "", "", "", "", "a@b.org", ""}));
    EXPECT_FALSE(card.transliterated);
    EXPECT_EQ(card.uid, "x-1");
}

TEST(CardOfRecord, IsTheBooksVCardNamedByTheRecordsId) {
    EXPECT_EQ(cardOfRecord(7, {"Ann", "Lee", "93/01/02", "", "", "Clerk"}),
              QByteArray("BEGIN:VCARD\r\n"
                         "VERSION:4.0\r\n"
                         "PRODID:-//Quillary//Quillary 1.0//EN\r\n"
                         "UID:urn:uuid:e99571e8-647f-563a-a281-d85f281bd1dc\r\n"
                         "FN:Ann Lee\r\n"
                         "N:Lee;Ann;;;\r\n"
                         "TITLE:Clerk\r\n"
                         "X-QUILLARY-DATE:93/01/02\r\n"
                         "ANNIVERSARY:19930102\r\n"
                         "CATEGORIES:Clerk\r\n"
                         "END:VCARD\r\n"));
}

struct MergeCase {
    const char* name;
    int field;  // the field the book changed
    std::string text;
    // The phone's card with these lines replaced (from, count, by).
    int from, count;
    QList<QByteArray> by;
};

// Each row changes one field of the phone's card in the book: the lines the book reads it from
// are rewritten where they stood, every other line stays byte for byte.
const MergeCase kMergeCases[] = {
    {"TitleInItsPlace", 5, "Conductor", 7, 1, {"TITLE:Conductor"}},
    {"TheWorkNumberNotTheMobile", 6, "+420 999", 9, 1, {"TEL;TYPE=work,voice;VALUE=text:+420 999"}},
    {"TheFax", 7, "+420 444", 10, 1, {"TEL;TYPE=work,fax;VALUE=text:+420 444"}},
    {"AnEmptiedFaxGoes", 7, "", 10, 1, {}},
    {"TheWorkAddressWithItsGroup",
     8,
     "new@example.org",
     12,
     1,
     {"EMAIL;TYPE=work:new@example.org"}},
    {"TheNote", 9, "Plays viola\r\nand piano", 17, 1, {"NOTE:Plays viola\\nand piano"}},
    {"BothNamesWhereNStood",
     1,
     "Dvorak",
     4,
     2,
     {"FN:Anton\xC3\xADn Dvorak", "N:Dvorak;Anton\xC3\xADn;;;"}},
    {"TheOrganisation", 4, "Brass", 6, 1, {"ORG:Music;Brass"}},
    {"ANewDateBeforeEnd",
     2,
     "93/01/02",
     18,
     0,
     {"X-QUILLARY-DATE:93/01/02", "ANNIVERSARY:19930102"}},
};

class MergeCard : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeCard, RewritesOnlyTheChangedProperty) {
    const MergeCase& c = GetParam();
    Texts texts = kPhoneTexts;
    texts[static_cast<size_t>(c.field)] = c.text;
    QList<QByteArray> expected = kPhoneCard;
    expected.remove(c.from, c.count);
    for (qsizetype i = 0; i < c.by.size(); ++i) expected.insert(c.from + i, c.by[i]);
    EXPECT_EQ(mergeCard(joined(kPhoneCard), texts, 1), joined(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeCard, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MergeCardEdges, TheSameTextsGiveTheServersBytes) {
    // Line ends as the server wrote them, a folded note longer than the book keeps: nothing to
    // rewrite when the book changed nothing.
    const QByteArray card =
        "BEGIN:VCARD\nVERSION:4.0\nFN:Bo Ek\nN:Ek;Bo;;;\nNOTE:" + QByteArray(80, 'x') + "\n " +
        QByteArray(2100, 'y') + "\nEND:VCARD\n";
    const CardContent read = readCard(card, 1);
    ASSERT_EQ(read.texts[9].size(), 2051u);
    EXPECT_EQ(mergeCard(card, read.texts, 1), card);
}

TEST(MergeCardEdges, AFoldedLineIsReplacedWhole) {
    const QByteArray card =
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bo Ek\r\nNOTE:first part\r\n  and "
        "the rest\r\nX-A:1\r\nEND:VCARD\r\n";
    EXPECT_EQ(mergeCard(card, {"Bo", "Ek", "", "", "", "", "", "", "", "short"}, 1),
              QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bo Ek\r\nNOTE:short\r\nX-A:1\r\n"
                         "END:VCARD\r\n"));
}

// The categories the book's writer made of division, department and position follow them;
// categories someone else gave the card stay as they are.
TEST(MergeCardEdges, TheBooksOwnCategoriesFollowTheirFields) {
    const Texts before{"Ann", "Lee", "", "Sales", "North", "Clerk"};
    const QByteArray card =
        cardOfRecord(7, before).replace("END:VCARD", "ADR:;;1 Main St;;;;\r\nEND:VCARD");
    Texts after = before;
    after[5] = "Lead";
    EXPECT_EQ(mergeCard(card, after, 1),
              QByteArray("BEGIN:VCARD\r\n"
                         "VERSION:4.0\r\n"
                         "PRODID:-//Quillary//Quillary 1.0//EN\r\n"
                         "UID:urn:uuid:e99571e8-647f-563a-a281-d85f281bd1dc\r\n"
                         "FN:Ann Lee\r\n"
                         "N:Lee;Ann;;;\r\n"
                         "ORG:Sales;North\r\n"
                         "TITLE:Lead\r\n"
                         "CATEGORIES:Sales,North,Lead\r\n"
                         "ADR:;;1 Main St;;;;\r\n"
                         "END:VCARD\r\n"));
    after = {"Ann", "Lee"};
    EXPECT_EQ(mergeCard(card, after, 1),
              QByteArray("BEGIN:VCARD\r\n"
                         "VERSION:4.0\r\n"
                         "PRODID:-//Quillary//Quillary 1.0//EN\r\n"
                         "UID:urn:uuid:e99571e8-647f-563a-a281-d85f281bd1dc\r\n"
                         "FN:Ann Lee\r\n"
                         "N:Lee;Ann;;;\r\n"
                         "ADR:;;1 Main St;;;;\r\n"
                         "END:VCARD\r\n"));
    const QByteArray family =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo Ek\r\nN:Ek;Bo;;;\r\nTITLE:Clerk\r\n"
        "CATEGORIES:Family\r\nEND:VCARD\r\n";
    EXPECT_EQ(mergeCard(family, {"Bo", "Ek", "", "", "", "Lead"}, 1),
              QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo Ek\r\nN:Ek;Bo;;;\r\n"
                         "TITLE:Lead\r\nCATEGORIES:Family\r\nEND:VCARD\r\n"));
}

TEST(MergeCardEdges, BytesWithoutACardBecomeTheBooksCard) {
    const Texts texts{"Bo", "Ek", ""};
    EXPECT_EQ(mergeCard("not a card", texts, 1), cardOfRecord(0, texts));
}

}  // namespace
}  // namespace quillary
