#include "dates/date_edit.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "support/test_support.h"

namespace quillary {
namespace {

using testing::RecordedMessage;

// A window with a date field (208), another field (204), OK (1) and Cancel (2).
class DateEditTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        window = std::make_unique<QDialog>();
        window->setObjectName("host");
        date = new DateEdit(
            script(), [this] { return format; }, window.get());
        date->setObjectName("id208");
        other = new QLineEdit(window.get());
        other->setObjectName("id204");
        other->setText("Smith");
        other->move(0, 30);
        ok = new QPushButton("OK", window.get());
        ok->setObjectName("id1");
        ok->move(0, 60);
        cancel = new QPushButton("Cancel", window.get());
        cancel->setObjectName("id2");
        cancel->move(80, 60);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        WidgetTest::TearDown();
    }

    void type(const char* keys) {
        // Gaining the focus puts the caret at the start, so end() must come after setFocus() for
        // the keys to be appended to the existing text.
        date->setFocus(Qt::TabFocusReason);
        date->end(false);
        QTest::keyClicks(date, keys);
    }
    // Moves the focus as Tab or a click would, then lets the deferred check run.
    void leaveTo(QWidget* target) {
        target->setFocus(Qt::TabFocusReason);
        script().fireTimers();
    }
    void expectPictureMessage() {
        // Taking the messages empties the list, so a later check for no messages sees only what
        // came after this one.
        const auto messages = script().takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Input does not conform to picture:\n    ##/##/##");
        EXPECT_EQ(messages[0].caption, "Validator");
        EXPECT_EQ(messages[0].icon, MessageIcon::Information);
        EXPECT_TRUE(date->hasFocus());
    }

