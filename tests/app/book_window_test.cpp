#include "app/book_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/application.h"
#include "app/main_frame.h"
#include "graphs/chart_viewer.h"
#include "kit/shaded_panel.h"
#include "kit/toc_button.h"
#include "pages/detail_window.h"
#include "support/document_support.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::grabAndKeep;
using testing::readFile;
using testing::writeFile;

const char* kFirstNames[] = {"Ann", "Bert", "Carla", "Dmitri", "Eve", "Farid", "Greta", "Hugo"};
const char* kLastNames[] = {"Lee", "Novak", "Okafor", "Brandt", "Silva", "Haddad", "Moreau", "Kim"};
const char* kDepartments[] = {"Sales", "Accounts", "Research", "Dispatch"};

// A data file of `n` records, first names "<name><nn>" so that file order is key order.
QByteArray bookOf(int n) {
    Bytes b;
    // The count is written as 16 bits, twice.
    b.dataHeader().u16(n).u16(n).u16(1);
    for (int i = 0; i < n; ++i) {
        const std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
        // Names repeat every eight records and departments every four, while nn keeps each first
        // name distinct. Record 3 is Dmitri03 Brandt, dated 03/04/13, in Dispatch, phone 555-0103.
        // The date is stored as year, month, day; its middle part stays within 01 to 09 and its
        // last within 10 to 19, so it is valid for each i.
        b.record({kFirstNames[i % 8] + nn, kLastNames[i % 8],
                  "03/0" + std::to_string(1 + i % 9) + "/1" + std::to_string(i % 10), "North",
                  kDepartments[i % 4], "Clerk", "555-01" + nn});
    }
    return b.u8(1);
}

class BookWindowTest : public testing::WidgetTest {
protected:
    // A negative count writes no file: the frame then opens whatever DATA.dat the test has stored
    // itself, or starts a new book if there is none. Only the working directory is set here, so
    // options and colours chosen by the test beforehand stay in force.
    void open(int records) {
        if (records >= 0) writeFile(path("DATA.dat"), bookOf(records));
        m_context.workingDirectory = dirPath();
        m_frame = std::make_unique<MainFrame>(m_context);
        m_frame->show();
        if (records < 0) script().takeMessages();  // the new-file warning
    }
    void TearDown() override {
        // A test that runs its own Application never calls open() and so has no frame here.
        if (m_frame) m_frame->close();
        m_frame.reset();
        testing::WidgetTest::TearDown();
    }
    BookWindow& window() { return *m_frame->bookWindow(); }
    QPushButton* button(int id) {
        return m_frame->findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
    }
    // The label is used without a null check, so the id must belong to an existing QLabel.
    QString label(int id) {
        return m_frame->findChild<QLabel*>(QStringLiteral("id%1").arg(id))->text();
    }
    // Here k is the button's place on the visible pair of pages, 0 to 27, not the record's index
    // in the book.
    std::vector<std::string> columns(int k) {
        std::vector<std::string> out;
        for (const TocColumn& c : window().tocButton(k)->columns()) out.push_back(c.text);
        return out;
    }

    AppContext m_context{script()};
    std::unique_ptr<MainFrame> m_frame;
};

struct PagingCase {
    int records;
    std::vector<int> commands;  // pressed in order
    // Index of the record shown on the first button, a multiple of 28 in these cases.
    int top;
    bool pageUp;
    bool pageDown;
    const char* leftNumber;
    const char* rightNumber;
    int filledButtons;
};

class PagingTest : public BookWindowTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PagingTest, TopIndexButtonsAndPageNumbers) {
    const PagingCase& c = GetParam();
    open(c.records);
    for (int id : c.commands) window().command(id);
    EXPECT_EQ(window().topIndex(), c.top);
    EXPECT_EQ(button(111)->isEnabled(), c.pageUp);
    EXPECT_EQ(button(110)->isEnabled(), c.pageDown);
    // Each page holds 14 buttons, so the left number is top / 14 + 1, padded to four places: top
    // 28 gives 3 and top 56 gives 5.
    EXPECT_EQ(label(231), c.leftNumber);
    EXPECT_EQ(label(232), c.rightNumber);
    int filled = 0;
    for (int k = 0; k < 28; ++k) filled += window().tocButton(k)->isBlank() ? 0 : 1;
    EXPECT_EQ(filled, c.filledButtons);
}

