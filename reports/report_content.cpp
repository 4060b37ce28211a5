#include "report_content.h"

#include <algorithm>

#include "core/ansi_text.h"
#include "core/book.h"
#include "core/records_in_scope.h"
#include "lists/category_lists.h"
#include "report_columns.h"
#include "wrap_to_width.h"

namespace quillary {
namespace {

// One space serves as the blank line, as the cell of an empty value or separator row, and as the
// item of the group without a value.
const std::string kBlankLine = " ";
const std::string kEmptyHeading = "<EMPTY>";

// The records of the print list (sorted by the group field) that belong to one group item.
std::pair<size_t, size_t> groupRange(const std::vector<const PersonRecord*>& list, int field,
                                     std::string_view item) {
    // Both searches rely on the order made by buildPrintList. With the values "", "Lab", "Lab",
    // "Shop", the item "Lab" gives 1 and 3, the end being one past the last match. An item that no
    // record has gives two equal positions, so the caller's loop does not run.
    const auto lower = std::lower_bound(list.begin(), list.end(), item,
                                        [field](const PersonRecord* r, std::string_view v) {
                                            return compareFoldedAZ(r->text(field), v) < 0;
                                        });
    const auto upper = std::upper_bound(lower, list.end(), item,
                                        [field](std::string_view v, const PersonRecord* r) {
                                            return compareFoldedAZ(v, r->text(field)) < 0;
                                        });
    return {static_cast<size_t>(lower - list.begin()), static_cast<size_t>(upper - list.begin())};
}

// Walks the groups: for each, `heading(isEmptyGroup, item)` adds the heading and returns a mark,
// `record(r)` adds one record, and `drop(mark)` removes a heading whose group stayed empty.
template <typename Heading, typename Record, typename Drop>
void forEachGroup(const std::vector<const PersonRecord*>& list, const ReportLayout& layout,
                  Heading&& heading, Record&& record, Drop&& drop) {
    // Without grouping the records keep the list's order, and neither heading nor drop is called.
    if (layout.groupBy < 0 || !layout.groupItems) {
        for (const PersonRecord* r : list) record(*r);
        return;
    }
    const int field = layout.groupBy;
    auto addGroup = [&](bool emptyGroup, const std::string& item) {
        // The heading goes in before the records are looked up, because they must follow it; the
        // mark lets drop take it back.
        const auto mark = heading(emptyGroup, item);
        bool any = false;
        // The group without a value also takes the values made of one space, as that is its item.
        for (std::string_view key : emptyGroup ? std::vector<std::string_view>{"", " "}
                                               : std::vector<std::string_view>{item}) {
            const auto [from, to] = groupRange(list, field, key);
            for (size_t i = from; i < to; ++i) {
                record(*list[i]);
                any = true;
            }
        }
        if (!any) drop(mark);
    };
    addGroup(true, kBlankLine);
    for (const std::string& item : *layout.groupItems) {
        // The first group has already taken these records, so visiting the item again would print
        // them twice.
        if (item == kBlankLine) continue;
        addGroup(false, item);
    }
}

void addRecordLines(LinePrintout& out, const PersonRecord& record, const ReportLayout& layout,
                    const std::string& indent) {
    // Tested only between records, so a record's lines stay in one section: at 5000 lines the next
    // record still goes in, at 5001 it opens a new section.
    if (static_cast<int>(out.currentSection().size()) > LinePrintout::kSectionLines) {
        out.startSection();
    }
    // Taken after the test above, since startSection can move the sections in memory and would
    // leave an earlier reference dangling.
    std::vector<std::string>& lines = out.currentSection();
    const bool names = layout.options.flag(ReportOptions::kPrintFieldNames);
    for (int f = 0; f < kFieldCount; ++f) {
        // The group field is left out because the group's heading shows its value; with no
        // grouping, -1 matches no field.
        if (!layout.fields[static_cast<size_t>(f)] || f == layout.groupBy) continue;
        if (names) {
            // A style code works only as the first character, so the indent has to follow it.
            std::string line(1, kItalicUnderlineCode);
            line += indent;
            line += reportFieldName(static_cast<FieldId>(f));
            lines.push_back(std::move(line));
        }
        const std::string_view value = record.text(f);
        if (value.empty()) {
            lines.push_back(kBlankLine);
        } else {
            wrapToWidth(value, static_cast<int>(indent.size()) + 3, *layout.measure,
                        layout.pageWidth, lines);
        }
    }
    lines.push_back(kBlankLine);
    // The page break comes after the blank line because it closes the page; the next record then
    // starts at the top of a new one.
    if (layout.options.flag(ReportOptions::kSeparatePages)) lines.push_back(kPageBreakLine);
}

// One row of a table report: the included fields' values, " " for an empty one.
template <typename Texts>
void addRowOf(ColumnPrintout& out, const Texts& texts, const FieldSelection& fields) {
    std::array<std::string_view, kFieldCount> cells;
    size_t n = 0;
    for (int f = 0; f < kFieldCount; ++f) {
        if (!fields[static_cast<size_t>(f)]) continue;
        const std::string_view value = texts(f);
        // Cells fill up without gaps: with only fields 1 and 4 selected, they become cells 0 and
        // 1, matching columns built from the same selection.
        cells[n++] = value.empty() ? std::string_view(kBlankLine) : value;
    }
    out.addRow(std::span<const std::string_view>(cells.data(), n));
}

}  // namespace

std::vector<const PersonRecord*> reportRecords(const Book& book) {
    return recordsInScope(book).visible;
}

std::vector<const PersonRecord*> buildPrintList(const std::vector<const PersonRecord*>& records,
                                                int groupBy, int orderBy) {
    // The keys are folded once per record into one buffer; folded texts then compare byte by
    // byte. Their first eight bytes, as big-endian numbers, decide most comparisons at once.
    struct Key {
        uint64_t prefix;
        uint32_t at;
        uint32_t size;
    };
    struct Keyed {
        Key group;
        Key order;
        int32_t loadOrder;
        uint32_t position;  // in the records taken last to first
        const PersonRecord* record;
    };
    std::string keys;
    keys.reserve(records.size() * 24);
    auto keyOf = [&keys](std::string_view text) {
        // Keeps an offset rather than a pointer, because later appends can move the buffer.
        Key k{0, static_cast<uint32_t>(keys.size()), static_cast<uint32_t>(text.size())};
        keys.append(text);
        char* folded = keys.data() + k.at;
        for (size_t i = 0; i < text.size(); ++i) {
            folded[i] = foldAZ(folded[i]);
            // The text "12" gives 0x3132000000000000: the first byte weighs most and missing bytes
            // stay 0, so a shorter text sorts before its extensions. The unsigned cast keeps bytes
            // from 0x80 up from being sign-extended over the others.
            if (i < 8) k.prefix |= uint64_t(static_cast<unsigned char>(folded[i])) << (56 - 8 * i);
        }
        return k;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records.size());
    // A record equal on every key to ones already listed goes before them: the records are taken
    // last to first and equal ones keep that order.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const PersonRecord* r = *it;
        // Without grouping every record gets the same empty key, so the group comparison ties and
        // the order field decides.
        const Key group = groupBy >= 0 ? keyOf(r->text(groupBy)) : Key{0, 0, 0};
        keyed.push_back({group, keyOf(r->text(orderBy)), r->loadOrder(),
                         static_cast<uint32_t>(keyed.size()), r});
    }
    // Made only after the last key is appended, as a growing buffer would invalidate the view.
    const std::string_view all(keys);
    auto compare = [all](const Key& a, const Key& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
        // Equal prefixes do not prove equal texts, so the whole keys decide, including those
        // longer than eight bytes.
        return all.substr(a.at, a.size).compare(all.substr(b.at, b.size));
    };
    std::sort(keyed.begin(), keyed.end(), [&compare](const Keyed& a, const Keyed& b) {
        if (const int g = compare(a.group, b.group); g != 0) return g < 0;
        if (const int o = compare(a.order, b.order); o != 0) return o < 0;
        if (a.loadOrder != b.loadOrder) return a.loadOrder < b.loadOrder;
        // std::sort does not preserve the order of equal elements, so the position settles the
        // last ties: A, B, C equal on everything else come out as C, B, A.
        return a.position < b.position;
    });
    std::vector<const PersonRecord*> list;
    list.reserve(keyed.size());
    for (const Keyed& k : keyed) list.push_back(k.record);
    return list;
}

