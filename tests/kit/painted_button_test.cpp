/*
 * Grabs the kit's painted widgets into images, compares single pixels with expected colours, and
 * sends mouse and key events to see when a click is reported. The table-of-contents tests share a
 * fixture that gives each test a new button with fixed size, colours and columns in a host that is
 * already shown. The expected pixel positions follow from that size, so a change of geometry in
 * the fixture moves them. The bitmap button and spine tests build their own host on the stack,
 * which deletes its child widgets at the end.
 */
#include <QSignalSpy>
#include <QTest>

#include "kit/bitmap_button.h"
#include "kit/spine.h"
#include "kit/toc_button.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::grabAndKeep;

// The face colour given to the button in SetUp, and the background from which firstColumnOf tells
// ink.
const QColor kTeal(0, 128, 128);
const QColor kGrey(128, 128, 128);

// A table-of-contents button of the book window's size in a plain host.
class TocButtonTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        testing::WidgetTest::SetUp();
        m_host.resize(300, 60);
        // The host is the parent and deletes the button, so the raw pointer needs no cleanup.
        m_button = new TocButton(&m_host);
        m_button->setGeometry(10, 10, 250, 20);
        m_button->setColours(Qt::black, kTeal);
        // Only "Ann" has a colour of its own. An empty colour means the text colour, here black,
        // so red pixels can come from the first column alone.
        m_button->setColumns({{"Ann", 45, true, QColor(255, 0, 0)},
                              {"Lee", 60, true, {}},
                              {"Sales", 95, true, {}},
                              {"555-0100-and-a-long-tail", 55, true, {}}});
        m_host.show();
    }
    void TearDown() override {
        m_host.close();
        testing::WidgetTest::TearDown();
    }
    // The first x in [from, to) where a pixel inside the edges is inked with that colour over
    // the teal face (the text is smoothed: its edges are blends).
    int firstColumnOf(const QImage& image, const QColor& colour, int from, int to) {
        // Going column by column makes the first hit the leftmost one. The two outer rows at top
        // and bottom are skipped because they hold the frame and the raised edge.
        for (int x = from; x < to; ++x) {
            for (int y = 2; y < image.height() - 2; ++y) {
                if (testing::isInked(image.pixelColor(x, y), colour, kTeal)) return x;
            }
        }
        // -1 lies below every real x, so a caller that expects ink fails its lower bound.
        return -1;
    }

    QWidget m_host;
    TocButton* m_button = nullptr;
};

TEST_F(TocButtonTest, PaintsFrameRaisedEdgeAndColumnsAtTheirPlaces) {
    const QImage image = grabAndKeep(*m_button, "toc_button");
    const int w = image.width(), h = image.height();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(w - 1, h - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, h / 2), QColor(Qt::white));  // raised: light left edge
    EXPECT_EQ(image.pixelColor(w / 2, 1), QColor(Qt::white));  // and top edge
    EXPECT_EQ(image.pixelColor(w - 2, h / 2), kGrey);          // dark right edge
    EXPECT_EQ(image.pixelColor(w / 2, h - 2), kGrey);          // and bottom edge
    // x = 3 is past the frame at 0 and the light edge at 1, but left of the text, so the bare face
    // shows.
    EXPECT_EQ(image.pixelColor(3, h / 2), kTeal);
    EXPECT_TRUE(m_button->usedSmallFont()) << "a 20-pixel button takes the shared small font";

    // First column in its own colour from x = 6; the others in the text colour from 52 on.
    const int red = firstColumnOf(image, QColor(255, 0, 0), 0, w);
    EXPECT_GE(red, 6);
    EXPECT_LE(red, 8);
    EXPECT_EQ(firstColumnOf(image, QColor(255, 0, 0), 47, w), -1) << "first column clipped at 46";
    // Stopping before w - 3 keeps the black frame at w - 1 from being taken for text.
    const int second = firstColumnOf(image, QColor(Qt::black), 48, w - 3);
    EXPECT_GE(second, 52);
    EXPECT_LE(second, 54);
    // The long last column stops 3 pixels inside the inner edge.
    for (int y = 2; y < h - 2; ++y) {
        // In the 250-pixel button these are x = 246 and 247, the last two before the dark edge at
        // 248.
        for (int x = w - 4; x < w - 2; ++x)
            EXPECT_EQ(image.pixelColor(x, y), kTeal) << x << "," << y;
    }
}

TEST_F(TocButtonTest, PressedShowsTheEdgeReversedAndReleaseOutsideGivesNoCommand) {
    QSignalSpy clicks(m_button, &QPushButton::clicked);
    // A press without a release keeps the button down while the image is taken.
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(m_button->isPressed());
    const QImage pressed = grabAndKeep(*m_button, "toc_button_pressed");
    EXPECT_EQ(pressed.pixelColor(1, pressed.height() / 2), kGrey);
    EXPECT_EQ(pressed.pixelColor(pressed.width() - 2, pressed.height() / 2), QColor(Qt::white));

    // x = 300 is outside the 250-pixel button and cancels the press for good. A plain QPushButton
    // would go down again when the pointer comes back.
    QTest::mouseMove(m_button, QPoint(300, 10));
    EXPECT_FALSE(m_button->isPressed());
    QTest::mouseMove(m_button, QPoint(20, 10));
    EXPECT_FALSE(m_button->isPressed()) << "coming back does not press again";
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicks.count(), 0);

    // A complete click afterwards must still count, so the cancelled press may leave nothing
    // behind.
    QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(m_button->isPressed());
}