// Page Down is enabled while the count is at least top + 28. A full pair therefore leads on to a
// blank one: 28 records allow a step to top 28 with no filled button, 27 do not. The Last command
// (123) goes to the pair holding the last record instead: with 28 records that is index 27, so top
// stays 0, and with 29 it is index 28, so top becomes 28. Commands that cannot move leave the top
// as it was.
INSTANTIATE_TEST_SUITE_P(
    Books, PagingTest,
    ::testing::Values(PagingCase{-1, {}, 0, false, false, "   1", "   2", 0},
                      PagingCase{-1, {123, 110}, 0, false, false, "   1", "   2", 0},
                      PagingCase{27, {}, 0, false, false, "   1", "   2", 27},
                      PagingCase{27, {110}, 0, false, false, "   1", "   2", 27},
                      PagingCase{28, {}, 0, false, true, "   1", "   2", 28},
                      PagingCase{28, {110}, 28, true, false, "   3", "   4", 0},
                      PagingCase{28, {123}, 0, false, true, "   1", "   2", 28},
                      PagingCase{29, {110}, 28, true, false, "   3", "   4", 1},
                      PagingCase{29, {123}, 28, true, false, "   3", "   4", 1},
                      PagingCase{56, {123}, 28, true, true, "   3", "   4", 28},
                      PagingCase{56, {110, 110}, 56, true, false, "   5", "   6", 0},
                      PagingCase{56, {110, 110, 111}, 28, true, true, "   3", "   4", 28},
                      PagingCase{56, {123, 122}, 0, false, true, "   1", "   2", 28},
                      PagingCase{56, {111}, 0, false, true, "   1", "   2", 28}));

TEST_F(BookWindowTest, TopIndexBeyondTheBookAfterDeletionsStartsOverAtPageOne) {
    open(60);
    window().command(123);
    ASSERT_EQ(window().topIndex(), 56);
    std::vector<RecordId> firstTen;
    for (int i = 0; i < 10; ++i) firstTen.push_back(window().book().at(i).id());
    window().document().apply(edits::Delete{firstTen});
    window().refresh();
    EXPECT_EQ(window().topIndex(), 0);
    EXPECT_EQ(label(231), "   1");
    EXPECT_EQ(columns(0)[0], "Carla10");
}

TEST_F(BookWindowTest, FillShowsTheColumnsAndMissingTextsAsEmpty) {
    writeFile(path("DATA.dat"),
              Bytes()
                  .dataHeader()
                  .u16(2)
                  .u16(2)
                  .u16(1)
                  .record({"Ann", "Lee", "05/03/07", "North", "Sales", "Clerk", "555-0100"})
                  .record({"Bob"})
                  .u8(1));
    // Negative, so that the file written above is kept.
    open(-2);
    EXPECT_EQ(columns(0), (std::vector<std::string>{"Ann", "Lee", "Sales", "555-0100"}));
    // Bob's record holds one field; the other columns must come out as empty texts, and the button
    // still counts as filled.
    EXPECT_EQ(columns(1), (std::vector<std::string>{"Bob", "", "", ""}));
    EXPECT_TRUE(window().tocButton(2)->isBlank());
    EXPECT_EQ(window().tocButton(0)->caption(), "Ann");
    EXPECT_EQ(window().tocButton(0)->accessibleName(), "Ann, Lee, Sales, 555-0100");
    EXPECT_EQ(window().tocButton(2)->accessibleName(), "Empty entry");
    EXPECT_EQ(window().tocButton(0)->columns()[0].colour, QColor(0, 0, 0));
    EXPECT_EQ(label(227), "Department");
    EXPECT_EQ(label(230), "Phone");

    // Headings 227 and 228 belong to the third column and 229 and 230 to the fourth, one for each
    // page. The new choice is read back after refresh().
    window().setColumns(FieldId::EMail, FieldId::EntryDate);
    window().refresh();
    EXPECT_EQ(label(228), "E-Mail");
    EXPECT_EQ(label(229), "Date");
    EXPECT_EQ(columns(0)[3], "03/07/05");  // MM/DD/YY, the date format of a fresh installation
}

