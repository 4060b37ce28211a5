#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/data_file.h"
#include "detail_window_fixture.h"
#include "reports/report_options.h"

namespace quillary {
namespace {

// The left page holds an even index, so record 5 opens the spread 4 and 5. The focus goes to the
// page of the record asked for, here the First Name on the right.
TEST_F(DetailWindowTest, OpensOnTheSpreadOfTheIndex) {
    fillNumbered(9);
    open(5);
    EXPECT_EQ(window->leftIndex(), 4);
    EXPECT_EQ(text(0), "F04");
    EXPECT_EQ(text(10), "F05");
    EXPECT_EQ(text(13), "North");
    EXPECT_EQ(text(19), "notes");
    EXPECT_EQ(window->focusTarget(), window->field(10));
    // Page numbers count from one and are padded to four characters: index 4 shows as three spaces
    // and a 5.
    EXPECT_EQ(pageNumber(231), "   5");
    EXPECT_EQ(pageNumber(232), "   6");
    EXPECT_TRUE(enabled(136));
    EXPECT_TRUE(enabled(135));

    open(9);  // Count, odd: the last record on the left and a blank right page
    // Index 9 equals the count and is rounded down to 8. Page Down is off because no record
    // follows the one on the left.
    EXPECT_EQ(window->leftIndex(), 8);
    EXPECT_EQ(text(0), "F08");
    EXPECT_EQ(text(10), "");
    EXPECT_EQ(window->focusTarget(), window->field(10));
    EXPECT_FALSE(enabled(135));
}

TEST_F(DetailWindowTest, ScreenReadersHearWhichPageAButtonAndAPageNumberBelongTo) {
    fillNumbered(9);
    open(5);
    // Reads the name and role through the accessibility interface, the way a screen reader gets
    // them, not from the widget's own text.
    auto spoken = [this](int id) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window->control(id));
        return std::pair{iface->text(QAccessible::Name), iface->role()};
    };
    // Both pages have a button for the same action, so the name must say which page it acts on.
    // Save serves the whole window and has no page in its name.
    const std::pair<int, const char*> buttons[] = {
        {112, "Delete, left page"}, {138, "Delete, right page"},  {150, "Print, left page"},
        {118, "Print, right page"}, {142, "Calendar, left page"}, {143, "Calendar, right page"},
        {230, "Dial, left page"},   {233, "Dial, right page"},    {120, "Save"},
    };
    for (const auto& [id, name] : buttons) {
        EXPECT_EQ(spoken(id), std::pair(QString(name), QAccessible::Button)) << id;
    }
    EXPECT_EQ(spoken(231), std::pair(QString("   5"), QAccessible::StaticText));
    EXPECT_EQ(spoken(232), std::pair(QString("   6"), QAccessible::StaticText));
    // Paging from left index 4 to 6 must also change what is spoken: the left number becomes 6 + 1
    // = 7.
    press(135);
    EXPECT_EQ(spoken(231), std::pair(QString("   7"), QAccessible::StaticText));
}

TEST_F(DetailWindowTest, PrintOfTheRightPageReportsTheTextsItShows) {
    fillNumbered(3);
    open(0);
    setText(11, "Edited");  // not saved yet
    script().onNextModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "PRINT OPTIONS");
        d.findChild<QPushButton*>("id133")->click();
        d.findChild<QAbstractButton*>("id100")->click();
        d.findChild<QAbstractButton*>("id101")->click();
        d.findChild<QPushButton*>("id1")->click();
    });
    script().onNextModal([](QDialog& d) {
        d.findChild<QAbstractButton*>("id102")->click();
        d.findChild<QPushButton*>("id1")->click();
    });
    script().answerNextSaveFile(path("page.txt"));
    EXPECT_TRUE(enabled(150));
    ASSERT_TRUE(enabled(118));
    QTest::mouseClick(qobject_cast<QAbstractButton*>(window->control(118)), Qt::LeftButton);
    EXPECT_EQ(testing::readFile(path("page.txt")),
              QByteArray("First Name\r\n   F01\r\nLast Name\r\n   Edited\r\n"));
}

