#include "filters_dialog.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "dates/calendar_dialog.h"
#include "dates/date_edit.h"
#include "kit/help_box.h"
#include "kit/services.h"
#include "list_entry.h"
#include "resources/templates/filters_dlg_ids.h"

namespace quillary {
namespace {

// These two are shown in the disabled date fields while all dates are chosen; they are not written
// to the settings from here.
constexpr const char* kOpenFrom = "00/00/00";
constexpr const char* kOpenTo = "99/99/99";

// Two-word captions of the narrow buttons get a smaller face of the dialog font where the full
// one would be cut.
void fitCaption(QPushButton& button) {
    const QString caption = plainCaption(button.text());
    QFont font = button.font();
    const int room = button.width() - 6;
    // Shrinks in half-point steps until the caption fits or 5 points are reached. A font sized in
    // pixels reports a point size of -1 and so stays as it is.
    while (QFontMetrics(font).horizontalAdvance(caption) > room && font.pointSizeF() > 5) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    button.setFont(font);
}

bool holdsText(const QListWidget& box, const std::string& bytes) {
    for (int row = 0; row < box.count(); ++row) {
        // Compares the stored bytes, not the displayed text.
        if (ListEntry::bytesOf(*box.item(row)) == bytes) return true;
    }
    return false;
}

}  // namespace

FiltersDialog::FiltersDialog(Services& services, CategoryLists& lists, FilterSettings& settings,
                             std::function<int()> dateFormat, QWidget* parent)
    : TemplateDialog(QStringLiteral("FILTERS_DLG"), parent,
                     dateEditFactory(services, std::move(dateFormat))),
      m_services(services),
      m_lists(lists),
      m_settings(settings),
      m_opened(settings),
      m_copies(
          *this,
          {ids::FiltersDlg::kDivision, ids::FiltersDlg::kDepartment, ids::FiltersDlg::kPosition},
          {lists.list(1).selectedItems(), lists.list(2).selectedItems(),
           lists.list(3).selectedItems()},
          [this] { storeSelectedBox(); }, [this] { fillListBoxes(); }) {
    m_all = control<QListWidget>(ids::FiltersDlg::kAllItems);
    m_selected = control<QListWidget>(ids::FiltersDlg::kSelectedItems);
    for (QListWidget* box : {m_all, m_selected}) {
        box->setSelectionMode(QAbstractItemView::SingleSelection);
        box->setSortingEnabled(true);
    }
    for (int id : {ids::FiltersDlg::kSelectAll, ids::FiltersDlg::kAdd,
                   ids::FiltersDlg::kUnselectAll, ids::FiltersDlg::kDelete})
        fitCaption(*control<QPushButton>(id));
    m_from = control<DateEdit>(ids::FiltersDlg::kFromDate);
    m_to = control<DateEdit>(ids::FiltersDlg::kToDate);

    fillListBoxes();

    // Choosing a period kind again while it is chosen keeps what the fields hold.
    connect(control<QRadioButton>(ids::FiltersDlg::kAllDates), &QRadioButton::toggled, this,
            [this](bool checked) {
                if (checked) chooseAllDates();
            });
    connect(control<QRadioButton>(ids::FiltersDlg::kDefinedPeriod), &QRadioButton::toggled, this,
            [this](bool checked) {
                if (checked) chooseDefinedPeriod();
            });
    showPeriod();
}

void FiltersDialog::onCommand(int id) {
    switch (id) {
        case ids::FiltersDlg::kAdd:
            addItem();
            break;
        case ids::FiltersDlg::kSelectAll:
            selectAll();
            break;
        case ids::FiltersDlg::kUnselectAll:
            m_selected->clear();
            break;
        case ids::FiltersDlg::kDelete:
            deleteItem();
            break;
        case ids::FiltersDlg::kFromCalendar:
            runCalendar(CalendarDialog::kLeftOrFrom);
            break;
        case ids::FiltersDlg::kToCalendar:
            runCalendar(CalendarDialog::kRightOrTo);
            break;
        case ids::FiltersDlg::kHelp:
            showHelpBox(m_services, this, QStringLiteral("FILTERS_HLP"));
            break;
        case ids::FiltersDlg::kOk:
            finish();
            break;
        default:
            TemplateDialog::onCommand(id);
    }
}

void FiltersDialog::reject() {
    // Needed because the radio buttons change the caller's settings at once. The lists' selections
    // are not touched here.
    m_settings = m_opened;
    TemplateDialog::reject();
}

void FiltersDialog::fillListBoxes() {
    const CategoryList& list = m_lists.list(m_copies.shown());
    m_all->clear();
    // The left box shows the items the list itself holds, the right box the working copy of its
    // selection.
    for (const std::string& item : list.items()) m_all->addItem(new ListEntry(item));
    m_selected->clear();
    for (const std::string& item : m_copies.shownCopy()) {
        m_selected->addItem(new ListEntry(item));
    }
    for (QListWidget* box : {m_all, m_selected}) {
        if (box->count() > 0) box->setCurrentRow(0);
    }
}

void FiltersDialog::storeSelectedBox() {
    ItemSet& copy = m_copies.shownCopy();
    // The copy is rebuilt from the box, so entries removed there disappear from it too.
    copy.clear();
    for (int row = 0; row < m_selected->count(); ++row) {
        copy.insert(ListEntry::bytesOf(*m_selected->item(row)));
    }
}

void FiltersDialog::addItem() {
    const QList<QListWidgetItem*> chosen = m_all->selectedItems();
    if (chosen.isEmpty()) return;
    const std::string text = ListEntry::bytesOf(*chosen.front());
    // An empty text or one already selected is ignored, so Add can be pressed repeatedly.
    if (text.empty() || holdsText(*m_selected, text)) return;
    m_selected->addItem(new ListEntry(text));
}

void FiltersDialog::selectAll() {
    // Clearing first avoids duplicates without a search for each item.
    m_selected->clear();
    for (int row = 0; row < m_all->count(); ++row) {
        const std::string text = ListEntry::bytesOf(*m_all->item(row));
        if (!text.empty()) m_selected->addItem(new ListEntry(text));
    }
    if (m_selected->count() > 0) m_selected->setCurrentRow(0);
}

void FiltersDialog::deleteItem() {
    const QList<QListWidgetItem*> chosen = m_selected->selectedItems();
    if (chosen.isEmpty()) return;
    const int row = m_selected->row(chosen.front());
    // takeItem hands the entry over, so it must be deleted here.
    delete m_selected->takeItem(row);
    // Keeps the selection in place for repeated deletes. Of five entries, deleting row 1 selects
    // the new row 1, and deleting row 4 selects row 3.
    if (m_selected->count() > 0) m_selected->setCurrentRow(std::min(row, m_selected->count() - 1));
}

void FiltersDialog::chooseAllDates() {
    // The fields show the period only while one is chosen; otherwise the stored one is kept.
    if (!m_settings.allDates) readPeriod();
    m_settings.allDates = true;
    showPeriod();
}

void FiltersDialog::chooseDefinedPeriod() {
    // showPeriod can lead back here through setChecked, and with a period already chosen there is
    // nothing left to do.
    if (!m_settings.allDates) return;
    m_settings.allDates = false;
    showPeriod();
}

void FiltersDialog::readPeriod() {
    m_settings.fromDate = m_from->storedDate();
    m_settings.toDate = m_to->storedDate();
}

void FiltersDialog::showPeriod() {
    const bool all = m_settings.allDates;
    // If this changes the button, toggled calls back into the choose methods. That ends quickly,
    // since checking a button already checked sends no signal.
    control<QRadioButton>(all ? ids::FiltersDlg::kAllDates : ids::FiltersDlg::kDefinedPeriod)
        ->setChecked(true);
    m_from->setStoredDate(all ? kOpenFrom : m_settings.fromDate);
    m_to->setStoredDate(all ? kOpenTo : m_settings.toDate);
    for (int id : {ids::FiltersDlg::kFromDate, ids::FiltersDlg::kToDate,
                   ids::FiltersDlg::kFromCalendar, ids::FiltersDlg::kToCalendar})
        control(id)->setEnabled(!all);
}

void FiltersDialog::runCalendar(int target) {
    CalendarDialog calendar(m_services, this, target);
    connect(&calendar, &CalendarDialog::dateSent, this,
            [this](int to, const std::string& storedDate) {
                (to == CalendarDialog::kLeftOrFrom ? m_from : m_to)->setStoredDate(storedDate);
            });
    m_services.runModal(calendar);
}

void FiltersDialog::finish() {
    // The selection of the list shown may exist only in the box, so it is stored before the copies
    // are handed over.
    storeSelectedBox();
    // With all dates chosen the fields hold the open dates, and reading them would lose the period
    // kept in the settings.
    if (!m_settings.allDates) readPeriod();
    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        m_lists.list(n).selectedItems() = m_copies.copy(n);
    }
    // An incomplete date keeps the dialog open; what was taken above stays taken.
    if (!m_from->checkBeforeClose() || !m_to->checkBeforeClose()) return;
    accept();
}

bool runFiltersDialog(Services& services, QWidget* owner, CategoryLists& lists,
                      FilterSettings& settings, std::function<int()> dateFormat) {
    FiltersDialog dialog(services, lists, settings, std::move(dateFormat), owner);
    return services.runModal(dialog);
}

}  // namespace quillary
