#include "wrap_to_width.h"

#include <algorithm>

namespace quillary {
namespace {

// The end of the longest prefix of text[start, size) narrower than `available`: ten characters
// at a time while well inside the width, then one at a time. At least one character, so that a
// character wider than the line still moves the text on. `width(s, e)` measures text[s, e).
template <typename Width>
size_t hardBreak(std::string_view text, size_t start, int available, int widthOfW,
                 const Width& width) {
    const int coarseLimit = available - 10 * widthOfW;
    size_t end = start;
    while (end + 10 <= text.size() && width(start, end + 10) < coarseLimit) end += 10;
    while (end < text.size() && width(start, end + 1) < available) ++end;
    return std::max(end, start + 1);
}

// The text with tabs as spaces and every line break (CR LF, a lone LF, a lone CR: imported text
// brings any of them) as CR LF.
std::string withCrLfBreaks(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            text.append("\r\n");
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
        } else {
            text.push_back(c == '\t' ? ' ' : c);
        }
    }
    return text;
}

bool isStop(std::string_view text, size_t i) {
    return i == text.size() || text[i] == ' ' || text[i] == '\r';
}

// Cuts the lines of `t`, measuring its pieces with `width(s, e)`.
template <typename Width>
void wrapLines(std::string_view t, const std::string& indent, int available, int widthOfW,
               const Width& width, std::vector<std::string>& out) {
    size_t start = 0;
    // The next CR LF pair at or after `start`, found again only once the lines have passed it.
    size_t pair = t.find("\r\n");
    while (start < t.size()) {
        if (pair != std::string_view::npos && pair < start) pair = t.find("\r\n", start);
        size_t end = 0;
        size_t skip = 0;
        if (width(start, t.size()) <= available) {
            end = pair == std::string_view::npos ? t.size() : pair;
            skip = pair == std::string_view::npos ? 0 : 2;
        } else if (pair != std::string_view::npos && width(start, pair) < available) {
            end = pair;
            skip = 2;
        } else {
            // Words: stops are spaces, CRs and the end of the text.
            size_t stop = start + 1;
            while (!isStop(t, stop)) ++stop;
            if (stop == t.size() || t[stop] != ' ') {
                end = hardBreak(t, start, available, widthOfW, width);
            } else {
                size_t previous = std::string_view::npos;
                for (;;) {
                    const int w = width(start, stop);
                    if (w > available) {
                        if (previous == std::string_view::npos) {
                            end = hardBreak(t, start, available, widthOfW, width);
                        } else {
                            end = previous + 1;
                            if (width(start, end) < available / 2) {
                                end = hardBreak(t, start, available, widthOfW, width);
                            }
                        }
                        break;
                    }
                    if (w == available || stop == t.size()) {
                        end = stop;
                        break;
                    }
                    previous = stop;
                    ++stop;
                    while (!isStop(t, stop)) ++stop;
                }
            }
        }
        std::string line;
        line.reserve(indent.size() + (end - start));
        line = indent;
        line.append(t.substr(start, end - start));
        out.push_back(std::move(line));
        start = end + skip;
    }
}

}  // namespace

void wrapToWidth(std::string_view value, int n, const ReportMeasure& m, int pageWidth,
                 std::vector<std::string>& out) {
    if (value.empty()) return;
    // Most values hold no tab and no line break, and are wrapped as they are.
    const bool plain = value.find_first_of("\t\r\n") == std::string_view::npos;
    const std::string text = plain ? std::string() : withCrLfBreaks(value);
    const std::string_view t = plain ? value : std::string_view(text);
    const std::string indent(static_cast<size_t>(std::max(0, n)), ' ');
    const int available = pageWidth - m.textWidth(indent);
    const int widthOfW = m.textWidth("W");
    // The widths of the text's pieces come from sums taken once, so a value costs time in
    // proportion to its length; a text the measure cannot sum is measured piece by piece.
    TextWidths widths;
    if (m.widthsOf(t, widths)) {
        wrapLines(
            t, indent, available, widthOfW, [&](size_t s, size_t e) { return widths.width(s, e); },
            out);
    } else {
        wrapLines(
            t, indent, available, widthOfW,
            [&](size_t s, size_t e) { return m.textWidth(t.substr(s, e - s)); }, out);
    }
}

}  // namespace quillary
