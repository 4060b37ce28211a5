#include "lists/filters_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/book.h"
#include "dates/date_edit.h"
#include "support/document_support.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {

// googletest finds this through the namespace of its argument when it prints a failed comparison,
// so it has to sit in quillary itself. That lookup would not see it inside the unnamed namespace
// below.
inline void PrintTo(const FilterSettings& s, std::ostream* os) {
    *os << "{" << (s.allDates ? "all dates" : "period") << ", \"" << s.fromDate << "\", \""
        << s.toDate << "\"}";
}

namespace {

using Texts = std::vector<std::string>;

class FiltersDialogTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        m_lists.loadLists(dirPath());
        for (const char* d : {"North", "south", "East"}) m_lists.list(1).insertItem(d);
        for (const char* d : {"Sales Support", "Accounts", "Sales"}) m_lists.list(2).insertItem(d);
        m_lists.list(3).insertItem("Clerk");
        for (int n = 1; n <= 3; ++n) {
            m_lists.list(n).selectedItems() = m_lists.list(n).items();
            m_document.apply(edits::ListEdit{m_lists.list(n)});
        }
        testing::addRecords(m_document, {{"Ann", "A", "95/01/01", "North", "Sales", "Clerk"},
                                         {"Bob", "B", "95/12/31", "south", "Accounts", "Clerk"},
                                         {"Cy", "C", "94/12/31", "East", "Sales Support"},
                                         {"Di", "D"},
                                         {"Ed", "E", "96/01/01", "North", "Sales", "Clerk"},
                                         {"Fay", "F", "95/06/15", "North", "Sales", "Clerk"}});
    }

    // Runs the dialog with the script on the lists and settings here, which the document then
    // takes; on OK applies the filter, as the book window does.
    bool run(std::function<void(FiltersDialog&)> steps) {
        script().onNextModal([steps](QDialog& d) { steps(static_cast<FiltersDialog&>(d)); });
        const bool ok =
            runFiltersDialog(script(), nullptr, m_lists, m_settings, [this] { return m_format; });
        m_document.chooseFilter(m_lists, m_settings);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(m_document.lists().list(n).selectedItems(), m_lists.list(n).selectedItems());
        }
        EXPECT_EQ(m_document.filter(), m_settings);
        if (ok) m_document.applyFilter();
        return ok;
    }
    std::string visible() const {
        std::string out;
        for (int i = 0; i < m_book.count(); ++i) out += std::string(m_book.at(i).text(0)) + " ";
        return out;
    }

    static QListWidget* box(FiltersDialog& d, int id) { return d.control<QListWidget>(id); }
    static QStringList shown(FiltersDialog& d, int id) {
        QStringList texts;
        for (int i = 0; i < box(d, id)->count(); ++i) texts << box(d, id)->item(i)->text();
        return texts;
    }
    // Reads the selection and not the current row, because clearSelection() can leave a current
    // row behind.
    static QString current(FiltersDialog& d, int id) {
        const auto selected = box(d, id)->selectedItems();
        return selected.isEmpty() ? QString() : selected.front()->text();
    }
    static void press(FiltersDialog& d, int id) { d.control<QAbstractButton>(id)->click(); }
    // Exact matching keeps Sales from also finding Sales Support. A failed ASSERT returns from
    // this helper only, and the calling test goes on.
    static void select(FiltersDialog& d, int id, const QString& text) {
        const auto found = box(d, id)->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        box(d, id)->setCurrentItem(found.front());
    }
    static DateEdit* date(FiltersDialog& d, int id) { return d.control<DateEdit>(id); }
    // Sends single keys so that the field's own input handling adds the slashes: 010195 becomes
    // 01/01/95. Selecting the text first makes the digits replace the old date.
    static void type(FiltersDialog& d, int id, const char* digits) {
        DateEdit* field = date(d, id);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, digits);
    }
    void expectPictureMessage() {
        const auto messages = script().takeMessages();
        // Stops here unless there is exactly one message, which also guards the index below.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Input does not conform to picture:\n    ##/##/##");
        EXPECT_EQ(messages[0].caption, "Validator");
    }

    BookDocument m_document;
    CategoryLists m_lists;
    FilterSettings m_settings;
    const Book& m_book = m_document.book();
    int m_format = 1;
};

