/*
 * Draws the hand-painted controls on a screen of twice the density and checks chosen pixels of the
 * grabs. Most tests add controls to the shared host, set their geometry, call show() and then
 * grab; the help box is a window of its own. fillsWindowPixel takes window coordinates and proves
 * that an edge covers a whole window pixel, while screenPixel takes doubled coordinates and can
 * find detail finer than that.
 */
#include <QApplication>
#include <QTest>

#include "dense_screen.h"
#include "kit/bitmap_button.h"
#include "kit/help_box.h"
#include "kit/shaded_panel.h"
#include "kit/spine.h"
#include "kit/toc_button.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::fillsWindowPixel;
using testing::grabAndKeep;
using testing::screenPixel;

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);
const QColor kTeal(0, 128, 128);

class DenseScreenControls : public testing::WidgetTest {
protected:
    void SetUp() override {
        testing::WidgetTest::SetUp();
        m_host.resize(300, 300);
    }
    // Undoes SetUp() in reverse: the host window is closed while the base fixture is still in
    // place.
    void TearDown() override {
        m_host.close();
        testing::WidgetTest::TearDown();
    }
    // Call this after the controls are added: Qt shows existing children with their parent, but a
    // child added to a visible parent stays hidden until it is shown itself. The host is made
    // active because a widget has the keyboard focus only in the active window.
    void show() {
        m_host.show();
        QApplication::setActiveWindow(&m_host);
    }

    // Parent and owner of the controls made with new, so the tests don't delete them.
    QWidget m_host;
};

// The precondition of the other tests here: at a ratio of 1 their doubled sizes and coordinates
// would not fit the grabs.
TEST_F(DenseScreenControls, RunsAtTwiceTheDensity) {
    show();
    EXPECT_EQ(m_host.devicePixelRatioF(), 2.0);
}

TEST_F(DenseScreenControls, TocButtonKeepsItsSizeWithLinesTwoScreenPixelsWide) {
    auto* button = new TocButton(&m_host);
    button->setGeometry(10, 10, 250, 20);
    button->setColours(Qt::black, kTeal);
    button->setColumns({{"Ann", 45, true, QColor(255, 0, 0)}, {"Sales", 95, true, {}}});
    show();
    const QImage image = grabAndKeep(*button, "dense_toc_button");
    ASSERT_EQ(image.size(), QSize(500, 40));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(250, 20));
    // The frame, the raised edge and the face beside them, each on its own window pixels.
    struct Case {
        QPoint at;
        QColor colour;
    };
    // Pairs mirror each other on a 250 by 20 button: columns 0, 1 and 2 answer to 249, 248 and
    // 247, rows 0, 1 and 2 to 19, 18 and 17. The last two cases are the corners where light and
    // dark edges meet, and there the grey one wins.
    for (const Case& c : {Case{{0, 10}, kBlack}, Case{{1, 10}, kWhite}, Case{{2, 10}, kTeal},
                          Case{{100, 0}, kBlack}, Case{{100, 1}, kWhite}, Case{{100, 2}, kTeal},
                          Case{{249, 10}, kBlack}, Case{{248, 10}, kGrey}, Case{{247, 10}, kTeal},
                          Case{{100, 19}, kBlack}, Case{{100, 18}, kGrey}, Case{{100, 17}, kTeal},
                          Case{{1, 18}, kGrey}, Case{{248, 1}, kGrey}}) {
        EXPECT_TRUE(fillsWindowPixel(image, c.at, c.colour));
    }
    // The caption is drawn at the full density: a glyph's edge falls between the two screen
    // pixels of a window pixel somewhere, as a doubled small drawing never does.
    bool finerThanWindowPixels = false;
    // Screen rows 4 to 35 are window rows 2 to 17, inside the raised edges. x stays even so that x
    // and x + 1 belong to the same window pixel; with an odd x the comparison would span two
    // window pixels and prove nothing.
    for (int y = 4; y < 36 && !finerThanWindowPixels; ++y) {
        for (int x = 8; x < 60; x += 2) {
            if (screenPixel(image, x, y) != screenPixel(image, x + 1, y)) {
                finerThanWindowPixels = true;
                break;
            }
        }
    }
    EXPECT_TRUE(finerThanWindowPixels);
}

