#pragma once

#include <QString>
#include <array>
#include <string_view>

#include "category_list.h"
#include "core/notice.h"

namespace quillary {

class Book;

// The three category lists of the run: 1 Division (LIST1.cmb), 2 Department (LIST2.cmb),
// 3 Position (LIST3.cmb).
class CategoryLists {
public:
    static constexpr int kListCount = 3;
    static constexpr const char* kUnknown = "Unknown";

    CategoryLists();

    // number 1 to 3.
    CategoryList& list(int number) { return m_lists[static_cast<size_t>(number - 1)]; }
    const CategoryList& list(int number) const { return m_lists[static_cast<size_t>(number - 1)]; }

    // Reads each list's file from the directory (a missing or unreadable file gives an empty
    // list), adds "Unknown" and selects every item. Shows nothing.
    void loadLists(const QString& directory);
    // Writes each list's file into the directory; a file that cannot be written is left as it
    // was, silently.
    void saveLists(const QString& directory) const;
    // Adds every non-empty Division, Department and Position of the book's visible records that
    // is not listed yet, to the items and to the selection.
    void addMissingValues(const Book& book);
    // A value typed on a record page; true when it was new to the list (the page then offers it
    // in that field's drop-down list).
    bool addTypedValue(int listNumber, std::string_view text);

private:
    std::array<CategoryList, kListCount> m_lists;
};

// The Lists dialog's Delete: the item is used by a record of the book and stays.
Notice itemInUseNotice();
// The Lists dialog's Delete, asked with Yes and No before an item goes.
Notice deleteItemQuestion();

}  // namespace quillary
