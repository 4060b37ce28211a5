#include "lists/categories_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include "core/book.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using Items = std::vector<std::string>;
// Keeps the set's own order, so comparing the result checks the order as well as the content.
Items itemsOf(const ItemSet& set) { return Items(set.begin(), set.end()); }

const std::string kLong(100, 'L');  // longer than the 80 characters the old list box showed

class CategoriesDialogTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // No list files exist yet, so each list starts with "Unknown", listed and selected.
        m_lists.loadLists(dirPath());
        for (const char* item : {"Zeta", "alpha", "Beta", "beta", "Sales", "Legal"}) {
            m_lists.list(1).insertItem(item);
        }
        m_lists.list(1).insertItem(kLong);
        // insertItem only lists a text, so the selection is filled by hand. "IT" in list 2 is left
        // unselected, and a later test counts on that.
        m_lists.list(1).selectedItems() = m_lists.list(1).items();
        m_lists.list(2).insertItem("IT");
        // The fourth text is the division and the fifth the department. The records use Sales,
        // Legal, the long text, Beta and IT, which leaves Zeta, alpha, beta and Unknown free to be
        // deleted.
        std::vector<RecordPtr> records;
        records.push_back(std::make_unique<PersonRecord>(
            std::vector<std::string>{"Ann", "Lee", "", "Sales", "IT", ""}));
        records.push_back(std::make_unique<PersonRecord>(
            std::vector<std::string>{"Bob", "Ray", "", "Legal", "", ""}));
        records.push_back(std::make_unique<PersonRecord>(
            std::vector<std::string>{"Cy", "Ng", "", kLong, "", ""}));
        records.push_back(std::make_unique<PersonRecord>(
            std::vector<std::string>{"Di", "Wu", "", "Beta", "", ""}));
        m_book.setLoadedRecords(std::move(records));
    }

    // Runs the dialog with the script; returns what runCategoriesDialog returned.
    bool run(std::function<void(CategoriesDialog&)> steps) {
        script().onNextModal([steps](QDialog& d) { steps(static_cast<CategoriesDialog&>(d)); });
        return runCategoriesDialog(script(), nullptr, m_lists, m_book);
    }

    // Numbers used in the scripts: 101 list box, 102 to 104 radio buttons, 236 edit line, 237 Add,
    // 235 Delete, 998 Help, 1 OK and 2 Cancel.
    static QListWidget* box(CategoriesDialog& d) { return d.control<QListWidget>(101); }
    static QStringList shown(CategoriesDialog& d) {
        QStringList texts;
        for (int i = 0; i < box(d)->count(); ++i) texts << box(d)->item(i)->text();
        return texts;
    }
    static void press(CategoriesDialog& d, int id) { d.control<QPushButton>(id)->click(); }
    static void add(CategoriesDialog& d, const QString& text) {
        d.control<QLineEdit>(236)->setText(text);
        press(d, 237);
    }
    static void select(CategoriesDialog& d, const QString& text) {
        // An exact match tells "Beta" from "beta". If a text is shown twice, the first row is
        // taken.
        const auto found = box(d)->findItems(text, Qt::MatchExactly);
        // A failed ASSERT leaves only this helper; the script that called it goes on with its next
        // step.
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        box(d)->setCurrentItem(found.front());
    }

    CategoryLists m_lists;
    Book m_book;
};

TEST_F(CategoriesDialogTest, OpensOnDivisionsSortedWithoutRegardToCase) {
    run([](CategoriesDialog& d) {
        EXPECT_EQ(d.windowTitle(), "LISTS");
        testing::grabAndKeep(d, "CATEGORIES_DLG");
        EXPECT_TRUE(d.control<QRadioButton>(102)->isChecked());
        // The box ignores case, so "alpha" comes first and "Legal" precedes the L's, since e comes
        // before l. The long text is shown uncut.
        EXPECT_EQ(shown(d), (QStringList{"alpha", "Beta", "beta", "Legal", QString(100, 'L'),
                                         "Sales", "Unknown", "Zeta"}));
        // value(0) gives a null pointer when nothing is selected, so the check fails instead of
        // reading past the end.
        EXPECT_EQ(box(d)->selectedItems().value(0), box(d)->item(0));
        auto* edit = d.control<QLineEdit>(236);
        EXPECT_TRUE(edit->text().isEmpty());
        // The limit holds for typing a new item; entries already in the list may be longer, like
        // the one of 100 characters.
        EXPECT_EQ(edit->maxLength(), 39);
        EXPECT_EQ(edit->accessibleName(), "New Item:");
        // The two texts differ only in their last character. The Chinese one is refused, the euro
        // sign accepted.
        QString foreign = QString::fromUtf8("Caf\xC3\xA9 \xE4\xB8\xAD");
        QString ansi = QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC");
        int pos = 0;
        EXPECT_EQ(edit->validator()->validate(foreign, pos), QValidator::Invalid);
        EXPECT_EQ(edit->validator()->validate(ansi, pos), QValidator::Acceptable);
        d.reject();
    });
}

