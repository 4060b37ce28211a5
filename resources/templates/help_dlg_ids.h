#pragma once

// Control ids of the HELP_DLG template.
namespace ids::HelpDlg {
inline constexpr int kOk = 1;
}  // namespace ids::HelpDlg
