#include "filter.h"

#include <array>
#include <string_view>
#include <unordered_set>

#include "category_lists.h"
#include "core/person_record.h"

namespace quillary {

RecordFilter::RecordFilter(const CategoryLists& lists, const FilterSettings& settings)
    : m_settings(settings) {
    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        const CategoryList& list = lists.list(n);
        auto& selected = m_selected[static_cast<size_t>(n - 1)];
        selected.reserve(list.selectedItems().size() * 2);
        selected.insert(list.selectedItems().begin(), list.selectedItems().end());
        m_fields[static_cast<size_t>(n - 1)] = list.field();
    }
}

bool RecordFilter::operator()(const PersonRecord& record) const {
    for (size_t n = 0; n < CategoryLists::kListCount; ++n) {
        std::string_view text = record.text(m_fields[n]);
        if (text.empty()) text = CategoryLists::kUnknown;
        if (!m_selected[n].count(text)) return false;
    }
    if (m_settings.allDates) return true;
    const std::string_view date = record.text(FieldId::EntryDate);
    return !(std::string_view(m_settings.fromDate) > date) &&
           !(std::string_view(m_settings.toDate) < date);
}

bool passesFilter(const PersonRecord& record, const CategoryLists& lists,
                  const FilterSettings& settings) {
    return RecordFilter(lists, settings)(record);
}

}  // namespace quillary
