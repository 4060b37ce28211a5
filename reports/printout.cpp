/*
 * Turns report text into pages of positioned text for a printer and into plain bytes with CR LF
 * line ends. LinePrintout holds sections of free lines, ColumnPrintout rows of cells under column
 * headers. prepare must run before pages are counted or fetched, because it stores the line height
 * and the lines per page that they use; text() needs neither. The first character of a line, or of
 * a row's first cell, can be a code that picks the style, and characters below 0x20 are left out
 * of what is printed or written.
 */
#include "printout.h"

#include <algorithm>

namespace quillary {

Notice couldNotCreateFileNotice() {
    return {QStringLiteral("Could not create a file!"), QStringLiteral("ERROR"),
            MessageIcon::Information};
}

Notice couldNotPrintNotice(const QString& printerName) {
    return {QStringLiteral("Could not print on the %1 printer.").arg(printerName),
            QStringLiteral("ERROR"), MessageIcon::Information};
}

// Only the first character counts; a code further along does not change the style.
FontStyle styleOf(std::string_view line) {
    if (line.empty()) return FontStyle::Normal;
    switch (line.front()) {
        case kUnderlineCode:
            return FontStyle::Underline;
        case kItalicCode:
            return FontStyle::Italic;
        case kBoldCode:
            return FontStyle::Bold;
        case kBoldUnderlineCode:
            return FontStyle::BoldUnderline;
        case kItalicUnderlineCode:
            return FontStyle::ItalicUnderline;
        default:
            return FontStyle::Normal;
    }
}

std::string visibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The cast keeps code-page letters where char is signed: 0xE9 would be -23 and be dropped,
        // but as unsigned it is 233. Tabs and line breaks are dropped too.
        if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
    }
    return out;
}

namespace {

// Writes into a buffer that grows as needed; the buffer is cut to what was written at the end.
class TextWriter {
public:
    // m_out.size() is the room available and m_size the bytes really written, so the buffer's tail
    // has no meaning until take() cuts it off.
    explicit TextWriter(qsizetype estimate) { m_out.resize(std::max<qsizetype>(estimate, 64)); }

    // Writes the characters from 0x20 on; returns how many.
    int visible(std::string_view text) {
        // Room for the whole text is made before the pointer is taken, since growing may move the
        // buffer. Dropped characters only make the result shorter.
        reserve(static_cast<qsizetype>(text.size()));
        char* p = m_out.data() + m_size;
        for (char c : text) {
            if (static_cast<unsigned char>(c) >= 0x20) *p++ = c;
        }
        const auto written = static_cast<int>(p - (m_out.data() + m_size));
        m_size += written;
        return written;
    }
    // The width counts written characters only: a code followed by "Name" at width 10 gives 4
    // letters and 6 spaces. A longer text is not cut and pushes the rest of its line to the right.
    void padded(std::string_view text, int width) {
        const int written = visible(text);
        if (written < width) spaces(width - written);
    }
    void spaces(int n) {
        reserve(n);
        std::fill_n(m_out.data() + m_size, n, ' ');
        m_size += n;
    }
    void endLine() {
        reserve(2);
        m_out.data()[m_size++] = '\r';
        m_out.data()[m_size++] = '\n';
    }
    QByteArray take() {
        m_out.resize(m_size);
        return std::move(m_out);
    }

private:
    void reserve(qsizetype more) {
        // Doubling keeps many small writes cheap, and the second term covers one large write: with
        // 60 of 64 bytes used, 200 more need max(128, 260) = 260.
        if (m_size + more > m_out.size()) m_out.resize(std::max(m_out.size() * 2, m_size + more));
    }

    QByteArray m_out;
    qsizetype m_size = 0;
};

}  // namespace

// `reserved` lines are taken off each page: height 1000 at line height 48 gives 20 lines, or 19
// with one reserved. The result is at least 1, so callers can divide by it and their paging loops
// move forward.
int Printout::pageLines(int pageHeight, int lineHeight, int reserved) {
    // A line taller than the page still prints, one to a page.
    if (lineHeight <= 0) return 1;
    return std::max(1, pageHeight / lineHeight - reserved);
}

