#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "colours/colour_scheme.h"
#include "core/options.h"
#include "lists/category_lists.h"
#include "record_pages.h"
#include "resources/templates/detail_dlg_ids.h"
#include "search.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quillary {

class DescriptionEdit;

class ModemDialer;
class Services;
struct PrintSetup;

// What the record pages use of the run besides the document.
struct RecordPagesContext {
    Services& services;
    SearchState& search;

    const ColorScheme& colours;
    const Options& options;
    PrintSetup& printing;
    ModemDialer& dialer;  // the modem line, at most one port open at a time
};

// Where a search from the book window found its text: shown once, 200 ms after the pages are
// first shown.
struct SearchHandOver {
    int field = -1;
    std::string text;
};

// The record pages: two facing pages editing the records at the left index and the one after
// it. A child of the main frame that takes the book window's place while open; it emits
// closed() when the user has gone back to the table of contents, and its owner deletes it then.
class DetailWindow : public QWidget {
    Q_OBJECT
public:
    // The window's buttons, by their control ids.
    enum Command {
        kFirst = ids::DetailDlg::kFirst,
        kPageUp = ids::DetailDlg::kPageUp,
        kPageDown = ids::DetailDlg::kPageDown,
        kLast = ids::DetailDlg::kLast,
        kNew = ids::DetailDlg::kNew,
        kDeleteLeft = ids::DetailDlg::kDeleteLeft,
        kDeleteRight = ids::DetailDlg::kDeleteRight,
        kPrintLeft = ids::DetailDlg::kPrintLeft,
        kPrintRight = ids::DetailDlg::kPrintRight,
        kCalendarLeft = ids::DetailDlg::kCalendarLeft,
        kCalendarRight = ids::DetailDlg::kCalendarRight,
        kTodayLeft = ids::DetailDlg::kTodayLeft,
        kTodayRight = ids::DetailDlg::kTodayRight,
        kDialLeft = ids::DetailDlg::kDialLeft,
        kDialRight = ids::DetailDlg::kDialRight,
        kSearch = ids::DetailDlg::kSearch,
        kFindNext = ids::DetailDlg::kFindNext,
        kLists = ids::DetailDlg::kLists,
        kSave = ids::DetailDlg::kSave,
        kTableOfContents = ids::DetailDlg::kTableOfContents,
    };
    static constexpr int kFieldsPerPage = kFieldCount;
    // The control id of each field of the left page; the right page's are one higher.
    static constexpr std::array<int, kFieldCount> kFieldIds = {
        ids::DetailDlg::kFirstName,  ids::DetailDlg::kLastName,   ids::DetailDlg::kDate,
        ids::DetailDlg::kDivision,   ids::DetailDlg::kDepartment, ids::DetailDlg::kPosition,
        ids::DetailDlg::kPhone,      ids::DetailDlg::kFax,        ids::DetailDlg::kEMail,
        ids::DetailDlg::kDescription};

    DetailWindow(BookDocument& document, int startIndex, RecordPagesContext context,
                 std::optional<SearchHandOver> handOver = std::nullopt, QWidget* parent = nullptr);
    ~DetailWindow() override;

    // Carries out the command of the button with that id.
    void command(int id);
    // The window's own OK ("Table o&f"): leaves the pages, runs every field's check and closes.
    // False when the window stays open (the user answered No); closed() follows otherwise.
    bool closePages();
    void requestClose() { closePages(); }
    bool isClosed() const { return m_closed; }
    // The session ends: the pages close at once, without asking, storing what can be stored.
    // A page that cannot be stored as shown leaves the record it showed as it was.
    void endForSession();
    // The frame was activated with the focus nowhere in the pages: it goes back to the control
    // the window last gave it to.
    void restoreFocus();

    int leftIndex() const { return m_pages.leftIndex(); }
    // Field position 0-9 of the left page, 10-19 of the right page.
    QWidget* field(int position) const { return m_fields[static_cast<size_t>(position)]; }
    QWidget* control(int id) const { return m_controls.value(id); }
    // The widget that was last given the focus by the window (the platform may not show it).
    QWidget* focusTarget() const { return m_focusTarget; }

    // Leaves the pages: commits them and, when a page is incomplete, asks whether to go on.
    bool leavePages();
    // Ctrl+Z (redo false), Ctrl+Shift+Z and Ctrl+Y outside a field's own typing: the pages are
    // committed as on a page turn, then the last change to the book is undone or redone and
    // the pages show the record it touched.
    void stepHistory(bool redo);

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFields();
    void applyColours(const ColorScheme& scheme);
    void placeSpine();
    void showPages();
    void updatePaging();
    PageTexts readPage(int page) const;
    void setFieldText(int position, const std::string& text);
    std::string fieldText(int position) const;
    void addTypedValues();
    void focusField(int position);
    void focusFirstName(int page) { focusField(page * kFieldsPerPage); }
    void deletePage(int page);
    void runCalendar(int page);
    void fillDropDowns();
    // The Lists dialog; what its OK changed is one step of the undo history.
    void editLists();
    void putToday(int page);
    void search();
    void findNext();
    // Shows the hit of a search that found its text.
    void afterSearch(SearchOutcome outcome);
    void showHit(int position, const std::string& text, int from);
    void showHandOver();
    void firstNameTyped(const QString& text);
    bool checkPhoneFields();
    bool phoneFieldAcceptable(int position);

    BookDocument& m_document;
    const Book& m_book;
    RecordPagesContext m_context;
    RecordPages m_pages;
    std::optional<SearchHandOver> m_handOver;
    QHash<int, QWidget*> m_controls;
    std::array<QWidget*, 2 * kFieldCount> m_fields{};
    QPointer<QWidget> m_focusTarget;
    bool m_checkingField = false;
    bool m_closed = false;
    bool m_shownOnce = false;
};

}  // namespace quillary
