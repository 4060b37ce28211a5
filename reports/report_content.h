#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "lists/category_list.h"
#include "printout.h"
#include "report_measure.h"
#include "report_options.h"

namespace quillary {

class Book;
class CategoryLists;
class PersonRecord;
struct ReportColumn;
struct ReportSettings;

// The records a book report covers: the book's visible records (those the filters let through),
// in book order.
std::vector<const PersonRecord*> reportRecords(const Book& book);

// The records in report order: by the Group By field (when there is one), then by the Order By
// field, then by load order. Values compare with a-z folded; an empty value comes first.
std::vector<const PersonRecord*> buildPrintList(const std::vector<const PersonRecord*>& records,
                                                int groupBy, int orderBy);

using FieldSelection = std::array<bool, kFieldCount>;
// The fields whose IncludeField flag is on.
FieldSelection fieldSelectionOf(const ReportOptions& options);

// What a book report is laid out from. `groupItems` is the category list of the Group By field
// (nullptr without grouping): groups follow its order, after the group of records without a value;
// records whose value is not in it are left out.
struct ReportLayout {
    ReportOptions options;
    FieldSelection fields{};
    int groupBy = kGroupNone;
    const ItemSet* groupItems = nullptr;
    const ReportMeasure* measure = nullptr;
    int pageWidth = 0;
};

inline constexpr char kReportTitle[] = "Printing Data";

// The In Rows report of the print list: per record its field names (optional) and wrapped values,
// a blank line and, for separate pages, a page-break line; group headings when grouped.
std::unique_ptr<LinePrintout> buildInRowsReport(const std::vector<const PersonRecord*>& printList,
                                                const ReportLayout& layout);
// The In Columns report: one row per record (" " for an empty value), an empty separator row
// before each group, in the columns of the width test.
std::unique_ptr<ColumnPrintout> buildInColumnsReport(
    const std::vector<const PersonRecord*>& printList, const ReportLayout& layout,
    std::vector<ReportColumn> columns);

// The book report as Print makes it from the settings: the book's visible records in report
// order, grouped in the order of the Group By field's list, laid out In Rows or, in the columns
// of the width test, In Columns.
std::unique_ptr<Printout> buildBookReport(const Book& book, const CategoryLists& lists,
                                          const ReportSettings& settings,
                                          const ReportMeasure& measure, int pageWidth,
                                          std::vector<ReportColumn> columns);

// A record page's report from the texts its controls show (the date in stored order).
using PageTexts = std::array<std::string, kFieldCount>;
std::unique_ptr<LinePrintout> buildPageInRowsReport(const PageTexts& texts,
                                                    const ReportLayout& layout);
std::unique_ptr<ColumnPrintout> buildPageInColumnsReport(const PageTexts& texts,
                                                         const ReportLayout& layout,
                                                         std::vector<ReportColumn> columns);

}  // namespace quillary
