#pragma once
// Control ids of the COLORS_DLG template.
namespace ids::ColorsDlg {
inline constexpr int kElements = 101;
inline constexpr int kColors = 102;
inline constexpr int kLoad = 296;
inline constexpr int kSave = 295;
}  // namespace ids::ColorsDlg
