#pragma once
// Control ids of the DIRECTORY_DLG template.
namespace ids::DirectoryDlg {
// Each setting's label, then its field.
inline constexpr int kUrlLabel = 101;
inline constexpr int kUrl = 102;
inline constexpr int kStartTls = 103;
inline constexpr int kBaseDnLabel = 104;
inline constexpr int kBaseDn = 105;
inline constexpr int kBindDnLabel = 106;
inline constexpr int kBindDn = 107;
inline constexpr int kFilterLabel = 108;
inline constexpr int kFilter = 109;
inline constexpr int kCaFileLabel = 110;
inline constexpr int kCaFile = 111;
inline constexpr int kBrowse = 112;
inline constexpr int kPasswordLabel = 113;
inline constexpr int kPassword = 114;
inline constexpr int kSyncAtStart = 115;
inline constexpr int kSyncAtExit = 116;
inline constexpr int kLastResult = 117;
inline constexpr int kTestConnection = 118;
inline constexpr int kSyncNow = 119;
inline constexpr int kHelp = 120;
}  // namespace ids::DirectoryDlg
