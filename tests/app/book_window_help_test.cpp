#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/book_window.h"
#include "app/main_frame.h"
#include "kit/help_box.h"
#include "kit/toc_button.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;

// Expected wherever a spot counts as background, and for F1, so those tests share one text.
const char* const kWelcome =
    "Welcome to Quillary for Windows. The main screen allows you to quickly browse through your "
    "entire Book. All records are sorted by the selected field, you can find them easily.";

// findChildren() goes through the children in the order they were added, so the first entry is the
// label created first.
QStringList textsOf(QDialog& box) {
    QStringList texts;
    for (QLabel* label : box.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

class BookWindowHelpTest : public testing::WidgetTest {
protected:
    // The data file is written before the frame exists; otherwise the frame would start with the
    // new-file warning instead of three records. A failed ASSERT here makes the test framework
    // skip the test body.
    void SetUp() override {
        WidgetTest::SetUp();
        Bytes b;
        b.dataHeader().u16(3).u16(3).u16(1);
        for (const char* name : {"Ann", "Bert", "Carla"}) b.record({name, "Lee"});
        testing::writeFile(path("DATA.dat"), b.u8(1));
        m_context.workingDirectory = dirPath();
        m_frame = std::make_unique<MainFrame>(m_context);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    // The frame closes and goes away before the base class tears down, because closing still
    // writes files to the test folder.
    void TearDown() override {
        m_frame->close();
        m_frame.reset();
        WidgetTest::TearDown();
    }
    BookWindow& window() { return *m_frame->bookWindow(); }
    QWidget* control(int id) { return window().control(id); }
    // The right button pressed and released on `w` (at `at`, or its middle).
    static void rightClick(QWidget* w, QPoint at = {}) {
        // QPoint(0, 0) is a null point, so passing it clicks the middle; a test that wants the
        // corner must use another point, such as (1, 1).
        QTest::mouseClick(w, Qt::RightButton, {}, at.isNull() ? w->rect().center() : at);
    }
    // The next modal run must be the help box with that caption and first text; OK closes it.
    void expectBox(const QString& caption, const QString& firstText) {
        // The handler runs after expectBox() has returned, so it captures copies; a reference to
        // the caption could by then point to a destroyed temporary. The checks are EXPECT, not
        // ASSERT, so that a mismatch still reaches the click that closes the box.
        script().onNextModal([=, this](QDialog& box) {
            EXPECT_NE(qobject_cast<HelpBox*>(&box), nullptr);
            EXPECT_EQ(box.windowTitle(), caption);
            EXPECT_EQ(textsOf(box).value(0), firstText);
            EXPECT_EQ(box.parentWidget(), &window());
            box.findChild<QPushButton*>("id1")->click();
        });
    }

    AppContext m_context{script()};
    std::unique_ptr<MainFrame> m_frame;
};

struct BoxCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int control;
    const char* caption;
    const char* firstText;
};

class BookWindowHelpBoxes : public BookWindowHelpTest,
                            public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BookWindowHelpBoxes, RightClickOpensTheControlsBox) {
    const BoxCase& c = GetParam();
    expectBox(c.caption, c.firstText);
    rightClick(control(c.control));
    // Comparing the whole list also proves that just one box opened.
    EXPECT_EQ(script().modalsRun(), std::vector<QString>{c.caption});
}

// With three records there is no next page, so button 110 is disabled, yet its help must open
// although a disabled widget does not handle mouse events itself. The last three cases are a page
// number, a column heading and a page, which have no text of their own and fall back to the
// window's box.
INSTANTIATE_TEST_SUITE_P(
    Controls, BookWindowHelpBoxes,
    ::testing::Values(
        BoxCase{"Exit", 116, "EXIT",
                "Exit push button terminates the application.\nAll data will be automatically "
                "saved in a file."},
        BoxCase{"Help", 121, "HELP",
                "Help push button displays general information about the Help System."},
        BoxCase{"PageDownWhileDisabled", 110, "PAGE DOWN",
                "PgDn push button displays the next page of data. Pressing the Alt-D key will "
                "accomplish the same task."},
        BoxCase{"Colors", 147, "SELECT COLORS",
                "Color Button displays the Set Colors Dialog box. There you can define new colors "
                "of the program elements. You can load new colors from previously saved color "
                "schemes (Load button). You can save new color schemes (Save Button)."},
        BoxCase{"Export", 265, "Export To ASCII File",
                "This function allows you to Export the contents of the entire Book to a text "
                "file. You can then edit it with a text editor or import to a spreadsheet or a "
                "database."},
        BoxCase{"Import", 266, "Import From ASCII File",
                "You can bring records kept in a spreadsheet or a database into your Book. Save "
                "them from that program as a text file, one record to a line with its fields "
                "divided by a delimiter and a separator, then import that text file here."},
        BoxCase{"Charts", 804, "CHARTS",
                "Charts Button opens a Chart Window. The Chart Window gives a mechanism for "
                "displaying graphical representation of the corporate information. Charts has to "
                "be in the form of the BMP files."},
        BoxCase{"FirstTocButton", 160, "TABLE OF CONTENTS BUTTON",
                "Table of Contents Button has four fields displayed on itself (First, Last Name "
                "are always displayed, 3rd and 4th column can be defined by user). When you click "
                "on any TOC Button the corresponding record will be located for you."},
        BoxCase{"PageNumberIsBackground", 231, "QUILLARY", kWelcome},
        BoxCase{"ColumnHeadingIsBackground", 227, "QUILLARY", kWelcome},
        BoxCase{"PageIsBackground", 127, "QUILLARY", kWelcome}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookWindowHelpTest, TheWindowsOwnBackgroundOpensItsBox) {
    const QPoint corner(1, 1);
    // Proves that the point is bare window; with a child there, the click would test that child
    // instead.
    ASSERT_EQ(window().childAt(corner), nullptr);
    expectBox("QUILLARY", kWelcome);
    rightClick(&window(), corner);
    EXPECT_EQ(script().modalsRun().size(), 1u);
}

TEST_F(BookWindowHelpTest, TheOtherTableOfContentsButtonsHaveNoBoxAndStayUnpressed) {
    // The 28 buttons have ids 160 to 187. Only the first has a box, which leaves 27 to try here.
    for (int id = 161; id <= 187; ++id) rightClick(control(id));
    EXPECT_TRUE(script().modalsRun().empty());
    EXPECT_FALSE(m_frame->recordPagesActive());
}

TEST_F(BookWindowHelpTest, ARightClickNeverPressesTheButton) {
    QSignalSpy exits(&window(), &BookWindow::exitRequested);
    auto* exit = static_cast<QPushButton*>(control(116));
    // Looks at the button while the box is still open, when a press wrongly started by the right
    // click would show.
    script().onNextModal([&](QDialog& box) {
        EXPECT_FALSE(exit->isDown());
        box.reject();
    });
    rightClick(exit);
    expectBox("TABLE OF CONTENTS BUTTON",
              "Table of Contents Button has four fields displayed on itself (First, Last Name are "
              "always displayed, 3rd and 4th column can be defined by user). When you click on any "
              "TOC Button the corresponding record will be located for you.");
    rightClick(window().tocButton(0));
    // Lets queued events arrive first, so that a late exit request or page opening would be
    // noticed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_FALSE(m_frame->recordPagesActive());
    EXPECT_FALSE(exit->isDown());
}

TEST_F(BookWindowHelpTest, TheBoxsShadowsFollowItWhenItMoves) {
    script().onNextModal([](QDialog& d) {
        auto& box = static_cast<HelpBox&>(d);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        testing::grabAndKeep(box, "HELP_BOX_117");
        box.move(box.pos() + QPoint(40, 25));
        QCoreApplication::processEvents();
        // Reads the frame's real place after the move. QRect's right() and bottom() are the last
        // pixels inside, hence the + 1 below. A frame at (100, 100) of 200 x 80 has bottom() 179
        // and right() 299, so its shadows are (110, 180, 200, 10) and (300, 110, 10, 80).
        const QRect f = box.frameGeometry();
        EXPECT_TRUE(box.bottomShadow()->isVisible());
        EXPECT_EQ(box.bottomShadow()->geometry(),
                  QRect(f.left() + 10, f.bottom() + 1, f.width(), 10));
        EXPECT_EQ(box.rightShadow()->geometry(),
                  QRect(f.right() + 1, f.top() + 10, 10, f.height()));
        box.accept();
    });
    rightClick(control(117));
}

TEST_F(BookWindowHelpTest, HelpButtonShowsTheGeneralHelpDialog) {
    script().onNextModal([](QDialog& d) {
        // Both this dialog and the right-click box of the same button are titled HELP, so the type
        // tells them apart.
        EXPECT_EQ(qobject_cast<HelpBox*>(&d), nullptr);
        EXPECT_EQ(d.windowTitle(), "HELP");
        EXPECT_EQ(textsOf(d),
                  QStringList{"Welcome to our EASY HELP SYSTEM.\n\nWhen you are not sure about the "
                              "function of a button or an edit box just click on it with the Right "
                              "Mouse Button."});
        auto* line = d.findChild<QFrame*>();
        ASSERT_NE(line, nullptr);
        testing::grabAndKeep(d, "HELP_DLG");
        d.findChild<QPushButton*>("id1")->click();
    });
    QTest::mouseClick(control(121), Qt::LeftButton);
    EXPECT_EQ(script().modalsRun(), std::vector<QString>{"HELP"});
}

TEST_F(BookWindowHelpTest, F1ShowsTheWindowsBoxAndTheMenuKeyTheFocusedButtons) {
    control(113)->setFocus();
    expectBox("QUILLARY", kWelcome);
    // F1 goes to the focused Search button but must bring up the window's general box, not the
    // button's.
    QTest::keyClick(control(113), Qt::Key_F1);
    expectBox("SEARCH",
              "Search push button displays the Search dialog box. You can enter a text for the "
              "Search and choose the search scope there. If the text is found the record "
              "containing it is displayed.");
    // What the windowing system sends for the Menu key.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2),
                              control(113)->mapToGlobal(QPoint(2, 2)));
    // sendEvent() delivers at once and does not take ownership, so the event may live on the
    // stack.
    QApplication::sendEvent(control(113), &menuKey);
    EXPECT_EQ(script().modalsRun(), (std::vector<QString>{"QUILLARY", "SEARCH"}));
}

TEST_F(BookWindowHelpTest, ToolBarButtonsShowTheFirstSentenceOfTheirBoxAsTooltip) {
    EXPECT_EQ(control(137)->toolTip(),
              "Load push button opens the Load Data dialog box where you "
              "can select another data file.");
    EXPECT_EQ(control(116)->toolTip(), "Exit push button terminates the application.");
    // Button 160 has a help box but is not on the tool bar, so it shows no tooltip.
    EXPECT_EQ(control(160)->toolTip(), "");
}

}  // namespace
}  // namespace quillary
