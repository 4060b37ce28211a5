#pragma once

// Control ids of the SEARCH_DLG template.
namespace ids::SearchDlg {
inline constexpr int kText = 100;
inline constexpr int kAllFields = 101;
inline constexpr int kLastName = 102;
inline constexpr int kDescription = 103;
inline constexpr int kCancel = 2;
inline constexpr int kOk = 1;
}  // namespace ids::SearchDlg
