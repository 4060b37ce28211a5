#include "categories_dialog.h"

#include "core/ansi_text.h"
#include "core/book.h"
#include "list_entry.h"
#include "kit/help_box.h"
#include "kit/services.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>

namespace quillary {

CategoriesDialog::CategoriesDialog(CategoryLists& lists, const Book& book, QWidget* parent)
    : TemplateDialog(QStringLiteral("CATEGORIES_DLG"), parent), m_lists(lists), m_book(book) {
    m_listBox = control<QListWidget>(kListBox);
    m_listBox->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listBox->setSortingEnabled(true);
    m_edit = control<QLineEdit>(kNewItem);

    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        m_copies[static_cast<size_t>(n - 1)] = m_lists.list(n).items();
        auto* radio = control<QRadioButton>(m_lists.list(n).radioId());
        connect(radio, &QRadioButton::toggled, this, [this, n](bool checked) {
            if (checked && n != m_shown) showList(n);
        });
    }
    control<QRadioButton>(m_lists.list(1).radioId())->setChecked(true);
    fillListBox();
    m_edit->clear();
}

void CategoriesDialog::onCommand(int id) {
    switch (id) {
        case kAdd:
            addItem();
            break;
        case kDelete:
            deleteItem();
            break;
        case kHelp:
            showHelpBox(this, QStringLiteral("LIST_HLP"));
            break;
        case 1:
            storeListBox();
            for (int n = 1; n <= CategoryLists::kListCount; ++n) {
                m_lists.list(n).replaceItems(m_copies[static_cast<size_t>(n - 1)]);
            }
            accept();
            break;
        default:
            TemplateDialog::onCommand(id);
    }
}

void CategoriesDialog::addItem() {
    const QString text = m_edit->text();
    if (text.isEmpty()) return;
    // A text already in the box is added once more; the copies collapse it when stored.
    m_listBox->addItem(new ListEntry(toAnsi(text)));
    m_edit->clear();
}

void CategoriesDialog::deleteItem() {
    const QList<QListWidgetItem*> selected = m_listBox->selectedItems();
    QListWidgetItem* entry = selected.isEmpty() ? nullptr : selected.front();
    // Long texts can come only from files; they are compared and deleted whole.
    const std::string text = entry ? ListEntry::bytesOf(*entry) : std::string();
    const CategoryList& list = m_lists.list(m_shown);
    if (!text.empty()) {
        for (int i = 0; i < m_book.count(); ++i) {
            if (m_book.at(i).text(list.field()) == text) {
                services().beep();
                services().messageBox(this,
                                      QStringLiteral("Item cannot be deleted - used in the book."),
                                      QStringLiteral("WARNING"), MessageIcon::Information);
                return;
            }
        }
    }
    const MessageResult answer = services().messageBox(
        this,
        QStringLiteral(
            "You might be using this name in other files. Do you want to delete it anyway?"),
        QStringLiteral("WARNING"), MessageIcon::Information, MessageButtons::YesNo);
    if (answer != MessageResult::Yes || !entry) return;
    delete m_listBox->takeItem(m_listBox->row(entry));
    m_lists.list(m_shown).selectedItems().erase(text);
    m_listBox->clearSelection();
}

void CategoriesDialog::showList(int number) {
    storeListBox();
    m_shown = number;
    fillListBox();
}

void CategoriesDialog::fillListBox() {
    m_listBox->clear();
    for (const std::string& item : m_copies[static_cast<size_t>(m_shown - 1)]) {
        m_listBox->addItem(new ListEntry(item));
    }
    if (m_listBox->count() > 0) m_listBox->setCurrentRow(0);
}

void CategoriesDialog::storeListBox() {
    ItemSet& copy = m_copies[static_cast<size_t>(m_shown - 1)];
    copy.clear();
    for (int row = 0; row < m_listBox->count(); ++row) {
        copy.insert(ListEntry::bytesOf(*m_listBox->item(row)));
    }
}

bool runCategoriesDialog(QWidget* owner, CategoryLists& lists, const Book& book) {
    CategoriesDialog dialog(lists, book, owner);
    return services().runModal(dialog);
}

}  // namespace quillary
