#pragma once

// Control ids of the EXP_IMP_DLG template.
namespace ids::ExpImpDlg {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kFirstField = 100;  // the field boxes 100-109, in field order
inline constexpr int kTabs = 130;
inline constexpr int kOtherSeparator = 131;
inline constexpr int kOtherSeparatorText = 132;
inline constexpr int kCommas = 133;
inline constexpr int kNoDelimiter = 134;
inline constexpr int kQuotes = 135;
inline constexpr int kOtherDelimiter = 136;
inline constexpr int kOtherDelimiterText = 137;
}  // namespace ids::ExpImpDlg
