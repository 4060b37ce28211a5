#include "report_columns.h"

#include "printout.h"

namespace quillary {

Notice noFieldsNotice() {
    return {QStringLiteral("Please, select at least one field."), QStringLiteral("Warning"),
            MessageIcon::Stop};
}

Notice tooWideNotice() {
    return {QStringLiteral("Report too Wide! Select less columns, choose smaller font, or switch "
                           "to Landscape."),
            QStringLiteral("Warning"), MessageIcon::Stop};
}

ColumnsOutcome buildReportColumns(const ReportOptions& options, const ReportMeasure& measure,
                                  int pageWidth) {
    ColumnsOutcome out;
    const int w = measure.textWidth("W");
    long long sum = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<FieldId>(i);
        if (!options.includes(field)) continue;
        std::string header(reportFieldName(field));
        if (out.columns.empty()) header.insert(header.begin(), kItalicUnderlineCode);
        const int units = columnUnits(field);
        // With a "W" 20 pixels wide, a field of 8 units becomes 160 pixels and 16 characters.
        out.columns.push_back({std::move(header), units * w, 2 * units});
        sum += static_cast<long long>(units) * w;
        // A sum equal to the page width still fits.
        if (pageWidth > 0 && sum > pageWidth) {
            return {{}, tooWideNotice()};
        }
    }
    // Description has 0 units, so choosing it alone also ends here.
    if (sum == 0) return {{}, noFieldsNotice()};
    return out;
}

ColumnsOutcome checkReportLayout(const ReportOptions& options, const ReportMeasure& measure,
                                 int pageWidth) {
    if (options.flag(ReportOptions::kInColumns)) {
        return buildReportColumns(options, measure, pageWidth);
    }
    for (int f = 0; f < kFieldCount; ++f) {
        if (options.flags[f]) return {};
    }
    return {{}, noFieldsNotice()};
}

}  // namespace quillary
