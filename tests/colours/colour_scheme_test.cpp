#include "colours/colour_scheme.h"

#include <QFile>

#include "kit/window_colours.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;

QByteArray slotBytes(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values) b.u32(v);
    return b;
}

const QByteArray kDefaultBytes = QByteArray::fromHex(
    "0f000000"
    "0b000000"
    "0f000000"
    "03000000"
    "01000000"
    "01000000"
    "01000000"
    "0f000000"
    "02000000"
    "0f000000"
    "00000000"
    "0c000000"
    "01000000"
    "01000000"
    "01000000"
    "01000000");

TEST(ColorScheme, DefaultsNamesAndPalette) {
    const ColorScheme scheme;
    EXPECT_EQ(serializeColorScheme(scheme), kDefaultBytes);
    EXPECT_EQ(ColorScheme::slotName(0), "TofC - Summary Button Text");
    EXPECT_EQ(ColorScheme::slotName(6), "TofC - Window Background");
    EXPECT_EQ(ColorScheme::slotName(7), "DW - Top Line Text");
    EXPECT_EQ(ColorScheme::slotName(15), "DW - Window Background");
    EXPECT_EQ(scheme.colour(1), (Rgb{0, 128, 128}));
    EXPECT_EQ(scheme.colour(3), (Rgb{255, 255, 0}));
    EXPECT_EQ(scheme.colour(11), (Rgb{0, 0, 128}));
    EXPECT_EQ(paletteColour(14), (Rgb{128, 128, 128}));
    EXPECT_EQ(paletteColour(9), (Rgb{128, 128, 0}));
}

TEST(ColorScheme, ParsesAndWritesTheSameBytes) {
    const QByteArray bytes = slotBytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    const ColorScheme scheme = parseColorScheme(bytes);
    EXPECT_EQ(scheme.value(0), 0u);
    EXPECT_EQ(scheme.value(15), 15u);
    EXPECT_EQ(serializeColorScheme(scheme), bytes);
}

TEST(ColorScheme, ShortFileLeavesTheCutSlotAndTheRestWhite) {
    // Two whole slots and two bytes of the third.
    const QByteArray bytes = slotBytes({5, 6}) + QByteArray::fromHex("0700");
    const ColorScheme scheme = parseColorScheme(bytes);
    EXPECT_EQ(scheme.value(0), 5u);
    EXPECT_EQ(scheme.value(1), 6u);
    for (int slot = 2; slot < 16; ++slot) EXPECT_EQ(scheme.value(slot), 0u) << slot;
    const ColorScheme empty = parseColorScheme(QByteArray());
    for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(empty.value(slot), 0u) << slot;
}

TEST(ColorScheme, ValueOutsideThePaletteTakesThatSlotsDefault) {
    const QByteArray bytes =
        slotBytes({16, 0xFFFFFFFF, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 99});
    const ColorScheme scheme = parseColorScheme(bytes);
    EXPECT_EQ(scheme.value(0), 15u);
    EXPECT_EQ(scheme.value(1), 11u);
    EXPECT_EQ(scheme.value(2), 15u);
    EXPECT_EQ(scheme.value(15), 1u);
}

class ColorFileTest : public testing::TempDirTest {};

TEST_F(ColorFileTest, MissingFileGivesDefaultsAndSaveWritesSixtyFourBytes) {
    EXPECT_EQ(loadColorScheme(dirPath()), ColorScheme());
    ColorScheme scheme;
    scheme.setValue(ColorScheme::TocPages, 5);
    ASSERT_TRUE(saveColorScheme(scheme, dirPath()));
    const QByteArray written = readFile(path("color.lst"));
    ASSERT_EQ(written.size(), 64);
    EXPECT_EQ(written.mid(16, 4), QByteArray::fromHex("05000000"));
    EXPECT_EQ(loadColorScheme(dirPath()), scheme);
}

TEST_F(ColorFileTest, LongerFileReadsItsFirstSixteenSlots) {
    writeFile(path("color.lst"), slotBytes({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 9, 9}));
    EXPECT_EQ(loadColorScheme(dirPath()).value(15), 2u);
}

TEST_F(ColorFileTest, SaveIntoAMissingFolderFailsQuietly) {
    EXPECT_FALSE(saveColorScheme(ColorScheme(), path("no/such/folder")));
    EXPECT_FALSE(QFile::exists(path("no/such/folder/color.lst")));
}

TEST(ColorScheme, EveryColourAPanelCanTakeKeepsItsDisabledCaptionsLegible) {
    // Whatever scheme the user makes, a panel is one of these colours.
    for (const Rgb& colour : palette()) {
        const QColor panel = toQColor(colour);
        EXPECT_GE(contrastRatio(disabledTextOn(panel), panel), 3.0) << panel.name().toStdString();
    }
}

}  // namespace
}  // namespace quillary
