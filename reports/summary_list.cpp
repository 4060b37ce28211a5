/*
 * Counts the records that pass the book's filter by one text field and turns the counts into a
 * sorted list with shares, which then feeds the graph texts and the printed table.
 * SummaryList::compute must run first, since summaryTable and summaryPrintout only read what it
 * left in the list. Counts and shares are kept as ready text too, and the table copies those
 * strings unchanged.
 */
#include "summary_list.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "core/book.h"
#include "core/records_in_scope.h"

namespace quillary {

// The result points into `value` or at a literal, so it is good only as long as the text behind
// `value`.
std::string_view summaryName(std::string_view value) {
    if (value.empty()) return "Unknown";
    return value.substr(0, kSummaryNameLength);
}

std::string percentText(double percent) {
    char buffer[32];
    // The width of 4 pads on the left: 5 gives " 5.0", while 100 gives "100.0".
    std::snprintf(buffer, sizeof buffer, "%4.1f", percent);
    return buffer;
}

void SummaryList::clear() {
    m_items.clear();
    m_total = 0;
}

void SummaryList::compute(const Book& book, SummaryKind kind) {
    clear();
    m_kind = kind;
    // Counted by a hashed look-up of names that point into the records, then put in order once:
    // the same list as inserting each new name at its place, without the shifting.
    std::unordered_map<std::string_view, int> counts;
    // The enumerators of SummaryKind are the field indexes themselves, so the cast is the whole
    // mapping.
    const int field = static_cast<int>(kind);
    // The records that pass the filter, as the book's reports cover them.
    for (const PersonRecord* record : recordsInScope(book).visible) {
        // Values that agree in their first 18 characters fall under one key and are counted
        // together.
        ++counts[summaryName(record->text(field))];
        ++m_total;
    }
    m_items.reserve(counts.size());
    for (const auto& [name, count] : counts) {
        // The name is copied here, so the finished list no longer depends on the records. The
        // share is filled in after sorting.
        m_items.push_back({std::string(name), count, std::to_string(count), 0, {}});
    }
    // std::string compares its characters as unsigned bytes.
    std::sort(m_items.begin(), m_items.end(),
              [](const SummaryItem& a, const SummaryItem& b) { return a.name < b.name; });
    for (SummaryItem& item : m_items) {
        // The factor 100.0 keeps the division out of integers: 1 of 3 records gives 33.33, shown
        // as "33.3".
        item.percent = m_total == 0 ? 0 : item.count * 100.0 / m_total;
        item.percentText = percentText(item.percent);
    }
}

std::string summaryGraphTitle(SummaryKind kind) {
    switch (kind) {
        case SummaryKind::Department:
            return "DEPARTMENTS";
        case SummaryKind::Position:
            return "POSITIONS";
        default:
            return "DIVISIONS";
    }
}

std::string_view summaryGraphName(std::string_view name) { return name.substr(0, 12); }

SummaryTable summaryTable(const SummaryList& list) {
    SummaryTable table;
    const char* heading = "Divisions";
    if (list.kind() == SummaryKind::Department) heading = "Departments";
    if (list.kind() == SummaryKind::Position) heading = "Positions";
    // The control byte is a literal of its own because in "\x12Divisions" the D would be read as
    // another hex digit.
    table.columns = {{std::string("\x12") + heading, 12}, {"Count", 6}, {"Percent", 6}};
    for (const SummaryItem& item : list.items()) {
        table.rows.push_back({item.name, item.countText, item.percentText});
    }
    table.rows.push_back({" "});
    // The share is fixed text and not a sum, as rounded shares need not add up: three times 33.3
    // is 99.9.
    table.rows.push_back({"            Totals:", list.totalText(), "100.0%"});
    return table;
}

std::unique_ptr<ColumnPrintout> summaryPrintout(const SummaryList& list,
                                                const ReportMeasure& measure) {
    SummaryTable table = summaryTable(list);
    const int w = measure.textWidth("W");
    std::vector<ReportColumn> columns;
    for (const SummaryTable::Column& column : table.columns) {
        // With a "W" 10 wide, the 12 units of the first column give a width of 120 and 24
        // characters.
        columns.push_back({column.heading, column.units * w, 2 * column.units});
    }
    return std::make_unique<ColumnPrintout>("Printing Summary", std::move(columns),
                                            std::move(table.rows));
}

}  // namespace quillary