TEST_F(BookWindowTest, DateColumnInTheWorkingFormat) {
    // Format 2 puts the day first: record 0 is stored as 03/01/10, that is year 03, month 01, day
    // 10, and must show as 10/01/03.
    m_context.options.setDateFormat(2);
    open(1);
    window().setColumns(FieldId::Position, FieldId::EntryDate);
    window().refresh();
    EXPECT_EQ(columns(0)[2], "Clerk");
    EXPECT_EQ(columns(0)[3], "10/01/03");
}

TEST_F(BookWindowTest, EveryToolIsAvailableAndTitleNamesTheFile) {
    open(3);
    // The paging buttons 110 and 111 are left out because their state depends on the page shown.
    for (int id : {122, 123, 119, 131, 137, 116, 267, 260, 113, 117, 265, 266, 264, 147, 804, 121})
        EXPECT_TRUE(button(id)->isEnabled()) << id;
    EXPECT_EQ(m_frame->windowTitle(), "Quillary - " + path("DATA.dat"));
    EXPECT_EQ(button(137)->accessibleName(), "Load");
    EXPECT_EQ(button(804)->accessibleName(), "Chart viewer");
}

TEST_F(BookWindowTest, PrintAsksThePrintOptionsForTheWholeBook) {
    open(3);
    script().onNextModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "PRINT OPTIONS");
        // Looked up inside the dialog, where 123 is kGroupBy; ids are unique only within one
        // window, and in the book window 123 is the Last button.
        EXPECT_TRUE(d.findChild<QWidget*>("id123")->isEnabled());
        d.reject();
    });
    button(117)->click();
    EXPECT_EQ(script().modalsRun().size(), 1u);
}

TEST_F(BookWindowTest, TocButtonOpensThePagesAtItsRecordAndReturns) {
    open(29);
    window().command(110);  // the second page pair: one record, then blanks
    QTest::mouseClick(window().tocButton(0), Qt::LeftButton);
    auto* pages = qobject_cast<DetailWindow*>(m_frame->recordPages());
    ASSERT_NE(pages, nullptr);
    // Top index 28 plus button 0 gives record 28, the only one on this pair.
    EXPECT_EQ(pages->leftIndex(), 28);
    EXPECT_EQ(pages->parentWidget(), m_frame.get());
    EXPECT_TRUE(m_frame->recordPagesActive());
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(window().isEnabled());
    EXPECT_TRUE(pages->isVisible());

    // A QPointer turns null when its object is destroyed, which allows the check after the click.
    QPointer<QWidget> gone = pages;
    pages->findChild<QPushButton*>("id144")->click();
    EXPECT_FALSE(m_frame->recordPagesActive());
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().isEnabled());
    // Objects passed to deleteLater() go away when the event loop handles their deferred delete.
    // No loop runs in the test, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(window().topIndex(), 28);
}

TEST_F(BookWindowTest, BlankButtonsAndNewOpenARecordAfterTheLast) {
    open(27);
    // Command 160 + k presses button k. With 27 records, 187 is the blank button 27 and 186 the
    // last filled one, while 131 opens a new record at index 27.
    struct {
        int command;
        int index;
    } cases[] = {{187, 27}, {160 + 26, 26}, {131, 27}};
    for (const auto& c : cases) {
        window().command(c.command);
        auto* pages = qobject_cast<DetailWindow*>(m_frame->recordPages());
        ASSERT_NE(pages, nullptr) << c.command;
        // The pages show two records side by side, the even index on the left: 27 opens with 26 on
        // the left, and so does 26.
        EXPECT_EQ(pages->leftIndex(), c.index - c.index % 2) << c.command;
        // Fields are numbered ten to a record, so index 27 puts the focus on field 10, the first
        // on the right, and index 26 on field 0.
        EXPECT_EQ(pages->focusTarget(), pages->field(c.index % 2 * 10)) << c.command;
        // Returns to the book window, so that the next case starts from there.
        pages->requestClose();
    }
}

TEST_F(BookWindowTest, ClosingTheFrameEndsThePagesFirst) {
    open(2);
    window().command(131);
    ASSERT_TRUE(m_frame->recordPagesActive());
    m_frame->close();
    QTRY_VERIFY(m_frame->hasShutDown());
    EXPECT_FALSE(m_frame->recordPagesActive());
    // The colour file holds sixteen 32-bit values, 64 bytes; its presence shows that the shutdown
    // went through to writing files.
    EXPECT_EQ(readFile(path("color.lst")).size(), 64);
}

