#pragma once
// Control ids of the DIRPASS_DLG template.
namespace ids::DirpassDlg {
inline constexpr int kAccount = 101;
inline constexpr int kPassword = 102;
}  // namespace ids::DirpassDlg
