/*
 * Numbers the controls of a two-page spread to match its template. A right-page field has no name
 * here and is reached by adding one to its left-page id, while paired buttons have a name for each
 * side.
 */
#pragma once

// Control ids of the DETAIL_DLG template.
namespace ids::DetailDlg {
inline constexpr int kLeftPage = 127;
inline constexpr int kRightPage = 128;
inline constexpr int kSpine = 803;
inline constexpr int kFirstName =
    204;  // the left page's fields; each right-page field is one higher
inline constexpr int kLastName = 206;
// The right page's date is 209, so the odd numbers between these fields are taken and a new field
// needs two free ids in a row.
inline constexpr int kDate = 208;
inline constexpr int kCalendarLeft = 142;
inline constexpr int kDivision = 210;
inline constexpr int kDepartment = 212;
inline constexpr int kPosition = 214;
inline constexpr int kPhone = 216;
// Adding one does not reach the right page's button: 231 is kLeftPageNumber, hence the separate
// kDialRight.
inline constexpr int kDialLeft = 230;
inline constexpr int kFax = 218;
inline constexpr int kEMail = 220;
inline constexpr int kDescription = 222;
inline constexpr int kTodayLeft = 140;
inline constexpr int kLeftPageNumber = 231;
inline constexpr int kCalendarRight = 143;
inline constexpr int kDialRight = 233;
inline constexpr int kTodayRight = 141;
inline constexpr int kRightPageNumber = 232;
inline constexpr int kFirst = 122;
inline constexpr int kPageUp = 136;
inline constexpr int kDeleteLeft = 112;
inline constexpr int kPrintLeft = 150;
inline constexpr int kDeleteRight = 138;
inline constexpr int kPrintRight = 118;
inline constexpr int kPageDown = 135;
inline constexpr int kLast = 123;
inline constexpr int kSearch = 113;
inline constexpr int kFindNext = 115;
inline constexpr int kLists = 234;
inline constexpr int kNew = 131;
inline constexpr int kSave = 120;
inline constexpr int kTableOfContents = 144;
}  // namespace ids::DetailDlg
