/*
 * Keeps one month as 42 cells with a text and a style each, and moves the active day among them.
 * Opening, changing the month and returning to today all go through layOut, which works out the
 * first weekday again and rewrites every cell, so nothing of the previous month stays behind. A
 * click changes two styles and the active day, relying on the first weekday of the last layout.
 * Header and send texts are built on demand from that state.
 */
#include "calendar_month.h"

#include <cstdio>

#include "date_text.h"

namespace quillary {
namespace {

constexpr const char* kMonthNames[12] = {"January  ", "February ", "March    ", "April    ",
                                         "May      ", "June     ", "July     ", "August   ",
                                         "September", "October  ", "November ", "December "};
constexpr const char* kWeekdayNames[7] = {"Sunday,",   "Monday,", "Tuesday,", "Wednesday,",
                                          "Thursday,", "Friday,", "Saturday,"};
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::string rightAligned2(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d", number);
    return text;
}

}  // namespace

// March counts as month 1, so January and February are months 11 and 12 of the year before and the
// leap day ends the year. For 29 September 1993: 29 + 18 + 93 + 23 + 4 - 38 = 129, and 129 % 7 =
// 3, Wednesday.
int dayOfWeek(int day, int month, int year) {
    if (month < 3) {
        month += 10;
        year -= 1;
    } else {
        month -= 2;
    }
    const int c = year / 100;
    const int y = year % 100;
    int w = (day + (26 * month - 2) / 10 + y + y / 4 + c / 4 - 2 * c) % 7;
    // The remainder keeps the sum's sign: 1 March 2000 sums to -32, which leaves -4 and becomes 3.
    if (w < 0) w += 7;
    return w;
}

int daysInMonth(int month, int year) {
    if (month < 1 || month > 12) return 0;
    if (month == 2 && year % 4 == 0) return 29;
    return kMonthDays[month - 1];
}

CalendarMonth::CalendarMonth(int todayYear, int todayMonth, int todayDay)
    : m_todayYear(todayYear),
      m_todayMonth(todayMonth),
      m_todayDay(todayDay),
      m_year(todayYear),
      m_month(todayMonth) {
    layOut(m_todayDay);
}

void CalendarMonth::layOut(int activeDay) {
    m_firstWeekday = dayOfWeek(1, m_month, m_year);
    m_activeDay = activeDay;
    // With first weekday 3, day 29 lands in cell 31. Day 31 after a Saturday start lands in cell
    // 36, still inside the grid.
    m_activeCell = activeDay + m_firstWeekday - 1;
    const int days = daysInShownMonth();
    bool todayActive = false;
    for (int cell = 0; cell < kCells; ++cell) {
        const int day = cell - m_firstWeekday + 1;
        auto& text = m_texts[static_cast<size_t>(cell)];
        auto& style = m_styles[static_cast<size_t>(cell)];
        if (day < 1 || day > days) {
            text.clear();
            style = CellStyle::Empty;
            continue;
        }
        text = rightAligned2(day);
        if (isTodaysMonth() && day == m_todayDay) {
            todayActive = activeDay == m_todayDay;
            style = todayActive ? CellStyle::TodayActive : CellStyle::Today;
        } else {
            style = CellStyle::Day;
        }
    }
    // Runs after the loop, which would otherwise overwrite the mark with Day. It is skipped when
    // today is active, so that cell keeps TodayActive.
    if (!todayActive && m_activeCell >= 0 && m_activeCell < kCells) {
        m_styles[static_cast<size_t>(m_activeCell)] = CellStyle::Active;
    }
}

void CalendarMonth::layOutForShownMonth() { layOut(isTodaysMonth() ? m_todayDay : 1); }

std::string CalendarMonth::monthText() const {
    return (m_month >= 1 && m_month <= 12) ? kMonthNames[m_month - 1] : std::string();
}

std::string CalendarMonth::dayText() const {
    return kWeekdayNames[((m_activeCell % 7) + 7) % 7] + rightAligned2(m_activeDay);
}

std::string CalendarMonth::yearText() const {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", m_year);
    return text;
}

void CalendarMonth::previousMonth() {
    if (--m_month < 1) {
        m_month = 12;
        --m_year;
    }
    layOutForShownMonth();
}

void CalendarMonth::nextMonth() {
    if (++m_month > 12) {
        m_month = 1;
        ++m_year;
    }
    layOutForShownMonth();
}

void CalendarMonth::showToday() {
    m_year = m_todayYear;
    m_month = m_todayMonth;
    layOut(m_todayDay);
}

bool CalendarMonth::click(int cell) {
    if (cell < 0 || cell >= kCells || cell == m_activeCell) return false;
    CellStyle& clicked = m_styles[static_cast<size_t>(cell)];
    if (clicked != CellStyle::Day && clicked != CellStyle::Today) return false;
    CellStyle& old = m_styles[static_cast<size_t>(m_activeCell)];
    // Today goes back to its own look, not to Day, so a later click can make it TodayActive again.
    old = old == CellStyle::TodayActive ? CellStyle::Today : CellStyle::Day;
    clicked = clicked == CellStyle::Today ? CellStyle::TodayActive : CellStyle::Active;
    m_activeCell = cell;
    m_activeDay = cell - m_firstWeekday + 1;
    return true;
}

std::string CalendarMonth::sendText() const { return storedDateOf(m_year, m_month, m_activeDay); }

}  // namespace quillary
