#pragma once

// Control ids of the LIST_HLP template.
namespace ids::ListHlp {
inline constexpr int kOk = 1;
}  // namespace ids::ListHlp