TEST_F(DetailWindowTest, BlankPagesAfterTheLastRecordAndPageDownOnTypedNames) {
    fillNumbered(2);
    open(0);
    // With two records and left index 0 there is still a step down, to left index 2, where both
    // pages are blank. From there paging stops.
    ASSERT_TRUE(enabled(135));
    press(135);
    EXPECT_EQ(window->leftIndex(), 2);
    EXPECT_EQ(pageNumber(231), "   3");
    EXPECT_EQ(pageNumber(232), "   4");
    EXPECT_FALSE(enabled(135));

    QTest::keyClicks(edit(0), "Ann");
    // A first name on the left page alone leaves Page Down off. It comes on once the right page
    // has one too.
    EXPECT_FALSE(enabled(135));
    QTest::keyClicks(edit(10), "B");
    EXPECT_TRUE(enabled(135));
    // Clearing a name later never disables it again.
    setText(10, "");
    EXPECT_TRUE(enabled(135));
}

// Opening at the count of 3 gives left index 2, with Zane on the left and the blank page on the
// right. The commit sorts Adams to index 0, the record gets all ten texts though three were typed,
// and the window then shows the first spread.
TEST_F(DetailWindowTest, NewRecordOnTheRightBlankPageGoesToItsSortedPlace) {
    fill({person("Ann", "Baker"), person("Bob", "Young"), person("Cy", "Zane")});
    open(3);
    setText(10, "Dora");
    setText(11, "Adams");
    setText(12, "05/01/05");
    press(122);
    EXPECT_EQ(lastNames(), (Texts{"Adams", "Baker", "Young", "Zane"}));
    EXPECT_EQ(book.at(0).textCount(), 10);
    EXPECT_EQ(text(0), "Dora");
    EXPECT_EQ(window->focusTarget(), window->field(0));
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(DetailWindowTest, ClearingAWholePageDeletesWithoutAQuestion) {
    fillNumbered(4);
    open(0);
    // The ten fields are of three widget kinds. edit(k) gives null for one that is not a line
    // edit, so the loop goes on to the drop-down and then to the description.
    for (int k = 0; k < 10; ++k) {
        if (auto* e = edit(k))
            e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(window->field(k)))
            c->setEditText("");
        else
            qobject_cast<QPlainTextEdit*>(window->field(k))->clear();
    }
    press(135);
    EXPECT_EQ(lastNames(), (Texts{"L01", "L02", "L03"}));
    EXPECT_TRUE(script().messages().empty());
    // L00 is gone before the window pages from 0 to 2, so index 2 now holds L03 and not L02.
    EXPECT_EQ(text(0), "F03");
    EXPECT_EQ(window->leftIndex(), 2);
}

// A page with some text but no last name is neither complete nor blank, so the commit asks. Yes
// drops that record and lets the paging go on.
TEST_F(DetailWindowTest, IncompletePageAsksAndYesDropsTheRecord) {
    fillNumbered(4);
    open(0);
    setText(1, "");
    script().answerNext(MessageResult::Yes);
    press(135);
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].beepBefore);
    EXPECT_EQ(messages[0].notice(), (Notice{"The First, Last Name, Date fields cannot be empty!\r"
                                            "Do you want to continue anyway?",
                                            "WARNING", MessageIcon::Information}));
    EXPECT_EQ(messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(lastNames(), (Texts{"L01", "L02", "L03"}));
    EXPECT_EQ(window->leftIndex(), 2);
    EXPECT_EQ(text(0), "F03");
}

// Shows that a page stays tied to its own record, not to an index, while a commit is refused.
// After the first press indexes 10 and 11 hold L12 and L13, and the second press must not
// overwrite them.
TEST_F(DetailWindowTest, IncompletePageAnsweredNoStaysAndLaterReplacesOnlyItsRecords) {
    fillNumbered(30);
    open(10);
    setText(1, "L99");  // the left record moves to the end
    setText(11, "");    // the right one is incomplete
    script().answerNext(MessageResult::No);
    press(135);
    // Empties the message list, so that the check after the second press sees only what that press
    // brought up.
    script().takeMessages();
    EXPECT_EQ(window->leftIndex(), 10);
    EXPECT_EQ(text(1), "L99");
    EXPECT_EQ(text(11), "");
    // The left record went back in as L99, while the incomplete right one is held outside the
    // book: 30 - 1 = 29.
    EXPECT_EQ(book.count(), 29);

    setText(11, "L11");
    press(135);
    EXPECT_TRUE(script().messages().empty());
    // The expected order is L00 to L29 without L10, followed by L99, which makes 30 records again.
    Texts expected;
    for (int i = 0; i < 30; ++i) {
        if (i != 10) expected.push_back((i < 10 ? "L0" : "L") + std::to_string(i));
    }
    expected.push_back("L99");
    EXPECT_EQ(lastNames(), expected);
    EXPECT_EQ(window->leftIndex(), 12);
}

