/*
 * Numbers the controls of one dialog at compile time, grouped by the choice they serve.
 */
#pragma once

// Control ids of the OPTIONS_DLG template.
namespace ids::OptionsDlg {
// The sort ids run from 103 without a gap, so id minus 103 gives the position in the group:
// kSortLastName is 104 - 103 = 1.
inline constexpr int kSortFirstName = 103;
inline constexpr int kSortLastName = 104;
inline constexpr int kSortDate = 105;
inline constexpr int kSortDivision = 106;
inline constexpr int kSortDepartment = 107;
inline constexpr int kSortPosition = 108;
inline constexpr int kSortPhone = 109;
// These three ids count down as listed, so do not derive one from its place here.
inline constexpr int kDateDDMMYY = 102;
inline constexpr int kDateMMDDYY = 101;
inline constexpr int kDateYYMMDD = 100;
inline constexpr int kThirdDivision = 120;
inline constexpr int kThirdDepartment = 121;
inline constexpr int kThirdPosition = 122;
inline constexpr int kThirdEMail = 123;
inline constexpr int kFourthDate = 124;
inline constexpr int kFourthPhone = 125;
inline constexpr int kFourthFax = 126;
inline constexpr int kPassword = 117;
inline constexpr int kSetPassword = 118;
inline constexpr int kCom1 = 111;
inline constexpr int kCom2 = 112;
inline constexpr int kCom3 = 113;
inline constexpr int kCom4 = 114;
inline constexpr int kTone = 115;
inline constexpr int kPulse = 116;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
}  // namespace ids::OptionsDlg
