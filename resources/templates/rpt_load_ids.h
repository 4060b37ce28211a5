#pragma once
// Control ids of the RPT_LOAD template.
namespace ids::RptLoad {
inline constexpr int kList = 101;
inline constexpr int kDelete = 235;
}  // namespace ids::RptLoad