// Fresh settings mean all dates, so the fields show the widest period, 00/00/00 to 99/99/99, and
// the four period controls are disabled.
TEST_F(FiltersDialogTest, OpensOnDivisionsWithAllDates) {
    run([](FiltersDialog& d) {
        EXPECT_EQ(d.windowTitle(), "SET FILTERS FOR DISPLAYED RECORDS");
        testing::grabAndKeep(d, "FILTERS_DLG");
        EXPECT_TRUE(d.control<QRadioButton>(102)->isChecked());
        const QStringList divisions{"East", "North", "south", "Unknown"};
        EXPECT_EQ(shown(d, 234), divisions);
        EXPECT_EQ(shown(d, 262), divisions);
        EXPECT_EQ(current(d, 234), "East");
        EXPECT_EQ(current(d, 262), "East");
        EXPECT_TRUE(d.control<QRadioButton>(248)->isChecked());
        EXPECT_FALSE(d.control<QRadioButton>(249)->isChecked());
        EXPECT_EQ(date(d, 250)->text(), "00/00/00");
        EXPECT_EQ(date(d, 251)->text(), "99/99/99");
        for (int id : {250, 251, 252, 253}) EXPECT_FALSE(d.control(id)->isEnabled()) << id;
        // Screen readers announce a control by its accessible name.
        for (int id : {234, 262, 250, 251, 252, 253, 238, 237, 239, 235, 998, 1, 2}) {
            EXPECT_FALSE(d.control(id)->accessibleName().isEmpty()) << id;
        }
        press(d, 2);
    });
}

// Settings with allDates false must open with the period button checked and its four controls
// enabled, the reverse of the fresh settings above.
TEST_F(FiltersDialogTest, OpensOnAStoredPeriodInTheWorkingFormat) {
    m_settings = {false, "95/01/01", "95/12/31"};
    run([](FiltersDialog& d) {
        EXPECT_TRUE(d.control<QRadioButton>(249)->isChecked());
        EXPECT_EQ(date(d, 250)->text(), "01/01/95");
        EXPECT_EQ(date(d, 251)->text(), "12/31/95");
        for (int id : {250, 251, 252, 253}) EXPECT_TRUE(d.control(id)->isEnabled()) << id;
        testing::grabAndKeep(d, "FILTERS_DLG_period");
        press(d, 2);
    });
}

// Di has no date, division, department or position, so this also shows that empty fields hide
// nothing while everything is selected.
TEST_F(FiltersDialogTest, EverythingSelectedAndAllDatesHidesNothing) {
    EXPECT_TRUE(run([](FiltersDialog& d) { press(d, 1); }));
    EXPECT_EQ(visible(), "Ann Bob Cy Di Ed Fay ");
    EXPECT_TRUE(script().messages().empty());
}

// An empty selection matches no record; it does not mean "no filter". The records stay in the
// book: totalCount() is still 6 while count() drops to 0.
TEST_F(FiltersDialogTest, UnselectAllForDivisionHidesEveryRecord) {
    EXPECT_TRUE(run([](FiltersDialog& d) {
        press(d, 239);
        EXPECT_TRUE(shown(d, 262).isEmpty());
        press(d, 1);
    }));
    EXPECT_TRUE(m_lists.list(1).selectedItems().empty());
    EXPECT_EQ(m_book.count(), 0);
    EXPECT_EQ(m_book.totalCount(), 6);
}

