#pragma once
// Control ids of the CONFLICTS_DLG template.
namespace ids::ConflictsDlg {
inline constexpr int kConflict = 101;
inline constexpr int kKeepBoth = 102;
inline constexpr int kUseChosen = 103;
inline constexpr int kNext = 104;
inline constexpr int kPrevious = 105;
inline constexpr int kSettled = 106;
// Per field, in field order: its label, the book's and the server's values, the value kept and
// the mark shown where the two differ.
inline constexpr int kFirstLabel = 110;
inline constexpr int kBookValue = 120;
inline constexpr int kServerValue = 130;
inline constexpr int kKeep = 140;
inline constexpr int kDiffers = 150;
}  // namespace ids::ConflictsDlg