TEST_F(DenseScreenControls, FocusDotsAreWholeWindowPixels) {
    auto* toc = new TocButton(&m_host);
    toc->setGeometry(10, 10, 250, 20);
    toc->setColours(Qt::black, kTeal);
    auto* bitmap = new BitmapButton("&Search", &m_host);
    bitmap->setGeometry(10, 50, 75, 23);
    show();
    toc->setFocus();
    // Grabbed before the focus moves on, since a window has one focused widget at a time and the
    // dots go with it.
    const QImage tocImage = grabAndKeep(*toc, "dense_toc_button_focus");
    // The dotted rectangle from (4, 3): black, gap, black along the top and down the side.
    EXPECT_TRUE(fillsWindowPixel(tocImage, {4, 3}, kBlack));
    // The dots follow the sum of the coordinates: 4 + 3 = 7 is odd and black, 5 + 3 = 8 is even
    // and shows the face. The bitmap button's dots below fit the same rule.
    EXPECT_TRUE(fillsWindowPixel(tocImage, {5, 3}, kTeal));
    EXPECT_TRUE(fillsWindowPixel(tocImage, {6, 3}, kBlack));
    EXPECT_TRUE(fillsWindowPixel(tocImage, {4, 4}, kTeal));
    EXPECT_TRUE(fillsWindowPixel(tocImage, {4, 5}, kBlack));

    bitmap->setFocus();
    const QImage bitmapImage = grabAndKeep(*bitmap, "dense_bitmap_button_focus");
    ASSERT_EQ(bitmapImage.size(), QSize(150, 46));
    EXPECT_TRUE(fillsWindowPixel(bitmapImage, {0, 11}, kBlack));
    EXPECT_TRUE(fillsWindowPixel(bitmapImage, {1, 11}, kWhite));
    EXPECT_TRUE(fillsWindowPixel(bitmapImage, {72, 11}, kGrey));
    EXPECT_TRUE(fillsWindowPixel(bitmapImage, {74, 11}, kBlack));
    // Its focus rectangle from (3, 3), dotted from the pixel after the corner.
    EXPECT_TRUE(fillsWindowPixel(bitmapImage, {4, 3}, kBlack));
    EXPECT_TRUE(fillsWindowPixel(bitmapImage, {6, 3}, kBlack));
    EXPECT_TRUE(fillsWindowPixel(bitmapImage, {3, 4}, kBlack));
    // The right side of the dotted rectangle: 75 columns end at 74, and three pixels further in is
    // 71.
    EXPECT_TRUE(fillsWindowPixel(bitmapImage, {71, 4}, kBlack));
}

TEST_F(DenseScreenControls, CalendarPictureAndShadedPanelEdgesAreWholeWindowPixels) {
    auto* calendar = new BitmapButton("&Date", &m_host);
    calendar->setPicture(BitmapButton::Picture::Calendar);
    calendar->setGeometry(10, 10, 40, 30);
    auto* panel = new ShadedPanel(QString(), &m_host);
    panel->setGeometry(10, 100, 120, 40);
    panel->setFillColour(kTeal);
    show();
    const QImage picture = grabAndKeep(*calendar, "dense_bitmap_button_calendar");
    // The leaf's frame: its left side is one window pixel of black beside white paper.
    bool frameFound = false;
    // The frame's column isn't fixed here, so the row is searched for a black window pixel with a
    // white one to its right. A mismatch on the way is no test failure, because the results are
    // used as plain conditions and not given to EXPECT_TRUE.
    for (int x = 3; x < 20 && !frameFound; ++x) {
        if (fillsWindowPixel(picture, {x, 20}, kBlack) &&
            fillsWindowPixel(picture, {x + 1, 20}, kWhite)) {
            frameFound = true;
        }
    }
    EXPECT_TRUE(frameFound);

    const QImage edges = grabAndKeep(*panel, "dense_shaded_panel");
    EXPECT_TRUE(fillsWindowPixel(edges, {60, 0}, kGrey));
    EXPECT_TRUE(fillsWindowPixel(edges, {0, 20}, kGrey));
    EXPECT_TRUE(fillsWindowPixel(edges, {60, 1}, kTeal));
    // The white edges lie one pixel inside the 120 by 40 panel, at row 38 and column 118, whereas
    // the grey ones above lie on row 0 and column 0.
    EXPECT_TRUE(fillsWindowPixel(edges, {60, 38}, kWhite));
    EXPECT_TRUE(fillsWindowPixel(edges, {60, 37}, kTeal));
    EXPECT_TRUE(fillsWindowPixel(edges, {118, 20}, kWhite));
    EXPECT_TRUE(fillsWindowPixel(edges, {117, 20}, kTeal));
}

