// The record pages inside the program: opened from the book window, searched from it, and
// ended first when the program closes.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "kit/qt_services.h"
#include "kit/toc_button.h"
#include "pages/detail_window.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;

// The services the frame is made with, passing everything on to the ones in use: the script,
// or for a while real ones.
class SwitchedServices : public Services {
public:
    explicit SwitchedServices(Services& to) : m_to(&to) {}
    void use(Services& to) { m_to = &to; }

    MessageResult messageBox(QWidget* owner, const QString& text, const QString& caption,
                             MessageIcon icon, MessageButtons buttons, const QString& yesText,
                             const QString& noText) override {
        return m_to->messageBox(owner, text, caption, icon, buttons, yesText, noText);
    }
    std::optional<QString> openFile(QWidget* owner, const QString& caption,
                                    const QString& pattern) override {
        return m_to->openFile(owner, caption, pattern);
    }
    std::optional<SaveChoice> saveFile(QWidget* owner, const QString& caption,
                                       const QString& pattern) override {
        return m_to->saveFile(owner, caption, pattern);
    }
    bool runModal(QDialog& dialog) override { return m_to->runModal(dialog); }
    void beep() override { m_to->beep(); }
    QDate today() override { return m_to->today(); }
    void singleShot(QObject* context, int ms, std::function<void()> action) override {
        m_to->singleShot(context, ms, std::move(action));
    }

private:
    Services* m_to;
};

class RecordPagesInFrame : public testing::WidgetTest {
protected:
    // Writes the data file and sets the working directory before the frame is built, so that the
    // frame finds the book. The first spread then holds Ann Baker and Bob Cole, and Cy Dunn
    // follows with only three texts.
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
    // A test may end with the program still running, so the frame is closed and destroyed here.
    // The base class comes last, so what it set up is still there while the frame goes.
    void TearDown() override {
        if (m_frame && !m_frame->hasShutDown()) {
            if (auto* pages = this->pages()) pages->hide();
            m_frame->close();
        }
        m_frame.reset();
        testing::WidgetTest::TearDown();
    }
    BookWindow& window() { return *m_frame->bookWindow(); }
    // Null while no record pages are open. The tests rely on this to tell whether the pages were
    // opened or have gone.
    DetailWindow* pages() { return qobject_cast<DetailWindow*>(m_frame->recordPages()); }
    // Needs open pages. The result is null for a position whose field is not a line edit, such as
    // the description.
    QLineEdit* edit(int position) { return qobject_cast<QLineEdit*>(pages()->field(position)); }

    SwitchedServices m_services{script()};
    AppContext m_context{m_services};
    std::unique_ptr<MainFrame> m_frame;
};

// Closing commits the pages and then writes the file, with no Save pressed: Bob's new last name
// must be found on disk.
TEST_F(RecordPagesInFrame, ClosingTheProgramCommitsAnAcceptedPage) {
    open();
    window().command(161);
    ASSERT_NE(pages(), nullptr);
    EXPECT_EQ(pages()->leftIndex(), 0);
    testing::grabAndKeep(*pages(), QStringLiteral("record_pages"));
    edit(11)->setText("Zeller");
    m_frame->close();
    // The shutdown may finish only after further events, so the check is repeated until it holds
    // or times out.
    QTRY_VERIFY(m_frame->hasShutDown());
    EXPECT_TRUE(readFile(path("DATA.dat")).contains("Zeller"));
}

TEST_F(RecordPagesInFrame, ARefusedPageKeepsTheProgramRunning) {
    open();
    window().command(160);
    ASSERT_NE(pages(), nullptr);
    // Ann Baker loses her last name, so the commit on closing has to ask, and the No queued below
    // must stop the whole shutdown.
    edit(1)->clear();
    script().answerNext(MessageResult::No);
    m_frame->close();
    // Lets pending events run before the checks. Without the wait, a shutdown that was merely
    // delayed would look like one that was refused.
    QTest::qWait(20);
    EXPECT_EQ(script().takeMessages().size(), 1u);
    EXPECT_FALSE(m_frame->hasShutDown());
    ASSERT_NE(pages(), nullptr);
    EXPECT_TRUE(pages()->isVisible());
    EXPECT_EQ(edit(1)->text(), "");

    // Asked again, the user lets the record go and the program ends.
    script().answerNext(MessageResult::Yes);
    // Yes drops only the incomplete record: Baker is missing from the file, while Cole on the
    // other page is kept.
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
    // The pages open first, and the hit is shown only when the timer fires. The focus check
    // therefore has to come after this call.
    script().fireTimers();
    // The hit is in the description of Bob, record 1, which is field 9 on the right page: 10 + 9 =
    // 19.
    EXPECT_EQ(pages()->focusTarget(), pages()->field(19));
    // The position is one past the start of the hit: "cobalt" starts at offset 9 in "Works on
    // cobalt", so 10 is stored and the next search goes on from there.
    EXPECT_EQ(m_context.search.hitPosition, 10);
    EXPECT_EQ(m_context.search.lastScope, 3);

    pages()->closePages();
    EXPECT_EQ(pages(), nullptr);
    script().onNextModal([](QDialog& d) {
        // The dialog comes up again with the last text, which outlives the pages because it is
        // kept in the context.
        EXPECT_EQ(d.findChild<QLineEdit*>("id100")->text(), "COBALT");
        d.findChild<QLineEdit*>("id100")->setText("nobody");
        d.accept();
    });
    window().command(113);
    EXPECT_EQ(script().takeMessages()[0].text,
              "Text not found (End of File reached). Next search will start from the beginning of "
              "file.");
    // A search without a hit leaves the user in the book window and opens no pages.
    EXPECT_EQ(pages(), nullptr);
}

