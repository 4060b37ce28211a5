#include "graphs/bitmap_file.h"

#include <QFile>
#include <functional>

#include "bitmap_bytes.h"
#include "graphs/chart_layout.h"

namespace quillary {
namespace {

using testing::bitmap24;
using testing::bitmap8;
using testing::bitmapBytes;
using testing::bitmapRle8;

// Works on its own copy of the bytes, so the caller's bitmap stays as it was. Numbers in a bitmap
// are little-endian, so the lowest byte comes first in `values`.
QByteArray with(QByteArray bytes, int at, std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) bytes[at++] = static_cast<char>(v);
    return bytes;
}

// The bytes come from a function, so each case builds them when its test runs.
struct CheckCase {
    const char* name;
    std::function<QByteArray()> bytes;
    BitmapCheck expected;
};

class BitmapCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BitmapCheckTest, RefusesWhatTheHeadersDoNotAllow) {
    EXPECT_EQ(checkBitmapFile(GetParam().bytes()), GetParam().expected);
}

// A core header (12 bytes) as older programs wrote them: width, height, planes, bits.
QByteArray coreHeaderBitmap() {
    // The sizes agree with each other: 40 bytes in all, with the pixels from byte 32. That leaves
    // the header size of 12 as the reason to refuse it.
    return testing::Bytes()
        .raw("BM")
        .u32(14 + 12 + 6 + 8)
        .u32(0)
        .u32(14 + 12 + 6)
        .u32(12)
        .u16(4)
        .u16(2)
        .u16(1)
        .u16(8)
        .raw(std::string_view("\0\0\0\xFF\xFF\xFF", 6))
        .raw(std::string_view("\0\1\0\1\1\0\1\0", 8))
        .data();
}

