#include "kit/first_paint.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quillary {
namespace {

class RecordingWindow : public QWidget {
public:
    explicit RecordingWindow(std::vector<std::string>& log) : m_log(log) { resize(120, 80); }

protected:
    void paintEvent(QPaintEvent*) override { m_log.push_back("paint"); }

private:
    std::vector<std::string>& m_log;
};

TEST(FirstPaint, TheWorkRunsOnceRightAfterTheFirstPaint) {
    std::vector<std::string> log;
    RecordingWindow window(log);
    window.show();
    runAfterFirstPaint(window, [&log] { log.push_back("work"); });
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(QTest::qWaitFor([&log] { return log.size() >= 2; }, 5000));
    EXPECT_EQ(log, (std::vector<std::string>{"paint", "work"}));
    window.update();
    QTest::qWait(50);
    window.hide();
    window.show();
    QTest::qWait(50);
    EXPECT_EQ(std::count(log.begin(), log.end(), "work"), 1);
}

// A window not exposed (hidden again, or started minimised) gets the work all the same, a little
// later; one that goes first gets none.
TEST(FirstPaint, AWindowNotExposedGetsTheWorkLaterAndOneThatGoesGetsNone) {
    std::vector<std::string> log;
    RecordingWindow hidden(log);
    hidden.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden));
    hidden.hide();
    QCoreApplication::processEvents();
    log.clear();
    bool ranForGone = false;
    auto gone = std::make_unique<QWidget>();
    gone->show();
    runAfterFirstPaint(hidden, [&log] { log.push_back("work"); });
    runAfterFirstPaint(*gone, [&ranForGone] { ranForGone = true; });
    gone.reset();
    QTest::qWait(100);
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(QTest::qWaitFor([&log] { return !log.empty(); }, 5000));
    EXPECT_EQ(log, (std::vector<std::string>{"work"}));
    QTest::qWait(50);
    EXPECT_FALSE(ranForGone);
}

}  // namespace
}  // namespace quillary
