#include "reports/report_template.h"

#include <QDir>

#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;

// The 50 bytes of a font: the five words, the eight bytes, the 32-byte face.
Bytes& font(Bytes& b, int height, std::string_view face, int weight = 400, int italic = 0) {
    b.u16(height).u16(0).u16(0).u16(0).u16(weight);
    b.u8(italic).u8(0).u8(0).u8(0).u8(7).u8(2).u8(2).u8(2);
    std::string padded(face);
    // Zeros fill the face up to its fixed 32 bytes. A name has to stay below 32 characters here to
    // keep a terminator.
    padded.resize(32, '\0');
    return b.raw(padded);
}

// An entry with the default flags but Landscape on instead of Portrait.
Bytes& entry(Bytes& b, std::string_view name, int group, int order, int height) {
    // An entry takes 90 bytes plus its name: 2 for the tag, 2 for the name length, 32 for the
    // sixteen flags, 4 for group and order, and 50 for the font.
    b.u16(8990).text(name);
    for (int flag : {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1}) b.u16(flag);
    b.u16(group).u16(order);
    return font(b, height, "Times New Roman");
}

// The counterpart of entry() as an object. Only the height is set in the font, so the other font
// defaults must equal the bytes that font() writes.
ReportTemplate landscapeTemplate(std::string name, int16_t group, int16_t order) {
    ReportTemplate t;
    t.name = std::move(name);
    t.options.setFlag(ReportOptions::kPortrait, false);
    t.options.setFlag(ReportOptions::kLandscape, true);
    t.group = group;
    t.order = order;
    t.font.height = 54;
    return t;
}

TEST(ReportTemplateFile, WritesEachEntryWithItsTagNameFlagsGroupOrderAndFont) {
    ReportTemplateList list;
    list.insert(landscapeTemplate("Staff", 255, 1));
    list.insert(landscapeTemplate("by division", 3, 2));
    Bytes expected;
    // The header is three words, and the first two both hold the number of entries. "by division"
    // comes first although it was inserted last, because the list is kept in name order.
    expected.u16(2).u16(2).u16(1);
    entry(expected, "by division", 3, 2, 54);
    entry(expected, "Staff", 255, 1, 54);
    expected.u8(0);
    const QByteArray bytes = serializeReportTemplates(list);
    EXPECT_EQ(bytes, expected.data());
    // 6 header bytes and the closing byte make 7; the names add 11 and 5, so the file has 203
    // bytes.
    EXPECT_EQ(bytes.size(), 7 + (90 + 11) + (90 + 5));

    const ReportTemplateList back = parseReportTemplates(bytes);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.at(0), list.at(0));
    EXPECT_EQ(back.at(1), list.at(1));
    // 255 must come back as a word; read as one signed byte it would be -1.
    EXPECT_EQ(back.at(1).group, 255);
}

TEST(ReportTemplateFile, KeepsTheFontFieldsAsStoredAndCutsALongFaceNameToFitItsTerminator) {
    ReportTemplate t = landscapeTemplate("Bold", 4, 5);
    t.font = {-40, 3, 900, 900, 700, 1, 1, 1, 238, 3, 1, 1, 0x31, std::string(40, 'F')};
    ReportTemplateList list;
    list.insert(t);
    const QByteArray bytes = serializeReportTemplates(list);
    // The font starts after the header (6), the tag and name length (4), "Bold" (4), the flags
    // (32), and group and order (4). Words have their low byte first: -40 is d8 ff, 900 is 84 03
    // and 700 is bc 02.
    EXPECT_EQ(bytes.mid(6 + 4 + 4 + 32 + 4, 18).toHex(' '),
              "d8 ff 03 00 84 03 84 03 bc 02 01 01 01 ee 03 01 01 31");
    EXPECT_EQ(bytes.mid(6 + 4 + 4 + 32 + 4 + 18, 32), QByteArray(31, 'F') + '\0');
    const ReportTemplateList back = parseReportTemplates(bytes);
    ASSERT_EQ(back.size(), 1);
    // The shortened face is the one field that does not survive the round trip, so it is adjusted
    // before the whole templates are compared.
    t.font.faceName = std::string(31, 'F');
    EXPECT_EQ(back.at(0), t);
}

TEST(ReportTemplateFile, OrdersNamesWithLettersFoldedAndReplacesACaseDifferentName) {
    ReportTemplateList list;
    for (const char* name : {"staff b", "Zeta", "alpha", "STAFF", "[x]"}) {
        list.insert(landscapeTemplate(name, 255, 1));
    }
    // "[x]" at the end shows that letters are folded to upper case: '[' comes after 'Z' but before
    // 'a', so folding to lower case would put it first.
    EXPECT_EQ(list.names(), (std::vector<std::string>{"alpha", "STAFF", "staff b", "Zeta", "[x]"}));
    EXPECT_EQ(list.find("Staff"), 1);
    EXPECT_EQ(list.find("staf"), -1);
    list.insert(landscapeTemplate("Staff", 5, 3));
    // The new template takes the place of "STAFF" along with its own spelling and group, and the
    // list does not grow.
    EXPECT_EQ(list.names(), (std::vector<std::string>{"alpha", "Staff", "staff b", "Zeta", "[x]"}));
    EXPECT_EQ(list.at(1).group, 5);
}

