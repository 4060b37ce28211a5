#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillary {

// The widths of every piece of one text, from sums taken once over the text: a piece's width is
// its characters' advances plus the adjustments (kerning) between each of them and the next, in
// 1/64 pixel, rounded to whole pixels as the measure rounds a text it measures.
class TextWidths {
public:
    // The width of text[start, end), as ReportMeasure::textWidth gives it.
    int width(size_t start, size_t end) const {
        // Half a pixel rounds up, as the font engine's fixed-point widths do.
        return static_cast<int>((units(start, end) + 32) >> 6);
    }
    // The same width unrounded, in 1/64 pixel.
    int64_t units(size_t start, size_t end) const {
        if (end <= start) return 0;
        return m_sums[end].advances - m_sums[start].advances + m_sums[end - 1].pairs -
               m_sums[start].pairs;
    }

    // Starts over for a text of `size` characters, each then given by set(i, ...) in order.
    void reset(size_t size) {
        if (m_sums.size() < size + 1) m_sums.resize(size + 1);
    }
    // Character i's advance and its adjustment with the character after it (0 for the last), in
    // 1/64 pixel.
    void set(size_t i, int64_t advance, int64_t pairWithNext) {
        m_sums[i + 1] = {m_sums[i].advances + advance, m_sums[i].pairs + pairWithNext};
    }

private:
    // [i]: the advances of the first i characters and the adjustments after each of them.
    struct Sums {
        int64_t advances = 0;
        int64_t pairs = 0;
    };
    std::vector<Sums> m_sums = std::vector<Sums>(1);
};

// Measures report text in the report font on the device the report is laid out for (printer
// pixels). The layout only measures through this, so it runs and is tested without a printer.
class ReportMeasure {
public:
    virtual ~ReportMeasure() = default;
    // The width of the text drawn in one line.
    virtual int textWidth(std::string_view text) const = 0;
    // Character height plus external leading: the distance from one printed line to the next.
    virtual int lineHeight() const = 0;
    // Fills `out` so that out.width(start, end) == textWidth(text.substr(start, end - start))
    // for every piece of the text. False when this measure cannot give the widths of this text
    // that way; its pieces are then measured one by one.
    virtual bool widthsOf(std::string_view text, TextWidths& out) const {
        (void)text;
        (void)out;
        return false;
    }
};

// Every character `charWidth` wide: for tests and benchmarks, and for fixed-pitch fonts.
class FixedWidthMeasure : public ReportMeasure {
public:
    FixedWidthMeasure(int charWidth, int lineHeight) : m_char(charWidth), m_line(lineHeight) {}
    int textWidth(std::string_view text) const override {
        return static_cast<int>(text.size()) * m_char;
    }
    int lineHeight() const override { return m_line; }
    bool widthsOf(std::string_view text, TextWidths& out) const override {
        out.reset(text.size());
        for (size_t i = 0; i < text.size(); ++i) out.set(i, int64_t{m_char} * 64, 0);
        return true;
    }

private:
    int m_char;
    int m_line;
};

}  // namespace quillary
