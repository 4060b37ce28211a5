#include "report_options.h"

#include <algorithm>
#include <cmath>

namespace quillary {

int16_t convertHeight(int height, int to, int from) {
    if (from == 0) return static_cast<int16_t>(height);
    const double value = std::round(static_cast<double>(height) * to / from);
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

ReportFont ReportFont::defaults(int printerDpiY, int screenDpiY) {
    ReportFont font;
    font.height = convertHeight(13, printerDpiY, screenDpiY);
    return font;
}

int columnUnits(FieldId field) {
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