    // 0 shows year/month/day, 1 month/day/year and 2 day/month/year.
    int format = 0;
    std::unique_ptr<QDialog> window;
    // The window owns these widgets as their Qt parent; the pointers dangle once it is reset.
    DateEdit* date = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

TEST_F(DateEditTest, ShowsStoredDatesInTheFormatInForce) {
    struct Case {
        int format;
        const char* stored;
        const char* shown;
    };
    for (const Case& c : {Case{0, "93/09/29", "93/09/29"}, Case{1, "93/09/29", "09/29/93"},
                          Case{2, "93/09/29", "29/09/93"}, Case{1, "", ""}, Case{2, "", ""}}) {
        format = c.format;
        date->setStoredDate(c.stored);
        EXPECT_EQ(date->text(), c.shown) << c.format << " " << c.stored;
        EXPECT_EQ(date->storedDate(), c.stored) << c.format << " " << c.stored;
    }
}

TEST_F(DateEditTest, TypedDateIsStoredYearFirstAndShownInTheNextFormat) {
    format = 1;
    type("12/31/95");
    EXPECT_EQ(date->text(), "12/31/95");
    EXPECT_EQ(date->storedDate(), "95/12/31");
    // The stored text carries no trace of the format it was typed in, so handing it back under
    // format 2 puts the day first.
    const std::string stored = date->storedDate();
    format = 2;
    date->setStoredDate(stored);
    EXPECT_EQ(date->text(), "31/12/95");
    EXPECT_EQ(date->storedDate(), "95/12/31");
}

TEST_F(DateEditTest, TakesDigitsOnlyAndFillsInTheSlashes) {
    struct Case {
        const char* keys;
        const char* text;
    };
    // A slash appears as soon as a group is full, and typing it as well does not double it.
    // "a1b2-c3 9." leaves the digits 1239 and gives "12/39/", so the picture does not test whether
    // a day exists. After six digits further ones are refused, as in "12319507".
    for (const Case& c :
         {Case{"1", "1"}, Case{"12", "12/"}, Case{"1231", "12/31/"}, Case{"123195", "12/31/95"},
          Case{"12/31/95", "12/31/95"}, Case{"a1b2-c3 9.", "12/39/"}, Case{"12319507", "12/31/95"},
          Case{"xyz", ""}}) {
        date->clear();
        type(c.keys);
        EXPECT_EQ(date->text(), c.text) << c.keys;
    }
}

TEST_F(DateEditTest, DeletingBesideASlashDeletesTheDigitBeyondIt) {
    date->setFocus();
    date->setText("12/34");
    // The caret is just after the slash. Backspace skips over it and removes the 2, and the
    // remaining digits 134 regroup as "13/4".
    date->setCursorPosition(3);
    QTest::keyClick(date, Qt::Key_Backspace);
    EXPECT_EQ(date->text(), "13/4");
    date->setText("12/34");
    // Here the caret is just before the slash, so Delete removes the 3 beyond it and leaves
    // "12/4".
    date->setCursorPosition(2);
    QTest::keyClick(date, Qt::Key_Delete);
    EXPECT_EQ(date->text(), "12/4");
    date->end(false);
    // The first Backspace removes the 4 and the second the slash. With no digit after it, a slash
    // can be deleted by itself and does not come back.
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClick(date, Qt::Key_Backspace);
    EXPECT_EQ(date->text(), "12");
}

TEST_F(DateEditTest, LeavingAnIncompleteDateShowsThePictureAndComesBack) {
    type("12/3");
    leaveTo(other);
    expectPictureMessage();
    EXPECT_EQ(date->text(), "12/3");
    EXPECT_EQ(other->text(), "Smith");
}

TEST_F(DateEditTest, EmptyOrCompleteDatesAndOkOrCancelLeaveQuietly) {
    leaveTo(other);  // empty
    type("931");
    leaveTo(ok);
    // Typing nothing just returns the focus to the field. The text is still the incomplete "93/1",
    // so going to Cancel is tested with the same unfinished date as going to OK.
    type("");
    leaveTo(cancel);
    date->clear();
    type("930929");
    leaveTo(other);
    EXPECT_TRUE(script().messages().empty());
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(DateEditTest, CheckBeforeCloseRefusesAnIncompleteDate) {
    EXPECT_TRUE(date->checkBeforeClose());
    other->setFocus();
    type("12/3");
    cancel->setFocus();
    script().fireTimers();
    EXPECT_TRUE(script().messages().empty());
    // Moving to Cancel raised no message, so this call is what catches the incomplete date. It
    // shows the picture message and puts the focus back in the field.
    EXPECT_FALSE(date->checkBeforeClose());
    expectPictureMessage();
    // Appended to "12/3", these digits complete "12/31/95".
    type("195");
    EXPECT_TRUE(date->checkBeforeClose());
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(DateEditTest, OddStoredTextIsKeptUntilEdited) {
    format = 1;
    // None of these has the stored shape of eight characters, so format 1 rearranges nothing and
    // storedDate() returns them unchanged. Leaving and closing are both allowed, since the user
    // has not edited the text.
    for (const char* odd : {"1993/09/29", "93/9/29", "soon"}) {
        date->setStoredDate(odd);
        EXPECT_EQ(date->text(), odd);
        EXPECT_EQ(date->storedDate(), odd);
        leaveTo(other);
        EXPECT_TRUE(date->checkBeforeClose());
        EXPECT_TRUE(script().messages().empty()) << odd;
        EXPECT_EQ(other->text(), "Smith");
    }
    // Typing into it follows the picture: a character added at its end is refused.
    type("7");
    EXPECT_EQ(date->text(), "soon");
    date->setFocus();
    date->selectAll();
    // Replacing the whole text makes it ordinary typed input, so the lone "0" now counts as
    // incomplete when the focus leaves.
    QTest::keyClicks(date, "0");
    EXPECT_EQ(date->text(), "0");
    leaveTo(other);
    expectPictureMessage();
}

TEST_F(DateEditTest, FocusPutsTheCaretAtTheStartAndEnterKeepsTheSelection) {
    date->setStoredDate("93/09/29");
    // The focus goes elsewhere first so that the next line is a real focus change.
    other->setFocus();
    date->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(date->cursorPosition(), 0);
    EXPECT_FALSE(date->hasSelectedText());
    // This selects "09" and leaves the caret at position 5. Enter drops the selection but changes
    // neither the text nor the caret.
    date->setSelection(3, 2);
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(date->text(), "93/09/29");
    EXPECT_EQ(date->cursorPosition(), 5);
    EXPECT_FALSE(date->hasSelectedText());
}

TEST_F(DateEditTest, TemplateBuilderMakesDateFieldsThroughTheFactory) {
    const auto tmpl = parseDialogTemplate(R"({"name": "DATES", "size": [80, 40], "controls": [
        {"id": 250, "kind": "custom", "class": "DATEEDIT", "text": "95/12/31", "rect": [4, 4, 37, 12], "name": "From date:"},
        {"id": 251, "kind": "custom", "class": "DATEEDIT", "rect": [4, 20, 37, 12]},
        {"id": 204, "kind": "edit", "rect": [44, 4, 30, 12]}]})");
    ASSERT_TRUE(tmpl);
    format = 2;
    QWidget host;
    const auto controls =
        buildControls(host, *tmpl, dateEditFactory(script(), [this] { return format; }));
    auto* from = qobject_cast<DateEdit*>(controls.value(250));
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->objectName(), "id250");
    EXPECT_EQ(from->accessibleName(), "From date:");
    EXPECT_EQ(from->text(), "31/12/95");
    EXPECT_EQ(from->maxLength(), 8);
    auto* to = qobject_cast<DateEdit*>(controls.value(251));
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->storedDate(), "");
    EXPECT_EQ(qobject_cast<DateEdit*>(controls.value(204)), nullptr);
}

}  // namespace
}  // namespace quillary
