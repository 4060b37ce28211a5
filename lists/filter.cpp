#include "filter.h"

#include <array>
#include <functional>
#include <string_view>
#include <unordered_set>

#include "category_lists.h"
#include "core/book.h"

namespace quillary {

namespace {

// The filter's test of one record. Each list's selected items are looked up by view in a hash
// set made once, so that a record costs no string and no walk down a tree.
class FilterTest {
public:
    FilterTest(const CategoryLists& lists, const FilterSettings& settings) : m_settings(settings) {
        for (int n = 1; n <= CategoryLists::kListCount; ++n) {
            const CategoryList& list = lists.list(n);
            auto& selected = m_selected[static_cast<size_t>(n - 1)];
            selected.reserve(list.selectedItems().size() * 2);
            selected.insert(list.selectedItems().begin(), list.selectedItems().end());
            m_fields[static_cast<size_t>(n - 1)] = list.field();
        }
    }

    bool operator()(const PersonRecord& record) const {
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

private:
    const FilterSettings& m_settings;
    std::array<std::unordered_set<std::string_view>, CategoryLists::kListCount> m_selected;
    std::array<FieldId, CategoryLists::kListCount> m_fields{};
};

}  // namespace

bool passesFilter(const PersonRecord& record, const CategoryLists& lists,
                  const FilterSettings& settings) {
    return FilterTest(lists, settings)(record);
}

void applyFilter(Book& book, const CategoryLists& lists, const FilterSettings& settings) {
    // hideFailing puts the hidden records back first and gives the result of taking the failing
    // records out one by one, in one stable pass.
    const FilterTest passes(lists, settings);
    book.hideFailing(std::cref(passes));
}

}  // namespace quillary
