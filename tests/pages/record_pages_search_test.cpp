#include <QRadioButton>

#include "detail_window_fixture.h"

namespace quillary {
namespace {

class RecordPagesSearch : public DetailWindowTest {
protected:
    // Answers the next search dialog with a text and a scope radio (101-103).
    void answerSearch(const QString& typed, int scopeId = 101) {
        // The text and the scope are captured by value, because the handler runs later, when this
        // call has long returned.
        script().onNextModal([typed, scopeId](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Search");
            EXPECT_TRUE(d.findChild<QRadioButton*>("id101")->isChecked());
            d.findChild<QLineEdit*>("id100")->setText(typed);
            d.findChild<QRadioButton*>(QStringLiteral("id%1").arg(scopeId))->setChecked(true);
            d.accept();
        });
    }
    QString selected(int position) { return edit(position)->selectedText(); }
    int selectionStart(int position) { return edit(position)->selectionStart(); }
    // Takes the messages out of the script, so each call gives only those that came up since the
    // last one.
    std::vector<Notice> notices() {
        std::vector<Notice> out;
        for (const auto& m : script().takeMessages()) out.push_back(m.notice());
        return out;
    }
    const Notice kNotFound{
        "Text not found (End of File reached). Next search will start from the "
        "beginning of file.",
        "INFORMATION", MessageIcon::Information};
    const Notice kNoText{"No text specified!", "INFORMATION", MessageIcon::Information};
};

// "aaa" holds "aa" at offsets 0 and 1. The third step finds no more and reports the end, and the
// fourth starts over and selects offset 0 again, which leaves position 1.
TEST_F(RecordPagesSearch, OverlappingHitsThenEndOfFileThenFromTheStart) {
    fill({person("Bob", "Baker"), person("aaa", "Cole")});
    open(0);
    answerSearch("AA");
    press(113);
    EXPECT_EQ(window->focusTarget(), window->field(10));
    EXPECT_EQ(selected(10), "aa");
    EXPECT_EQ(selectionStart(10), 0);

    press(115);
    EXPECT_EQ(selectionStart(10), 1);
    EXPECT_TRUE(script().messages().empty());

    press(115);
    EXPECT_EQ(notices(), std::vector<Notice>{kNotFound});
    press(115);
    EXPECT_EQ(selectionStart(10), 0);
    EXPECT_EQ(search.hitPosition, 1);
}

TEST_F(RecordPagesSearch, HitInRecordSevenShowsTheRightPageOfItsSpread) {
    fillNumbered(10);
    changeRecord(7, 9, "likes Chess");
    open(0);
    answerSearch("chess", 103);
    press(113);
    EXPECT_EQ(window->leftIndex(), 6);
    EXPECT_EQ(window->focusTarget(), window->field(19));
    auto* description = qobject_cast<QPlainTextEdit*>(window->field(19));
    EXPECT_EQ(description->textCursor().selectedText(), "Chess");
}

// "Research" contains the text, so the hit is stored and the field gets the focus, but its text is
// left unselected.
TEST_F(RecordPagesSearch, HitInADropDownFieldSelectsNothing) {
    fill({{"Ann", "Lee", "93/09/29", "Research"}});
    open(0);
    answerSearch("search");
    press(113);
    EXPECT_EQ(window->focusTarget(), window->field(3));
    EXPECT_FALSE(qobject_cast<QComboBox*>(window->field(3))->lineEdit()->hasSelectedText());
    EXPECT_EQ(search.hitField, 3);
}

// A missing text and a missing hit give different messages, and an empty book counts as a search
// without a hit. Cancelling the dialog gives no message at all.
TEST_F(RecordPagesSearch, EmptyBookAndNothingToFind) {
    open(0);
    press(115);  // Find Next before any search
    EXPECT_EQ(notices(), std::vector<Notice>{kNoText});
    answerSearch("");
    press(113);
    EXPECT_EQ(notices(), std::vector<Notice>{kNoText});
    answerSearch("x");
    press(113);
    EXPECT_EQ(notices(), std::vector<Notice>{kNotFound});

    script().onNextModal([](QDialog& d) { d.reject(); });
    press(113);
    EXPECT_TRUE(script().messages().empty());
}

TEST_F(RecordPagesSearch, NoToTheWarningStopsTheSearchAfterTakingTheText) {
    fillNumbered(6);
    open(0);
    answerSearch("F03");
    press(113);
    ASSERT_EQ(window->leftIndex(), 2);

    setText(10, "");  // the right page is now incomplete
    answerSearch("L05");
    script().answerNext(MessageResult::No);
    press(113);
    EXPECT_EQ(script().takeMessages().size(), 1u);
    EXPECT_EQ(search.text, "L05");
    EXPECT_EQ(search.hitRecord, 0);  // a new text was reset before the question
    EXPECT_EQ(window->leftIndex(), 2);
    EXPECT_EQ(text(10), "");

    // Makes the right page complete again, so that the next search can commit the pages without a
    // question. It then starts at record 0 and reaches record 5, on the right page of spread 4.
    setText(10, "F03");
    answerSearch("l05");  // the same text in other capitals continues
    press(113);
    EXPECT_EQ(window->leftIndex(), 4);
    EXPECT_EQ(selected(11), "L05");
}

TEST_F(RecordPagesSearch, HandOverIsShownOnceAfterTheTimer) {
    fillNumbered(8);
    changeRecord(5, 8, "anna@x.org");
    search.text = "ANNA";
    search.hitRecord = 5;
    search.hitField = 8;
    search.hitPosition = 0;
    search.lastScope = 1;
    open(5, SearchHandOver{8, "ANNA"});
    EXPECT_EQ(window->focusTarget(), window->field(10));
    script().fireTimers();
    EXPECT_EQ(window->focusTarget(), window->field(18));
    EXPECT_EQ(selected(18), "anna");
    EXPECT_EQ(search.hitPosition, 1);

    press(136);  // paging later starts no second hand-over
    script().fireTimers();
    EXPECT_EQ(search.hitPosition, 1);
}

}  // namespace
}  // namespace quillary
