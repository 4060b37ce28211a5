#pragma once

#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/notice.h"
#include "report_columns.h"

namespace quillary {

// A report file could not be created (text or PDF).
Notice couldNotCreateFileNotice();
// The printer did not take the report.
Notice couldNotPrintNotice(const QString& printerName);

// A line of a LinePrintout, or the first cell of a row of a ColumnPrintout, may begin with one
// of these codes; it selects the font variant of the whole line or row and is neither drawn nor
// written to a file.
enum class FontStyle { Normal, Underline, Italic, Bold, BoldUnderline, ItalicUnderline };
inline constexpr char kUnderlineCode = 0x0E;
inline constexpr char kItalicCode = 0x0F;
inline constexpr char kBoldCode = 0x10;
inline constexpr char kBoldUnderlineCode = 0x11;
inline constexpr char kItalicUnderlineCode = 0x12;
// A line holding only this character ends its page ("Records on Separate Pages").
inline constexpr char kPageBreakCode = 0x0C;
inline const std::string kPageBreakLine(1, kPageBreakCode);

// The variant a line's first character selects (Normal when it is no style code).
FontStyle styleOf(std::string_view line);
// The characters of the text from 0x20 on: what is drawn and what a text file holds.
std::string visibleText(std::string_view text);

// One text drawn on a page, in printer pixels from the top left of the printable area. With a
// width, the text is clipped to the rectangle (x, y, width, height).
struct PrintedText {
    int x = 0;
    int y = 0;
    int width = 0;  // 0: not clipped
    int height = 0;
    FontStyle style = FontStyle::Normal;
    std::string text;  // without the style code

    friend bool operator==(const PrintedText&, const PrintedText&) = default;
};

// A finished report, printed page by page or written to a text file. The printer path calls
// prepare() once with the printer's page height and line height, then page(1 ... pageCount()).
// The text-file path calls text() instead (without prepare()).
class Printout {
public:
    explicit Printout(std::string title) : m_title(std::move(title)) {}
    virtual ~Printout() = default;

    // The print job's document name and the progress display's report title.
    const std::string& title() const { return m_title; }

    virtual void prepare(int pageHeight, int lineHeight) = 0;
    // At least 1: a report without content prints one empty page.
    virtual int pageCount() const = 0;
    // The texts of page n (from 1), top to bottom.
    virtual std::vector<PrintedText> page(int n) const = 0;
    // The report as a text file: CR LF lines of single bytes, no page structure.
    virtual QByteArray text() const = 0;

protected:
    static int pageLines(int pageHeight, int lineHeight, int reserved);

    int m_lineHeight = 1;

private:
    std::string m_title;
};

// A report of text lines in sections; each section starts on a new page. A page holds
// pageHeight / lineHeight lines; a page-break line (drawn as a space) is the last line of its
// page. Content builders start a new section before a record once the current one holds more
// than kSectionLines lines, so that no section grows without bound.
class LinePrintout : public Printout {
public:
    static constexpr int kSectionLines = 5000;

    explicit LinePrintout(std::string title);

    using Section = std::vector<std::string>;
    const std::vector<Section>& sections() const { return m_sections; }
    Section& currentSection() { return m_sections.back(); }
    void addLine(std::string line) { m_sections.back().push_back(std::move(line)); }
    // Starts a new empty section, which becomes the current one.
    void startSection() { m_sections.emplace_back(); }

    void prepare(int pageHeight, int lineHeight) override;
    int pageCount() const override;
    std::vector<PrintedText> page(int n) const override;
    QByteArray text() const override;
    int linesPerPage() const { return m_linesPerPage; }

private:
    struct PageStart {
        int section;
        int firstLine;
        int lineCount;
    };
    std::vector<Section> m_sections;
    std::vector<PageStart> m_pages;
    int m_linesPerPage = 1;
};

// A table report: a header row on every page above the rows, each cell in its column, clipped to
// the column's width, columns kColumnGap pixels apart. The first cell's style code sets the font
// of its whole row; a row with fewer cells than columns leaves the rest empty. The cells of all
// rows are kept back to back in one buffer.
class ColumnPrintout : public Printout {
public:
    static constexpr int kColumnGap = 50;

    using Row = std::vector<std::string>;
    ColumnPrintout(std::string title, std::vector<ReportColumn> columns,
                   const std::vector<Row>& rows = {});

    const std::vector<ReportColumn>& columns() const { return m_columns; }

    void addRow(std::span<const std::string_view> cells);
    void addRow(std::initializer_list<std::string_view> cells) {
        addRow(std::span<const std::string_view>(cells.begin(), cells.size()));
    }
    // Keeps the first `count` rows.
    void truncateRows(int count);
    int rowCount() const { return static_cast<int>(m_rowEnds.size()); }
    int cellCount(int row) const;
    std::string_view cell(int row, int index) const;

    void prepare(int pageHeight, int lineHeight) override;
    int pageCount() const override;
    std::vector<PrintedText> page(int n) const override;
    // The header line, then one line per row: each cell padded with spaces to its column's
    // width in characters (a longer cell is written whole and shifts the rest of the line).
    QByteArray text() const override;
    int linesPerPage() const { return m_linesPerPage; }

private:
    int firstCell(int row) const { return row == 0 ? 0 : static_cast<int>(m_rowEnds[row - 1]); }
    template <typename Cell>
    void drawRow(int cells, Cell&& cell, int y, std::vector<PrintedText>& out) const;

    std::vector<ReportColumn> m_columns;
    std::string m_cells;               // every cell's bytes, back to back
    std::vector<uint32_t> m_cellEnds;  // where each cell ends in m_cells
    std::vector<uint32_t> m_rowEnds;   // where each row's cells end in m_cellEnds
    int m_linesPerPage = 1;
};

}  // namespace quillary
