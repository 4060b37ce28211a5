#pragma once

#include <array>
#include <string>

namespace quillary {

// 0 Sunday ... 6 Saturday, by the calendar's own formula (all divisions truncate).
int dayOfWeek(int day, int month, int year);
// February has 29 days in every year divisible by 4, centuries included: the calendar has always
// counted so and the dates it sends are read that way. 0 for a month outside 1-12.
int daysInMonth(int month, int year);

enum class CellStyle {
    Empty,        // outside the shown month: no text
    Day,          // a day of the month
    Active,       // the day that Send sends
    TodayActive,  // today, and it is the active day
    Today,        // today after another day was made active: keeps its yellow look
};

// The month the calendar shows: a 6 x 7 grid of cells (column = weekday, 0 Sunday), the active
// day and the header texts. It opens on today's month with today active.
class CalendarMonth {
public:
    static constexpr int kCells = 42;

    CalendarMonth(int todayYear, int todayMonth, int todayDay);

    int shownYear() const { return m_year; }
    int shownMonth() const { return m_month; }
    int activeDay() const { return m_activeDay; }
    int activeCell() const { return m_activeCell; }
    int firstWeekday() const { return m_firstWeekday; }
    int daysInShownMonth() const { return daysInMonth(m_month, m_year); }

    // Two characters, the day right-aligned; empty outside the month.
    const std::string& cellText(int cell) const { return m_texts[static_cast<size_t>(cell)]; }
    CellStyle cellStyle(int cell) const { return m_styles[static_cast<size_t>(cell)]; }

    // The month name padded to 9 characters ("May      ").
    std::string monthText() const;
    // The active day's weekday and the day right-aligned in 2: "Wednesday,29", "Monday, 7".
    std::string dayText() const;
    // The shown year in 4 digits.
    std::string yearText() const;

    void previousMonth();
    void nextMonth();
    void showToday();
    // A click on a cell: only a day of the month other than the active one makes it active.
    // True when something changed.
    bool click(int cell);

    // The active day in stored order, "YY/MM/DD".
    std::string sendText() const;

private:
    void layOut(int activeDay);
    void layOutForShownMonth();
    bool isTodaysMonth() const { return m_year == m_todayYear && m_month == m_todayMonth; }

    int m_todayYear;
    int m_todayMonth;
    int m_todayDay;
    int m_year;
    int m_month;
    int m_activeDay = 1;
    int m_activeCell = 0;
    int m_firstWeekday = 0;
    std::array<std::string, kCells> m_texts;
    std::array<CellStyle, kCells> m_styles{};
};

}  // namespace quillary
