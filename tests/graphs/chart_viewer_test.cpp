#include "graphs/chart_viewer.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

#include "bitmap_bytes.h"
#include "graphs/chart_pane.h"
#include "support/grab.h"

namespace quillary {
namespace {

using testing::writeFile;

// Alpha is 0xFF in each of these because QImage::pixel() reports opaque pixels that way.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

class ChartViewerTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        delete m_viewer;
        WidgetTest::TearDown();
    }
    ChartViewer& open() {
        m_viewer = ChartViewer::open(script(), nullptr);
        return *m_viewer;
    }
    void load(const QString& name) {
        script().answerNextOpenFile(path(name));
        m_viewer->findChild<QPushButton*>(QStringLiteral("id303"))->click();
    }
    std::vector<QRgb> pixels() const {
        const QImage& p = m_viewer->pane()->picture();
        std::vector<QRgb> out;
        for (int y = 0; y < p.height(); ++y) {
            for (int x = 0; x < p.width(); ++x) out.push_back(p.pixel(x, y));
        }
        return out;
    }
    QScrollBar* horizontal() const { return m_viewer->pane()->horizontalScrollBar(); }
    QScrollBar* vertical() const { return m_viewer->pane()->verticalScrollBar(); }
    void expectRefused() {
        const auto messages = script().takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].notice(),
                  (Notice{"Unable to read bitmap (CHART1.BMP).", "", MessageIcon::None}));
        EXPECT_EQ(messages[0].buttons, MessageButtons::Ok);
    }

    // A QPointer turns null when the window is destroyed, which lets the close test observe it and
    // keeps TearDown from deleting it twice.
    QPointer<ChartViewer> m_viewer;
};

TEST_F(ChartViewerTest, OpensWithChartOneAtItsNaturalSize) {
    writeFile(path("chart1.bmp"), testing::bitmap24());
    ChartViewer& viewer = open();
    EXPECT_EQ(viewer.windowTitle(), "CHART WINDOW - chart1.bmp");
    // Outer size and place, the frame included.
    EXPECT_EQ(viewer.frameGeometry(), QRect(0, 0, 540, 440));
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the wait cursor is gone again
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&viewer)->role(), QAccessible::Window);
    // The 4 x 2 picture with a one-pixel border on each side.
    EXPECT_EQ(viewer.pane()->geometry(), QRect(8, 40, 6, 4));
    EXPECT_EQ(pixels(),
              (std::vector<QRgb>{kRed, kGreen, kBlue, kWhite, kBlack, kRed, kGreen, kBlue}));
    EXPECT_EQ(horizontal()->maximum(), 0);
    EXPECT_EQ(vertical()->maximum(), 0);
    auto* load = viewer.findChild<QPushButton*>(QStringLiteral("id303"));
    auto* close = viewer.findChild<QPushButton*>(QStringLiteral("id302"));
    EXPECT_EQ(load->text(), "&Load");
    EXPECT_EQ(load->geometry(), QRect(viewer.width() - 130, 5, 60, 24));
    EXPECT_EQ(close->text(), "&Close");
    EXPECT_EQ(close->geometry(), QRect(viewer.width() - 65, 5, 60, 24));

    const QImage grab = testing::grabAndKeep(viewer, QStringLiteral("chart_viewer_small"));
    // The pane starts at (8, 40) and its border is one pixel wide, so picture pixel (0, 0) is at
    // (9, 41). Likewise (12, 42) is column 3 of the bottom row, which is blue, and (20, 60) lies
    // outside the pane on the window's background.
    EXPECT_EQ(grab.pixel(9, 41), kRed);
    EXPECT_EQ(grab.pixel(12, 42), kBlue);
    EXPECT_EQ(grab.pixel(20, 60), QColor(192, 192, 192).rgb());
}

TEST_F(ChartViewerTest, WithoutChartOneKeepsTheWhitePictureAndSaysSo) {
    ChartViewer& viewer = open();
    expectRefused();
    EXPECT_EQ(viewer.windowTitle(), "CHARTS WINDOW");
    EXPECT_EQ(viewer.pane()->picture().size(), QSize(500, 400));
    EXPECT_EQ(viewer.pane()->picture().pixel(499, 399), kWhite);
    // resize() sets the size without the frame, so the layout figures hold whatever the frame's
    // thickness. The 400 rows and the border would need 402 pixels, but only 440 - 44 = 396 are
    // available, so the pane must scroll vertically.
    viewer.resize(540, 440);
    EXPECT_EQ(viewer.pane()->geometry(), QRect(8, 40, 502, 396));
    EXPECT_EQ(vertical()->maximum(), 400 - viewer.pane()->viewport()->height());
}

