#pragma once

// Control ids of the HELP template.
namespace ids::Help {
inline constexpr int kOk = 1;
}  // namespace ids::Help