// The commit comes before the paging. Record 4 becomes "A" and goes to index 0, which pushes L00
// to L03 up by one, so index 2 holds L01.
TEST_F(DetailWindowTest, ChangingTheSortKeyMovesTheRecord) {
    fillNumbered(10);
    open(4);
    setText(1, "A");
    press(136);
    EXPECT_EQ(lastNames()[0], "A");
    EXPECT_EQ(window->leftIndex(), 2);
    EXPECT_EQ(text(0), "F01");  // the spread now at index 2: L01 and L02
    EXPECT_EQ(text(10), "F02");
}

// Delete acts at once on the page's record after a Yes. On a page without a record the same
// question is asked, but Yes only empties the fields.
TEST_F(DetailWindowTest, DeleteAsksAndRemovesOrClears) {
    fillNumbered(3);
    open(0);
    setText(10, "Edited");
    script().answerNext(MessageResult::No);
    press(112);
    EXPECT_EQ(book.count(), 3);
    EXPECT_EQ(script().takeMessages()[0].notice(),
              (Notice{"Are you sure that you want to Delete the item?", "CONFIRM",
                      MessageIcon::Question}));

    script().answerNext(MessageResult::Yes);
    press(112);
    script().takeMessages();
    EXPECT_EQ(lastNames(), (Texts{"L01", "L02"}));
    EXPECT_EQ(text(0), "F01");  // the right record moved over; its edit was dropped

    press(135);  // L&ast page: L02 on the left, a blank right page
    ASSERT_EQ(window->leftIndex(), 2);
    setText(10, "Typed");
    script().answerNext(MessageResult::Yes);
    press(138);
    script().takeMessages();
    // The typed name is cleared and the count stays at 2, because no record stood behind this
    // page.
    EXPECT_EQ(text(10), "");
    EXPECT_EQ(book.count(), 2);
}

// Save writes the book as it stands and does not commit the pages. The edit reaches the file only
// after Page Down has committed it and Save is pressed again.
TEST_F(DetailWindowTest, SaveWritesTheBookWithoutTheUncommittedEdit) {
    fillNumbered(2);
    open(0);
    setText(1, "Changed");
    press(120);
    QByteArray saved = testing::readFile(path("DATA.dat"));
    EXPECT_TRUE(saved.contains("L00"));
    EXPECT_FALSE(saved.contains("Changed"));
    press(135);
    press(120);
    saved = testing::readFile(path("DATA.dat"));
    EXPECT_TRUE(saved.contains("Changed"));
}

TEST_F(DetailWindowTest, TodayAndTheCalendarFillTheDateInStoredOrder) {
    options.setDateFormat(Options::kMMDDYY);
    fillNumbered(2);
    open(0);
    // The same date has two forms: month first on the page under this option, year first in the
    // book, where it is "93/09/29".
    EXPECT_EQ(text(2), "09/29/93");
    // A fixed day replaces the clock. Alt+2 writes it to the right page's date only and leaves the
    // left page's date alone.
    script().setToday(QDate(2005, 1, 5));
    QTest::keyClick(edit(0), Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(text(12), "01/05/05");
    EXPECT_EQ(text(2), "09/29/93");

    // The calendar is sent without picking a day, so the date it returns is the day set here.
    script().setToday(QDate(2005, 3, 7));
    script().onNextModal([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "CALENDAR");
        d.findChild<QPushButton*>("id106")->click();  // &Send
    });
    press(142);
    EXPECT_EQ(text(2), "03/07/05");
    EXPECT_EQ(window->focusTarget(), window->field(2));

    press(122);
    // The commit turns the dates back into year-first order: 03/07/05 on the page becomes 05/03/07
    // in the record.
    EXPECT_EQ(book.at(0).text(FieldId::EntryDate), "05/03/07");
    EXPECT_EQ(book.at(1).text(FieldId::EntryDate), "05/01/05");
}

