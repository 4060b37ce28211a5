#pragma once

// Control ids of the ENTERPASS_DLG template.
namespace ids::EnterpassDlg {
inline constexpr int kPassword = 100;
inline constexpr int kOk = 1;
}  // namespace ids::EnterpassDlg
