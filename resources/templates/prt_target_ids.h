#pragma once
// Control ids of the PRT_TARGET template.
namespace ids::PrtTarget {
inline constexpr int kPrinter = 101;
inline constexpr int kFile = 102;
}  // namespace ids::PrtTarget