TEST_F(DetailWindowTest, DropDownsOfferTheListsAndTakeTypedValues) {
    testing::learnValues(document, 2, {"Accounts", "Sales"});
    fillNumbered(2);
    open(0);
    auto* left = qobject_cast<QComboBox*>(window->field(4));
    auto* right = qobject_cast<QComboBox*>(window->field(14));
    ASSERT_EQ(left->count(), 2);
    EXPECT_EQ(right->itemText(0), "Accounts");
    EXPECT_EQ(left->currentText(), "Sales");

    left->setEditText("Legal");
    press(122);
    EXPECT_TRUE(lists.list(2).contains("Legal"));
    EXPECT_TRUE(lists.list(2).selectedItems().count("Legal"));
    EXPECT_EQ(left->findText("Legal"), 2);
    EXPECT_EQ(right->findText("Legal"), -1);
    EXPECT_EQ(left->currentText(), "Legal");
    EXPECT_EQ(book.at(0).text(FieldId::Department), "Legal");
}

TEST_F(DetailWindowTest, TypedValuesReachTheListsAsOneChangeOfEachListAndNoStepOfTheHistory) {
    fillNumbered(2);
    document.learnListValues();
    open(0);
    std::vector<ChangeSet> changes;
    QObject::connect(&document, &BookDocument::changed, window.get(),
                     [&changes](const ChangeSet& c) { changes.push_back(c); });
    qobject_cast<QComboBox*>(window->field(4))->setEditText("Legal");
    qobject_cast<QComboBox*>(window->field(14))->setEditText("Audit");
    qobject_cast<QComboBox*>(window->field(15))->setEditText("Chief");
    press(122);
    // The lists learn first, one change of each list that learned, then the pages are stored.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0], (ChangeSet{ChangeKind::ListEdit, {}, 2}));
    EXPECT_EQ(changes[1], (ChangeSet{ChangeKind::ListEdit, {}, 3}));
    EXPECT_EQ(changes[2].kind, ChangeKind::Replace);
    for (const auto& [list, value] : {std::pair{2, "Legal"}, {2, "Audit"}, {3, "Chief"}}) {
        EXPECT_TRUE(lists.list(list).selectedItems().count(value)) << value;
    }
    // Undoing the stored pages leaves what the lists learned, as it leaves a book's values.
    EXPECT_TRUE(document.undo().done);
    EXPECT_EQ(book.at(0).text(FieldId::Department), "Sales");
    EXPECT_TRUE(lists.list(2).contains("Legal"));
    EXPECT_TRUE(lists.list(2).contains("Audit"));
    EXPECT_TRUE(lists.list(3).contains("Chief"));
    // Nothing new to learn: a page turn changes no list.
    press(DetailWindow::kFirst);
    changes.clear();
    press(DetailWindow::kPageDown);
    for (const ChangeSet& c : changes) EXPECT_NE(c.kind, ChangeKind::ListEdit) << c.list;
}

TEST_F(DetailWindowTest, ADeleteInTheListsDialogBeforeCancelTakesTheValueOutOfTheFilterOnly) {
    testing::learnValues(document, 1, {"Legal"});
    fillNumbered(1);
    open(0);
    const ItemSet items = lists.list(1).items();
    script().answerNext(MessageResult::Yes);
    script().onNextModal([](QDialog& d) {
        auto* box = d.findChild<QListWidget*>(QStringLiteral("id101"));
        box->setCurrentItem(box->findItems(QStringLiteral("Legal"), Qt::MatchExactly).front());
        d.findChild<QAbstractButton*>(QStringLiteral("id235"))->click();
        d.findChild<QAbstractButton*>(QStringLiteral("id2"))->click();
    });
    press(DetailWindow::kLists);
    script().takeMessages();
    EXPECT_EQ(lists.list(1).items(), items);
    EXPECT_FALSE(lists.list(1).selectedItems().count("Legal"));
    // No step: the undo takes back the record put in before.
    EXPECT_TRUE(document.undo().done);
    EXPECT_EQ(book.count(), 0);
    EXPECT_FALSE(lists.list(1).selectedItems().count("Legal"));
}

// "0501" has a month and a day but no year. closePages() then returns false, keeps the window open
// and puts the focus on the faulty date.
TEST_F(DetailWindowTest, AnIncompleteDateKeepsThePagesOpen) {
    fillNumbered(2);
    open(0);
    edit(2)->clear();
    QTest::keyClicks(edit(2), "0501");
    EXPECT_FALSE(window->closePages());
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Validator");
    EXPECT_FALSE(window->isClosed());
    EXPECT_EQ(window->focusTarget(), window->field(2));
}

