#include "book_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include "colours/colours_dialog.h"
#include "core/ansi_text.h"
#include "core/data_file.h"
#include "dates/date_text.h"
#include "deleted_records_dialog.h"
#include "directory/directory_dialog.h"
#include "duplicates_dialog.h"
#include "exchange/exchange_dialog.h"
#include "graphs/chart_viewer.h"
#include "kit/dialog_template.h"
#include "kit/history_keys.h"
#include "kit/right_click_help.h"
#include "kit/services.h"
#include "kit/shaded_panel.h"
#include "kit/spine.h"
#include "kit/template_dialog.h"
#include "kit/toc_button.h"
#include "kit/window_colours.h"
#include "lists/filters_dialog.h"
#include "options_dialog.h"
#include "pages/search_dialog.h"
#include "password_dialogs.h"
#include "reports/report_runs.h"
#include "reports/summary_dialog.h"
#include "session.h"

namespace quillary {
namespace {

// Department has no case of its own: it shares the default with every field that is not listed.
QString headerFor(FieldId field) {
    switch (field) {
        case FieldId::Division:
            return QStringLiteral("Division");
        case FieldId::Position:
            return QStringLiteral("Position");
        case FieldId::EMail:
            return QStringLiteral("E-Mail");
        case FieldId::EntryDate:
            return QStringLiteral("Date");
        case FieldId::Fax:
            return QStringLiteral("Fax");
        case FieldId::Phone:
            return QStringLiteral("Phone");
        default:
            return QStringLiteral("Department");
    }
}

// The letter after a single '&' of a caption, upper-cased; 0 when there is none.
QChar mnemonicOf(const QString& text) {
    // Stops one short of the end so that text[i + 1] exists; a lone '&' as the last character
    // therefore counts for nothing.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        // A doubled '&' stands for a literal one, so both are skipped: "Load && E&xit" passes over
        // the pair and yields 'X'.
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return QChar(static_cast<char16_t>(foldAZ(text[i + 1].toLatin1())));
    }
    return QChar();
}

}  // namespace

BookWindow::BookWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_document(context.document) {
    setObjectName(QStringLiteral("BOOK_DLG"));
    // The table-of-contents buttons are painted by the program; everything else is standard.
    m_controls =
        buildControls(*this, dialogTemplate(QStringLiteral("BOOK_DLG")),
                      [](const ControlTemplate& c, QWidget* host) -> QWidget* {
                          if (c.id >= kFirstTocButton && c.id < kFirstTocButton + kButtonsPerPair) {
                              return new TocButton(host);
                          }
                          return nullptr;
                      });
    setWindowTitle(QString());
    for (int k = 0; k < kButtonsPerPair; ++k) {
        m_toc[static_cast<size_t>(k)] =
            qobject_cast<TocButton*>(m_controls.value(kFirstTocButton + k));
    }
    applyColours(m_context.colours);
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        if (auto* button = qobject_cast<QPushButton*>(it.value())) {
            const int id = it.key();
            connect(button, &QPushButton::clicked, this, [this, id] { command(id); });
        }
    }
    enableRightClickHelp(m_context.services, *this, QStringLiteral("BOOK_DLG"));
    installHistoryKeys(*this, [this](bool redo) { stepHistory(redo); });
    auto* deleted = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    deleted->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleted, &QShortcut::activated, this, [this] {
        if (isVisible() && isEnabled()) showDeletedRecords();
    });
    auto* duplicates = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_U), this);
    duplicates->setContext(Qt::WidgetWithChildrenShortcut);
    connect(duplicates, &QShortcut::activated, this, [this] {
        if (isVisible() && isEnabled()) showDuplicates();
    });
    auto* directory = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    directory->setContext(Qt::WidgetWithChildrenShortcut);
    connect(directory, &QShortcut::activated, this, [this] {
        if (isVisible() && isEnabled()) showDirectory();
    });
    // The table of contents shows the book as it stands after every change.
    connect(&m_document, &BookDocument::changed, this, [this] {
        if (m_opened) refresh();
    });
}

BookWindow::~BookWindow() = default;

void BookWindow::setUp() {
    for (const Notice& n : openSession(m_context)) m_context.services.show(this, n);
    m_opened = true;
    syncWithDirectoryAt(SyncMoment::Start);

    // Ready for showing: the spine fills the gap between the pages, the columns follow the
    // options.
    const QWidget* left = control(ids::BookDlg::kLeftPage);
    const QWidget* right = control(ids::BookDlg::kRightPage);
    if (auto* spine = qobject_cast<Spine*>(control(ids::BookDlg::kSpine)); spine && left && right) {
        spine->setDrawingRect(
            QRect(QPoint(left->geometry().right() + 1, right->geometry().top()),
                  QPoint(right->geometry().left() - 1, left->geometry().bottom())));
    }
    applyColumnChoices();
}