TEST_F(CategoriesDialogTest, EachListHasItsRadioButton) {
    EXPECT_FALSE(run([](CategoriesDialog& d) {
        EXPECT_TRUE(d.control<QRadioButton>(102)->isChecked());
        EXPECT_EQ(d.shownList(), 1);
        // Begins with 104 because 102 is already checked, and ends with 102 to cover the way back
        // to the first list.
        for (auto [radio, list] : {std::pair{104, 3}, std::pair{103, 2}, std::pair{102, 1}}) {
            d.control<QRadioButton>(radio)->click();
            EXPECT_EQ(d.shownList(), list) << radio;
        }
        d.reject();
    }));
}

TEST_F(CategoriesDialogTest, AddShowsATextTwiceUntilTheListIsSwitchedAndOkStoresIt) {
    // A copy, since the run works on the same lists.
    const ItemSet selectedBefore = m_lists.list(1).selectedItems();
    EXPECT_TRUE(run([](CategoriesDialog& d) {
        add(d, "Admin");
        add(d, "Admin");
        add(d, "");  // nothing to add
        // Each Add puts in a row without looking for an equal one, so "Admin" stands there twice.
        EXPECT_EQ(shown(d).mid(0, 3), (QStringList{"Admin", "Admin", "alpha"}));
        EXPECT_TRUE(d.control<QLineEdit>(236)->text().isEmpty());
        // "alpha" was selected on opening and stays so, although it has moved from row 0 to row 2.
        EXPECT_EQ(box(d)->selectedItems().value(0)->text(), "alpha");  // Add selects nothing new

        d.control<QRadioButton>(103)->click();
        EXPECT_EQ(d.shownList(), 2);
        EXPECT_EQ(shown(d), (QStringList{"IT", "Unknown"}));
        add(d, "it");
        d.control<QRadioButton>(102)->click();
        // The box is filled again from a set, so "Admin" has survived the switch but appears once.
        EXPECT_EQ(shown(d).mid(0, 2), (QStringList{"Admin", "alpha"}));
        add(d, "Sales");  // shown twice again, stored once on OK
        press(d, 1);
    }));
    // The stored order goes by bytes: capitals come before small letters, and the L's before
    // "Legal" because 'L' (0x4C) is less than 'e' (0x65). The list box has these two the other way
    // round.
    EXPECT_EQ(itemsOf(m_lists.list(1).items()), (Items{"Admin", "Beta", kLong, "Legal", "Sales",
                                                       "Unknown", "Zeta", "alpha", "beta"}));
    EXPECT_EQ(itemsOf(m_lists.list(2).items()), (Items{"IT", "Unknown", "it"}));
    EXPECT_EQ(m_lists.list(1).selectedItems(), selectedBefore);  // Lists items are not selected
    EXPECT_EQ(itemsOf(m_lists.list(2).selectedItems()), (Items{"Unknown"}));
}

TEST_F(CategoriesDialogTest, CancelAfterAddLeavesTheListsAsTheyWere) {
    const ItemSet before = m_lists.list(1).items();
    EXPECT_FALSE(run([](CategoriesDialog& d) {
        add(d, "Admin");
        // Adding to two lists shows that switching between them does not store the first one's
        // additions.
        d.control<QRadioButton>(104)->click();
        add(d, "Boss");
        press(d, 2);
    }));
    EXPECT_EQ(m_lists.list(1).items(), before);
    EXPECT_EQ(itemsOf(m_lists.list(3).items()), (Items{"Unknown"}));
}

const char* kInUse = "Item cannot be deleted - used in the book.";
const char* kQuestion =
    "You might be using this name in other files. Do you want to delete it anyway?";

TEST_F(CategoriesDialogTest, DeleteIsRefusedWithABeepForAValueAVisibleRecordUses) {
    const ItemSet before = m_lists.list(1).items();
    run([](CategoriesDialog& d) {
        // Two refusals here and one for "IT" below make the three messages counted at the end.
        for (const QString& text : {QString("Sales"), QString(100, 'L')}) {
            select(d, text);
            press(d, 235);
            EXPECT_FALSE(box(d)->findItems(text, Qt::MatchExactly).isEmpty());
        }
        d.control<QRadioButton>(103)->click();
        select(d, "IT");
        press(d, 235);
        // Closed with OK, so the unchanged lists are due to the refusals and not to a cancel.
        press(d, 1);
    });
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 3u);
    for (const auto& m : messages) {
        EXPECT_EQ(m.notice(), (Notice{kInUse, "WARNING", MessageIcon::Information}));
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
        // The beep sets the refusal apart from the delete question, which has the same title and
        // icon but comes without one.
        EXPECT_TRUE(m.beepBefore);
    }
    EXPECT_EQ(m_lists.list(1).items(), before);
    EXPECT_EQ(itemsOf(m_lists.list(2).items()), (Items{"IT", "Unknown"}));
}

