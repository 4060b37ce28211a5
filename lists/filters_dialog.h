#pragma once

#include <array>
#include <functional>

#include "category_lists.h"
#include "filter.h"
#include "kit/template_dialog.h"
#include "list_copies.h"

class QListWidget;

namespace quillary {

class DateEdit;
class Services;

// The Filters dialog (FILTERS_DLG): picks the items of each list whose records stay in view and
// an optional period of entry dates. It edits a working copy of each list's selection and puts
// them back on OK; Cancel (or Escape) puts the period back as it was when the dialog opened.
class FiltersDialog : public TemplateDialog {
    Q_OBJECT
public:
    FiltersDialog(Services& services, CategoryLists& lists, FilterSettings& settings,
                  std::function<int()> dateFormat, QWidget* parent = nullptr);

    int shownList() const { return m_copies.shown(); }

public slots:
    void reject() override;

protected:
    void onCommand(int id) override;

private:
    void fillListBoxes();
    // The selected items' box into the working copy of the list shown (duplicates collapse).
    void storeSelectedBox();
    void addItem();
    void selectAll();
    void deleteItem();
    void chooseAllDates();
    void chooseDefinedPeriod();
    void readPeriod();
    void showPeriod();
    void runCalendar(int target);
    void finish();

    Services& m_services;
    CategoryLists& m_lists;
    FilterSettings& m_settings;
    const FilterSettings m_opened;
    QListWidget* m_all = nullptr;
    QListWidget* m_selected = nullptr;
    DateEdit* m_from = nullptr;
    DateEdit* m_to = nullptr;
    ListCopies m_copies;
};

// Runs the Filters dialog modally; true when it ended with OK (each list's selectedItems and the
// period then replaced; the caller applies the filter).
bool runFiltersDialog(Services& services, QWidget* owner, CategoryLists& lists,
                      FilterSettings& settings, std::function<int()> dateFormat);

}  // namespace quillary
