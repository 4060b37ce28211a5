#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/notice.h"
#include "report_measure.h"
#include "report_options.h"

namespace quillary {

// A column of a table report.
struct ReportColumn {
    std::string header;  // the first column's header begins with a style code
    int width = 0;       // printer pixels
    int charWidth = 0;   // characters, in text files

    friend bool operator==(const ReportColumn&, const ReportColumn&) = default;
};

struct ColumnsOutcome {
    std::vector<ReportColumn> columns;  // empty when the test failed
    std::optional<Notice> notice;       // why it failed
};

// The width test of the In Columns layout: one column per included field in field order, each
// units x the width of "W" wide (2 x units characters). Fails when the columns together (gaps not
// counted) are wider than a page width above 0, or when no column has a width.
ColumnsOutcome buildReportColumns(const ReportOptions& options, const ReportMeasure& measure,
                                  int pageWidth);

// The checks a report's options pass before it is made: In Rows needs a field, In Columns the
// width test above (whose columns the outcome then holds).
ColumnsOutcome checkReportLayout(const ReportOptions& options, const ReportMeasure& measure,
                                 int pageWidth);

Notice noFieldsNotice();
Notice tooWideNotice();

}  // namespace quillary
