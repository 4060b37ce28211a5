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
        if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
    }
    return out;
}

namespace {

void appendPadded(QByteArray& out, std::string_view text, int width) {
    const std::string visible = visibleText(text);
    out.append(visible.data(), static_cast<qsizetype>(visible.size()));
    if (static_cast<int>(visible.size()) < width) {
        out.append(width - static_cast<int>(visible.size()), ' ');
    }
}

}  // namespace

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

int LinePrintout::pageCount() const { return std::max(1, static_cast<int>(m_pages.size())); }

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

QByteArray LinePrintout::text() const {
    QByteArray out;
    for (const Section& section : m_sections) {
        for (const std::string& line : section) {
            const std::string visible = visibleText(line);
            out.append(visible.data(), static_cast<qsizetype>(visible.size()));
            out.append("\r\n");
        }
    }
    return out;
}

ColumnPrintout::ColumnPrintout(std::string title, std::vector<ReportColumn> columns,
                               std::vector<Row> rows)
    : Printout(std::move(title)), m_columns(std::move(columns)), m_rows(std::move(rows)) {}

void ColumnPrintout::prepare(int pageHeight, int lineHeight) {
    m_lineHeight = std::max(1, lineHeight);
    m_linesPerPage = pageLines(pageHeight, lineHeight, 1);
}

int ColumnPrintout::pageCount() const {
    const int rows = static_cast<int>(m_rows.size());
    return std::max(1, (rows + m_linesPerPage - 1) / m_linesPerPage);
}

void ColumnPrintout::drawRow(const Row& cells, int y, std::vector<PrintedText>& out) const {
    const FontStyle style = cells.empty() ? FontStyle::Normal : styleOf(cells.front());
    int x = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (c < cells.size()) {
            out.push_back({x, y, m_columns[c].width, m_lineHeight, style, visibleText(cells[c])});
        }
        x += m_columns[c].width + kColumnGap;
    }
}

std::vector<PrintedText> ColumnPrintout::page(int n) const {
    std::vector<PrintedText> out;
    const int first = (n - 1) * m_linesPerPage;
    const int rows = static_cast<int>(m_rows.size());
    if (n < 1 || first >= rows) return out;
    const int last = std::min(rows, first + m_linesPerPage);
    Row header;
    header.reserve(m_columns.size());
    for (const ReportColumn& column : m_columns) header.push_back(column.header);
    drawRow(header, 0, out);
    for (int r = first; r < last; ++r) {
        drawRow(m_rows[static_cast<size_t>(r)], (r - first + 1) * m_lineHeight, out);
    }
    return out;
}

QByteArray ColumnPrintout::text() const {
    QByteArray out;
    for (const ReportColumn& column : m_columns) appendPadded(out, column.header, column.charWidth);
    out.append("\r\n");
    for (const Row& row : m_rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            appendPadded(out, row[c], c < m_columns.size() ? m_columns[c].charWidth : 0);
        }
        out.append("\r\n");
    }
    return out;
}

}  // namespace quillary
