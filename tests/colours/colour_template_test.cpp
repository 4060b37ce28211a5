#include "colours/colour_template.h"

#include <functional>

#include "support/test_support.h"

namespace quillary {

inline void PrintTo(const ColorTemplate& t, std::ostream* os) {
    *os << "{\"" << t.name << "\",";
    for (uint32_t v : t.values) *os << " " << v;
    *os << "}";
}

namespace {

using testing::readFile;
using testing::writeFile;

using Values = std::array<uint32_t, 16>;
constexpr Values kDefaults = {15, 11, 15, 3, 1, 1, 1, 15, 2, 15, 0, 12, 1, 1, 1, 1};
constexpr Values kRising = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Two templates, "Blue" (slots 0-15 holding 0-15) and "ocean" (the defaults), as the file holds
// them.
// clang-format off
const QByteArray kTwoTemplates = QByteArray::fromHex(
    "0200" "0200" "0100"
    "2323" "0400" "426c7565"
    "00000000" "01000000" "02000000" "03000000" "04000000" "05000000" "06000000" "07000000"
    "08000000" "09000000" "0a000000" "0b000000" "0c000000" "0d000000" "0e000000" "0f000000"
    "2323" "0500" "6f6365616e"
    "0f000000" "0b000000" "0f000000" "03000000" "01000000" "01000000" "01000000" "0f000000"
    "02000000" "0f000000" "00000000" "0c000000" "01000000" "01000000" "01000000" "01000000"
    "00");
// clang-format on

TEST(ColorTemplateFile, WritesAndReadsTheLayout) {
    const std::vector<ColorTemplate> templates = {{"Blue", kRising}, {"ocean", kDefaults}};
    EXPECT_EQ(serializeColorTemplates(templates), kTwoTemplates);
    EXPECT_EQ(parseColorTemplates(kTwoTemplates), templates);
    EXPECT_EQ(serializeColorTemplates({}), QByteArray::fromHex("00000000010000"));
}

TEST(ColorTemplateFile, KeepsNameBytesUnchanged) {
    const std::vector<ColorTemplate> templates = {{"Caf\xE9 \x80", kRising}};
    const QByteArray bytes = serializeColorTemplates(templates);
    EXPECT_EQ(bytes.mid(6, 10), QByteArray::fromHex("23230600436166e92080"));
    EXPECT_EQ(bytes.size(), 7 + 68 + 6);
    EXPECT_EQ(parseColorTemplates(bytes), templates);
}

TEST(ColorTemplateFile, ValueOutsideThePaletteTakesThatSlotsDefault) {
    QByteArray bytes = kTwoTemplates;
    bytes.replace(6 + 8, 4, QByteArray::fromHex("10000000"));           // Blue, slot 0: 16
    bytes.replace(6 + 8 + 11 * 4, 4, QByteArray::fromHex("ffffffff"));  // Blue, slot 11
    const std::vector<ColorTemplate> read = parseColorTemplates(bytes);
    ASSERT_EQ(read.size(), 2u);
    Values expected = kRising;
    expected[0] = 15;
    expected[11] = 12;
    EXPECT_EQ(read[0].values, expected);
    EXPECT_EQ(read[1].values, kDefaults);
}

struct DamageCase {
    const char* name;
    std::function<QByteArray()> bytes;
};

class DamagedColorTemplateFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedColorTemplateFile, ReadsAsAnEmptyList) {
    EXPECT_TRUE(parseColorTemplates(GetParam().bytes()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedColorTemplateFile,
    ::testing::Values(
        DamageCase{"Empty", [] { return QByteArray(); }},
        DamageCase{"HeaderCut", [] { return kTwoTemplates.left(5); }},
        DamageCase{"SecondEntryCut", [] { return kTwoTemplates.left(kTwoTemplates.size() - 2); }},
        DamageCase{"LastByteMissing", [] { return kTwoTemplates.chopped(1); }},
        DamageCase{"WrongTag",
                   [] { return QByteArray(kTwoTemplates).replace(6 + 72, 2, "\x1E\x23"); }},
        DamageCase{"EmptyName",
                   [] {
                       return QByteArray::fromHex(
                                  "010001000100"
                                  "23230000") +
                              QByteArray(64, '\0') + QByteArray(1, '\0');
                   }},
        DamageCase{"CountBeyondTheBytes",
                   [] { return QByteArray(kTwoTemplates).replace(0, 2, "\xFF\x7F"); }},
        DamageCase{"NegativeCount",
                   [] { return QByteArray(kTwoTemplates).replace(0, 2, "\xFE\xFF"); }},
        DamageCase{"NameLongerThanTheFile",
                   [] { return QByteArray(kTwoTemplates).replace(8, 2, "\xFF\xFF"); }}),
    [](const auto& info) { return std::string(info.param.name); });

class ColorTemplateFileOnDisk : public testing::TempDirTest {};

TEST_F(ColorTemplateFileOnDisk, ReadsWhatItWrites) {
    const std::vector<ColorTemplate> templates = {{"Blue", kRising}, {"ocean", kDefaults}};
    ASSERT_TRUE(writeColorTemplates(path("color_t.lst"), templates));
    EXPECT_EQ(readFile(path("color_t.lst")), kTwoTemplates);
    EXPECT_EQ(readColorTemplates(path("color_t.lst")), templates);
}

TEST_F(ColorTemplateFileOnDisk, MissingOrNotAFileReadsAsEmpty) {
    EXPECT_TRUE(readColorTemplates(path("color_t.lst")).empty());
    EXPECT_TRUE(readColorTemplates(dirPath()).empty());
}

TEST_F(ColorTemplateFileOnDisk, WriteIntoAMissingFolderFails) {
    EXPECT_FALSE(writeColorTemplates(path("missing/color_t.lst"), {{"Blue", kRising}}));
}

TEST(ColorTemplateNotices, ReplaceQuestion) {
    EXPECT_EQ(colorTemplateReplaceNotice(),
              (Notice{"Color Template with this name already exists. Do you want to replace it?",
                      "Question", MessageIcon::Question, MessageButtons::YesNo}));
}

TEST_F(ColorTemplateFileOnDisk, IsReadUpToTheMostTemplatesWithTheLongestNamesAndNoFurther) {
    // 32,767 templates named with 79 characters fill 4,816,756 bytes.
    std::vector<ColorTemplate> templates;
    for (int n = 0; n < 32767; ++n) {
        const std::string number = std::to_string(100000 + n);
        templates.push_back({std::string(79 - number.size(), 'T') + number, kRising});
    }
    ASSERT_TRUE(writeColorTemplates(path("color_t.lst"), templates));
    const QByteArray full = readFile(path("color_t.lst"));
    ASSERT_EQ(full.size(), 4'816'756);
    EXPECT_EQ(readColorTemplates(path("color_t.lst")).size(), 32767u);
    writeFile(path("color_t.lst"), full + '\0');
    EXPECT_TRUE(readColorTemplates(path("color_t.lst")).empty());
}

}  // namespace
}  // namespace quillary