TEST_F(TocButtonTest, DoubleClickGivesOneCommandAndSpaceGivesOne) {
    QSignalSpy clicks(m_button, &QPushButton::clicked);
    QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(20, 10));
    // Click, double-click and release follow each other as in a real double-click. The second half
    // must add no command, so the count stays at 1.
    QTest::mouseDClick(m_button, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicks.count(), 1);
    m_button->setFocus();
    QTest::keyClick(m_button, Qt::Key_Space);
    // The spy keeps counting from the mouse part, so 2 means one command from the space bar.
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(TocButtonTest, FocusShowsADottedRectangleAndNewColumnsClearThePress) {
    // A widget gets the keyboard focus only in the active window, so activation has to be awaited
    // first.
    m_host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_host));
    m_button->setFocus();
    ASSERT_TRUE(m_button->hasFocus());
    const QImage image = grabAndKeep(*m_button, "toc_button_focus");
    // Every second pixel black, 3 pixels below the top edge.
    const int y = 3;
    // The 40 pixels must split into 20 and 20, which leaves no room for a third colour. Counting
    // also works whichever colour the dots begin with.
    int black = 0, teal = 0;
    for (int x = 100; x < 140; ++x) {
        const QColor c = image.pixelColor(x, y);
        black += c == QColor(Qt::black);
        teal += c == kTeal;
    }
    EXPECT_EQ(black, 20);
    EXPECT_EQ(teal, 20);

    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(20, 10));
    // The columns change while the mouse button is still down. The release that follows then
    // reaches a button that is no longer pressed.
    m_button->setColumns({});
    EXPECT_FALSE(m_button->isPressed());
    EXPECT_EQ(m_button->caption(), "");
    EXPECT_EQ(m_button->accessibleName(), "Empty entry");
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(20, 10));
}

TEST_F(TocButtonTest, TallButtonKeepsTheWindowFontAndHasNoOuterFrameDrawnTwice) {
    // Twice the height of the fixture's button. Row 20 is the middle, where the frame is one pixel
    // wide and the light edge follows directly.
    m_button->setGeometry(10, 10, 250, 40);
    const QImage image = grabAndKeep(*m_button, "toc_button_tall");
    EXPECT_FALSE(m_button->usedSmallFont());
    EXPECT_EQ(image.pixelColor(0, 20), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 20), QColor(Qt::white));
}

TEST_F(TocButtonTest, TextsAreCutAtFiftyCharacters) {
    m_button->setColumns({{std::string(60, 'x'), 45, true, {}}});
    // The text is read back from the button, so the cut from 60 to 50 is made when it is stored
    // and not just in painting.
    EXPECT_EQ(m_button->columns()[0].text.size(), 50u);
}

TEST(BitmapButton, FacesNormalPressedFocusAndDisabled) {
    QWidget host;
    host.resize(200, 60);
    auto* button = new BitmapButton(QStringLiteral("E&xit"), &host);
    button->setGeometry(10, 10, 60, 28);
    auto* chart = new BitmapButton(QString(), &host);
    chart->setGeometry(80, 10, 24, 24);
    host.show();
    const QImage normal = grabAndKeep(*button, "bitmap_button");
    // The same order as on the other button: frame at x = 0, light edge at x = 1, with row 14
    // halfway down the 28 pixels.
    EXPECT_EQ(normal.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(normal.pixelColor(1, 14), QColor(Qt::white));
    button->setDown(true);
    const QImage pressed = grabAndKeep(*button, "bitmap_button_pressed");
    EXPECT_EQ(pressed.pixelColor(1, 14), kGrey);
    button->setDown(false);
    button->setEnabled(false);
    // No pixel of the disabled face or of the button without text is compared; these calls only
    // run the painting.
    grabAndKeep(*button, "bitmap_button_disabled");
    grabAndKeep(*chart, "bitmap_button_chart");
    // The ampersand before "x" in the caption gives Alt+X.
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    host.close();
}

TEST(Spine, StretchesItsPictureOverTheGap) {
    QWidget host;
    host.resize(100, 300);
    auto* spine = new Spine(&host);
    spine->setGeometry(10, 10, 20, 200);
    // The widget was 20 by 200; the image must have the drawing rectangle's 34 by 260 instead.
    spine->setDrawingRect(QRect(10, 8, 34, 260));
    host.show();
    const QImage image = grabAndKeep(*spine, "spine");
    EXPECT_EQ(image.size(), QSize(34, 260));
    const QColor middle = image.pixelColor(17, 100);
    // x = 17 is the middle of 34. A margin of 30 between red and blue is asked for, not an exact
    // colour, as stretching can blend the picture's pixels.
    EXPECT_GT(middle.red(), middle.blue() + 30);
    host.close();
}

}  // namespace
}  // namespace quillary