INSTANTIATE_TEST_SUITE_P(
    Headers, BitmapCheckTest,
    ::testing::Values(
        CheckCase{"EightBits", bitmap8, BitmapCheck::Accepted},
        CheckCase{"RunLengthCoded", bitmapRle8, BitmapCheck::Accepted},
        CheckCase{"Empty", [] { return QByteArray(); }, BitmapCheck::ShortFileHeader},
        CheckCase{"FileHeaderCut", [] { return bitmap8().left(13); }, BitmapCheck::ShortFileHeader},
        CheckCase{"TypeNotBM",
                  [] {
                      return with(bitmap8(), 0, {'B', 'A'});
                  },
                  BitmapCheck::NotBitmap},
        CheckCase{"PngFile",
                  [] { return QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\4\0\0\0\2", 24); },
                  BitmapCheck::NotBitmap},
        CheckCase{"InfoHeaderSizeCut", [] { return bitmap8().left(16); },
                  BitmapCheck::ShortInfoHeader},
        CheckCase{"InfoHeaderCut", [] { return bitmap8().left(14 + 39); },
                  BitmapCheck::ShortInfoHeader},
        CheckCase{"CoreHeader", coreHeaderBitmap, BitmapCheck::OtherHeaderKind},
        CheckCase{"Version5Header",
                  [] {
                      return with(bitmap24(), 14, {124, 0, 0, 0});
                  },
                  BitmapCheck::OtherHeaderKind},
        CheckCase{"FileSizeBeyondFile",
                  [] {
                      return with(bitmap24(), 2, {0x4F, 0, 0, 0});
                  },
                  BitmapCheck::SizeBeyondFile},
        CheckCase{"DataOffsetBeyondFile",
                  [] {
                      return with(bitmap24(), 10, {0xFF, 0xFF, 0, 0});
                  },
                  BitmapCheck::SizeBeyondFile},
        CheckCase{"DataOffsetInsideHeaders",
                  [] {
                      return with(bitmap24(), 10, {53, 0, 0, 0});
                  },
                  BitmapCheck::SizeBeyondFile},
        CheckCase{"CompressedSizeBeyondFile",
                  [] {
                      return with(bitmapRle8(), 34, {19, 0, 0, 0});
                  },
                  BitmapCheck::SizeBeyondFile},
        CheckCase{"HugeCompressedSize",
                  [] {
                      return with(bitmapRle8(), 34, {0xFF, 0xFF, 0xFF, 0xFF});
                  },
                  BitmapCheck::SizeBeyondFile},
        CheckCase{
            "RowsCut",
            [] {
                return with(with(bitmap24().left(14 + 40 + 20), 2, {0, 0, 0, 0}), 34, {0, 0, 0, 0});
            },
            BitmapCheck::PixelsBeyondFile},
        CheckCase{"HugeWidth",
                  [] {
                      return with(bitmap24(), 18, {0xFF, 0xFF, 0xFF, 0x7F});
                  },
                  BitmapCheck::PixelsBeyondFile},
        CheckCase{"TopDownRowsCut",
                  [] {
                      return with(with(bitmap24(), 22, {0xFD, 0xFF, 0xFF, 0xFF}), 34, {0, 0, 0, 0});
                  },
                  BitmapCheck::PixelsBeyondFile}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapCheckTest, UncompressedRowsThatFitAreAcceptedWhateverImageSizeTheHeaderStates) {
    for (uint8_t size : {24, 0, 25, 0xFF}) {
        EXPECT_EQ(checkBitmapFile(with(bitmap24(), 34, {size, 0, 0, 0})), BitmapCheck::Accepted)
            << int(size);
    }
    EXPECT_EQ(checkBitmapFile(with(bitmap24(), 34, {0xFF, 0xFF, 0xFF, 0xFF})),
              BitmapCheck::Accepted);
}

class ReadBitmapFileTest : public testing::TempDirTest {};

TEST_F(ReadBitmapFileTest, ReadsARegularFileThatPassesTheChecks) {
    testing::writeFile(path("a.bmp"), bitmap8());
    EXPECT_EQ(readBitmapFile(path("a.bmp"), 1 << 20), bitmap8());
}

TEST_F(ReadBitmapFileTest, RefusesMissingLargeDamagedAndNonRegularFiles) {
    testing::writeFile(path("a.bmp"), bitmap8());
    testing::writeFile(path("cut.bmp"), bitmap8().left(30));
    EXPECT_FALSE(readBitmapFile(path("missing.bmp"), 1 << 20));
    // The second argument is the largest size accepted; here it is one byte below the file's 82.
    EXPECT_FALSE(readBitmapFile(path("a.bmp"), bitmap8().size() - 1));
    EXPECT_FALSE(readBitmapFile(path("cut.bmp"), 1 << 20));
    EXPECT_FALSE(readBitmapFile(dirPath(), 1 << 20));
    // This device yields bytes without end, so it has to be refused for what it is and not after
    // reading it.
    EXPECT_FALSE(readBitmapFile(QStringLiteral("/dev/zero"), 1 << 20));
}

struct LayoutCase {
    const char* name;
    QSize client;
    QSize picture;
    QRect pane;
};

class ChartLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The pane is the picture plus a one-pixel border on each side, limited to the client width less
// 12 and height less 44, and never negative. For 540 x 440 the limit is 528 x 396, so a 500 x 400
// picture gets 502 x 396. The buttons depend on the client width alone.
TEST_P(ChartLayoutTest, PutsThePaneAndTheButtons) {
    const ChartLayout layout = layoutChart(GetParam().client, GetParam().picture);
    EXPECT_EQ(layout.pane, GetParam().pane);
    EXPECT_EQ(layout.load, QPoint(GetParam().client.width() - 130, 5));
    EXPECT_EQ(layout.close, QPoint(GetParam().client.width() - 65, 5));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ChartLayoutTest,
    ::testing::Values(
        LayoutCase{"SmallPictureTwoPixelsLarger", {540, 440}, {300, 200}, {8, 40, 302, 202}},
        LayoutCase{"LargePictureFillsTheArea", {540, 440}, {4000, 3000}, {8, 40, 528, 396}},
        LayoutCase{"WhitePictureTallerThanTheArea", {540, 440}, {500, 400}, {8, 40, 502, 396}},
        LayoutCase{"ExactFitTakesTheArea", {540, 440}, {526, 394}, {8, 40, 528, 396}},
        LayoutCase{"OnePixelLessFits", {540, 440}, {525, 393}, {8, 40, 527, 395}},
        LayoutCase{"TinyWindowLeavesNoPane", {10, 30}, {50, 50}, {8, 40, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartScrollRangesTest, LetTheLastRowAndColumnScrollIntoView) {
    const QSize bars(16, 16);
    EXPECT_EQ(chartScrollRanges({300, 200}, bars, {300, 200}), QSize(0, 0));
    // Both bars are needed, so each takes 16 pixels from the view: 4000 - 510 = 3490 and 3000 -
    // 378 = 2622.
    EXPECT_EQ(chartScrollRanges({526, 394}, bars, {4000, 3000}), QSize(3490, 2622));
    // Too wide only: the horizontal bar takes room from the height, which still fits.
    EXPECT_EQ(chartScrollRanges({526, 394}, bars, {600, 300}), QSize(74, 0));
    // Too wide, and the horizontal bar makes it too high as well.
    EXPECT_EQ(chartScrollRanges({526, 394}, bars, {600, 390}), QSize(90, 12));
    // Too high only: the vertical bar leaves 510 columns, enough for 500, so no horizontal range
    // follows and the rest is 400 - 394 = 6.
    EXPECT_EQ(chartScrollRanges({526, 394}, bars, {500, 400}), QSize(0, 6));
}

}  // namespace
}  // namespace quillary
