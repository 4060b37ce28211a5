#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report_measure.h"

namespace quillary {

// Breaks a field value into printed lines for a LinePrintout and appends them to `out`. Each line
// is n spaces followed by a piece of the value narrower than (or as wide as) the page width less
// the width of n spaces. A CR LF pair starts a new line; tabs count as spaces; lines break after
// words, except that a line that would fill less than half the width, or a word wider than the
// line, is cut where the width ends. An empty value gives no line.
void wrapToWidth(std::string_view value, int n, const ReportMeasure& measure, int pageWidth,
                 std::vector<std::string>& out);

}  // namespace quillary