TEST_F(BookWindowTest, LoadWithHiddenRecordsAndCancelledDialogListsEveryRecord) {
    open(5);
    testing::hideFailing(window().document(),
                         [](const PersonRecord& r) { return r.text(0) == "Ann00"; });
    window().refresh();
    ASSERT_EQ(window().book().count(), 1);
    script().answerNextOpenFile(std::nullopt);
    window().command(137);
    EXPECT_FALSE(window().book().hasHiddenRecords());
    EXPECT_EQ(window().book().count(), 5);
    EXPECT_EQ(columns(4)[0], "Eve04");
    EXPECT_EQ(m_frame->windowTitle(), "Quillary - " + path("DATA.dat"));
}

TEST_F(BookWindowTest, TheTitleSaysWhileAFilterHidesRecords) {
    open(3);
    // Department chosen, Accounts taken out: Bert01 is hidden.
    script().onNextModal([](QDialog& d) {
        d.findChild<QAbstractButton*>("id103")->click();
        auto* selected = d.findChild<QListWidget*>("id262");
        selected->setCurrentItem(selected->findItems("Accounts", Qt::MatchExactly).front());
        d.findChild<QAbstractButton*>("id235")->click();
        d.findChild<QAbstractButton*>("id1")->click();
    });
    button(260)->click();
    EXPECT_EQ(window().book().count(), 2);
    EXPECT_EQ(m_frame->windowTitle(),
              "Quillary - " + path("DATA.dat") + " - filter: 2 of 3 records shown");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(m_frame.get())->text(QAccessible::Name),
              m_frame->windowTitle());
    // Every record shown again: the plain title.
    script().onNextModal([](QDialog& d) {
        d.findChild<QAbstractButton*>("id103")->click();
        d.findChild<QAbstractButton*>("id238")->click();
        d.findChild<QAbstractButton*>("id1")->click();
    });
    button(260)->click();
    EXPECT_EQ(window().book().count(), 3);
    EXPECT_EQ(m_frame->windowTitle(), "Quillary - " + path("DATA.dat"));
}