// The desktop ends the session while a dialog or message of the pages runs its own event loop:
// the program ends as on Close, the record pages first, and no window is freed twice.
class SessionEndWithADialogOpen : public RecordPagesInFrame,
                                  public ::testing::WithParamInterface<int> {};

TEST_P(SessionEndWithADialogOpen, WritesThePagesAndEveryFile) {
    open();
    window().command(160);
    ASSERT_NE(pages(), nullptr);
    edit(11)->setText("Zeller");
    {
        QtServices real;  // dialogs and messages with their own event loops
        m_services.use(real);
        QTimer::singleShot(50, m_frame.get(), [this] { m_frame->endSession(); });
        pages()->command(GetParam());
        m_services.use(script());
    }
    QTRY_VERIFY(m_frame->hasShutDown());
    EXPECT_EQ(pages(), nullptr);
    const QByteArray saved = readFile(path("DATA.dat"));
    EXPECT_TRUE(saved.contains("Ann")) << "the left page's record, as it was";
    EXPECT_TRUE(saved.contains("Zeller")) << "the right page's edit";
    for (const char* name : {"LIST1.cmb", "quillary.opt", "color.lst"}) {
        EXPECT_TRUE(QFile::exists(path(name))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SessionEndWithADialogOpen,
                         ::testing::Values(DetailWindow::kLists, DetailWindow::kCalendarLeft,
                                           DetailWindow::kDeleteRight, DetailWindow::kSearch),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and may hold only letters, digits and underscores.
                             switch (info.param) {
                                 case DetailWindow::kLists:
                                     return std::string("Lists");
                                 case DetailWindow::kCalendarLeft:
                                     return std::string("Calendar");
                                 case DetailWindow::kDeleteRight:
                                     return std::string("DeleteQuestion");
                                 default:
                                     return std::string("Search");
                             }
                         });

// Unlike Close, the session end asks nothing, so no answer is queued. The incomplete page is given
// up and its record keeps the stored texts, while the complete page beside it is still committed.
TEST_F(RecordPagesInFrame, AnIncompletePageAtSessionEndLeavesItsRecordAsItWas) {
    open();
    window().command(160);
    edit(1)->clear();  // Ann Baker loses her last name
    edit(11)->setText("Zeller");
    m_frame->endSession();
    QTRY_VERIFY(m_frame->hasShutDown());
    const QByteArray saved = readFile(path("DATA.dat"));
    EXPECT_TRUE(saved.contains("Baker"));
    EXPECT_TRUE(saved.contains("Zeller"));
}

TEST_F(RecordPagesInFrame, ANewRecordWithoutItsLastNameOrDateKeepsItsTextsAtSessionEnd) {
    open();
    window().command(160);
    pages()->command(DetailWindow::kNew);
    const int first = pages()->focusTarget() == pages()->field(0) ? 0 : 10;
    ASSERT_EQ(pages()->focusTarget(), pages()->field(first));
    edit(first)->setText("Newton");
    qobject_cast<QPlainTextEdit*>(pages()->field(first + 9))->setPlainText("typed, not stored");
    m_frame->endSession();
    QTRY_VERIFY(m_frame->hasShutDown());
    const QByteArray saved = readFile(path("DATA.dat"));
    EXPECT_TRUE(saved.contains("Newton")) << "the new record is kept";
    EXPECT_TRUE(saved.contains("typed, not stored"));
    EXPECT_TRUE(saved.contains("Unknown"));
    EXPECT_TRUE(saved.contains("99/99/99"));
}

TEST_F(RecordPagesInFrame, PageKeysBelongToTheBookWindow) {
    open();
    m_frame->activateWindow();  // shortcuts work in the active window only
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    window().command(160);
    ASSERT_NE(pages(), nullptr);
    auto* description = qobject_cast<QPlainTextEdit*>(pages()->field(9));
    ASSERT_NE(description, nullptr);
    QString lines;
    // Forty lines give the description more text than one step covers, so Page Down has somewhere
    // to move the caret.
    for (int n = 0; n < 40; ++n) lines += QStringLiteral("line %1\n").arg(n);
    description->setPlainText(lines);
    description->moveCursor(QTextCursor::Start);
    QTest::keyClick(description, Qt::Key_PageDown);
    EXPECT_GT(description->textCursor().position(), 0) << "Page Down moves the caret";
    EXPECT_EQ(pages()->leftIndex(), 0);
    // The pages must stay at index 0 with Ctrl held too, since the frame's shortcuts must not act
    // on the book window behind them.
    QTest::keyClick(description, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages()->leftIndex(), 0) << "Ctrl+Page Down is not the book window's Last";
}

// Where the flow puts the focus; the platform gives it back there when the frame is activated.
TEST_F(RecordPagesInFrame, FocusGoesWhereTheFlowPutsIt) {
    open();
    EXPECT_EQ(m_frame->focusWidget(), static_cast<QWidget*>(window().tocButton(0)))
        << "at start-up";
    // Moves the focus off the first button on purpose. The check after the dialog then shows that
    // the flow sets button 0 and does not restore the last focus.
    window().tocButton(5)->setFocus();
    script().onNextModal([](QDialog& d) { d.accept(); });
    window().command(BookWindow::kAbout);
    EXPECT_EQ(m_frame->focusWidget(), static_cast<QWidget*>(window().tocButton(0)))
        << "after a dialog";

    // The second button opens record 1, which stands on the right page, hence field 10. The first
    // button opens record 0 on the left page, hence field 0.
    window().command(BookWindow::kFirstTocButton + 1);
    ASSERT_NE(pages(), nullptr);
    EXPECT_EQ(m_frame->focusWidget(), pages()->field(10)) << "on the First Name of its record";
    pages()->closePages();
    window().command(BookWindow::kFirstTocButton);
    EXPECT_EQ(m_frame->focusWidget(), pages()->field(0)) << "on the left page's First Name";

    script().answerNext(MessageResult::Yes);
    pages()->command(DetailWindow::kDeleteRight);
    script().takeMessages();
    EXPECT_EQ(m_frame->focusWidget(), pages()->field(10)) << "after Delete on the right page";

    // The calendar is cancelled here: the focus goes to the date field even when no date was
    // chosen.
    script().onNextModal([](QDialog& d) { d.reject(); });
    pages()->command(DetailWindow::kCalendarLeft);
    EXPECT_EQ(m_frame->focusWidget(), pages()->field(2)) << "after the calendar";

    pages()->closePages();
    EXPECT_EQ(m_frame->focusWidget(), static_cast<QWidget*>(window().tocButton(0)))
        << "back from the pages";
}

// Another window took over (a dialog, a message) and the frame is activated again: the focus
// and a field's selection are where they were, not on a fixed field.
TEST_F(RecordPagesInFrame, ActivationGivesTheFocusBackAsItWas) {
    open();
    window().command(160);
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    script().onNextModal([](QDialog& d) { d.reject(); });
    // The cancelled calendar leaves the focus on the right page's date. That is not a field the
    // pages open on, so a fixed choice on activation would show up as a failure.
    pages()->command(DetailWindow::kCalendarRight);
    ASSERT_EQ(QApplication::focusWidget(), pages()->field(12));
    // Takes the activation away with a second window and gives it back. The other window lives
    // until the lambda ends, when the frame is already active again.
    auto activateOther = [this] {
        QWidget other;
        other.show();
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        m_frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    };
    activateOther();
    EXPECT_EQ(QApplication::focusWidget(), pages()->field(12)) << "the right page's date";

    edit(11)->setFocus(Qt::TabFocusReason);
    // Two characters from offset 1 of "Cole" give "ol". A part of the text is selected because a
    // line edit that selects everything on focus would give "Cole" instead.
    edit(11)->setSelection(1, 2);
    activateOther();
    EXPECT_EQ(QApplication::focusWidget(), pages()->field(11));
    EXPECT_EQ(edit(11)->selectedText(), "ol") << "the selection stays";
}

}  // namespace
}  // namespace quillary
