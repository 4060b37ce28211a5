/*
 * Numbers the controls that choose filter items and a date range, matching the template; the
 * values may recur in other dialogs, as 234 is kLists in ids::DetailDlg.
 */
#pragma once

// Control ids of the FILTERS_DLG template.
namespace ids::FiltersDlg {
inline constexpr int kDivision = 102;
inline constexpr int kDepartment = 103;
inline constexpr int kPosition = 104;
inline constexpr int kAllItems = 234;
inline constexpr int kSelectedItems = 262;
inline constexpr int kSelectAll = 238;
inline constexpr int kAdd = 237;
inline constexpr int kUnselectAll = 239;
inline constexpr int kDelete = 235;
inline constexpr int kAllDates = 248;
inline constexpr int kDefinedPeriod = 249;
// A calendar id is its date id plus 2: 250 goes with 252, and 251 with 253.
inline constexpr int kFromDate = 250;
inline constexpr int kFromCalendar = 252;
inline constexpr int kToDate = 251;
inline constexpr int kToCalendar = 253;
inline constexpr int kHelp = 998;
inline constexpr int kCancel = 2;
inline constexpr int kOk = 1;
}  // namespace ids::FiltersDlg
