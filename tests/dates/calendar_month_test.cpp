/*
 * Checks the weekday and month-length functions against tables, then drives CalendarMonth by
 * stepping months, clicking cells and going back to today. The constructor's date serves as today
 * and as the first active day. A day sits in cell firstWeekday() + day - 1, and the layout tests
 * turn the whole grid into one string with styles(), so a single comparison catches a wrong start,
 * length or highlight.
 */
#include "dates/calendar_month.h"

#include <gtest/gtest.h>

#include <string>

namespace quillary {
namespace {

struct Weekday {
    int day, month, year, weekday;
};

class DayOfWeek : public ::testing::TestWithParam<Weekday> {};

// The message prints the date as day.month.year, since a failed parameterized case otherwise shows
// just two weekday numbers.
TEST_P(DayOfWeek, CountsFromSunday) {
    const Weekday& w = GetParam();
    EXPECT_EQ(dayOfWeek(w.day, w.month, w.year), w.weekday)
        << w.day << "." << w.month << "." << w.year;
}

// Weekdays run from 0 for Sunday to 6 for Saturday: 1 February 2026 is a Sunday and gives 0. The
// pairs 31 December 1999 (5) and 1 January 2000 (6), and 29 February (2) and 1 March 2000 (3),
// catch a slip at the year's end or after a leap day.
INSTANTIATE_TEST_SUITE_P(Dates, DayOfWeek,
                         ::testing::Values(Weekday{1, 9, 1993, 3}, Weekday{29, 9, 1993, 3},
                                           Weekday{7, 3, 2005, 1}, Weekday{1, 1, 2000, 6},
                                           Weekday{29, 2, 2000, 2}, Weekday{1, 3, 2000, 3},
                                           Weekday{1, 1, 1900, 1}, Weekday{31, 12, 1999, 5},
                                           Weekday{1, 1, 2024, 1}, Weekday{1, 2, 2026, 0}));

struct MonthLength {
    int month, year, days;
};

class DaysInMonth : public ::testing::TestWithParam<MonthLength> {};

TEST_P(DaysInMonth, FebruaryHas29InEveryFourthYear) {
    const MonthLength& m = GetParam();
    EXPECT_EQ(daysInMonth(m.month, m.year), m.days) << m.month << "/" << m.year;
}

// The leap rule is plain divisibility by four with no century exception, so 1900 and 2100 have 29
// days here just as 2000 does. A month outside 1 to 12 yields 0 instead of failing.
INSTANTIATE_TEST_SUITE_P(Months, DaysInMonth,
                         ::testing::Values(MonthLength{2, 1900, 29}, MonthLength{2, 1999, 28},
                                           MonthLength{2, 2000, 29}, MonthLength{2, 2100, 29},
                                           MonthLength{1, 1999, 31}, MonthLength{4, 1999, 30},
                                           MonthLength{12, 1999, 31}, MonthLength{0, 1999, 0},
                                           MonthLength{13, 1999, 0}));

// The grid as one text per cell: "." empty, "d" day, "A" active, "T" today active, "t" today.
std::string styles(const CalendarMonth& m) {
    std::string out;
    for (int i = 0; i < CalendarMonth::kCells; ++i) {
        // There is no default branch, so a style without a case would add no character and the
        // shortened string would fail the comparison.
        switch (m.cellStyle(i)) {
            case CellStyle::Empty:
                out += '.';
                break;
            case CellStyle::Day:
                out += 'd';
                break;
            case CellStyle::Active:
                out += 'A';
                break;
            case CellStyle::TodayActive:
                out += 'T';
                break;
            case CellStyle::Today:
                out += 't';
                break;
        }
    }
    return out;
}

TEST(CalendarMonth, OpensOnTodaysMonthWithTodayActive) {
    const CalendarMonth m(1993, 9, 29);
    EXPECT_EQ(m.shownYear(), 1993);
    EXPECT_EQ(m.shownMonth(), 9);
    // September 1993 begins on a Wednesday, so day 1 is in cell 3 and day 29 in cell 3 + 29 - 1 =
    // 31. The grid has 42 cells, six weeks of seven days.
    EXPECT_EQ(m.firstWeekday(), 3);
    EXPECT_EQ(m.activeDay(), 29);
    EXPECT_EQ(m.activeCell(), 31);
    EXPECT_EQ(styles(m), "...ddddddddddddddddddddddddddddTd.........");
    EXPECT_EQ(m.cellText(2), "");
    // Days below 10 get a leading space so that each day text is two characters wide; a cell
    // without a day gives an empty string.
    EXPECT_EQ(m.cellText(3), " 1");
    EXPECT_EQ(m.cellText(12), "10");
    EXPECT_EQ(m.cellText(32), "30");
    EXPECT_EQ(m.monthText(), "September");
    EXPECT_EQ(m.dayText(), "Wednesday,29");
    EXPECT_EQ(m.yearText(), "1993");
    EXPECT_EQ(m.sendText(), "93/09/29");
}

TEST(CalendarMonth, HeaderPadsTheMonthAndTheDay) {
    const CalendarMonth m(2005, 3, 7);
    // The month name is filled with trailing spaces to nine characters, the length of "September".
    // The day after the comma is padded to two, which is why "Monday, 7" has a space and
    // "Wednesday,29" has none.
    EXPECT_EQ(m.monthText(), "March    ");
    EXPECT_EQ(m.dayText(), "Monday, 7");
    EXPECT_EQ(m.yearText(), "2005");
    EXPECT_EQ(m.sendText(), "05/03/07");
}

TEST(CalendarMonth, MonthOf31DaysStartingOnSaturdayFillsCells6To36) {
    // January 2000 begins on a Saturday.
    CalendarMonth m(2000, 2, 10);
    // Leaving the month of today makes day 1 active. Today, 10 February, is not in January, so the
    // grid holds neither "T" nor "t".
    m.previousMonth();
    EXPECT_EQ(m.shownYear(), 2000);
    EXPECT_EQ(m.shownMonth(), 1);
    EXPECT_EQ(m.firstWeekday(), 6);
    EXPECT_EQ(styles(m), "......Adddddddddddddddddddddddddddddd.....");
    EXPECT_EQ(m.cellText(6), " 1");
    EXPECT_EQ(m.cellText(36), "31");
    EXPECT_EQ(m.dayText(), "Saturday, 1");
}

TEST(CalendarMonth, FebruaryLayoutsFollowTheLeapRule) {
    struct Case {
        int year;
        const char* grid;
    };
    // Each case starts in March and steps back once, so today never falls in the February under
    // test and day 1 is the active cell. The leading dots give the weekday of 1 February, for
    // example four for Thursday in 1900.
    for (const Case& c : {Case{1900, "....Adddddddddddddddddddddddddddd........."},
                          Case{1999, ".Addddddddddddddddddddddddddd............."},
                          Case{2000, "..Adddddddddddddddddddddddddddd..........."},
                          Case{2100, ".Adddddddddddddddddddddddddddd............"}}) {
        CalendarMonth m(c.year, 3, 15);
        m.previousMonth();
        EXPECT_EQ(styles(m), c.grid) << c.year;
        EXPECT_EQ(m.daysInShownMonth(), c.year == 1999 ? 28 : 29) << c.year;
    }
}

TEST(CalendarMonth, StepsAcrossYearsAndBackToTodayMakesTodayActive) {
    CalendarMonth m(1993, 12, 29);
    m.nextMonth();
    EXPECT_EQ(m.shownYear(), 1994);
    EXPECT_EQ(m.shownMonth(), 1);
    EXPECT_EQ(m.activeDay(), 1);
    EXPECT_EQ(m.sendText(), "94/01/01");
    // Coming back to the month of today selects today again, day 29, and not day 1 as in other
    // months.
    m.previousMonth();
    EXPECT_EQ(m.shownYear(), 1993);
    EXPECT_EQ(m.shownMonth(), 12);
    EXPECT_EQ(m.activeDay(), 29);
    EXPECT_EQ(m.cellStyle(m.activeCell()), CellStyle::TodayActive);

    CalendarMonth january(1994, 1, 15);
    january.previousMonth();
    EXPECT_EQ(january.shownYear(), 1993);
    EXPECT_EQ(january.shownMonth(), 12);
    // December 1993 is followed by January and then February 1994, so showToday() has to change
    // the month as well as the active day.
    january.nextMonth();
    january.nextMonth();
    january.showToday();
    EXPECT_EQ(january.shownMonth(), 1);
    EXPECT_EQ(january.activeDay(), 15);
    EXPECT_EQ(january.sendText(), "94/01/15");
}

TEST(CalendarMonth, ClickMovesTheActiveDayAndTodayKeepsItsLook) {
    CalendarMonth m(1993, 9, 29);  // 29 is cell 31
    // September starts in cell 3, so cell 10 is day 10 - 3 + 1 = 8.
    ASSERT_TRUE(m.click(10));      // 8 September
    EXPECT_EQ(m.activeCell(), 10);
    EXPECT_EQ(m.activeDay(), 8);
    EXPECT_EQ(m.dayText(), "Wednesday, 8");
    EXPECT_EQ(m.cellStyle(10), CellStyle::Active);
    EXPECT_EQ(m.cellStyle(31), CellStyle::Today);
    EXPECT_EQ(m.sendText(), "93/09/08");

    // The cell left behind falls back to Day here, whereas today's cell fell back to Today above.
    ASSERT_TRUE(m.click(11));
    EXPECT_EQ(m.cellStyle(10), CellStyle::Day);
    EXPECT_EQ(m.cellStyle(11), CellStyle::Active);

    ASSERT_TRUE(m.click(31));  // back on today
    EXPECT_EQ(m.cellStyle(31), CellStyle::TodayActive);
    EXPECT_EQ(m.cellStyle(11), CellStyle::Day);
    EXPECT_EQ(m.activeDay(), 29);
}

TEST(CalendarMonth, ClicksOnEmptyOrActiveCellsChangeNothing) {
    CalendarMonth m(1993, 9, 29);
    const std::string before = styles(m);
    // Cells 0 and 2 lie before day 1, 34 and 41 after day 30 in cell 32, 31 is already active, and
    // -1 and 42 are just outside the grid. click() returns false for all of them, so the result
    // tells whether the active day moved.
    for (int cell : {0, 2, 34, 41, 31, -1, 42}) {
        EXPECT_FALSE(m.click(cell)) << cell;
        EXPECT_EQ(styles(m), before) << cell;
        EXPECT_EQ(m.activeDay(), 29) << cell;
        EXPECT_EQ(m.dayText(), "Wednesday,29") << cell;
    }
}

}  // namespace
}  // namespace quillary
