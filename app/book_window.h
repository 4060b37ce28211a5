#pragma once

#include <QHash>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app_context.h"
#include "colours/color_scheme.h"
#include "core/book.h"
#include "core/person_record.h"
#include "pages/detail_window.h"

class QLabel;
class QPushButton;

namespace quillary {

class Spine;
class TocButton;

// The program's main screen, a child of the main frame: the book opened on its table of
// contents, two facing pages of 14 buttons, paging buttons and a tool bar. It owns the book for
// the whole run; the frame puts the record pages in its place when it asks for them.
class BookWindow : public QWidget {
    Q_OBJECT
public:
    // Command ids of the window's buttons.
    enum Command {
        kFirst = 122,
        kPageUp = 111,
        kPageDown = 110,
        kLast = 123,
        kExit = 116,
        kNew = 131,
        kLoad = 137,
        kAbout = 119,
        kHelp = 121,
        kSearch = 113,
        kFilters = 260,
        kSummary = 264,
        kPrint = 117,
        kOptions = 267,
        kColors = 147,
        kExport = 265,
        kImport = 266,
        kChart = 804,
    };
    static constexpr int kFirstTocButton = 160;
    static constexpr int kButtonsPerPair = 28;
    static constexpr int kLeftPage = 127;
    static constexpr int kRightPage = 128;
    static constexpr int kSpine = 803;
    static constexpr int kLeftPageNumber = 231;
    static constexpr int kRightPageNumber = 232;
    // Column widths in pixels.
    static constexpr int kColumnWidths[4] = {45, 60, 95, 55};

    explicit BookWindow(AppContext& context, QWidget* parent = nullptr);
    ~BookWindow() override;

    // Opens the run's files (the lists and the book), then prepares the window for showing.
    void setUp();
    // The frame's title: the caption, " - " and the file name, at most 128 characters.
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

    Book& book() { return *m_book; }
    int topIndex() const { return m_topIndex; }
    void setTopIndex(int index) { m_topIndex = index; }
    TocButton* tocButton(int k) const { return m_toc[static_cast<size_t>(k)]; }
    QWidget* control(int id) const { return m_controls.value(id); }

signals:
    void exitRequested();
    // The record pages should open at `index` (count(): a new record) in this window's place.
    void recordPagesRequested(int index, std::optional<SearchHandOver> handOver);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The third and fourth columns as the options choose them.
    void applyColumnChoices();
    void showOptions();
    void search();
    void loadAnotherFile();
    // Runs the Filters dialog; on OK hides the records that fail and shows the first page pair.
    void setFilters();
    void about();
    void help();
    void newRecord();
    void firstPage();
    void pageUp();
    void pageDown();
    void lastPage();
    void exit();
    void setEnabledById(int id, bool enabled);

    AppContext& m_context;
    std::unique_ptr<Book> m_book;
    QHash<int, QWidget*> m_controls;
    std::array<TocButton*, kButtonsPerPair> m_toc{};
    QString m_caption = QStringLiteral("Quillary");
    int m_topIndex = 0;
    FieldId m_third = FieldId::Department;
    FieldId m_fourth = FieldId::Phone;
};

}  // namespace quillary
