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

namespace {

bool isGroupField(int field) {
    return field >= toIndex(FieldId::Division) && field <= toIndex(FieldId::Position);
}

}  // namespace

int groupListNumber(int groupBy) {
    return isGroupField(groupBy) ? groupBy - toIndex(FieldId::Division) + 1 : 0;
}

int groupByEntry(int groupBy) { return groupListNumber(groupBy); }

// The Order By list holds the fields Last Name to Position, each entry one below its field; any
// other order shows as Date.
int orderByEntry(int orderBy) {
    const bool listed = orderBy == toIndex(FieldId::LastName) || isGroupField(orderBy);
    return (listed ? orderBy : toIndex(FieldId::EntryDate)) - 1;
}

int groupByFromEntry(int entry) {
    return entry >= 1 && entry <= 3 ? toIndex(FieldId::Division) + entry - 1 : kGroupNone;
}

int orderByFromEntry(int entry) {
    return entry >= 0 && entry <= toIndex(FieldId::Position) - 1 ? entry + 1 : kDefaultOrderBy;
}

int16_t storedGroup(int groupBy) {
    return static_cast<int16_t>(isGroupField(groupBy) ? groupBy : kStoredGroupNone);
}

int groupByOfStored(int stored) { return groupByFromEntry(groupByEntry(stored)); }

int orderByOfStored(int stored) { return orderByFromEntry(orderByEntry(stored)); }

void setReportLayout(ReportOptions& options, bool inColumns) {
    options.setFlag(ReportOptions::kInColumns, inColumns);
    options.setFlag(ReportOptions::kInRows, !inColumns);
    if (inColumns) {
        options.flags[toIndex(FieldId::Description)] = false;
        options.setFlag(ReportOptions::kPrintFieldNames, true);
        options.setFlag(ReportOptions::kSeparatePages, false);
    }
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
