#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>

#include "detail_window_fixture.h"
#include "kit/help_box.h"

namespace quillary {
namespace {

// The text of the window's general box, expected wherever a control has no box of its own and for
// F1.
const char* const kDetails =
    "Details screen displays all data fields for the selected record. You can modify "
    "information displayed in edit boxes. You can also delete the current record or create a new "
    "one.";

class DetailWindowHelpTest : public DetailWindowTest {
protected:
    // The base set-up has to come first, because it prepares the book that fill() and open() use.
    // The three records also give the count that must be unchanged after a right click on Delete.
    void SetUp() override {
        DetailWindowTest::SetUp();
        fill({person("Ann", "Lee"), person("Bert", "Novak"), person("Carla", "Okafor")});
        open(0);
    }
    // A null point stands for the centre of the widget. QPoint(0, 0) is null too, so it cannot be
    // used to click the very corner.
    static void rightClick(QWidget* w, QPoint at = {}) {
        QTest::mouseClick(w, Qt::RightButton, {}, at.isNull() ? w->rect().center() : at);
    }
    void expectBox(const QString& caption, const QString& firstText) {
        // Caption and text are captured by value, because this runs only when the box opens, after
        // expectBox() has returned and its arguments may be gone.
        script().onNextModal([=, this](QDialog& box) {
            EXPECT_NE(qobject_cast<HelpBox*>(&box), nullptr);
            EXPECT_EQ(box.windowTitle(), caption);
            const QList<QLabel*> labels = box.findChildren<QLabel*>();
            // Comparing an empty string when there are no labels gives a failed check instead of
            // an index out of range.
            EXPECT_EQ(labels.isEmpty() ? QString() : labels[0]->text(), firstText);
            // The box must belong to the detail window, not to the control that was clicked.
            EXPECT_EQ(box.parentWidget(), window.get());
            box.findChild<QPushButton*>("id1")->click();
        });
    }
};

// One row of the table below: the control to click, by id, and the caption and first label
// expected. The name becomes part of the test name, so it has to be unique and made of letters,
// digits or underscores.
struct BoxCase {
    const char* name;
    int control;
    const char* caption;
    const char* firstText;
};

class DetailWindowHelpBoxes : public DetailWindowHelpTest,
                              public ::testing::WithParamInterface<BoxCase> {};

TEST_P(DetailWindowHelpBoxes, RightClickOpensTheControlsBox) {
    const BoxCase& c = GetParam();
    expectBox(c.caption, c.firstText);
    rightClick(window->control(c.control));
    // Exactly one entry, so a second box opened by the same click would fail the test.
    EXPECT_EQ(script().modalsRun(), std::vector<QString>{c.caption});
}

// The texts are compared word for word. The last two rows, a page number and a page, expect the
// same box as the window's bare background in the next test.
INSTANTIATE_TEST_SUITE_P(
    Controls, DetailWindowHelpBoxes,
    ::testing::Values(
        BoxCase{"LeftFirstName", 204, "FIRST NAME", "Enter the person first name."},
        BoxCase{"RightLastNameAsLeft", 207, "LAST NAME", "Enter the person last name."},
        BoxCase{"RightDateAsLeft", 209, "ENTRY DATE / START WORK DATE",
                "The Date Field may be used as RECORD ENTRY DATE or WORK START DATE it's up to "
                "you. The default format is YY/MM/DD but you can change it in the Options dialog "
                "box."},
        BoxCase{"RightDropDownAsLeft", 215, "POSITION NAME",
                "Click on the Down Arrow button to display the list of all positions. Choose one "
                "position from the list by clicking on it with a mouse. If you want to add a new "
                "position (or delete an old one) click on the Lists button."},
        BoxCase{"EMail", 220, "FAX NUMBER", "Enter the person e-mail address here."},
        BoxCase{"RightDescription", 223, "POSITION DESCRIPTION",
                "Enter here the detailed description of the position."},
        BoxCase{"RightCalendarAsLeft", 143, "CALENDAR",
                "Calendar button displays a calendar dialog box. From the calendar you can choose "
                "an entry date and enter it automatically into the date edit box. Pressing the "
                "Alt-C or Alt-N keys will accomplish the same task."},
        BoxCase{"RightDialAsLeft", 233, "CALL",
                "The Call dialog box is displayed. If you have a modem the computer can dial the "
                "phone number for you. Set your modem comport first (in Options dialog box). "
                "Pressing the Alt-3 or Alt-4 keys will accomplish the same task."},
        BoxCase{"RightDeleteAsLeft", 138, "DELETE",
                "Delete push button permanently deletes the selected transaction. A dialog box "
                "will be displayed before the deletion asking the user to confirm the action."},
        BoxCase{"LeftPrintAsRight", 150, "PRINT CURRENT RECORD",
                "Print push button sends the selected page to a printer. The Windows default "
                "printer is used."},
        BoxCase{"PageDownAsTheBookWindows", 135, "PAGE DOWN",
                "PgDn push button displays the next page of data. Pressing the Alt-D key will "
                "accomplish the same task."},
        BoxCase{"Save", 120, "LISTS",
                "Save button saves all records into the disk file. The original file is renamed "
                "by changing its extension to $$$."},
        BoxCase{"TableOfContents", 144, "TABLE OF CONTENTS",
                "Table of Contents will be displayed. You can quickly locate your records there."},
        BoxCase{"FindNext", 115, "FIND NEXT",
                "Find Next push button continues the last search operation. Alt-X is a short-cut "
                "key."},
        BoxCase{"PageNumberIsBackground", 232, "DETAILS", kDetails},
        BoxCase{"PageIsBackground", 128, "DETAILS", kDetails}),
    [](const auto& info) { return std::string(info.param.name); });

// The assertion on childAt() makes sure that no child covers the point, so the click really tests
// the window itself. The point is (1, 1) because rightClick() would take (0, 0) as the centre.
TEST_F(DetailWindowHelpTest, TheWindowsOwnBackgroundOpensItsBox) {
    const QPoint corner(1, 1);
    ASSERT_EQ(window->childAt(corner), nullptr);
    expectBox("DETAILS", kDetails);
    rightClick(window.get(), corner);
    EXPECT_EQ(script().modalsRun().size(), 1u);
}

// The edit part is a child widget of the combo box and receives the click in its place. The box
// must still be the one for the whole field, and it must open once, not once for each of the two
// widgets. lineEdit() gives null for a combo box that is not editable, so this also needs an
// editable one.
TEST_F(DetailWindowHelpTest, ADropDownFieldOpensOneBoxFromItsEditPart) {
    auto* division = qobject_cast<QComboBox*>(window->control(211));
    expectBox("CORPORATE DIVISION",
              "Click on the Down Arrow button to display the list of all divisions. Choose one "
              "division from the list by clicking on it with a mouse. If you want to add a new "
              "division (or delete an old one) click on the Lists button.");
    rightClick(division->lineEdit());
    EXPECT_EQ(script().modalsRun(), std::vector<QString>{"CORPORATE DIVISION"});
}

TEST_F(DetailWindowHelpTest, ARightClickNeverPressesTheButton) {
    // Delete would ask first, the calendar would open, Table of contents would close the pages.
    for (int id : {112, 142, 144}) {
        // Capturing id by reference works because the box opens and closes within rightClick() in
        // the same pass of the loop. The button is checked while the box is open, when a press
        // caused by the click would still show.
        script().onNextModal([&](QDialog& box) {
            EXPECT_FALSE(static_cast<QPushButton*>(window->control(id))->isDown());
            box.reject();
        });
        rightClick(window->control(id));
    }
    EXPECT_EQ(script().modalsRun(),
              (std::vector<QString>{"DELETE", "CALENDAR", "TABLE OF CONTENTS"}));
    // No question was asked, the pages are still open and no record is gone, so none of the three
    // buttons has done its work.
    EXPECT_TRUE(script().messages().empty());
    EXPECT_FALSE(window->isClosed());
    EXPECT_EQ(book.count(), 3);
}

TEST_F(DetailWindowHelpTest, ARightClickLeavesTheFocusAndEveryFieldAsTheyWere) {
    // A half-typed date and an imported phone number the field would not let anyone type: a
    // right click elsewhere shows its box and checks neither.
    const struct {
        int field;
        const char* typed;  // typed into an empty field, or set as a file's text
        bool set;
        const char* shown;
        int clicked;
        const char* box;
    } cases[] = {
        {208, "123", false, "12/3", 206, "LAST NAME"},
        {209, "12", false, "12/", 205, "FIRST NAME"},
        {216, "(555) 123-4567", true, "(555) 123-4567", 142, "CALENDAR"},
    };
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const auto& c : cases) {
        auto* field = qobject_cast<QLineEdit*>(window->control(c.field));
        field->setFocus();
        if (c.set) {
            field->setText(c.typed);
        } else {
            field->selectAll();
            field->del();
            QTest::keyClicks(field, c.typed);
        }
        ASSERT_EQ(field->text(), c.shown);
        script().onNextModal([&](QDialog& box) {
            EXPECT_EQ(box.windowTitle(), c.box);
            EXPECT_EQ(window->focusWidget(), field) << c.box;
            box.reject();
        });
        // Through the native window, as the desktop delivers a click.
        QWidget* clicked = window->control(c.clicked);
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                          clicked->mapTo(window.get(), clicked->rect().center()));
        ASSERT_FALSE(script().modalsRun().empty());
        EXPECT_EQ(script().modalsRun().back(), c.box);
        for (const auto& m : script().takeMessages()) ADD_FAILURE() << m.text.toStdString();
        EXPECT_EQ(window->focusWidget(), field) << c.box;
        EXPECT_EQ(field->text(), c.shown);
        field->clear();  // so that leaving it for the next case checks nothing
    }
}

TEST_F(DetailWindowHelpTest, TheMenuKeyShowsTheFocusedFieldsBoxAndF1TheWindows) {
    // The Menu key asks the focused field for its box; F1 shows the window's.
    QWidget* phone = window->control(217);
    phone->setFocus();
    expectBox("PHONE NUMBER", "Enter the person phone number here.");
    // The event is built by hand with the Keyboard reason, and the local and global positions name
    // the same point of the field.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2),
                              phone->mapToGlobal(QPoint(2, 2)));
    // sendEvent() delivers at once and does not take ownership, so an event on the stack is fine
    // and the box has closed by the time it returns.
    QApplication::sendEvent(phone, &menuKey);
    // Queued only now, after the first box has used up its own expectation.
    expectBox("DETAILS", kDetails);
    // The key goes to the phone field, yet the box expected is the window's and not the field's.
    QTest::keyClick(phone, Qt::Key_F1);
    EXPECT_EQ(script().modalsRun(), (std::vector<QString>{"PHONE NUMBER", "DETAILS"}));
}

}  // namespace
}  // namespace quillary
