/*
 * Gives the book window's controls the numbers by which code finds them, so a value changed here
 * must change in the template too. Numbers are unique within this namespace but not across
 * dialogs: 187 is also kDial in ids::CallDlg.
 */
#pragma once

// Control ids of the BOOK_DLG template.
namespace ids::BookDlg {
inline constexpr int kLeftPage = 127;
inline constexpr int kRightPage = 128;
inline constexpr int kSpine = 803;
inline constexpr int kLeftThirdHeading = 227;
inline constexpr int kRightThirdHeading = 228;
inline constexpr int kLeftFourthHeading = 229;
inline constexpr int kRightFourthHeading = 230;
// A button's zero-based index is its id less kFirstTocButton, so 165 gives 5 and 187 gives 27;
// this holds while the range has no gaps.
inline constexpr int kFirstTocButton = 160;  // the 28 table-of-contents buttons: 160-187
inline constexpr int kLastTocButton = 187;
inline constexpr int kFirst = 122;
inline constexpr int kPageUp = 111;
inline constexpr int kLeftPageNumber = 231;
inline constexpr int kChart = 804;
inline constexpr int kExport = 265;
inline constexpr int kImport = 266;
inline constexpr int kHelp = 121;
inline constexpr int kAbout = 119;
inline constexpr int kRightPageNumber = 232;
inline constexpr int kPageDown = 110;
inline constexpr int kLast = 123;
inline constexpr int kSearch = 113;
inline constexpr int kFilters = 260;
inline constexpr int kSummary = 264;
inline constexpr int kPrint = 117;
inline constexpr int kOptions = 267;
inline constexpr int kColors = 147;
inline constexpr int kNew = 131;
inline constexpr int kLoad = 137;
inline constexpr int kExit = 116;
}  // namespace ids::BookDlg