FieldSelection fieldSelectionOf(const ReportOptions& options) {
    FieldSelection fields{};
    // Flags 0 to 9 belong to the fields in field order and the layout flags start at 10, so the
    // field number is also the flag's position.
    for (int f = 0; f < kFieldCount; ++f) fields[static_cast<size_t>(f)] = options.flags[f];
    return fields;
}

std::unique_ptr<LinePrintout> buildInRowsReport(const std::vector<const PersonRecord*>& printList,
                                                const ReportLayout& layout) {
    auto out = std::make_unique<LinePrintout>(kReportTitle);
    // The same condition as in forEachGroup, so records are indented exactly when headings are
    // printed.
    const bool grouped = layout.groupBy >= 0 && layout.groupItems;
    const std::string indent = grouped ? "   " : "";
    forEachGroup(
        printList, layout,
        [&](bool emptyGroup, const std::string& item) {
            // Measured before the heading is added: with 40 lines present, the heading becomes the
            // 41st and shrinking back to 40 removes just that line.
            const auto mark = std::make_pair(out->sections().size(), out->currentSection().size());
            out->addLine(emptyGroup ? kEmptyHeading : std::string(1, kBoldUnderlineCode) + item);
            return mark;
        },
        [&](const PersonRecord& r) { addRecordLines(*out, r, layout, indent); },
        [&](std::pair<size_t, size_t> mark) {
            // Only the heading was added, so it is still in the section it went into.
            out->currentSection().resize(mark.second);
        });
    return out;
}

