/*
 * Gives the calendar's controls the numbers they have in its template; kCancel is 200 here, not 2
 * as in ids::CallDlg.
 */
#pragma once

// Control ids of the CALENDAR template.
namespace ids::Calendar {
inline constexpr int kMonthText = 190;
inline constexpr int kDayText = 191;
inline constexpr int kYearText = 192;
inline constexpr int kPrevious = 202;
inline constexpr int kNext = 203;
// The weekday ids run on from Sunday, so an id less kSunday is a zero-based weekday: 603 gives 3,
// Wednesday.
inline constexpr int kSunday = 600;
inline constexpr int kMonday = 601;
inline constexpr int kTuesday = 602;
inline constexpr int kWednesday = 603;
inline constexpr int kThursday = 604;
inline constexpr int kFriday = 605;
inline constexpr int kSaturday = 606;
inline constexpr int kSpareHeading = 607;
inline constexpr int kToday = 206;
inline constexpr int kHelp = 201;
inline constexpr int kSend = 106;
inline constexpr int kCancel = 200;
}  // namespace ids::Calendar