void BookWindow::applyColumnChoices() {
    const Options& options = m_context.options;
    setColumns(thirdColumnField(options.thirdColumnChoice()).field,
               fourthColumnField(options.fourthColumnChoice()).field);
}

void BookWindow::showOptions() {
    const OptionsDialogOutcome outcome =
        showOptionsDialog(m_context.services, this, m_context.options, m_document);
    if (outcome.columnsChanged) applyColumnChoices();
    if (outcome.refreshNeeded) {
        m_topIndex = 0;
        refresh();
    }
}

QString BookWindow::frameTitle(const QString& caption) const {
    const QString title = caption + QStringLiteral(" - ") + m_document.filePath();
    if (book().count() == book().totalCount()) return title.left(128);
    // Said where eyes and screen readers both find it; a long path gives way to it.
    const QString filtered = QStringLiteral(" - filter: %1 of %2 records shown")
                                 .arg(book().count())
                                 .arg(book().totalCount());
    return title.left(128 - filtered.size()) + filtered;
}

// Changes the headings only; the buttons show the new fields from the next fill() on.
void BookWindow::setColumns(FieldId third, FieldId fourth) {
    m_third = third;
    m_fourth = fourth;
    for (int id : {ids::BookDlg::kLeftThirdHeading, ids::BookDlg::kRightThirdHeading}) {
        if (auto* label = qobject_cast<QLabel*>(control(id))) label->setText(headerFor(third));
    }
    for (int id : {ids::BookDlg::kLeftFourthHeading, ids::BookDlg::kRightFourthHeading}) {
        if (auto* label = qobject_cast<QLabel*>(control(id))) label->setText(headerFor(fourth));
    }
}

void BookWindow::refresh() {
    const int count = book().count();
    if (m_topIndex > count) m_topIndex = 0;
    fill(m_topIndex);
    setEnabledById(kPageUp, m_topIndex != 0);
    // Also past the last record when every button is full, so that records can be added on an
    // empty page pair.
    setEnabledById(kPageDown, m_topIndex + kButtonsPerPair <= count);
    focusFirstEntry();
    const int left = (m_topIndex / kButtonsPerPair) * 2 + 1;
    if (auto* label = qobject_cast<QLabel*>(control(ids::BookDlg::kLeftPageNumber))) {
        label->setText(QStringLiteral("%1").arg(left, 4));
    }
    if (auto* label = qobject_cast<QLabel*>(control(ids::BookDlg::kRightPageNumber))) {
        label->setText(QStringLiteral("%1").arg(left + 1, 4));
    }
    emit titleChanged();
}

void BookWindow::fill(int from) {
    const QColor firstColumn = toQColor(m_context.colours.colour(ColorScheme::TocButtonText));
    for (int k = 0; k < kButtonsPerPair; ++k) {
        TocButton* button = m_toc[static_cast<size_t>(k)];
        if (!button) continue;
        const int index = from + k;
        if (!m_opened || index >= book().count()) {
            button->clearColumns();
            continue;
        }
        const PersonRecord& r = book().at(index);
        auto shown = [&](FieldId f) {
            return f == FieldId::EntryDate ? toShownDate(r.text(f), m_context.options.dateFormat())
                                           : std::string(r.text(f));
        };
        std::vector<TocColumn> columns(4);
        columns[0] = {std::string(r.text(FieldId::FirstName)), kColumnWidths[0], true, firstColumn};
        columns[1] = {std::string(r.text(FieldId::LastName)), kColumnWidths[1], true, {}};
        columns[2] = {shown(m_third), kColumnWidths[2], true, {}};
        columns[3] = {shown(m_fourth), kColumnWidths[3], true, {}};
        button->setColumns(std::move(columns));
    }
}

void BookWindow::applyColours(const ColorScheme& scheme) {
    m_context.colours = scheme;
    auto colour = [&](int slot) { return toQColor(scheme.colour(slot)); };
    applyWindowColours(
        *this,
        {colour(ColorScheme::TocWindowBackground), colour(ColorScheme::TocLabelsText),
         colour(ColorScheme::TocLabelsBackground), colour(ColorScheme::TocPages),
         colour(ColorScheme::TocToolBar)},
        {control(ids::BookDlg::kLeftPage), control(ids::BookDlg::kRightPage)});
    for (TocButton* button : m_toc) {
        if (button) {
            button->setColours(colour(ColorScheme::TocButtonText),
                               colour(ColorScheme::TocButtonBackground));
        }
    }
    if (m_opened) fill(m_topIndex);
    update();
}

void BookWindow::setEnabledById(int id, bool enabled) {
    if (QWidget* w = control(id)) w->setEnabled(enabled);
}

