/*
 * Drives the real chart window through its buttons, shortcuts, resizing and closing, and reads the
 * result from the chart, the captions, the accessible description and grabbed pixels. The fixture
 * opens a window with rising values and starts it on bars. Button clicks change the page, the
 * chart kind or the legend mode, and the tests check that changing one leaves the others alone.
 * The window may delete itself on closing, so the fixture holds it through a QPointer.
 */
#include "graphs/graph_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

class GraphWindowTest : public testing::WidgetTest {
protected:
    // The QPointer is null once the window has deleted itself, and deleting null does nothing. The
    // window goes before the base class cleans up.
    void TearDown() override {
        delete m_window.data();
        testing::WidgetTest::TearDown();
    }

    GraphWindow& open(int count, bool sortByValue = false) {
        m_window = new GraphWindow(nullptr, "DIVISIONS", sortByValue);
        // Items go in before the window is shown, because its opening height depends on the legend
        // and so on their number.
        for (int i = 0; i < count; ++i) m_window->addItem("I" + std::to_string(i), i + 1);
        m_window->showWindow();
        m_window->showBars();
        return *m_window;
    }

    QPushButton& button(int id) { return *m_window->button(id); }

    QPointer<GraphWindow> m_window;
};

TEST_F(GraphWindowTest, OpensAtTheCornerWithItsButtons) {
    GraphWindow& window = open(13);
    EXPECT_EQ(window.windowTitle(), "Chart Window");
    // 300 pixels would cut off the Close button under a full legend: the window opens at its
    // smallest height instead.
    EXPECT_EQ(window.outerSize(), QSize(500, 323));
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(0, 0));
    // minimumSize leaves out the window frame, so the frame's share is added to compare it with
    // the outer size.
    EXPECT_EQ(window.minimumSize() + (window.frameGeometry().size() - window.size()),
              QSize(400, 323));
    const int r = window.width();
    // Buttons are 60 wide with gaps of 5, counted from the right edge. The legend ends at 20 + 215
    // = 235, so the first row stands at 240 and Close at 240 + 24 + 5 = 269.
    EXPECT_EQ(button(GraphWindow::kNext).geometry(), QRect(r - 195, 240, 60, 24));
    EXPECT_EQ(button(GraphWindow::kPieBar).geometry(), QRect(r - 130, 240, 60, 24));
    EXPECT_EQ(button(GraphWindow::kSwitch).geometry(), QRect(r - 65, 240, 60, 24));
    EXPECT_EQ(button(GraphWindow::kClose).geometry(), QRect(r - 65, 269, 60, 24));
    EXPECT_EQ(button(GraphWindow::kNext).text(), "&Next 12");
    EXPECT_EQ(button(GraphWindow::kPieBar).text(), "&Pie");
    EXPECT_EQ(button(GraphWindow::kSwitch).text(), "&Switch");
    EXPECT_EQ(button(GraphWindow::kClose).text(), "&Close");
    EXPECT_TRUE(button(GraphWindow::kNext).isVisible());
    EXPECT_EQ(button(GraphWindow::kPieBar).objectName(), "id304");
}

TEST_F(GraphWindowTest, TwelveItemsHideNextAndPlaceTheButtonsUnderTheLegend) {
    GraphWindow& window = open(12);
    // Twelve items fill one page exactly, so there is nothing to page to. The legend is as high as
    // with thirteen, which leaves Close in the same place.
    EXPECT_FALSE(button(GraphWindow::kNext).isVisible());
    EXPECT_EQ(button(GraphWindow::kClose).geometry(), QRect(window.width() - 65, 269, 60, 24));
    window.close();
}

TEST_F(GraphWindowTest, NextPagesThroughAndBackToTheFirstPage) {
    GraphWindow& window = open(24);
    // Each entry is the state after one click; the third click wraps from the last page to the
    // first.
    const std::pair<int, const char*> pages[] = {
        {11, "&Next 12"}, {22, "&First 12"}, {0, "&Next 12"}};
    for (const auto& [first, caption] : pages) {
        QTest::mouseClick(&button(GraphWindow::kNext), Qt::LeftButton);
        EXPECT_EQ(window.chart().first(), first);
        EXPECT_EQ(button(GraphWindow::kNext).text(), caption);
    }
}

TEST_F(GraphWindowTest, PieBarKeepsThePageAndTheLegendMode) {
    GraphWindow& window = open(13);
    // Page and legend mode are moved off their defaults first, so a chart that started afresh
    // would be noticed.
    QTest::mouseClick(&button(GraphWindow::kNext), Qt::LeftButton);
    QTest::mouseClick(&button(GraphWindow::kSwitch), Qt::LeftButton);
    QTest::mouseClick(&button(GraphWindow::kPieBar), Qt::LeftButton);
    EXPECT_TRUE(window.pieShown());
    // chart() is asked again after the click: the kind has changed, so a reference taken earlier
    // could point to the old chart.
    EXPECT_NE(dynamic_cast<const PieChart*>(&window.chart()), nullptr);
    EXPECT_EQ(button(GraphWindow::kPieBar).text(), "&Bar");
    EXPECT_EQ(window.chart().first(), 11);
    EXPECT_FALSE(window.chart().showPercent());
    EXPECT_EQ(window.chart().cachedPageMaximum(), 25);
    EXPECT_EQ(window.accessibleDescription(), "I11 12.00; I12 13.00; Sub-Total: 25.00");
    QTest::mouseClick(&button(GraphWindow::kPieBar), Qt::LeftButton);
    EXPECT_FALSE(window.pieShown());
    EXPECT_EQ(button(GraphWindow::kPieBar).text(), "&Pie");
}