TEST(ReportTemplateFile, SortsAnUnorderedFileAndKeepsTheFirstOfTwoEqualNames) {
    Bytes b;
    b.u16(3).u16(3).u16(1);
    entry(b, "beta", 3, 1, 10);
    entry(b, "Alpha", 4, 1, 11);
    entry(b, "BETA", 5, 1, 12);
    b.u8(0);
    const ReportTemplateList list = parseReportTemplates(b.data());
    ASSERT_EQ(list.names(), (std::vector<std::string>{"Alpha", "beta"}));
    // Group 3 belongs to "beta", the first of the pair in the file. This is the reverse of
    // insert(), where the later template wins.
    EXPECT_EQ(list.at(1).group, 3);
}

struct MalformedCase {
    const char* name;
    QByteArray bytes;
};

class MalformedTemplateFile : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedTemplateFile, ReadsAsTheEmptyList) {
    EXPECT_TRUE(parseReportTemplates(GetParam().bytes).empty());
}

QByteArray oneEntry() {
    Bytes b;
    b.u16(1).u16(1).u16(1);
    entry(b, "Staff", 255, 1, 54);
    return b.u8(0).data();
}

QByteArray withTag(int tag) {
    QByteArray bytes = oneEntry();
    // The tag of the first entry follows the 6-byte header, low byte first.
    bytes[6] = static_cast<char>(tag & 0xFF);
    bytes[7] = static_cast<char>(tag >> 8);
    return bytes;
}

// Each case breaks one thing. The cut entry, for example, keeps 91 of the 101 bytes up to the end
// of its font, so only the last 10 bytes of the face are missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTemplateFile,
    ::testing::Values(MalformedCase{"Empty", QByteArray()},
                      MalformedCase{"HeaderCut", QByteArray::fromHex("0100")},
                      MalformedCase{"WrongTag", withTag(9991)},
                      MalformedCase{"EntryCutInTheFont", oneEntry().left(6 + 90 + 5 - 10)},
                      MalformedCase{"NameLongerThanTheFile",
                                    Bytes().u16(1).u16(1).u16(1).u16(8990).u16(500).raw("ab")},
                      MalformedCase{"EmptyName",
                                    [] {
                                        Bytes b;
                                        b.u16(1).u16(1).u16(1);
                                        entry(b, "", 255, 1, 54);
                                        return b.u8(0).data();
                                    }()},
                      MalformedCase{"CountAboveTheEntries",
                                    [] {
                                        QByteArray bytes = oneEntry();
                                        // The header now promises two entries where one follows.
                                        // The good entry is dropped as well.
                                        bytes[0] = 2;
                                        return bytes;
                                    }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportTemplateFile, AFaceNameWithoutItsTerminatorReadsAsItsFirst31Bytes) {
    QByteArray bytes = oneEntry();
    // The offset is that of the face for the five letters of "Staff": 6 + 4 + 5 + 32 + 4 + 18 =
    // 69. All 32 bytes are then filled, which leaves no terminator.
    bytes.replace(6 + 4 + 5 + 32 + 4 + 18, 32, QByteArray(32, 'F'));
    const ReportTemplateList list = parseReportTemplates(bytes);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).font.faceName, std::string(31, 'F'));
}

TEST(ReportTemplateFile, AFileWithoutItsLastByteStillHoldsItsEntries) {
    EXPECT_EQ(parseReportTemplates(oneEntry().chopped(1)).size(), 1);
}

class ReportTemplateFileOnDisk : public testing::TempDirTest {};

TEST_F(ReportTemplateFileOnDisk, AMissingFileOrAFolderReadsAsEmptyAndAFailedWriteSaysSo) {
    EXPECT_TRUE(readReportTemplates(path("data.rpt")).empty());
    QDir().mkdir(path("folder"));
    EXPECT_TRUE(readReportTemplates(path("folder")).empty());
    ReportTemplateList list;
    list.insert(landscapeTemplate("Staff", 255, 1));
    EXPECT_FALSE(writeReportTemplates(path("missing/data.rpt"), list));
    ASSERT_TRUE(writeReportTemplates(path("data.rpt"), list));
    // The list holds the same template that oneEntry() spells out, so the file must match it byte
    // for byte.
    EXPECT_EQ(testing::readFile(path("data.rpt")), oneEntry());
    EXPECT_EQ(readReportTemplates(path("data.rpt")).names(), std::vector<std::string>{"Staff"});
}

TEST_F(ReportTemplateFileOnDisk, IsReadUpToTheMostTemplatesWithTheLongestNamesAndNoFurther) {
    // 32,767 templates named with 79 characters fill 5,537,630 bytes.
    Bytes b;
    b.u16(32767).u16(32767).u16(1);
    for (int n = 0; n < 32767; ++n) {
        const std::string number = std::to_string(100000 + n);
        entry(b, std::string(79 - number.size(), 'T') + number, 255, 1, 54);
    }
    const QByteArray full = b.u8(0).data();
    ASSERT_EQ(full.size(), 5'537'630);
    testing::writeFile(path("data.rpt"), full);
    EXPECT_EQ(readReportTemplates(path("data.rpt")).size(), 32767);
    testing::writeFile(path("data.rpt"), full + '\0');
    EXPECT_TRUE(readReportTemplates(path("data.rpt")).empty());
}

}  // namespace
}  // namespace quillary
