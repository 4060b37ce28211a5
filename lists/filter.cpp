#include "filter.h"

#include <string_view>

#include "category_lists.h"
#include "core/person_record.h"

namespace quillary {

bool passesFilter(const PersonRecord& record, const CategoryLists& lists,
                  const FilterSettings& settings) {
    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        const CategoryList& list = lists.list(n);
        std::string_view text = record.text(list.field());
        if (text.empty()) text = CategoryLists::kUnknown;
        const ItemSet& selected = list.selectedItems();
        if (selected.find(std::string(text)) == selected.end()) return false;
    }
    if (settings.allDates) return true;
    const std::string_view date = record.text(FieldId::EntryDate);
    return !(std::string_view(settings.fromDate) > date) &&
           !(std::string_view(settings.toDate) < date);
}

}  // namespace quillary
