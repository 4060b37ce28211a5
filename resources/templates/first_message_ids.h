#pragma once
// Control ids of the FIRST_MESSAGE template.
namespace ids::FirstMessage {
inline constexpr int kFirstTime = 101;
inline constexpr int kUpgrade = 102;
inline constexpr int kExit = 2;
}  // namespace ids::FirstMessage
