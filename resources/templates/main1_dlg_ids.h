#pragma once
// Control ids of the MAIN1_DLG template.
namespace ids::Main1Dlg {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
}  // namespace ids::Main1Dlg