// Texts missing from a record show as empty fields. A commit writes the whole page back, so even
// an unedited record of three texts ends up with ten.
TEST_F(DetailWindowTest, ShortRecordIsStoredWithTenTexts) {
    fill({{"Ann", "Lee", "93/09/29"}});
    ASSERT_EQ(book.at(0).textCount(), 3);
    open(0);
    EXPECT_EQ(text(3), "");
    press(122);
    EXPECT_EQ(book.at(0).textCount(), 10);
    EXPECT_EQ(book.at(0).texts(), (Texts{"Ann", "Lee", "93/09/29", "", "", "", "", "", "", ""}));
}

// With no records Last returns before any commit, so the incomplete page brings up no question and
// keeps its text.
TEST_F(DetailWindowTest, LastOnAnEmptyBookDoesNothing) {
    open(0);
    setText(0, "Half");  // would be refused by a commit
    press(123);
    EXPECT_TRUE(script().messages().empty());
    EXPECT_EQ(text(0), "Half");
}

TEST_F(DetailWindowTest, PhoneFieldsTakeOnlyTheirCharactersAndAreCheckedOnClose) {
    fill({{"Ann", "Lee", "93/09/29", "", "", "", "555 1234 ext", "", "", ""}});
    open(0);
    QTest::keyClicks(edit(6), "(0)-12a b");
    EXPECT_EQ(text(6), "555 1234 ext(0)-12");
    EXPECT_FALSE(window->closePages());
    EXPECT_EQ(script().takeMessages()[0].notice(),
              (Notice{"Invalid character in input", "Validator", MessageIcon::Exclamation}));
    EXPECT_EQ(window->focusTarget(), window->field(6));
    EXPECT_EQ(book.at(0).text(FieldId::Phone), "555 1234 ext");
    setText(6, "555-1234");
    EXPECT_TRUE(window->closePages());
    EXPECT_TRUE(window->isClosed());
    // Both tries are one step back.
    EXPECT_EQ(book.at(0).text(FieldId::Phone), "555-1234");
    EXPECT_TRUE(document.undo().done);
    EXPECT_EQ(book.at(0).text(FieldId::Phone), "555 1234 ext");
}

TEST_F(DetailWindowTest, ARecordOnlyLookedAtKeepsItsBytes) {
    // Line breaks of other programs (LF, a CR alone) are shown as breaks and stored back as
    // they were: leaving the pages changes nothing and adds no step to the history.
    fill({{"Ann", "Lee", "93/09/29", "", "", "", "", "", "", "one\ntwo\rthree"}});
    open(0);
    EXPECT_TRUE(window->closePages());
    EXPECT_EQ(book.at(0).text(FieldId::Description), "one\ntwo\rthree");
    EXPECT_TRUE(document.undo().done);  // the records put in before
    EXPECT_EQ(book.count(), 0);
}

// Line breaks are CR LF in the book and a plain LF in the editor, so they are converted on the way
// in and on the way out.
TEST_F(DetailWindowTest, DescriptionKeepsItsLineBreaksAndLimit) {
    fill({{"Ann", "Lee", "93/09/29", "", "", "", "", "", "", "one\r\ntwo"}});
    open(0);
    auto* description = qobject_cast<QPlainTextEdit*>(window->field(9));
    EXPECT_EQ(description->toPlainText(), "one\ntwo");
    description->setPlainText(QString(3000, QLatin1Char('x')));
    // Text set later is cut to the limit: 2,047 of the 3,000 characters remain.
    EXPECT_EQ(description->toPlainText().size(), 2047);
    description->setPlainText("one\ntwo");
    press(122);
    EXPECT_EQ(book.at(0).text(FieldId::Description), "one\r\ntwo");
}