LinePrintout::LinePrintout(std::string title) : Printout(std::move(title)) { startSection(); }

void LinePrintout::prepare(int pageHeight, int lineHeight) {
    m_lineHeight = std::max(1, lineHeight);
    m_linesPerPage = pageLines(pageHeight, lineHeight, 0);
    // A page ends after its lines-per-page lines or after a page-break line; each section starts
    // on a new page. The blank lines that would fill a page are never stored.
    m_pages.clear();
    for (int s = 0; s < static_cast<int>(m_sections.size()); ++s) {
        const Section& lines = m_sections[static_cast<size_t>(s)];
        int start = 0;
        const int size = static_cast<int>(lines.size());
        while (start < size) {
            // A page-break line belongs to the page it ends, so one that falls on the last line of
            // a full page adds no blank page. With 3 lines to a page and 5 lines whose second is a
            // break, the pages are {0, 2 lines} and {2, 3 lines}.
            int end = start;
            while (end < size && end - start < m_linesPerPage) {
                const bool pageBreak = !lines[static_cast<size_t>(end)].empty() &&
                                       lines[static_cast<size_t>(end)].front() == kPageBreakCode;
                ++end;
                if (pageBreak) break;
            }
            m_pages.push_back({s, start, end - start});
            start = end;
        }
    }
}

// A printout without lines still counts as one page, for which page(1) returns nothing to draw.
int LinePrintout::pageCount() const { return std::max(1, static_cast<int>(m_pages.size())); }

// Pages are numbered from 1; a number out of range gives an empty list.
std::vector<PrintedText> LinePrintout::page(int n) const {
    std::vector<PrintedText> out;
    if (n < 1 || n > static_cast<int>(m_pages.size())) return out;
    const PageStart& p = m_pages[static_cast<size_t>(n - 1)];
    const Section& lines = m_sections[static_cast<size_t>(p.section)];
    out.reserve(static_cast<size_t>(p.lineCount));
    for (int k = 0; k < p.lineCount; ++k) {
        const std::string& line = lines[static_cast<size_t>(p.firstLine + k)];
        PrintedText t;
        t.y = k * m_lineHeight;
        t.style = styleOf(line);
        t.text =
            !line.empty() && line.front() == kPageBreakCode ? std::string(" ") : visibleText(line);
        out.push_back(std::move(t));
    }
    return out;
}

// Sections follow each other without a gap, and page limits play no part. The size counted first
// is an upper limit, two bytes a line being for CR LF, so the buffer need not grow.
QByteArray LinePrintout::text() const {
    qsizetype size = 0;
    for (const Section& section : m_sections) {
        for (const std::string& line : section) size += static_cast<qsizetype>(line.size()) + 2;
    }
    TextWriter out(size);
    for (const Section& section : m_sections) {
        for (const std::string& line : section) {
            out.visible(line);
            out.endLine();
        }
    }
    return out.take();
}

ColumnPrintout::ColumnPrintout(std::string title, std::vector<ReportColumn> columns,
                               const std::vector<Row>& rows)
    : Printout(std::move(title)), m_columns(std::move(columns)) {
    // The views point into `rows` only until addRow has copied their text; the vector is reused to
    // avoid an allocation for each row.
    std::vector<std::string_view> cells;
    for (const Row& row : rows) {
        cells.assign(row.begin(), row.end());
        addRow(cells);
    }
}

// All cell texts lie end to end in one string. Rows {"Ann", "Lee"} and {"Bo"} give m_cells
// "AnnLeeBo", m_cellEnds 3, 6, 8 and m_rowEnds 2, 3, so a row may have any number of cells.
void ColumnPrintout::addRow(std::span<const std::string_view> cells) {
    for (std::string_view cell : cells) {
        m_cells.append(cell);
        m_cellEnds.push_back(static_cast<uint32_t>(m_cells.size()));
    }
    m_rowEnds.push_back(static_cast<uint32_t>(m_cellEnds.size()));
}

