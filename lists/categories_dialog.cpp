#include "categories_dialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>

#include "core/ansi_text.h"
#include "core/book.h"
#include "kit/help_box.h"
#include "kit/services.h"
#include "list_entry.h"
#include "resources/templates/categories_dlg_ids.h"

namespace quillary {

CategoriesDialog::CategoriesDialog(Services& services, CategoryLists& lists, const Book& book,
                                   QWidget* parent)
    : TemplateDialog(QStringLiteral("CATEGORIES_DLG"), parent),
      m_services(services),
      m_lists(lists),
      m_book(book),
      m_copies(
          *this,
          {ids::CategoriesDlg::kDivision, ids::CategoriesDlg::kDepartment,
           ids::CategoriesDlg::kPosition},
          {lists.list(1).items(), lists.list(2).items(), lists.list(3).items()},
          [this] { storeListBox(); }, [this] { fillListBox(); }) {
    m_listBox = control<QListWidget>(ids::CategoriesDlg::kListBox);
    m_listBox->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listBox->setSortingEnabled(true);
    m_edit = control<QLineEdit>(ids::CategoriesDlg::kNewItem);

    fillListBox();
    m_edit->clear();
}

void CategoriesDialog::onCommand(int id) {
    switch (id) {
        case ids::CategoriesDlg::kAdd:
            addItem();
            break;
        case ids::CategoriesDlg::kDelete:
            deleteItem();
            break;
        case ids::CategoriesDlg::kHelp:
            showHelpBox(m_services, this, QStringLiteral("LIST_HLP"));
            break;
        case ids::CategoriesDlg::kOk:
            storeListBox();
            for (int n = 1; n <= CategoryLists::kListCount; ++n) {
                m_lists.list(n).replaceItems(m_copies.copy(n));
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
    const CategoryList& list = m_lists.list(m_copies.shown());
    if (!text.empty()) {
        for (int i = 0; i < m_book.count(); ++i) {
            if (m_book.at(i).text(list.field()) == text) {
                m_services.beep();
                m_services.show(this, itemInUseNotice());
                return;
            }
        }
    }
    const MessageResult answer = m_services.show(this, deleteItemQuestion());
    if (answer != MessageResult::Yes || !entry) return;
    delete m_listBox->takeItem(m_listBox->row(entry));
    m_lists.list(m_copies.shown()).selectedItems().erase(text);
    m_listBox->clearSelection();
}

void CategoriesDialog::fillListBox() {
    m_listBox->clear();
    for (const std::string& item : m_copies.shownCopy()) {
        m_listBox->addItem(new ListEntry(item));
    }
    // Selects the first entry, so Delete has a target straight after a fill.
    if (m_listBox->count() > 0) m_listBox->setCurrentRow(0);
}

void CategoriesDialog::storeListBox() {
    ItemSet& copy = m_copies.shownCopy();
    // Starting from empty is what makes deleted entries vanish from the copy. A box with A, A and
    // B leaves the set A, B.
    copy.clear();
    for (int row = 0; row < m_listBox->count(); ++row) {
        copy.insert(ListEntry::bytesOf(*m_listBox->item(row)));
    }
}

bool runCategoriesDialog(Services& services, QWidget* owner, CategoryLists& lists,
                         const Book& book) {
    CategoriesDialog dialog(services, lists, book, owner);
    return services.runModal(dialog);
}

}  // namespace quillary
