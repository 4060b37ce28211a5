#pragma once

// Control ids of the FILTERS_HLP template.
namespace ids::FiltersHlp {
inline constexpr int kOk = 1;
}  // namespace ids::FiltersHlp
