#pragma once
// Control ids of the PRINT_OPT template.
namespace ids::PrintOpt {
inline constexpr int kFirstField = 100;  // 100-109: the ten field boxes in field order
inline constexpr int kInRows = 118;
inline constexpr int kInColumns = 119;
inline constexpr int kGroupBy = 123;
inline constexpr int kOrderBy = 124;
inline constexpr int kSeparatePages = 125;
inline constexpr int kPrintFieldNames = 126;
inline constexpr int kPortrait = 127;
inline constexpr int kLandscape = 128;
inline constexpr int kAllFields = 132;
inline constexpr int kNoFields = 133;
inline constexpr int kFonts = 292;
inline constexpr int kSave = 293;
inline constexpr int kLoad = 294;
inline constexpr int kHelp = 998;
}  // namespace ids::PrintOpt
