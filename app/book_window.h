#pragma once

#include <QHash>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app_context.h"
#include "colours/colour_scheme.h"
#include "core/book.h"
#include "core/person_record.h"
#include "pages/detail_window.h"
#include "resources/templates/book_dlg_ids.h"
#include "session.h"

class QLabel;
class QPushButton;

namespace quillary {

class Spine;
class TocButton;

// The program's main screen, a child of the main frame: the book opened on its table of
// contents, two facing pages of 14 buttons, paging buttons and a tool bar. It shows the run's
// document and follows its changes; the frame puts the record pages in its place when it asks
// for them.
class BookWindow : public QWidget {
    Q_OBJECT
public:
    // The window's buttons, by their control ids.
    enum Command {
        kFirst = ids::BookDlg::kFirst,
        kPageUp = ids::BookDlg::kPageUp,
        kPageDown = ids::BookDlg::kPageDown,
        kLast = ids::BookDlg::kLast,
        kExit = ids::BookDlg::kExit,
        kNew = ids::BookDlg::kNew,
        kLoad = ids::BookDlg::kLoad,
        kAbout = ids::BookDlg::kAbout,
        kHelp = ids::BookDlg::kHelp,
        kSearch = ids::BookDlg::kSearch,
        kFilters = ids::BookDlg::kFilters,
        kSummary = ids::BookDlg::kSummary,
        kPrint = ids::BookDlg::kPrint,
        kOptions = ids::BookDlg::kOptions,
        kColors = ids::BookDlg::kColors,
        kExport = ids::BookDlg::kExport,
        kImport = ids::BookDlg::kImport,
        kChart = ids::BookDlg::kChart,
    };
    static constexpr int kFirstTocButton = ids::BookDlg::kFirstTocButton;
    static constexpr int kButtonsPerPair = 28;
    static_assert(ids::BookDlg::kLastTocButton == kFirstTocButton + kButtonsPerPair - 1);
    // Column widths in pixels.
    static constexpr int kColumnWidths[4] = {45, 60, 95, 55};

    explicit BookWindow(AppContext& context, QWidget* parent = nullptr);
    ~BookWindow() override;

    // Opens the run's files (the lists and the book), then prepares the window for showing.
    void setUp();
    // The frame's title: the caption, " - " and the file name, at most 128 characters; while a
    // filter hides records, followed by how many of them it shows.
    QString frameTitle(const QString& caption) const;
    // Shows the table of contents from the top index and sets the paging buttons and numbers.
    void refresh();
    // Fills the 28 buttons with the records from `from` on; buttons past the last are blank.
    void fill(int from);
    // Takes the third column field (Division, Department, Position or EMail) and the fourth
    // (EntryDate, Phone or Fax) and writes their headers.
    void setColumns(FieldId third, FieldId fourth);
    // Takes a new colour scheme for the run: every colour replaced, the window redrawn, the
    // buttons refilled.
    void applyColours(const ColorScheme& scheme);
    // Carries out the command of the button with that id.
    void command(int id);
    // Ctrl+Z (redo false), Ctrl+Shift+Z and Ctrl+Y: undoes or redoes the last change to the
    // book, then shows the page of the record it touched with the focus on its button.
    void stepHistory(bool redo);
    // Ctrl+D: the deleted records, some of which the user may bring back.
    void showDeletedRecords();
    // Ctrl+U: the likely duplicate records, to merge or to tell apart.
    void showDuplicates();
    // Ctrl+L: the Directory window, to sync the book with a directory server.
    void showDirectory();
    // The sync the book's directory settings ask for at that moment, with a wait cursor; what
    // it has to say is shown.
    void syncWithDirectoryAt(SyncMoment moment);
    // The focus goes to the first entry of the left page.
    void focusFirstEntry();

    const Book& book() const { return m_document.book(); }
    BookDocument& document() { return m_document; }
    int topIndex() const { return m_topIndex; }
    TocButton* tocButton(int k) const { return m_toc[static_cast<size_t>(k)]; }
    QWidget* control(int id) const { return m_controls.value(id); }

signals:
    void exitRequested();
    // The record pages should open at `index` (count(): a new record) in this window's place.
    void recordPagesRequested(int index, std::optional<SearchHandOver> handOver);
    // The table of contents was shown anew: another file, or the filter, may have changed what
    // the frame's title says.
    void titleChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The third and fourth columns as the options choose them.
    void applyColumnChoices();
    // After an undo, redo or restore: the page of the first record it touched still shown,
    // the focus on its button, and what the user is to be told.
    void showOutcome(const BookDocument::HistoryOutcome& outcome);
    void showOptions();
    void search();
    void loadAnotherFile();
    // Runs the Filters dialog; on OK hides the records that fail and shows the first page pair.
    void setFilters();
    void print();
    // Runs the Colors dialog; on OK this window takes the new scheme at once.
    void editColours();
    // A new chart viewer each time, beside this window.
    void openChartViewer();
    void about();
    void help();
    void exportFile();
    void importFile();
    void summary();
    void newRecord();
    void firstPage();
    void pageUp();
    void pageDown();
    void lastPage();
    void exit();
    void setEnabledById(int id, bool enabled);

    AppContext& m_context;
    BookDocument& m_document;
    bool m_opened = false;
    QHash<int, QWidget*> m_controls;
    std::array<TocButton*, kButtonsPerPair> m_toc{};
    int m_topIndex = 0;
    FieldId m_third = FieldId::Department;
    FieldId m_fourth = FieldId::Phone;
};

}  // namespace quillary