std::unique_ptr<ColumnPrintout> buildInColumnsReport(
    const std::vector<const PersonRecord*>& printList, const ReportLayout& layout,
    std::vector<ReportColumn> columns) {
    auto out = std::make_unique<ColumnPrintout>(kReportTitle, std::move(columns));
    forEachGroup(
        printList, layout,
        [&](bool, const std::string&) {
            // The count before the separator is also the number of rows to keep if the group turns
            // out empty.
            const int mark = out->rowCount();
            // The group's name is not written here; unlike in the rows layout, the group field
            // keeps its own column if selected.
            out->addRow({std::string_view(kBlankLine)});
            return mark;
        },
        [&](const PersonRecord& r) {
            addRowOf(
                *out, [&](int f) { return r.text(f); }, layout.fields);
        },
        [&](int mark) { out->truncateRows(mark); });
    return out;
}

std::unique_ptr<LinePrintout> buildPageInRowsReport(const PageTexts& texts,
                                                    const ReportLayout& layout) {
    auto out = std::make_unique<LinePrintout>(kReportTitle);
    // This reference can be held throughout, since no new section is started for a single page.
    std::vector<std::string>& lines = out->currentSection();
    const bool names = layout.options.flag(ReportOptions::kPrintFieldNames);
    for (int f = 0; f < kFieldCount; ++f) {
        // Grouping is not consulted here, so a selected field is printed even if it is the Group
        // By field.
        if (!layout.fields[static_cast<size_t>(f)]) continue;
        if (names) {
            lines.push_back(std::string(1, kItalicUnderlineCode) +
                            std::string(reportFieldName(static_cast<FieldId>(f))));
        }
        const std::string& value = texts[static_cast<size_t>(f)];
        if (value.empty()) {
            lines.push_back(kBlankLine);
        } else {
            wrapToWidth(value, 3, *layout.measure, layout.pageWidth, lines);
        }
    }
    return out;
}

std::unique_ptr<ColumnPrintout> buildPageInColumnsReport(const PageTexts& texts,
                                                         const ReportLayout& layout,
                                                         std::vector<ReportColumn> columns) {
    auto out = std::make_unique<ColumnPrintout>(kReportTitle, std::move(columns));
    // Cells meet their columns by position, so the columns must come from the same field selection
    // as the layout.
    addRowOf(
        *out, [&](int f) { return std::string_view(texts[static_cast<size_t>(f)]); },
        layout.fields);
    return out;
}

std::unique_ptr<Printout> buildBookReport(const Book& book, const CategoryLists& lists,
                                          const ReportSettings& settings,
                                          const ReportMeasure& measure, int pageWidth,
                                          std::vector<ReportColumn> columns) {
    const std::vector<const PersonRecord*> printList =
        buildPrintList(reportRecords(book), settings.groupBy, settings.orderBy);
    ReportLayout layout;
    layout.options = settings.options;
    layout.fields = fieldSelectionOf(settings.options);
    layout.groupBy = settings.groupBy;
    if (const int list = groupListNumber(settings.groupBy)) {
        layout.groupItems = &lists.list(list).items();
    }
    layout.measure = &measure;
    layout.pageWidth = pageWidth;
    if (layout.options.flag(ReportOptions::kInRows)) return buildInRowsReport(printList, layout);
    return buildInColumnsReport(printList, layout, std::move(columns));
}

}  // namespace quillary
