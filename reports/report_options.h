#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/person_record.h"

namespace quillary {

// The print settings of the run: which fields a report holds and how it is laid out. Kept in
// memory only; report templates are the one place they are stored.
struct ReportOptions {
    // Positions of the flags, in dialog and template-file order.
    enum Flag {
        kSeparatePages = 10,
        kPrintFieldNames = 11,
        kPortrait = 12,
        kLandscape = 13,
        kInColumns = 14,
        kInRows = 15,
    };
    static constexpr int kFlagCount = 16;

    std::array<bool, kFlagCount> flags = {true, true, true,  true, true, true,  true,  true,
                                          true, true, false, true, true, false, false, true};

    bool includes(FieldId field) const { return flags[static_cast<size_t>(toIndex(field))]; }
    bool flag(Flag f) const { return flags[f]; }
    void setFlag(Flag f, bool on) { flags[f] = on; }

    friend bool operator==(const ReportOptions&, const ReportOptions&) = default;
};

// Group By: none or a category field (3 Division, 4 Department, 5 Position); Order By: a field
// of the record order (1 Last Name ... 5 Position).
constexpr int kGroupNone = -1;
constexpr int kStoredGroupNone = 255;  // how a template stores "none"
constexpr int kDefaultOrderBy = 1;     // Last Name

// The Group By and Order By lists' entries, and the settings each stands for.
inline constexpr const char* kGroupByNames[] = {"NONE", "Division", "Department", "Position"};
inline constexpr const char* kOrderByNames[] = {"Last Name", "Date", "Division", "Department",
                                                "Position"};
// The list entry a setting shows: a group other than 3-5 shows "NONE", an order other than 1 and
// 3-5 shows "Date".
int groupByEntry(int groupBy);
int orderByEntry(int orderBy);
// The setting an entry stands for; no entry (-1) gives none and Last Name.
int groupByFromEntry(int entry);
int orderByFromEntry(int entry);
// A template's group field: 255 for none.
int16_t storedGroup(int groupBy);
// The Group By and Order By a template's stored fields stand for, as the dialog's lists take
// them: a group other than a category field is none, an order other than 1 and 3-5 is Date.
int groupByOfStored(int stored);
int orderByOfStored(int stored);
// The category list (1 Division, 2 Department, 3 Position) of a Group By field; 0 for none.
int groupListNumber(int groupBy);
// Puts the options in the In Columns or the In Rows layout. Columns never hold the description,
// always name the fields and never put records on pages of their own.
void setReportLayout(ReportOptions& options, bool inColumns);

// The one font description every report prints with, in the fields of a logical font. The
// height is in printer pixels.
struct ReportFont {
    int16_t height = 0;
    int16_t width = 0;
    int16_t escapement = 0;
    int16_t orientation = 0;
    int16_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 7;
    uint8_t clipPrecision = 2;
    uint8_t quality = 2;
    uint8_t pitchAndFamily = 2;
    std::string faceName = "Times New Roman";  // at most 31 bytes are stored

    static constexpr int kStoredSize = 50;
    static constexpr int kFaceSize = 32;

    // The defaults, 13 screen pixels high on the printer.
    static ReportFont defaults(int printerDpiY, int screenDpiY);

    friend bool operator==(const ReportFont&, const ReportFont&) = default;
};

// height x to / from, rounded to the nearest integer (halves away from zero).
int16_t convertHeight(int height, int to, int from);

// The program-wide print settings: the options, grouping, order, the orientation new printers
// start with, and the report font. They live for the run only; templates are where they are kept.
struct ReportSettings {
    ReportOptions options;
    int groupBy = kGroupNone;
    int orderBy = kDefaultOrderBy;
    bool portrait = true;
    ReportFont font;
};

// A field's column width in units of the letter "W"; Description is never printed in columns.
int columnUnits(FieldId field);
// The field's name as reports print it: "First Name", ..., "E-Mail", "Description".
std::string_view reportFieldName(FieldId field);

}  // namespace quillary
