#pragma once

// Control ids of the PASSWORD_DLG template.
namespace ids::PasswordDlg {
inline constexpr int kOldLabel = 103;
inline constexpr int kOldPassword = 100;
inline constexpr int kNewPassword = 101;
inline constexpr int kConfirmPassword = 102;
inline constexpr int kCancel = 2;
inline constexpr int kOk = 1;
}  // namespace ids::PasswordDlg
