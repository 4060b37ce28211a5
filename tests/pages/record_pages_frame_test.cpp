// The record pages inside the program: opened from the book window, searched from it, and
// ended first when the program closes.
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "pages/detail_window.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;

class RecordPagesInFrame : public testing::WidgetTest {
protected:
    void open() {
        Bytes b;
        b.dataHeader(1, 1).u16(3).u16(3).u16(1);
        b.record({"Ann", "Baker", "93/09/29", "North", "Sales", "Clerk", "555-0100", "", "", ""});
        b.record({"Bob", "Cole", "94/01/02", "South", "Research", "Chemist", "555-0101", "", "",
                  "Works on cobalt"});
        b.record({"Cy", "Dunn", "95/03/04"});
        writeFile(path("DATA.dat"), b.u8(1));
        m_context.workingDirectory = dirPath();
        m_frame = std::make_unique<MainFrame>(m_context);
        m_frame->show();
    }
    void TearDown() override {
        if (m_frame && !m_frame->hasShutDown()) {
            if (auto* pages = this->pages()) pages->hide();
            m_frame->close();
        }
        m_frame.reset();
        testing::WidgetTest::TearDown();
    }
    BookWindow& window() { return *m_frame->bookWindow(); }
    DetailWindow* pages() { return qobject_cast<DetailWindow*>(m_frame->recordPages()); }
    QLineEdit* edit(int position) { return qobject_cast<QLineEdit*>(pages()->field(position)); }

    AppContext m_context;
    std::unique_ptr<MainFrame> m_frame;
};

TEST_F(RecordPagesInFrame, ClosingTheProgramCommitsAnAcceptedPage) {
    open();
    window().command(161);
    ASSERT_NE(pages(), nullptr);
    EXPECT_EQ(pages()->leftIndex(), 0);
    testing::grabAndKeep(*pages(), QStringLiteral("record_pages"));
    edit(11)->setText("Zeller");
    m_frame->close();
    QTRY_VERIFY(m_frame->hasShutDown());
    EXPECT_TRUE(readFile(path("DATA.dat")).contains("Zeller"));
}

TEST_F(RecordPagesInFrame, ARefusedPageKeepsTheProgramRunning) {
    open();
    window().command(160);
    ASSERT_NE(pages(), nullptr);
    edit(1)->clear();
    script().answerNext(MessageResult::No);
    m_frame->close();
    QTest::qWait(20);
    EXPECT_EQ(script().takeMessages().size(), 1u);
    EXPECT_FALSE(m_frame->hasShutDown());
    ASSERT_NE(pages(), nullptr);
    EXPECT_TRUE(pages()->isVisible());
    EXPECT_EQ(edit(1)->text(), "");

    // Asked again, the user lets the record go and the program ends.
    script().answerNext(MessageResult::Yes);
    m_frame->close();
    QTRY_VERIFY(m_frame->hasShutDown());
    script().takeMessages();
    const QByteArray saved = readFile(path("DATA.dat"));
    EXPECT_FALSE(saved.contains("Baker"));
    EXPECT_TRUE(saved.contains("Cole"));
}

TEST_F(RecordPagesInFrame, BookWindowSearchOpensThePagesAtTheHit) {
    open();
    window().command(110);  // elsewhere: the search still starts at the first record
    script().onNextModal([](QDialog& d) {
        d.findChild<QLineEdit*>("id100")->setText("COBALT");
        d.findChild<QRadioButton*>("id103")->setChecked(true);
        d.accept();
    });
    window().command(113);
    ASSERT_NE(pages(), nullptr);
    EXPECT_EQ(pages()->leftIndex(), 0);
    script().fireTimers();
    EXPECT_EQ(pages()->focusTarget(), pages()->field(19));
    EXPECT_EQ(m_context.search.hitPosition, 10);
    EXPECT_EQ(m_context.search.lastScope, 3);

    pages()->closePages();
    EXPECT_EQ(pages(), nullptr);
    script().onNextModal([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("id100")->text(), "COBALT");
        d.findChild<QLineEdit*>("id100")->setText("nobody");
        d.accept();
    });
    window().command(113);
    EXPECT_EQ(script().takeMessages()[0].text,
              "Text not found (End of File reached). Next search will start from the beginning of "
              "file.");
    EXPECT_EQ(pages(), nullptr);
}

}  // namespace
}  // namespace quillary