void BookWindow::command(int id) {
    if (id >= kFirstTocButton && id < kFirstTocButton + kButtonsPerPair) {
        emit recordPagesRequested(std::min(id - kFirstTocButton + m_topIndex, book().count()),
                                  std::nullopt);
        return;
    }
    // One row per button.
    static constexpr struct {
        int id;
        void (BookWindow::*handler)();
    } kCommands[] = {
        {kNew, &BookWindow::newRecord},
        {kFirst, &BookWindow::firstPage},
        {kPageUp, &BookWindow::pageUp},
        {kPageDown, &BookWindow::pageDown},
        {kLast, &BookWindow::lastPage},
        {kLoad, &BookWindow::loadAnotherFile},
        {kAbout, &BookWindow::about},
        {kSearch, &BookWindow::search},
        {kOptions, &BookWindow::showOptions},
        {kFilters, &BookWindow::setFilters},
        {kExit, &BookWindow::exit},
        {kPrint, &BookWindow::print},
        {kExport, &BookWindow::exportFile},
        {kImport, &BookWindow::importFile},
        {kSummary, &BookWindow::summary},
        {kColors, &BookWindow::editColours},
        {kChart, &BookWindow::openChartViewer},
        {kHelp, &BookWindow::help},
    };
    for (const auto& entry : kCommands) {
        if (entry.id == id) {
            (this->*entry.handler)();
            // Back from a dialog or a page turn, the keyboard starts again at the first entry.
            focusFirstEntry();
            return;
        }
    }
}

// The enabled test matters after New or a successful search: the frame has by then disabled this
// window and shown the record pages, and command() still ends here. Without it the focus would be
// asked for behind those pages.
void BookWindow::focusFirstEntry() {
    // Also before the window is first shown: the focus is there when it is.
    if (m_toc[0] && isEnabled()) m_toc[0]->setFocus(Qt::OtherFocusReason);
}

void BookWindow::print() {
    printBookReport(m_context.services, this, m_context.printing, book(), m_document.lists());
}

void BookWindow::summary() {
    openSummary(m_context.services, this, m_document, m_context.printing);
}

void BookWindow::stepHistory(bool redo) {
    const BookDocument::HistoryOutcome outcome = redo ? m_document.redo() : m_document.undo();
    if (!outcome.done) {
        m_context.services.beep();  // nothing to undo or redo
        return;
    }
    showOutcome(outcome);
}

void BookWindow::showDeletedRecords() {
    DeletedRecordsDialog dialog(m_context.services, m_document, this);
    m_context.services.runModal(dialog);
    if (dialog.outcome().done) showOutcome(dialog.outcome());
}

void BookWindow::showDuplicates() {
    QPointer<QWidget> from = focusWidget();
    DuplicateDecisions decisions;
    if (std::optional<Notice> n = decisions.open(m_document.filePath()))
        m_context.services.show(this, *n);
    std::vector<DuplicatePair> pairs = offeredDuplicates(book(), decisions);
    if (pairs.empty()) {
        m_context.services.show(
            this, Notice{tr("The book has no likely duplicates."), QStringLiteral("DUPLICATES")});
    } else {
        DuplicatesDialog dialog(m_context.services, m_document, decisions, std::move(pairs), this);
        m_context.services.runModal(dialog);
    }
    if (from) from->setFocus(Qt::OtherFocusReason);
}

void BookWindow::syncWithDirectoryAt(SyncMoment moment) {
    std::vector<Notice> notices;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        notices = syncWithDirectory(m_context, moment, [this](const SecretKey& account) {
            QApplication::restoreOverrideCursor();
            std::optional<QString> typed =
                askDirectoryPassword(m_context.services, this, account.user, account.serverUrl);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return typed;
        });
        QApplication::restoreOverrideCursor();
    }
    for (const Notice& n : notices) m_context.services.show(this, n);
}

void BookWindow::showDirectory() {
    QPointer<QWidget> from = focusWidget();
    DirectoryDialog dialog(m_context.services, m_document, m_context.peers(),
                           m_context.endRequested, this);
    m_context.services.runModal(dialog);
    if (from) from->setFocus(Qt::OtherFocusReason);
}

void BookWindow::showOutcome(const BookDocument::HistoryOutcome& outcome) {
    for (const Notice& n : outcome.notices) m_context.services.show(this, n);
    for (RecordId id : outcome.touched) {
        const PersonRecord* r = m_document.find(id);
        if (!r) continue;
        const int index = book().indexOf(r);
        m_topIndex = index / kButtonsPerPair * kButtonsPerPair;
        refresh();
        if (TocButton* button = m_toc[static_cast<size_t>(index - m_topIndex)]) {
            button->setFocus(Qt::OtherFocusReason);
        }
        break;
    }
    if (!outcome.hidden.empty()) {
        m_context.services.show(this, BookDocument::hiddenByFilterNotice(outcome.hidden.size()));
    }
}

