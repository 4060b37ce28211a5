#pragma once
// Control ids of the DELETED_DLG template.
namespace ids::DeletedDlg {
inline constexpr int kList = 101;
inline constexpr int kRestore = 102;
}  // namespace ids::DeletedDlg
