#pragma once
// Control ids of the DUPLICATES_DLG template.
namespace ids::DuplicatesDlg {
inline constexpr int kPair = 101;
inline constexpr int kMerge = 102;
inline constexpr int kNotSame = 103;
inline constexpr int kNext = 104;
inline constexpr int kPrevious = 105;
// Per field, in field order: its label, the first and second records' values, the value kept
// and the mark shown where the two differ.
inline constexpr int kFirstLabel = 110;
inline constexpr int kFirstValue = 120;
inline constexpr int kSecondValue = 130;
inline constexpr int kKeep = 140;
inline constexpr int kDiffers = 150;
}  // namespace ids::DuplicatesDlg