TEST_F(DenseScreenControls, SpineShowsItsPictureAtFullDetail) {
    auto* spine = new Spine(&m_host);
    spine->setGeometry(0, 0, 32, 280);
    spine->setDrawingRect(QRect(0, 0, 32, 280));
    show();
    const QImage image = grabAndKeep(*spine, "dense_spine");
    ASSERT_EQ(image.size(), QSize(64, 560));
    // A stitch: the two screen columns of window column 4, leather either side.
    const QColor thread(232, 214, 170);
    // Window column 4 is screen columns 8 and 9, so 7 and 10 are the first columns of leather
    // beside the thread.
    EXPECT_EQ(screenPixel(image, 8, 80), thread);
    EXPECT_EQ(screenPixel(image, 9, 81), thread);
    EXPECT_EQ(screenPixel(image, 7, 80), QColor(75, 25, 18));
    EXPECT_EQ(screenPixel(image, 10, 80), QColor(82, 28, 20));
    // A gold band three window pixels high, its shading finer than window pixels.
    EXPECT_EQ(screenPixel(image, 32, 52), QColor(213, 175, 81));
    // Rows 52 to 57 are six screen rows, or three window rows; 51 and 58 must already have another
    // colour.
    EXPECT_EQ(screenPixel(image, 32, 57), QColor(213, 175, 81));
    EXPECT_NE(screenPixel(image, 32, 51), QColor(213, 175, 81));
    EXPECT_NE(screenPixel(image, 32, 58), QColor(213, 175, 81));
    // Columns 0 and 1 share window column 0, so a difference between them shows detail that a
    // doubled picture could not have.
    EXPECT_NE(screenPixel(image, 0, 52), screenPixel(image, 1, 52));
}

TEST_F(DenseScreenControls, SpineDiamondIsDrawnAtTheScreensPixels) {
    auto* spine = new Spine(&m_host);
    spine->setGeometry(0, 0, 32, 400);
    spine->setDrawingRect(QRect(0, 0, 32, 400));
    // SetUp() made the host 300 high, too short for a spine of 400.
    m_host.resize(40, 420);
    show();
    const QImage image = grabAndKeep(*spine, "dense_spine_diamond");
    const QColor gold(214, 176, 82);
    // The widest row holds 20 screen pixels of gold; the tip is finer than a doubled drawing,
    // which would put gold at (30, 382).
    int widest = 0;
    // Screen row 400 is the middle of the spine's 800 screen rows, and 64 columns are its full
    // width.
    for (int x = 0; x < 64; ++x) widest += screenPixel(image, x, 400) == gold;
    EXPECT_EQ(widest, 20);
    EXPECT_EQ(screenPixel(image, 30, 382), QColor(115, 41, 31));
    EXPECT_EQ(screenPixel(image, 31, 400), gold);
}

TEST_F(DenseScreenControls, HelpBoxKeepsItsPanelEdgesAndShadowsInWindowPixels) {
    HelpBox box(QStringLiteral("LIST_HLP"));
    box.move(100, 80);
    box.show();
    // The box is a separate top-level window, so the test waits until the window system has
    // exposed it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QImage image = grabAndKeep(box, QStringLiteral("dense_LIST_HLP"));
    ASSERT_EQ(image.size(), box.size() * 2);
    const QColor cyan(0, 255, 255);
    const QRect panel = box.findChild<ShadedPanel*>()->geometry();
    const QPoint middle = panel.center();
    EXPECT_TRUE(fillsWindowPixel(image, {middle.x(), panel.top()}, kGrey));
    EXPECT_TRUE(fillsWindowPixel(image, {middle.x(), panel.top() + 1}, cyan));
    EXPECT_TRUE(fillsWindowPixel(image, {panel.left(), middle.y()}, kGrey));
    // The light edges lie one window pixel inside the panel's bottom and right.
    EXPECT_TRUE(fillsWindowPixel(image, {middle.x(), panel.bottom() - 1}, kWhite));
    EXPECT_TRUE(fillsWindowPixel(image, {middle.x(), panel.bottom() - 2}, cyan));
    EXPECT_TRUE(fillsWindowPixel(image, {panel.right() - 1, middle.y()}, kWhite));
    EXPECT_TRUE(fillsWindowPixel(image, {panel.right() - 2, middle.y()}, cyan));
    // The shadows stay ten window pixels deep.
    EXPECT_EQ(box.bottomShadow()->height(), 10);
    EXPECT_EQ(box.rightShadow()->width(), 10);
    const QImage shadow = grabAndKeep(*box.bottomShadow(), QStringLiteral("dense_LIST_HLP_shadow"));
    EXPECT_EQ(shadow.height(), 20);
    // The image's width counts screen pixels but fillsWindowPixel wants window pixels: half the
    // width converts it and half again gives the middle. Row 9 is the last of the shadow's ten.
    EXPECT_TRUE(fillsWindowPixel(shadow, {shadow.width() / 4, 9}, kGrey));
    box.reject();
}

}  // namespace
}  // namespace quillary
