#pragma once

// Control ids of the ABOUT_DLG template.
namespace ids::AboutDlg {
inline constexpr int kOk = 1;
}  // namespace ids::AboutDlg
