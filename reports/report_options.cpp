/*
 * Holds the run's shared print settings and converts them between dialog entries, template values
 * and printed form, with a fixed fallback for values out of range.
 */
#include "report_options.h"

#include <algorithm>
#include <cmath>

namespace quillary {

int16_t convertHeight(int height, int to, int from) {
    if (from == 0) return static_cast<int16_t>(height);
    // Scaling 13 from 96 to 600 dpi gives 81.25, stored as 81; working in double avoids integer
    // overflow and early truncation.
    const double value = std::round(static_cast<double>(height) * to / from);
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

ReportFont ReportFont::defaults(int printerDpiY, int screenDpiY) {
    ReportFont font;
    font.height = convertHeight(13, printerDpiY, screenDpiY);
    return font;
}

ReportSettings& reportSettings() {
    static ReportSettings settings;
    return settings;
}

// Group 4 shows entry 2, which groupByFromEntry turns back into 4.
int groupByEntry(int groupBy) { return groupBy >= 3 && groupBy <= 5 ? groupBy - 2 : 0; }

int orderByEntry(int orderBy) {
    if (orderBy == 1) return 0;
    // Order 2 reaches entry 1 through the fallback, so 1 to 5 all survive the round trip.
    return orderBy >= 3 && orderBy <= 5 ? orderBy - 1 : 1;
}

int groupByFromEntry(int entry) { return entry >= 1 && entry <= 3 ? entry + 2 : kGroupNone; }

int orderByFromEntry(int entry) { return entry >= 0 && entry <= 4 ? entry + 1 : kDefaultOrderBy; }

int16_t storedGroup(int groupBy) {
    return static_cast<int16_t>(groupBy >= 3 && groupBy <= 5 ? groupBy : kStoredGroupNone);
}

int columnUnits(FieldId field) {
    // Entries follow field order, as do the names below; a new field needs one in both.
    static constexpr int kUnits[kFieldCount] = {8, 8, 4, 10, 10, 8, 8, 8, 10, 0};
    return kUnits[toIndex(field)];
}

std::string_view reportFieldName(FieldId field) {
    static constexpr std::string_view kNames[kFieldCount] = {
        "First Name", "Last Name", "Date", "Division", "Department",
        "Position",   "Phone",     "Fax",  "E-Mail",   "Description"};
    return kNames[toIndex(field)];
}

}  // namespace quillary