// One deletion: what is selected, which answer is given, and whether the entry goes.
struct DeleteCase {
    const char* name;
    const char* select;  // nullptr: nothing selected
    MessageResult answer;
    bool removed;
};

class DeleteTest : public CategoriesDialogTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, AsksAndOnYesRemovesTheEntryAndItsSelectionAtOnce) {
    const DeleteCase& c = GetParam();
    // "Legal" is used only by a record the filter hides; the same text in another case is a
    // different value.
    m_book.hideFailing([](const PersonRecord& r) { return r.text(FieldId::Division) != "Legal"; });
    const ItemSet before = m_lists.list(1).items();
    // Every case needs an answer, because the question comes even when nothing is selected; Yes
    // then removes nothing.
    script().answerNext(c.answer);
    run([&](CategoriesDialog& d) {
        if (c.select) {
            select(d, c.select);
        } else {
            box(d)->clearSelection();
        }
        const int count = box(d)->count();
        press(d, 235);
        EXPECT_EQ(box(d)->count(), c.removed ? count - 1 : count);
        if (c.removed) {
            EXPECT_TRUE(box(d)->findItems(c.select, Qt::MatchExactly).isEmpty());
            // No neighbouring row takes over the selection, so pressing Delete again would not hit
            // another entry.
            EXPECT_TRUE(box(d)->selectedItems().isEmpty());
        }
        press(d, 2);  // Cancel keeps the items, not the selection
    });
    const auto messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].notice(), (Notice{kQuestion, "WARNING", MessageIcon::Information}));
    EXPECT_EQ(messages[0].buttons, MessageButtons::YesNo);
    EXPECT_FALSE(messages[0].beepBefore);
    EXPECT_EQ(m_lists.list(1).items(), before);
    // SetUp selected every item, so the items from before the run also stand for the earlier
    // selection.
    ItemSet expected = before;
    if (c.removed) expected.erase(c.select);
    EXPECT_EQ(m_lists.list(1).selectedItems(), expected);
}

// "Legal" can go because its record is hidden, "Unknown" because no record holds that text, and
// "beta" because the record in use says "Beta". The last two cases get the question but keep their
// entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteTest,
    ::testing::Values(DeleteCase{"HiddenRecordsValue", "Legal", MessageResult::Yes, true},
                      DeleteCase{"Unknown", "Unknown", MessageResult::Yes, true},
                      DeleteCase{"OtherCaseOfAUsedValue", "beta", MessageResult::Yes, true},
                      DeleteCase{"AnsweredNo", "Zeta", MessageResult::No, false},
                      DeleteCase{"NothingSelected", nullptr, MessageResult::Yes, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CategoriesDialogTest, DeletedEntryIsGoneFromTheListsOnOk) {
    script().answerNext(MessageResult::Yes);
    // Hides the record with the division of 100 characters, so its value is no longer in use and
    // can be deleted.
    m_book.hideFailing([](const PersonRecord& r) { return r.text(FieldId::Division).size() < 80; });
    run([](CategoriesDialog& d) {
        select(d, QString(100, 'L'));
        press(d, 235);
        press(d, 1);
    });
    script().takeMessages();
    EXPECT_EQ(m_lists.list(1).items().count(kLong), 0u);
    EXPECT_EQ(m_lists.list(1).selectedItems().count(kLong), 0u);
}

TEST_F(CategoriesDialogTest, HelpShowsTheListsHelpBox) {
    QStringList texts;
    script().onNextModal([](QDialog& d) {
        static_cast<CategoriesDialog&>(d).control<QPushButton>(998)->click();
        d.reject();
    });
    script().onNextModal([&](QDialog& help) {
        for (QLabel* label : help.findChildren<QLabel*>()) texts << label->text();
        help.findChild<QPushButton*>("id1")->click();
    });
    runCategoriesDialog(script(), nullptr, m_lists, m_book);
    EXPECT_EQ(script().modalsRun(), (std::vector<QString>{"LISTS", "LISTS - HELP"}));
    EXPECT_EQ(texts.size(), 6);
    EXPECT_EQ(texts.value(0),
              "In the Lists dialog box you can Add or Delete items from various "
              "lists. There are 3 lists: ");
    EXPECT_EQ(texts.value(3), "- Positions;");
}

}  // namespace
}  // namespace quillary
