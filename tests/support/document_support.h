#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/book_document.h"

namespace quillary::testing {

// New records with these texts, put into the document's book as one insertion.
inline ApplyResult addRecords(BookDocument& document,
                              const std::vector<std::vector<std::string>>& texts) {
    edits::Insert insert;
    for (const std::vector<std::string>& t : texts) insert.records.push_back({0, 0, t});
    return document.apply(std::move(insert));
}

// The ids of the visible records for which `pick` holds, in the book's order.
inline std::vector<RecordId> idsWhere(const Book& book,
                                      const std::function<bool(const PersonRecord&)>& pick) {
    std::vector<RecordId> ids;
    for (int i = 0; i < book.count(); ++i) {
        if (pick(book.at(i))) ids.push_back(book.at(i).id());
    }
    return ids;
}

// The filter hides every record for which `passes` is false.
inline ApplyResult hideFailing(BookDocument& document,
                               const std::function<bool(const PersonRecord&)>& passes) {
    return document.apply(
        edits::Hide{idsWhere(document.book(), [&](const PersonRecord& r) { return !passes(r); })});
}

// A list's selection for the filter set as the Filters dialog sets it; the filter's settings
// stay.
inline void selectForFilter(BookDocument& document, int list, ItemSet selection) {
    CategoryLists chosen = document.lists();
    chosen.list(list).selectedItems() = std::move(selection);
    document.chooseFilter(chosen, document.filter());
}

// Values a list learns, as it learns those typed on a record page.
inline void learnValues(BookDocument& document, int list, const std::vector<std::string>& values) {
    CategoryList learned = document.lists().list(list);
    for (const std::string& value : values) learned.addValue(value);
    document.apply(edits::ListEdit{std::move(learned), false});
}

}  // namespace quillary::testing
