/*
 * Numbers the dialog's controls to match its template; names that also occur in ids::FiltersDlg
 * have the same values there, kAdd being 237 in both.
 */
#pragma once

// Control ids of the CATEGORIES_DLG template.
namespace ids::CategoriesDlg {
inline constexpr int kNewItem = 236;
inline constexpr int kAdd = 237;
inline constexpr int kDelete = 235;
inline constexpr int kDivision = 102;
inline constexpr int kDepartment = 103;
inline constexpr int kPosition = 104;
inline constexpr int kListBox = 101;
inline constexpr int kHelp = 998;
inline constexpr int kCancel = 2;
inline constexpr int kOk = 1;
}  // namespace ids::CategoriesDlg
