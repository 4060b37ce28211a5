// The summary as the book window opens it: the Summary button, the book window disabled while
// it is open, and the filter's hidden records left out.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "graphs/graph_window.h"
#include "reports/summary_dialog.h"
#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::writeFile;

// Builds a data file of n records in which every third one, starting with the first, is in North
// and the others in South. Six records give North 2 and South 4, the 33.3 and 66.7 percent
// expected below.
QByteArray bookOf(int n) {
    Bytes b;
    b.dataHeader().u16(n).u16(n).u16(1);
    for (int i = 0; i < n; ++i) {
        const std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
        b.record({"P" + nn, "Lee", "95/01/01", i % 3 ? "South" : "North", "Sales", "Clerk"});
    }
    return b.u8(1);
}

class SummaryBookWindowTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        testing::WidgetTest::SetUp();
        // The file has to be in the working directory before the frame is built, because the tests
        // expect its records in the book window from the start.
        writeFile(path("DATA.dat"), bookOf(6));
        m_context.workingDirectory = dirPath();
        m_frame = std::make_unique<MainFrame>(m_context);
        m_frame->show();
    }
    void TearDown() override {
        // A test may already have destroyed the frame, hence the check.
        if (m_frame) m_frame->close();
        m_frame.reset();
        // Objects given to deleteLater() wait for an event loop, which does not run here. Sending
        // the events by hand frees them before the base class cleans up.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testing::WidgetTest::TearDown();
    }
    BookWindow& window() { return *m_frame->bookWindow(); }
    // Searches anew on each call and gives null when no summary is open. It goes through the
    // frame, so it must not be called once m_frame is reset.
    SummaryDialog* summary() { return window().findChild<SummaryDialog*>("SUMMARY_DLG"); }

    AppContext m_context{script()};
    std::unique_ptr<MainFrame> m_frame;
};

TEST_F(SummaryBookWindowTest, SummaryButtonOpensTheSummaryUntilOk) {
    m_frame->findChild<QPushButton*>("id264")->click();
    SummaryDialog* dialog = summary();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window().isEnabled());
    EXPECT_EQ(dialog->control<QPlainTextEdit>(280)->toPlainText(), "North\nSouth\n");
    EXPECT_EQ(dialog->control<QPlainTextEdit>(283)->toPlainText(), "33.3\n66.7\n");
    dialog->control<QPushButton>(290)->click();
    GraphWindow* graph = dialog->graphWindow();
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->isEnabled());

    dialog->control<QPushButton>(1)->click();
    // The summary and its graph are deleted by posted events, so the searches below would still
    // find them without this line.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(summary(), nullptr);
    EXPECT_EQ(window().findChild<GraphWindow*>(), nullptr);
    EXPECT_TRUE(window().isEnabled());
}

TEST_F(SummaryBookWindowTest, ClosingTheProgramWithTheSummaryAndItsGraphOpen) {
    window().command(BookWindow::kSummary);
    ASSERT_NE(summary(), nullptr);
    summary()->control<QPushButton>(290)->click();
    // A QPointer turns null when its object is destroyed, so it can be tested after the frame and
    // everything in it are gone.
    QPointer<GraphWindow> graph = summary()->graphWindow();
    ASSERT_TRUE(graph);
    m_frame->close();
    m_frame.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(graph);
}

TEST_F(SummaryBookWindowTest, HiddenRecordsAreNotCounted) {
    testing::hideFailing(window().document(), [](const PersonRecord& r) {
        return r.text(FieldId::Division) == "South";
    });
    window().command(BookWindow::kSummary);
    ASSERT_NE(summary(), nullptr);
    EXPECT_EQ(summary()->control<QPlainTextEdit>(280)->toPlainText(), "South\n");
    EXPECT_EQ(summary()->control<QLabel>(282)->text(), "4");
    summary()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window().isEnabled());
}

}  // namespace
}  // namespace quillary