TEST_F(DetailWindowTest, PastedCharactersOutsideTheCodePageAreTransliteratedTypedOnesRefused) {
    fill({{"Ann", "Lee", "93/09/29", "Sales", "", "", "", "", "", ""}});
    open(0);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Dvo\u0159\u00e1k \u738b"));
    const QString pasted = QString::fromUtf8("Dvor\u00e1k ?");
    auto type = [](QWidget* w, const QString& character) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(w, &press);
    };
    type(edit(1), QString::fromUtf8("\u0159"));
    EXPECT_EQ(text(1), "Lee");
    QTest::keyClick(edit(1), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(1), "Lee" + pasted);
    // A combo box's edit, through the keys the combo box hands it, and the description.
    auto* division = qobject_cast<QComboBox*>(window->field(3));
    division->setFocus();
    division->lineEdit()->end(false);
    QTest::keyClick(division, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(3), "Sales" + pasted);
    auto* description = qobject_cast<QPlainTextEdit*>(window->field(9));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\u0141\u00f3d\u017a\n\u1ec5"));
    description->paste();
    EXPECT_EQ(description->toPlainText(), QString::fromUtf8("L\u00f3dz\ne"));
    type(description, QString::fromUtf8("\u0159"));
    EXPECT_EQ(description->toPlainText(), QString::fromUtf8("L\u00f3dz\ne"));
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(DetailWindowTest, DialButtonsOpenTheCallDialogWithThePagesPhoneAsShown) {
    fill({person("Ann", "Able"), person("Bob", "Baker")});
    open(0);
    // Position 16 is the right page's phone (10 + 6). The dialog must show this uncommitted text,
    // not the record's number.
    setText(16, "(555)987-65");
    struct Case {
        int button;
        Qt::Key key;
        const char* phone;
    };
    for (const Case& c : {Case{230, Qt::Key_3, "555-1234"}, Case{233, Qt::Key_4, "(555)987-65"}}) {
        EXPECT_TRUE(enabled(c.button));
        // The handler holds c by reference. The wait at the end of the loop body keeps c alive
        // until the dialog has run.
        script().onNextModal([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "CALL_DLG");
            EXPECT_EQ(d.windowTitle(), "CALL");
            EXPECT_EQ(d.findChild<QLineEdit*>("id102")->text(), c.phone);
            d.findChild<QPushButton*>("id2")->click();  // &Cancel
        });
        // A button's shortcut letter animates a click, which lands a moment later.
        const size_t runs = script().modalsRun().size();
        QTest::keyClick(edit(0), c.key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script().modalsRun().size() > runs; }));
    }
    EXPECT_TRUE(script().messages().empty());
}

}  // namespace
}  // namespace quillary

namespace quillary {
namespace {

TEST_F(DetailWindowTest, TextsFromTheFileLongerThanTheTypingLimitsAreShownAndKeptWhole) {
    // Most of these texts are longer than their field lets a user type. They must survive showing
    // and committing without being cut.
    const Texts stored{std::string(90, 'a'),
                       std::string(100, 'b'),
                       "93/09/29",
                       std::string(90, 'd'),
                       "Sales",
                       "Clerk",
                       std::string(25, '5'),
                       "",
                       std::string(80, 'e'),
                       std::string(2100, 'x')};
    fill({stored});
    open(0);
    EXPECT_EQ(text(0).size(), 90);
    EXPECT_EQ(text(3).size(), 90);
    EXPECT_EQ(text(9).size(), 2100);
    // The limits still hold for typing: a long field takes nothing more, an empty one its limit.
    QTest::keyClicks(edit(0), "zz");
    EXPECT_EQ(text(0), QString(90, 'a'));
    // A character replaced in place keeps the length, so it is taken.
    QTest::keyClick(edit(0), Qt::Key_End);
    // Selects the last of the 90 characters, so that the next key replaces it instead of adding
    // one.
    QTest::keyClick(edit(0), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(edit(0), "q");
    EXPECT_EQ(text(0), QString(89, 'a') + "q");
    QTest::keyClick(edit(0), Qt::Key_Backspace);
    QTest::keyClicks(edit(0), "a");
    EXPECT_EQ(text(0), QString(89, 'a'));  // a text already over the limit does not grow again
    // The editable drop-down and the description follow the same rule as the line edits, so each
    // is tried with a text already over its limit.
    auto* division = qobject_cast<QComboBox*>(window->field(3))->lineEdit();
    QTest::keyClicks(division, "z");
    EXPECT_EQ(text(3), QString(90, 'd'));
    auto* description = qobject_cast<QPlainTextEdit*>(window->field(9));
    description->moveCursor(QTextCursor::End);
    QTest::keyClicks(description, "yy");
    EXPECT_EQ(text(9), QString(2100, 'x'));
    // An empty field takes typing up to its own limit, so 19 of the 30 digits remain.
    QTest::keyClicks(edit(7), QString(30, '1'));
    EXPECT_EQ(text(7), QString(19, '1'));
    // Undoes the typing above, so that the committed record can be compared with the stored one
    // text by text. Setting the text in code is not held to the typing limit.
    edit(7)->clear();
    edit(0)->setText(QString(90, 'a'));
    press(122);
    EXPECT_EQ(book.at(0).texts(), stored);
}

}  // namespace
}  // namespace quillary