// Keeps the rectangles of the paint events its widget receives.
class PaintSpy : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        // Returning false passes the event on, so the window still paints itself.
        return false;
    }
    std::vector<QRect> rects;
};

TEST_F(GraphWindowTest, SwitchRepaintsOnlyTheLegend) {
    GraphWindow& window = open(3);
    // The first full paint has to be over before the spy listens, or its rectangle would begin at
    // the left edge and fail the check.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintSpy spy;
    window.installEventFilter(&spy);
    QTest::mouseClick(&button(GraphWindow::kSwitch), Qt::LeftButton);
    // Only paints delivered by the time the click returns are recorded; the check for an empty
    // list guards against a loop that tests nothing.
    window.removeEventFilter(&spy);
    EXPECT_FALSE(window.chart().showPercent());
    ASSERT_FALSE(spy.rects.empty());
    // The legend and the buttons below it; the bars end left of x = 285.
    for (const QRect& rect : spy.rects) EXPECT_GE(rect.left(), 285);
    EXPECT_EQ(window.accessibleDescription(), "I0 1.00; I1 2.00; I2 3.00; Total: 6.00");
}

TEST_F(GraphWindowTest, UnderlinedLettersPressTheButtons) {
    GraphWindow& window = open(13);
    window.activateWindow();
    // Shortcuts work only in the active window, and the keys are sent to whichever widget has the
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), &button(GraphWindow::kClose));
    // A shortcut presses its button visibly, which takes a moment.
    const auto press = [&](Qt::Key key, auto done) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor(done, 2000)) << key;
    };
    // The order matters, as the letters follow the captions: P turns &Pie into &Bar, and N leads
    // to the last page, where the caption becomes &First. Only then do F and B exist.
    press(Qt::Key_P, [&] { return window.pieShown(); });
    press(Qt::Key_N, [&] { return window.chart().first() == 11; });
    press(Qt::Key_F, [&] { return window.chart().first() == 0; });
    press(Qt::Key_B, [&] { return !window.pieShown(); });
}

TEST_F(GraphWindowTest, ResizeFollowsTheOuterSize) {
    GraphWindow& window = open(1);
    // With one item the buttons fit, so the window keeps 300 instead of growing to 323.
    EXPECT_EQ(window.outerSize(), QSize(500, 300));
    const QSize frame = window.frameGeometry().size() - window.size();
    // resize takes the size without the frame, whereas the chart is measured by the outer size.
    window.resize(QSize(800, 400) - frame);
    // The platform may deliver the new size later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.chart().width() == 800; }, 2000));
    EXPECT_EQ(window.chart().width(), 800);
    EXPECT_EQ(window.chart().height(), 400);
    EXPECT_EQ(window.chart().p(), 524);
    // The legend is now 50 high and ends at 70, so the rows of buttons start at 75 and 104.
    EXPECT_EQ(button(GraphWindow::kClose).pos(), QPoint(window.width() - 65, 104));
}

TEST_F(GraphWindowTest, CloseButtonClosesAndTellsTheOwner) {
    GraphWindow& window = open(3);
    QSignalSpy destroyed(&window, &GraphWindow::graphDestroyed);
    QTest::mouseClick(&button(GraphWindow::kClose), Qt::LeftButton);
    EXPECT_TRUE(m_window);  // the close request is posted
    QApplication::processEvents();
    // processEvents handles the posted close but not deferred deletions, so these are sent
    // explicitly. From here on the window reference is dangling and only m_window and the spy may
    // be used.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_window);
    EXPECT_EQ(destroyed.count(), 1);
}

TEST_F(GraphWindowTest, PaintsTheBarAndTheLegendSquare) {
    GraphWindow& window = open(2);
    // Two bars of 232 / 2 - 8 = 108 pixels: I0 spans x 50 to 158 and rises to y = 150, so y = 200
    // is inside it and y = 100 shows the background. I1 starts at x = 166.
    const QImage bars = testing::grabAndKeep(window, "graph_window_bars");
    // I1 (value 2) fills the plot height; I0 stands half as high.
    EXPECT_EQ(bars.pixelColor(60, 200), QColor(255, 0, 0));
    EXPECT_EQ(bars.pixelColor(60, 100), QColor(192, 192, 192));
    EXPECT_EQ(bars.pixelColor(200, 100), QColor(0, 0, 255));
    EXPECT_EQ(bars.pixelColor(300, 35), QColor(255, 0, 0));
    EXPECT_EQ(bars.pixelColor(300, 50), QColor(0, 0, 255));
    EXPECT_EQ(bars.pixelColor(285, 21), QColor(0, 0, 0));        // left edge of the legend frame
    EXPECT_EQ(bars.pixelColor(485, 30), QColor(255, 255, 255));  // its right edge

    QTest::mouseClick(&button(GraphWindow::kPieBar), Qt::LeftButton);
    const QImage pie = testing::grabAndKeep(window, "graph_window_pie");
    // I0's third of the disc runs clockwise from 3 o'clock past 6 o'clock, I1 takes the rest.
    EXPECT_EQ(pie.pixelColor(124, 200), QColor(255, 0, 0));
    EXPECT_EQ(pie.pixelColor(124, 90), QColor(0, 0, 255));
    EXPECT_EQ(pie.pixelColor(300, 35), QColor(255, 0, 0));
}

}  // namespace
}  // namespace quillary
