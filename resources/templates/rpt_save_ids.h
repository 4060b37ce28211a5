#pragma once
// Control ids of the RPT_SAVE template.
namespace ids::RptSave {
inline constexpr int kName = 101;
}
