/*
 * Switches a dialog between three working copies: checking a radio button stores the shown list,
 * changes the number and shows the chosen list.
 */
#include "list_copies.h"

#include <QRadioButton>

#include "kit/template_dialog.h"

namespace quillary {

ListCopies::ListCopies(TemplateDialog& dialog,
                       const std::array<int, CategoryLists::kListCount>& radioIds, Copies copies,
                       std::function<void()> store, std::function<void()> show)
    : m_copies(std::move(copies)), m_store(std::move(store)), m_show(std::move(show)) {
    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        auto* radio = dialog.control<QRadioButton>(radioIds[static_cast<size_t>(n - 1)]);
        QObject::connect(radio, &QRadioButton::toggled, &dialog, [this, n](bool checked) {
            if (checked && n != m_shown) choose(n);
        });
    }
    // m_shown is already 1, so this runs neither callback.
    dialog.control<QRadioButton>(radioIds[0])->setChecked(true);
}

void ListCopies::choose(int number) {
    // Stored before m_shown changes, or shownCopy() would give the wrong list's copy.
    m_store();
    m_shown = number;
    m_show();
}

}  // namespace quillary
