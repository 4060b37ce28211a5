#pragma once

#include <array>
#include <functional>

#include "category_lists.h"

namespace quillary {

class TemplateDialog;

// Working copies of the three lists' item sets that a dialog edits one at a time, switched by
// its Division, Department and Position radio buttons.
class ListCopies {
public:
    using Copies = std::array<ItemSet, CategoryLists::kListCount>;

    // Checks the first list's radio button. Choosing another list then stores what the dialog
    // shows into the shown copy (`store`) and shows the chosen one (`show`).
    ListCopies(TemplateDialog& dialog, const std::array<int, CategoryLists::kListCount>& radioIds,
               Copies copies, std::function<void()> store, std::function<void()> show);

    int shown() const { return m_shown; }  // 1 to 3
    ItemSet& shownCopy() { return m_copies[static_cast<size_t>(m_shown - 1)]; }
    const ItemSet& copy(int number) const { return m_copies[static_cast<size_t>(number - 1)]; }

private:
    void choose(int number);

    Copies m_copies;
    std::function<void()> m_store;
    std::function<void()> m_show;
    int m_shown = 1;
};

}  // namespace quillary