void BookWindow::newRecord() { emit recordPagesRequested(book().count(), std::nullopt); }

void BookWindow::firstPage() {
    m_topIndex = 0;
    refresh();
}

void BookWindow::pageUp() {
    // On the first pair nothing happens, which keeps the index from going negative. The shortcut
    // key gets here even while the button is disabled.
    if (m_topIndex > kButtonsPerPair - 1) {
        m_topIndex -= kButtonsPerPair;
        refresh();
    }
}

void BookWindow::lastPage() {
    m_topIndex = std::max(0, (book().count() - 1) / kButtonsPerPair * kButtonsPerPair);
    refresh();
}

void BookWindow::exit() { emit exitRequested(); }

void BookWindow::pageDown() {
    // Only as far as the button allows; the shortcut key reaches here even while it is disabled.
    if (m_topIndex + kButtonsPerPair > book().count()) return;
    m_topIndex += kButtonsPerPair;
    refresh();
}

void BookWindow::editColours() {
    // The record pages take the scheme from the context when they next open.
    ColorScheme scheme = m_context.colours;
    if (runColorsDialog(m_context.services, this, scheme)) applyColours(scheme);
}

void BookWindow::openChartViewer() {
    // Owned by the frame, which stays enabled while the record pages take this window's place.
    ChartViewer::open(m_context.services, window());
}

void BookWindow::setFilters() {
    const Options& options = m_context.options;
    CategoryLists chosen = m_document.lists();
    FilterSettings settings = m_document.filter();
    const bool accepted = runFiltersDialog(m_context.services, this, chosen, settings,
                                           [&options] { return options.dateFormat(); });
    // What OK took stays taken when an incomplete date kept the dialog open and it was
    // cancelled then; only OK filters the records.
    m_document.chooseFilter(chosen, settings);
    if (!accepted) return;
    m_topIndex = 0;
    m_document.applyFilter();
}

void BookWindow::loadAnotherFile() {
    // The filter ends: every record is listed again, and saved with the book.
    if (book().hasHiddenRecords()) m_document.apply(edits::Restore{});
    if (const auto path =
            m_context.services.openFile(this, QStringLiteral("Load"), QStringLiteral("*.dat"))) {
        // The table of contents shows the book read, from its first page pair, once its
        // messages were seen.
        BookDocument::DeferredChanges held(m_document);
        for (const Notice& n : m_document.loadOther(*path)) m_context.services.show(this, n);
        m_topIndex = 0;
        held.release();
    } else {
        // Even without another file, the lists learn the values of the records back in view.
        m_document.learnListValues();
    }
}

void BookWindow::exportFile() { runExport(m_context.services, this, book()); }

void BookWindow::importFile() {
    runImport(m_context.services, this, m_document, m_context.options.dateFormat(),
              m_context.endRequested);
}

void BookWindow::about() {
    TemplateDialog box(QStringLiteral("ABOUT_DLG"), this);
    m_context.services.runModal(box);
}

void BookWindow::help() {
    TemplateDialog box(QStringLiteral("HELP_DLG"), this);
    m_context.services.runModal(box);
}

void BookWindow::search() {
    SearchState& state = m_context.search;
    const SearchOutcome outcome =
        searchFromDialog(m_context.services, this, state, [&](const std::string& typed, int scope) {
            return searchFromBook(state, book(), typed, scope);
        });
    if (outcome == SearchOutcome::Found) {
        emit recordPagesRequested(state.hitRecord, SearchHandOver{state.hitField, state.text});
    }
}

void BookWindow::keyPressEvent(QKeyEvent* event) {
    // As in a dialog without edit fields, a button's underlined letter alone presses it.
    if (event->key() == Qt::Key_Escape) {
        // Escape is taken and dropped, so it does not travel on to the frame.
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Shift is let through because both sides are folded to one case; Ctrl and Alt combinations
    // are left to the shortcuts.
    if (typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar letter(static_cast<char16_t>(foldAZ(typed[0].toLatin1())));
        // A hash has no fixed order, so the underlined letters of buttons that are visible and
        // enabled together need to differ.
        for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
            auto* button = qobject_cast<QPushButton*>(it.value());
            // A typed character outside Latin-1 becomes 0 in toLatin1(). The null test keeps such
            // a key from matching a caption that has no underlined letter.
            if (button && button->isVisible() && button->isEnabled() &&
                !mnemonicOf(button->text()).isNull() && mnemonicOf(button->text()) == letter) {
                // Goes through the clicked signal, so a letter takes the same path to command() as
                // the mouse.
                button->click();
                event->accept();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillary
