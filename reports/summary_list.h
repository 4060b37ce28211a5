#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/person_record.h"
#include "reports/printout.h"
#include "reports/report_measure.h"

namespace quillary {

class Book;

// The field a summary counts by.
enum class SummaryKind : int {
    Division = toIndex(FieldId::Division),
    Department = toIndex(FieldId::Department),
    Position = toIndex(FieldId::Position),
};

inline constexpr int kSummaryNameLength = 18;

// One distinct value of the counted field and its share of the records.
struct SummaryItem {
    std::string name;  // the value's first 18 characters, or "Unknown"
    int count = 0;
    std::string countText;
    double percent = 0;
    std::string percentText;  // one decimal, at least four characters, no percent sign

    friend bool operator==(const SummaryItem&, const SummaryItem&) = default;
};

// The name a record is counted under: its value cut to 18 characters, "Unknown" when empty.
std::string_view summaryName(std::string_view value);
std::string percentText(double percent);

// The items of a summary in ascending order of name by plain byte values, with the total.
class SummaryList {
public:
    // Counts the book's records by `kind`, replacing what was counted before.
    void compute(const Book& book, SummaryKind kind);
    void clear();

    SummaryKind kind() const { return m_kind; }
    const std::vector<SummaryItem>& items() const { return m_items; }
    int total() const { return m_total; }
    std::string totalText() const { return std::to_string(m_total); }

private:
    std::vector<SummaryItem> m_items;
    int m_total = 0;
    SummaryKind m_kind = SummaryKind::Division;
};

// "DIVISIONS", "DEPARTMENTS" or "POSITIONS": the graph's title.
std::string summaryGraphTitle(SummaryKind kind);
// The graph's item name: the first 12 characters of the summary's.
std::string_view summaryGraphName(std::string_view name);

// The printed table: its columns (heading and width in units) and rows of cells.
struct SummaryTable {
    struct Column {
        std::string heading;
        int units = 0;
        friend bool operator==(const Column&, const Column&) = default;
    };
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
};

// One row per item, a blank row and the totals row.
SummaryTable summaryTable(const SummaryList& list);

// The table as a report titled "Printing Summary": each column units x the width of "W" in the
// report font and 2 x units characters wide.
std::unique_ptr<ColumnPrintout> summaryPrintout(const SummaryList& list,
                                                const ReportMeasure& measure);

}  // namespace quillary
