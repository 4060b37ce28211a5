#pragma once
// Control ids of the INSTALL_DLG template.
namespace ids::InstallDlg {
inline constexpr int kContinue = 1;
inline constexpr int kExit = 2;
inline constexpr int kProgress = 204;
inline constexpr int kTarget = 206;
inline constexpr int kExplanation = 207;
}  // namespace ids::InstallDlg
