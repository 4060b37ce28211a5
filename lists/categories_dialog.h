#pragma once

#include "category_lists.h"
#include "kit/template_dialog.h"
#include "list_copies.h"

class QLineEdit;
class QListWidget;

namespace quillary {

class Book;
class Services;

// The Lists dialog (CATEGORIES_DLG): edits working copies of the three lists' items and puts
// them back on OK. A confirmed Delete takes the text out of that list's filter selection at once,
// whether the dialog ends with OK or CANCEL.
class CategoriesDialog : public TemplateDialog {
    Q_OBJECT
public:
    CategoriesDialog(Services& services, CategoryLists& lists, const Book& book,
                     QWidget* parent = nullptr);

    int shownList() const { return m_copies.shown(); }

protected:
    void onCommand(int id) override;

private:
    void addItem();
    void deleteItem();
    void fillListBox();
    // The list box's entries into the working copy of the list shown (duplicates collapse).
    void storeListBox();

    Services& m_services;
    CategoryLists& m_lists;
    const Book& m_book;
    QListWidget* m_listBox = nullptr;
    QLineEdit* m_edit = nullptr;
    ListCopies m_copies;
};

// Runs the Lists dialog modally; true when it ended with OK (the lists' items then replaced).
bool runCategoriesDialog(Services& services, QWidget* owner, CategoryLists& lists,
                         const Book& book);

}  // namespace quillary