TEST_F(BookWindowTest, ALongPathGivesWayToTheFilterInTheTitle) {
    open(3);
    const QString deep = path(QString(110, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    writeFile(deep + "/other.dat", bookOf(3));
    script().answerNextOpenFile(deep + "/other.dat");
    window().command(137);
    ASSERT_EQ(m_frame->windowTitle(), ("Quillary - " + deep + "/other.dat").left(128));
    testing::hideFailing(window().document(),
                         [](const PersonRecord& r) { return r.text(0) == "Ann00"; });
    window().refresh();
    const QString filtered = " - filter: 1 of 3 records shown";
    EXPECT_EQ(m_frame->windowTitle(),
              ("Quillary - " + deep).left(128 - filtered.size()) + filtered);
}

TEST_F(BookWindowTest, LoadAnotherFileShowsItFromPageOneAndRetitlesTheFrame) {
    open(30);
    writeFile(path("other.dat"), bookOf(2));
    // Moves to top 28 first, so that the return to 0 after loading can be seen.
    window().command(123);
    script().answerNextOpenFile(path("other.dat"));
    window().command(137);
    EXPECT_EQ(window().topIndex(), 0);
    EXPECT_EQ(window().book().count(), 2);
    EXPECT_EQ(m_frame->windowTitle(), "Quillary - " + path("other.dat"));
    // The first book was saved before the switch, with every record.
    EXPECT_TRUE(readFile(path("DATA.dat")).startsWith(bookOf(30).chopped(1)));
}

TEST_F(BookWindowTest, AboutBoxAndEscape) {
    open(0);
    QString text;
    script().onNextModal([&](QDialog& d) {
        text = d.findChild<QLabel*>()->text();
        d.accept();
    });
    window().command(119);
    ASSERT_EQ(script().modalsRun().size(), 1u);
    EXPECT_EQ(script().modalsRun()[0], "About");
    EXPECT_EQ(text, "QUILLARY version 1.0");
    // Escape closes an ordinary dialog but must leave the main screen open.
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_TRUE(window().isVisible());
}

TEST_F(BookWindowTest, UnderlinedLetterAlonePressesItsButton) {
    open(56);
    window().command(110);
    QTest::keyClick(window().tocButton(0), Qt::Key_I);  // "F&irst"
    EXPECT_EQ(window().topIndex(), 0);
}

TEST_F(BookWindowTest, ColoursComeFromTheSchemeAndChangeAtOnce) {
    ColorScheme scheme;
    scheme.setValue(ColorScheme::TocPages, 4);     // green
    scheme.setValue(ColorScheme::TocToolBar, 12);  // navy
    scheme.setValue(ColorScheme::TocWindowBackground, 13);
    // Set before open(), so the frame is built with these colours from the start.
    m_context.colours = scheme;
    open(40);
    const QImage image = grabAndKeep(*m_frame, "book_window_coloured");
    auto* left = m_frame->findChild<ShadedPanel*>("id127");
    // A few pixels in from the corner, to sample the page's fill and not its edge.
    const QPoint inPage = left->geometry().topLeft() + QPoint(4, 30);
    EXPECT_EQ(image.pixelColor(inPage), QColor(0, 255, 0));
    QWidget* exit = button(116);
    // Two pixels left of the Exit button lies the tool bar behind it.
    EXPECT_EQ(image.pixelColor(exit->geometry().topLeft() + QPoint(-2, 0)), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(128, 0, 128));
    auto* label = m_frame->findChild<QLabel*>("id231");
    // The page number label keeps its own yellow and does not take the green of the page under it.
    EXPECT_EQ(image.pixelColor(label->geometry().topLeft() + QPoint(1, 1)), QColor(255, 255, 0));

    ColorScheme next = scheme;
    next.setValue(ColorScheme::TocButtonText, 5);
    next.setValue(ColorScheme::TocButtonBackground, 0);
    // Recolours the open window and stores the scheme in the shared context, where later windows
    // find it.
    window().applyColours(next);
    EXPECT_EQ(m_context.colours, next);
    TocButton* first = window().tocButton(0);
    EXPECT_EQ(first->textColour(), QColor(255, 0, 0));
    EXPECT_EQ(first->backgroundColour(), QColor(255, 255, 255));
    EXPECT_EQ(first->columns()[0].colour, QColor(255, 0, 0));
    const QImage after = grabAndKeep(*m_frame, "book_window_recoloured");
    const QPoint inButton = first->geometry().topLeft() + QPoint(3, 4);
    EXPECT_EQ(after.pixelColor(inButton), QColor(255, 255, 255));
}

TEST_F(BookWindowTest, ColorsButtonRecoloursAtOnceAndThePagesWhenNextOpened) {
    open(40);
    // Builds a handler that picks a row in each list and then presses a button. The inner function
    // copies its arguments because it runs after choose() has returned.
    const auto choose = [](int element, int colour, int button) {
        return [=](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Colors");
            for (auto [id, row] : {std::pair{101, element}, std::pair{102, colour}}) {
                auto* list = d.findChild<QListWidget*>(QStringLiteral("id%1").arg(id));
                // A list draws its items on its viewport, and visualItemRect() gives viewport
                // coordinates, so the click goes there and not to the list itself.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(row)).center());
            }
            d.findChild<QPushButton*>(QStringLiteral("id%1").arg(button))->click();
        };
    };
    script().onNextModal(choose(6, 5, 2));  // Cancel
    button(147)->click();
    EXPECT_EQ(m_context.colours, ColorScheme());
    EXPECT_EQ(grabAndKeep(*m_frame, "book_window_colours_kept").pixelColor(2, 2),
              QColor(192, 192, 192));

    script().onNextModal(choose(6, 5, 1));  // TofC - Window Background: red
    button(147)->click();
    EXPECT_EQ(m_context.colours.value(ColorScheme::TocWindowBackground), 5u);
    EXPECT_EQ(grabAndKeep(*m_frame, "book_window_colours_red").pixelColor(2, 2), QColor(255, 0, 0));

    script().onNextModal(choose(15, 10, 1));  // DW - Window Background: dark green
    button(147)->click();
    // The record pages are built on this click and take the colours stored by then, with no
    // recolouring of their own.
    QTest::mouseClick(window().tocButton(0), Qt::LeftButton);
    auto* pages = qobject_cast<DetailWindow*>(m_frame->recordPages());
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(grabAndKeep(*pages, "record_pages_colours_green").pixelColor(2, 2),
              QColor(0, 128, 0));
    pages->findChild<QPushButton*>("id144")->click();
}

TEST_F(BookWindowTest, ChartButtonOpensAnotherViewerEachTime) {
    // The smallest useful bitmap: a 14-byte file header, a 40-byte info header and one 24-bit
    // pixel padded from 3 to 4 bytes, 58 in all, with the pixels starting at 14 + 40 = 54. The
    // pixel's view is given its length because the bytes contain zeros, which would end a plain C
    // string.
    writeFile(path("chart1.bmp"), testing::Bytes()
                                      .raw("BM")
                                      .u32(14 + 40 + 4)
                                      .u32(0)
                                      .u32(54)
                                      .u32(40)
                                      .u32(1)
                                      .u32(1)
                                      .u16(1)
                                      .u16(24)
                                      .u32(0)
                                      .u32(4)
                                      .u32(0)
                                      .u32(0)
                                      .u32(0)
                                      .u32(0)
                                      .raw(std::string_view("\xFF\0\0\0", 4)));
    open(3);
    button(804)->click();
    button(804)->click();
    // The viewers are children of the frame although each is a window of its own, so they are
    // found here but are not hidden or disabled with the book window.
    const QList<ChartViewer*> viewers = m_frame->findChildren<ChartViewer*>();
    ASSERT_EQ(viewers.size(), 2);
    // They stay usable while the record pages take the book window's place.
    QTest::mouseClick(window().tocButton(0), Qt::LeftButton);
    ASSERT_TRUE(m_frame->recordPagesActive());
    for (ChartViewer* viewer : viewers) EXPECT_TRUE(viewer->isEnabled());
    m_frame->recordPages()->findChild<QPushButton*>("id144")->click();
    for (ChartViewer* viewer : viewers) {
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_TRUE(viewer->isWindow());
        EXPECT_EQ(viewer->windowTitle(), "CHART WINDOW - chart1.bmp");
        viewer->close();
    }
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(BookWindowTest, StartUpReadsTheColourFileAndShutdownWritesItBack) {
    Bytes b;
    for (uint32_t v : {15, 11, 15, 3, 5, 1, 1, 15, 2, 15, 0, 12, 1, 1, 1, 1}) b.u32(v);
    writeFile(path("color.lst"), b);
    writeFile(path("DATA.dat"), bookOf(1));
    Application app(script(), dirPath());
    ASSERT_TRUE(app.start());
    auto* left = app.frame()->findChild<ShadedPanel*>("id127");
    EXPECT_EQ(left->fillColour(), QColor(255, 0, 0));
    app.frame()->close();
    EXPECT_EQ(readFile(path("color.lst")), b.data());
}

TEST_F(BookWindowTest, RealisticBookLooksLikeAnOpenBook) {
    open(40);
    const QImage image = grabAndKeep(*m_frame, "book_window");
    auto* spine = m_frame->findChild<QWidget*>("id803");
    auto* left = m_frame->findChild<QWidget*>("id127");
    auto* right = m_frame->findChild<QWidget*>("id128");
    // right() is the last pixel inside a rectangle, so + 1 means that the spine touches the page
    // with no gap or overlap.
    EXPECT_EQ(spine->geometry().left(), left->geometry().right() + 1);
    EXPECT_EQ(spine->geometry().right(), right->geometry().left() - 1);
    // The spine is the leather picture, reddish brown.
    const QColor leather = image.pixelColor(spine->geometry().center());
    // A picture has no single exact colour, so red only has to exceed blue by a clear margin.
    EXPECT_GT(leather.red(), leather.blue() + 30);
    // Default scheme: teal buttons, light grey pages.
    EXPECT_EQ(image.pixelColor(window().tocButton(0)->geometry().topLeft() + QPoint(3, 4)),
              QColor(0, 128, 128));
    EXPECT_EQ(image.pixelColor(left->geometry().topLeft() + QPoint(4, 30)), QColor(192, 192, 192));
}

}  // namespace
}  // namespace quillary

namespace quillary {
namespace {

TEST_F(BookWindowTest, OptionsButtonResortsAndTakesNewColumnsFromTheFirstPage) {
    open(40);
    // Leaves the first pair, so that the jump back to 0 after the dialog is visible.
    window().command(BookWindow::kPageDown);
    ASSERT_EQ(window().topIndex(), 28);
    script().onNextModal([](QDialog& dialog) {
        dialog.findChild<QAbstractButton*>("id104")->click();  // sort by last name
        dialog.findChild<QAbstractButton*>("id123")->click();  // third column: e-mail
        dialog.findChild<QAbstractButton*>("id1")->click();
    });
    button(267)->click();
    EXPECT_EQ(window().topIndex(), 0);
    // Last name is key 1, and a range from 1 to 1 sorts by that key alone. Brandt comes first of
    // the eight last names.
    EXPECT_EQ(window().book().sortKeys(), (SortKeyRange{1, 1}));
    EXPECT_EQ(columns(0)[1], "Brandt");
    EXPECT_EQ(label(227), "E-Mail");
    EXPECT_EQ(label(231), "   1");
}

TEST_F(BookWindowTest, ScreenReadersHearTheFrameThePageNumbersAndTheHeadingsAsTheyRead) {
    open(40);
    // Returns the name and role that a screen reader would be given for a widget.
    auto spoken = [this](QWidget* w) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        return std::pair{iface->text(QAccessible::Name), iface->role()};
    };
    auto labelWidget = [this](int id) {
        return m_frame->findChild<QLabel*>(QStringLiteral("id%1").arg(id));
    };
    EXPECT_EQ(spoken(m_frame.get()).second, QAccessible::Window);
    window().command(BookWindow::kPageDown);
    EXPECT_EQ(spoken(labelWidget(231)), std::pair(QString("   3"), QAccessible::StaticText));
    EXPECT_EQ(spoken(labelWidget(232)), std::pair(QString("   4"), QAccessible::StaticText));
    // The name is just the number as shown, so the description has to say which page it belongs
    // to.
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(labelWidget(231))->text(QAccessible::Description),
        "Left page number");
    EXPECT_EQ(spoken(labelWidget(227)).first, "Department");
    EXPECT_EQ(spoken(labelWidget(229)).first, "Phone");
    script().onNextModal([](QDialog& dialog) {
        dialog.findChild<QAbstractButton*>("id123")->click();  // third column: e-mail
        dialog.findChild<QAbstractButton*>("id1")->click();
    });
    button(267)->click();
    // Both third-column headings must change for screen readers as well, without a reopened
    // window.
    EXPECT_EQ(spoken(labelWidget(227)).first, "E-Mail");
    EXPECT_EQ(spoken(labelWidget(228)).first, "E-Mail");
    EXPECT_EQ(spoken(labelWidget(231)).first, "   1");
}

TEST_F(BookWindowTest, ShutdownWritesEveryFileOfAFreshInstallation) {
    // With no data file at all, the lists, options, colours and book must still be written at the
    // close.
    open(-1);
    m_frame->close();
    const QByteArray unknownList = QByteArray::fromHex("0100010001000700556E6B6E6F776E00");
    for (const char* list : {"LIST1.cmb", "LIST2.cmb", "LIST3.cmb"}) {
        EXPECT_EQ(readFile(path(list)), unknownList) << list;
    }
    EXPECT_EQ(readFile(path("quillary.opt")).size(), 61);
    EXPECT_EQ(readFile(path("color.lst")).size(), 64);
    EXPECT_EQ(readFile(path("DATA.dat")).left(2), QByteArray("\xEF\xFE"));
}

TEST_F(BookWindowTest, CategoryListsLearnTheValuesOfTheBook) {
    open(8);
    const CategoryList& departments = m_context.document.lists().list(2);
    for (const char* d : {"Accounts", "Dispatch", "Research", "Sales", "Unknown"}) {
        EXPECT_TRUE(departments.contains(d)) << d;
        EXPECT_TRUE(departments.selectedItems().count(d)) << d;
    }
}

// The frame's page keys turn the book window's pages while it has the focus.
TEST_F(BookWindowTest, PageKeysTurnThePages) {
    open(60);
    m_frame->activateWindow();  // shortcuts work in the active window only
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    // The key goes to a button inside the book window and must still reach the frame's shortcut.
    // With 60 records the pairs begin at 0, 28 and 56.
    QTest::keyClick(window().tocButton(0), Qt::Key_PageDown);
    EXPECT_EQ(window().topIndex(), 28);
    QTest::keyClick(window().tocButton(0), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(window().topIndex(), 56);
    QTest::keyClick(window().tocButton(0), Qt::Key_PageUp);
    EXPECT_EQ(window().topIndex(), 28);
    QTest::keyClick(window().tocButton(0), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(window().topIndex(), 0);
}

}  // namespace
}  // namespace quillary
