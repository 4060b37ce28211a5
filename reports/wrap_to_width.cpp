#include "wrap_to_width.h"

#include <algorithm>

namespace quillary {
namespace {

// The end of the longest prefix of text[start, size) narrower than `available`: ten characters
// at a time while well inside the width, then one at a time. At least one character, so that a
// character wider than the line still moves the text on.
size_t hardBreak(std::string_view text, size_t start, int available, const ReportMeasure& m) {
    const int coarseLimit = available - 10 * m.textWidth("W");
    size_t end = start;
    while (end + 10 <= text.size() &&
           m.textWidth(text.substr(start, end + 10 - start)) < coarseLimit) {
        end += 10;
    }
    while (end < text.size() && m.textWidth(text.substr(start, end + 1 - start)) < available) {
        ++end;
    }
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

}  // namespace

void wrapToWidth(std::string_view value, int n, const ReportMeasure& m, int pageWidth,
                 std::vector<std::string>& out) {
    const std::string text = withCrLfBreaks(value);
    const std::string_view t(text);
    const std::string indent(static_cast<size_t>(std::max(0, n)), ' ');
    const int available = pageWidth - m.textWidth(indent);

    size_t start = 0;
    while (start < t.size()) {
        const std::string_view rest = t.substr(start);
        const size_t pair = rest.find("\r\n");
        size_t end = 0;
        size_t skip = 0;
        if (m.textWidth(rest) <= available) {
            end = pair == std::string_view::npos ? t.size() : start + pair;
            skip = pair == std::string_view::npos ? 0 : 2;
        } else if (pair != std::string_view::npos &&
                   m.textWidth(rest.substr(0, pair)) < available) {
            end = start + pair;
            skip = 2;
        } else {
            // Words: stops are spaces, CRs and the end of the text.
            size_t stop = start + 1;
            while (!isStop(t, stop)) ++stop;
            if (stop == t.size() || t[stop] != ' ') {
                end = hardBreak(t, start, available, m);
            } else {
                size_t previous = std::string_view::npos;
                for (;;) {
                    const int width = m.textWidth(t.substr(start, stop - start));
                    if (width > available) {
                        if (previous == std::string_view::npos) {
                            end = hardBreak(t, start, available, m);
                        } else {
                            end = previous + 1;
                            if (m.textWidth(t.substr(start, end - start)) < available / 2) {
                                end = hardBreak(t, start, available, m);
                            }
                        }
                        break;
                    }
                    if (width == available || stop == t.size()) {
                        end = stop;
                        break;
                    }
                    previous = stop;
                    ++stop;
                    while (!isStop(t, stop)) ++stop;
                }
            }
        }
        std::string line = indent;
        line.append(t.substr(start, end - start));
        out.push_back(std::move(line));
        start = end + skip;
    }
}

}  // namespace quillary