struct DepthCase {
    const char* name;
    std::function<QByteArray()> bytes;
    std::vector<QRgb> expected;
};

class ChartDepthTest : public ChartViewerTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ChartDepthTest, LoadsTheChosenFile) {
    // The first chart has another size and colour, so the expected pixels can come only from the
    // chosen file.
    writeFile(path("chart1.bmp"), testing::bitmapOfSize(30, 20));
    writeFile(path("picked.bmp"), GetParam().bytes());
    ChartViewer& viewer = open();
    load(QStringLiteral("picked.bmp"));
    EXPECT_EQ(pixels(), GetParam().expected);
    // A chosen file appears in the caption with its full path, whereas the opening chart appears
    // by its bare name.
    EXPECT_EQ(viewer.windowTitle(), "CHART WINDOW - " + path("picked.bmp"));
    EXPECT_EQ(viewer.fileName(), path("picked.bmp"));
    EXPECT_EQ(viewer.pane()->geometry(), QRect(8, 40, 6, 4));
}

// The top row, then the bottom row, in the order pixels() returns them.
const std::vector<QRgb> kFourByTwo = {kRed, kGreen, kBlue, kWhite, kBlack, kRed, kGreen, kBlue};

INSTANTIATE_TEST_SUITE_P(
    Depths, ChartDepthTest,
    ::testing::Values(DepthCase{"OneBit",
                                testing::bitmap1,
                                {kWhite, kBlack, kWhite, kBlack, kBlack, kBlack, kWhite, kWhite}},
                      DepthCase{"FourBits", testing::bitmap4, kFourByTwo},
                      DepthCase{"EightBits", testing::bitmap8, kFourByTwo},
                      DepthCase{"TwentyFourBits", testing::bitmap24, kFourByTwo},
                      DepthCase{"RunLengthEightBits", testing::bitmapRle8, kFourByTwo},
                      // The header counts more pixel bytes than the file holds; the rows are all
                      // there.
                      DepthCase{"StatedImageSizeBeyondTheFile",
                                [] {
                                    QByteArray b = testing::bitmap24();
                                    b[34] = char(0xFF);
                                    b[35] = char(0x7F);
                                    return b;
                                },
                                kFourByTwo}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::function<QByteArray()> bytes;
};

// The opening file kept under another case of its name, as the message itself spells it.
TEST_F(ChartViewerTest, OpensChartOneWhateverTheCaseOfItsName) {
    for (const char* name : {"CHART1.BMP", "Chart1.Bmp"}) {
        SCOPED_TRACE(name);
        writeFile(path(QString::fromLatin1(name)), testing::bitmap24());
        ChartViewer& viewer = open();
        // A chart that was not found would have left a refusal message here.
        EXPECT_TRUE(script().takeMessages().empty());
        EXPECT_EQ(pixels(), kFourByTwo);
        EXPECT_EQ(viewer.windowTitle(), QStringLiteral("CHART WINDOW - ") + name);
        // Window and file both go before the next round, so that only one spelling exists at a
        // time and no window is left behind when open() replaces the pointer.
        delete m_viewer;
        QFile::remove(path(QString::fromLatin1(name)));
    }
}

class ChartRefusalTest : public ChartViewerTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

// The good chart is loaded first, so a refusal that had already cleared or half replaced the
// picture, caption or file name would show.
TEST_P(ChartRefusalTest, KeepsThePreviousPictureAndCaption) {
    writeFile(path("chart1.bmp"), testing::bitmap24());
    writeFile(path("bad.bmp"), GetParam().bytes());
    ChartViewer& viewer = open();
    load(QStringLiteral("bad.bmp"));
    expectRefused();
    EXPECT_EQ(pixels(), kFourByTwo);
    EXPECT_EQ(viewer.windowTitle(), "CHART WINDOW - chart1.bmp");
    EXPECT_EQ(viewer.fileName(), "chart1.bmp");
}

QByteArray coreHeaderFile() {
    // Width, height, planes and bits in a 12-byte header, a 3-byte colour table: a file QImage
    // itself would read.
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

// The truncated file keeps its 54 header bytes but only 6 of its 24 pixel bytes, so it fails for
// missing pixels and not for a short header.
INSTANTIATE_TEST_SUITE_P(
    Files, ChartRefusalTest,
    ::testing::Values(RefusedCase{"CoreHeader", coreHeaderFile},
                      RefusedCase{"TextFile", [] { return QByteArray("Organisation chart\r\n"); }},
                      RefusedCase{"Truncated", [] { return testing::bitmap24().left(60); }},
                      RefusedCase{"Empty", [] { return QByteArray(); }},
                      RefusedCase{"LargerThanQImageAllows",
                                  [] {
                                      // 60000 x 60000 at 8 bits, run-length coded as "end of
                                      // picture".
                                      QByteArray b =
                                          testing::bitmapBytes(8, 60000, 60000, {0xFFFFFF},
                                                               QByteArray("\x00\x01", 2), 1);
                                      // The file is only 60 bytes long, yet it describes 3.6
                                      // billion pixels of a byte each. The length of the file
                                      // gives no hint of the memory needed, so the refusal must
                                      // also cover a picture that cannot be created.
                                      return b;
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartViewerTest, MissingChosenFileIsRefusedToo) {
    writeFile(path("chart1.bmp"), testing::bitmap24());
    open();
    load(QStringLiteral("gone.bmp"));
    expectRefused();
    EXPECT_EQ(pixels(), kFourByTwo);
}

TEST_F(ChartViewerTest, CancelledOpenDialogChangesNothing) {
    writeFile(path("chart1.bmp"), testing::bitmap24());
    ChartViewer& viewer = open();
    // An empty optional plays the user cancelling the dialog.
    script().answerNextOpenFile(std::nullopt);
    viewer.findChild<QPushButton*>(QStringLiteral("id303"))->click();
    EXPECT_EQ(viewer.windowTitle(), "CHART WINDOW - chart1.bmp");
    EXPECT_TRUE(script().messages().empty());
    // Shows that the dialog really ran, once and with this title and filter; otherwise a dead
    // button would pass the test too.
    EXPECT_EQ(script().fileDialogsRun(),
              (std::vector<std::pair<QString, QString>>{{"Open Chart File", "*.bmp"}}));
}

TEST_F(ChartViewerTest, LargePictureFillsTheWindowAndScrollsBackOnResize) {
    writeFile(path("chart1.bmp"), testing::bitmapOfSize(1000, 800));
    ChartViewer& viewer = open();
    ChartPane* pane = viewer.pane();
    viewer.resize(540, 440);
    EXPECT_EQ(pane->geometry(), QRect(8, 40, 528, 396));
    // The last column and row can be scrolled into view.
    EXPECT_EQ(horizontal()->maximum(), 1000 - pane->viewport()->width());
    // Measured against the viewport, which is smaller than the pane by the border and the scroll
    // bars.
    EXPECT_EQ(vertical()->maximum(), 800 - pane->viewport()->height());
    EXPECT_EQ(horizontal()->singleStep(), 1);
    EXPECT_EQ(vertical()->singleStep(), 1);
    // Moved away from zero first, so that the return to zero after the resize can be seen.
    horizontal()->setValue(300);
    vertical()->setValue(200);
    viewer.resize(700, 500);
    EXPECT_EQ(pane->geometry(), QRect(8, 40, 688, 456));
    EXPECT_EQ(horizontal()->value(), 0);
    EXPECT_EQ(vertical()->value(), 0);
    EXPECT_EQ(viewer.findChild<QPushButton*>(QStringLiteral("id303"))->pos(), QPoint(570, 5));

    viewer.resize(1200, 1000);
    // The window now offers 1188 x 956 pixels, more than the picture and its border need, so the
    // pane stops at 1002 x 802 and has nothing to scroll.
    EXPECT_EQ(pane->geometry(), QRect(8, 40, 1002, 802));
    EXPECT_EQ(horizontal()->maximum(), 0);
    EXPECT_EQ(vertical()->maximum(), 0);
}

TEST_F(ChartViewerTest, CloseButtonClosesTheWindowFromTheEventLoop) {
    writeFile(path("chart1.bmp"), testing::bitmap24());
    ChartViewer& viewer = open();
    viewer.findChild<QPushButton*>(QStringLiteral("id302"))->click();
    // The window must outlive the click, since its own button is still handling it.
    EXPECT_TRUE(m_viewer);
    QCoreApplication::processEvents();
    // processEvents() does not carry out deferred deletions, so they are delivered explicitly
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_viewer.isNull());
}

TEST_F(ChartViewerTest, EachOpeningMakesAnotherWindow) {
    writeFile(path("chart1.bmp"), testing::bitmap24());
    open();
    std::unique_ptr<ChartViewer> second(ChartViewer::open(script(), nullptr));
    EXPECT_NE(second.get(), m_viewer.data());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(m_viewer->isVisible());
}

}  // namespace
}  // namespace quillary