// Keeps the first `count` rows; a negative count or one not below the row count changes nothing.
// The text is cut first because its new length is read from m_cellEnds before that is shortened.
void ColumnPrintout::truncateRows(int count) {
    if (count < 0 || count >= rowCount()) return;
    const int cells = firstCell(count);
    m_cells.resize(cells == 0 ? 0 : m_cellEnds[static_cast<size_t>(cells) - 1]);
    m_cellEnds.resize(static_cast<size_t>(cells));
    m_rowEnds.resize(static_cast<size_t>(count));
}

int ColumnPrintout::cellCount(int row) const {
    return static_cast<int>(m_rowEnds[static_cast<size_t>(row)]) - firstCell(row);
}

// The view points into m_cells, so it must not be used after addRow or truncateRows. Neither row
// nor index is checked against the range.
std::string_view ColumnPrintout::cell(int row, int index) const {
    const int c = firstCell(row) + index;
    const uint32_t start = c == 0 ? 0 : m_cellEnds[static_cast<size_t>(c) - 1];
    return std::string_view(m_cells).substr(start, m_cellEnds[static_cast<size_t>(c)] - start);
}

void ColumnPrintout::prepare(int pageHeight, int lineHeight) {
    m_lineHeight = std::max(1, lineHeight);
    // One line of each page is reserved for the column headers.
    m_linesPerPage = pageLines(pageHeight, lineHeight, 1);
}

int ColumnPrintout::pageCount() const {
    // Rounds up: 45 rows at 20 to a page give (45 + 19) / 20 = 3 pages, and no rows still count as
    // one.
    return std::max(1, (rowCount() + m_linesPerPage - 1) / m_linesPerPage);
}

// Serves headers and rows alike through the `cell` callable. The first cell sets the style of the
// whole row. x moves on even where a short row has no cell, and cells beyond the last column are
// not drawn.
template <typename Cell>
void ColumnPrintout::drawRow(int cells, Cell&& cell, int y, std::vector<PrintedText>& out) const {
    const FontStyle style = cells == 0 ? FontStyle::Normal : styleOf(cell(0));
    int x = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (static_cast<int>(c) < cells) {
            out.push_back({x, y, m_columns[c].width, m_lineHeight, style,
                           visibleText(cell(static_cast<int>(c)))});
        }
        x += m_columns[c].width + kColumnGap;
    }
}

std::vector<PrintedText> ColumnPrintout::page(int n) const {
    std::vector<PrintedText> out;
    const int first = (n - 1) * m_linesPerPage;
    const int rows = rowCount();
    // Without rows even page 1 is empty, headers included.
    if (n < 1 || first >= rows) return out;
    const int last = std::min(rows, first + m_linesPerPage);
    drawRow(
        static_cast<int>(m_columns.size()),
        [this](int c) { return std::string_view(m_columns[static_cast<size_t>(c)].header); }, 0,
        out);
    for (int r = first; r < last; ++r) {
        drawRow(
            cellCount(r), [this, r](int c) { return cell(r, c); }, (r - first + 1) * m_lineHeight,
            out);
    }
    return out;
}

QByteArray ColumnPrintout::text() const {
    qsizetype lineWidth = 2;
    for (const ReportColumn& column : m_columns) lineWidth += column.charWidth;
    TextWriter out(lineWidth * static_cast<qsizetype>(rowCount() + 1));
    for (const ReportColumn& column : m_columns) out.padded(column.header, column.charWidth);
    out.endLine();
    const std::string_view all(m_cells);
    // `c` and `start` run on across rows, so each row begins where the last one ended and the
    // cells are passed once.
    size_t c = 0;
    uint32_t start = 0;
    for (uint32_t rowEnd : m_rowEnds) {
        for (size_t index = 0; c < rowEnd; ++c, ++index) {
            const uint32_t end = m_cellEnds[c];
            // Cells beyond the last column get width 0 and are written without padding.
            out.padded(all.substr(start, end - start),
                       index < m_columns.size() ? m_columns[index].charWidth : 0);
            start = end;
        }
        out.endLine();
    }
    return out.take();
}

}  // namespace quillary
