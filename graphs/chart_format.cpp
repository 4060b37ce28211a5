/*
 * Rounds numbers and sets them as fixed-width text, rounding the magnitude first and adding the
 * sign afterwards.
 */
#include "chart_format.h"

#include <cmath>
#include <cstdio>

namespace quillary {

long long nearest(double x) { return std::llround(x); }

// Padding comes before the cut: 12.5 with width 6, one decimal and keep 4 becomes "  12.5", then "
// 12".
std::string fixedText(double v, int width, int decimals, int keep) {
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    char buffer[400];
    // std::round rounds halves away from zero, which printf does not promise.
    const double rounded = std::round(std::fabs(v) * scale) / scale;
    // Tested after rounding, so -0.04 at one decimal gives "0.0", not "-0.0".
    const bool negative = v < 0 && rounded != 0;
    std::snprintf(buffer, sizeof buffer, "%s%.*f", negative ? "-" : "", decimals, rounded);
    std::string text = buffer;
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    if (static_cast<int>(text.size()) > keep) text.resize(keep > 0 ? keep : 0);
    return text;
}

}  // namespace quillary
