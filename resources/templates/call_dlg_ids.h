#pragma once

// Control ids of the CALL_DLG template.
namespace ids::CallDlg {
inline constexpr int kPhone = 102;
inline constexpr int kDial = 187;
inline constexpr int kCancel = 2;
}  // namespace ids::CallDlg
