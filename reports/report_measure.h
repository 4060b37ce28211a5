#pragma once

#include <string_view>

namespace quillary {

// Measures report text in the report font on the device the report is laid out for (printer
// pixels). The layout only measures through this, so it runs and is tested without a printer.
class ReportMeasure {
public:
    virtual ~ReportMeasure() = default;
    // The width of the text drawn in one line.
    virtual int textWidth(std::string_view text) const = 0;
    // Character height plus external leading: the distance from one printed line to the next.
    virtual int lineHeight() const = 0;
};

// Every character `charWidth` wide: for tests and benchmarks, and for fixed-pitch fonts.
class FixedWidthMeasure : public ReportMeasure {
public:
    FixedWidthMeasure(int charWidth, int lineHeight) : m_char(charWidth), m_line(lineHeight) {}
    int textWidth(std::string_view text) const override {
        return static_cast<int>(text.size()) * m_char;
    }
    int lineHeight() const override { return m_line; }

private:
    int m_char;
    int m_line;
};

}  // namespace quillary
