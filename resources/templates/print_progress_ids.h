#pragma once
// Control ids of the PRINT_PROGRESS template.
namespace ids::PrintProgress {
inline constexpr int kTitle = 101;
inline constexpr int kPrinter = 102;
inline constexpr int kConnection = 103;
inline constexpr int kPage = 104;
inline constexpr int kCancel = 2;
}  // namespace ids::PrintProgress
