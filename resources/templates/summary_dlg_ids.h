/*
 * Fixes the numbers by which code looks up the summary dialog's controls; as inline constants they
 * can be included in several source files without clashing definitions.
 */
#pragma once

// Control ids of the SUMMARY_DLG template.
namespace ids::SummaryDlg {
inline constexpr int kDivision = 100;
inline constexpr int kDepartment = 101;
inline constexpr int kPosition = 102;
inline constexpr int kNames = 280;
inline constexpr int kCounts = 281;
inline constexpr int kTotalCount = 282;
inline constexpr int kPercents = 283;
inline constexpr int kTotalPercent = 286;
inline constexpr int kSortByName = 288;
inline constexpr int kSortByValue = 289;
inline constexpr int kGraph = 290;
inline constexpr int kPrint = 279;
inline constexpr int kOk = 1;
}  // namespace ids::SummaryDlg
