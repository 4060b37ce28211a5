#pragma once

#include <string>

namespace quillary {

// x brought to the nearest integer, halves away from zero.
long long nearest(double x);

// v with `decimals` decimals (nearest, halves away from zero), right-aligned with leading spaces
// in a field of `width` characters (a longer result is not padded), then cut after its first
// `keep` characters.
std::string fixedText(double v, int width, int decimals, int keep);

}  // namespace quillary
