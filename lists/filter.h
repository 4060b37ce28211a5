#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>

#include "category_lists.h"
#include "core/person_record.h"

namespace quillary {

// What the filter keeps in view besides each list's selectedItems: an optional period of entry
// dates in stored order ("YY/MM/DD"). The period survives while allDates is set, so that it comes
// back when a period is chosen again. Nothing of it is stored: every run starts with all dates.
struct FilterSettings {
    bool allDates = true;
    std::string fromDate = "00/00/00";
    std::string toDate = "99/99/99";

    // Back to no period: all dates, 00/00/00 to 99/99/99.
    void resetPeriod() { *this = FilterSettings(); }

    friend bool operator==(const FilterSettings&, const FilterSettings&) = default;
};

// True when the record's Division, Department and Position (an empty or missing text counting as
// "Unknown") are each among their list's selectedItems, byte for byte, and, without allDates, its
// entry date lies in the period, both ends included (dates compared as byte strings: an empty
// fromDate sets no lower bound, an empty toDate lets only undated records pass).
bool passesFilter(const PersonRecord& record, const CategoryLists& lists,
                  const FilterSettings& settings);

// passesFilter for many records: each list's selected items are looked up by view in a hash set
// made once, so that a record costs no string and no walk down a tree. Holds on to `settings`.
class RecordFilter {
public:
    RecordFilter(const CategoryLists& lists, const FilterSettings& settings);
    bool operator()(const PersonRecord& record) const;

private:
    const FilterSettings& m_settings;
    std::array<std::unordered_set<std::string_view>, CategoryLists::kListCount> m_selected;
    std::array<FieldId, CategoryLists::kListCount> m_fields{};
};

}  // namespace quillary