// The steps change two lists, the date choice and a date, so a value written back before OK would
// show up. Both starting states are tried, because with a stored period button 249 is already
// chosen when it is clicked.
TEST_F(FiltersDialogTest, CancelChangesNothing) {
    // These are copies, since they must keep the sets as they were before the dialog ran.
    const ItemSet divisions = m_lists.list(1).selectedItems();
    const ItemSet departments = m_lists.list(2).selectedItems();
    for (const FilterSettings& before :
         {FilterSettings{}, FilterSettings{false, "95/01/01", "95/12/31"}}) {
        m_settings = before;
        EXPECT_FALSE(run([](FiltersDialog& d) {
            press(d, 239);
            d.control<QRadioButton>(103)->click();
            press(d, 239);
            d.control<QRadioButton>(249)->click();
            type(d, 250, "020294");
            d.control<QRadioButton>(248)->click();
            press(d, 2);
        }));
        EXPECT_EQ(m_settings, before);
        EXPECT_EQ(m_lists.list(1).selectedItems(), divisions);
        EXPECT_EQ(m_lists.list(2).selectedItems(), departments);
    }
    // Escape is Cancel too.
    m_settings = FilterSettings{};
    EXPECT_FALSE(run([](FiltersDialog& d) {
        d.control<QRadioButton>(249)->click();
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    EXPECT_EQ(m_settings, FilterSettings{});
    EXPECT_EQ(visible(), "Ann Bob Cy Di Ed Fay ");
}

// Edits to one list must survive showing another. Divisions lose south and departments shrink to
// Sales, so Bob fails on both, Cy on Sales Support and Di for having no department.
TEST_F(FiltersDialogTest, EachListKeepsItsWorkingCopyAcrossTheRadioButtons) {
    EXPECT_TRUE(run([](FiltersDialog& d) {
        select(d, 262, "south");
        press(d, 235);
        d.control<QRadioButton>(103)->click();
        EXPECT_EQ(d.shownList(), 2);
        EXPECT_EQ(shown(d, 234), (QStringList{"Accounts", "Sales", "Sales Support", "Unknown"}));
        press(d, 239);
        select(d, 234, "Sales");
        press(d, 237);
        d.control<QRadioButton>(102)->click();
        EXPECT_EQ(shown(d, 262), (QStringList{"East", "North", "Unknown"}));
        // List 3 is shown without being edited, so its full selection must come back unchanged.
        d.control<QRadioButton>(104)->click();
        d.control<QRadioButton>(103)->click();
        EXPECT_EQ(shown(d, 262), (QStringList{"Sales"}));
        press(d, 1);
    }));
    EXPECT_EQ(m_lists.list(1).selectedItems(), (ItemSet{"East", "North", "Unknown"}));
    EXPECT_EQ(m_lists.list(2).selectedItems(), (ItemSet{"Sales"}));
    EXPECT_EQ(m_lists.list(3).selectedItems(), (ItemSet{"Clerk", "Unknown"}));
    EXPECT_EQ(visible(), "Ann Ed Fay ");
}

// Sales must still go in after Sales Support, which a duplicate check by prefix would refuse. Bob,
// in Accounts, and Di, without a department, end up hidden.
TEST_F(FiltersDialogTest, AddTakesAPrefixOfASelectedItemButNoDuplicate) {
    run([](FiltersDialog& d) {
        d.control<QRadioButton>(103)->click();
        press(d, 239);
        select(d, 234, "Sales Support");
        press(d, 237);
        // Adding leaves the selection in 234 where it was, so this press tries Sales Support a
        // second time.
        press(d, 237);
        EXPECT_EQ(shown(d, 262), (QStringList{"Sales Support"}));
        select(d, 234, "Sales");
        press(d, 237);
        EXPECT_EQ(shown(d, 262), (QStringList{"Sales", "Sales Support"}));
        EXPECT_EQ(current(d, 234), "Sales");
        press(d, 1);
    });
    EXPECT_EQ(visible(), "Ann Cy Ed Fay ");
}

// After a delete the selection stays at the same row, or moves to the new last row if that one is
// gone. From East, North, south, Unknown, deleting row 1 selects south, now in row 1; deleting
// Unknown in row 2 selects row 1 again.
TEST_F(FiltersDialogTest, SelectAllAndDeleteKeepASelectionAtTheSamePlace) {
    run([](FiltersDialog& d) {
        press(d, 239);
        press(d, 238);
        EXPECT_EQ(shown(d, 262), (QStringList{"East", "North", "south", "Unknown"}));
        EXPECT_EQ(current(d, 262), "East");
        select(d, 262, "North");
        press(d, 235);
        EXPECT_EQ(current(d, 262), "south");  // now at the same position
        select(d, 262, "Unknown");
        press(d, 235);
        EXPECT_EQ(current(d, 262), "south");  // the last one was removed
        // With no row selected, delete must leave a filled list alone.
        box(d, 262)->clearSelection();
        press(d, 235);
        EXPECT_EQ(shown(d, 262), (QStringList{"East", "south"}));
        press(d, 239);
        press(d, 235);  // nothing to delete
        EXPECT_TRUE(shown(d, 262).isEmpty());
        press(d, 2);
    });
}

// Ann and Bob lie exactly on the two ends and Cy and Ed one day beyond them, so an error of one
// day at either end fails here. Di, without a date, is hidden by a period as well.
TEST_F(FiltersDialogTest, PeriodTypedInFormatOneKeepsThatYearBothEndsIncluded) {
    EXPECT_TRUE(run([](FiltersDialog& d) {
        d.control<QRadioButton>(249)->click();
        for (int id : {250, 251, 252, 253}) EXPECT_TRUE(d.control(id)->isEnabled()) << id;
        type(d, 250, "010195");
        type(d, 251, "123195");
        EXPECT_EQ(date(d, 251)->text(), "12/31/95");
        press(d, 1);
    }));
    EXPECT_EQ(m_settings, (FilterSettings{false, "95/01/01", "95/12/31"}));
    EXPECT_EQ(visible(), "Ann Bob Fay ");
    EXPECT_TRUE(script().messages().empty());
}

// Choosing all dates changes what the fields show but keeps the typed period aside. OK stores that
// period with allDates true, and it then filters nothing: Cy, from 94/12/31, stays visible
// although the period starts at 95/06/01.
TEST_F(FiltersDialogTest, AllDatesKeepsThePeriodForWhenAPeriodIsChosenAgain) {
    EXPECT_TRUE(run([](FiltersDialog& d) {
        d.control<QRadioButton>(249)->click();
        type(d, 250, "060195");
        d.control<QRadioButton>(248)->click();
        EXPECT_EQ(date(d, 250)->text(), "00/00/00");
        EXPECT_EQ(date(d, 251)->text(), "99/99/99");
        EXPECT_FALSE(d.control(250)->isEnabled());
        // If this click saved the fields again, the 00/00/00 now on show would overwrite 06/01/95.
        d.control<QRadioButton>(248)->click();  // chosen already: the period stays
        d.control<QRadioButton>(249)->click();
        EXPECT_EQ(date(d, 250)->text(), "06/01/95");
        EXPECT_EQ(date(d, 251)->text(), "99/99/99");
        d.control<QRadioButton>(248)->click();
        press(d, 1);
    }));
    EXPECT_EQ(m_settings, (FilterSettings{true, "95/06/01", "99/99/99"}));
    EXPECT_EQ(visible(), "Ann Bob Cy Di Ed Fay ");
}

// OK stores the lists and the settings before it rejects the bad date, so both have changed while
// the dialog is still open. The second OK then completes the run, with East gone from the
// divisions and Ed beyond the end date.
TEST_F(FiltersDialogTest, IncompleteDateKeepsTheDialogOpenWithTheStepsBeforeTaken) {
    EXPECT_TRUE(run([this](FiltersDialog& d) {
        press(d, 239);
        press(d, 238);
        select(d, 262, "East");
        press(d, 235);
        d.control<QRadioButton>(249)->click();
        type(d, 251, "1231");
        press(d, 1);
        expectPictureMessage();
        EXPECT_TRUE(d.isVisible());
        // This is neither QDialog::Rejected (0) nor QDialog::Accepted (1), so the dialog has not
        // finished.
        EXPECT_EQ(d.result(), -1);
        EXPECT_EQ(m_lists.list(1).selectedItems(), (ItemSet{"North", "south", "Unknown"}));
        // An incomplete date is stored just as typed, while the full 123195 is later turned into
        // 95/12/31.
        EXPECT_EQ(m_settings, (FilterSettings{false, "00/00/00", "12/31/"}));
        type(d, 251, "123195");
        press(d, 1);
    }));
    EXPECT_EQ(m_settings, (FilterSettings{false, "00/00/00", "95/12/31"}));
    EXPECT_EQ(visible(), "Ann Bob Fay ");
}

// A calendar button, the field it must fill and the field it must leave alone.
struct CalendarCase {
    int button;
    int field;
    int otherField;
};

class FiltersCalendarTest : public FiltersDialogTest,
                            public ::testing::WithParamInterface<CalendarCase> {};

// The calendar steps choose no day and only click id106, so the date sent is the fixed today:
// 03/07/95 in the field and 95/03/07 once stored.
TEST_P(FiltersCalendarTest, SentDateGoesIntoItsField) {
    const CalendarCase c = GetParam();
    script().setToday(QDate(1995, 3, 7));
    m_settings = {false, "95/01/01", "95/12/31"};
    const QString otherBefore = c.otherField == 250 ? "01/01/95" : "12/31/95";
    run([&](FiltersDialog& d) {
        // Has to be queued before the press below, which does not return until the calendar has
        // closed.
        script().onNextModal([](QDialog& calendar) {
            EXPECT_EQ(calendar.objectName(), "CALENDAR");
            calendar.findChild<QPushButton*>("id106")->click();
        });
        press(d, c.button);
        EXPECT_EQ(date(d, c.field)->text(), "03/07/95");
        EXPECT_EQ(date(d, c.otherField)->text(), otherBefore);
        press(d, 1);
    });
    EXPECT_EQ(c.field == 250 ? m_settings.fromDate : m_settings.toDate, "95/03/07");
}

INSTANTIATE_TEST_SUITE_P(FromAndTo, FiltersCalendarTest,
                         ::testing::Values(CalendarCase{252, 250, 251},
                                           CalendarCase{253, 251, 250}));

// The texts are compared as one list, so the order in which findChildren returns the labels counts
// as well as the wording. Closing the help must leave the filters dialog open.
TEST_F(FiltersDialogTest, HelpShowsTheFiltersHelpBox) {
    run([this](FiltersDialog& d) {
        script().onNextModal([](QDialog& help) {
            EXPECT_EQ(help.windowTitle(), "SET FILTERS - HELP");
            QStringList texts;
            for (QLabel* l : help.findChildren<QLabel*>()) texts << l->text();
            EXPECT_EQ(texts,
                      (QStringList{
                          "In the Set Filters dialog box you can specify which records should be "
                          "filtered out (temporarily hidden) from your view.",
                          "There are 4 types of filters that you can specify:",
                          "Divisions: you can select one or several Divisions that you want to be "
                          "displayed;",
                          "- Departments: you can select one or several Departments that you want "
                          "to be displayed;",
                          "- Positions: you can select one or several Positions that you want to "
                          "be displayed;",
                          "- Period: you can specify the beginning and ending Entry Dates;"}));
            testing::grabAndKeep(help, "FILTERS_HLP");
            help.findChild<QPushButton*>("id1")->click();
        });
        press(d, 998);
        EXPECT_TRUE(d.isVisible());
        press(d, 2);
    });
}

}  // namespace
}  // namespace quillary
