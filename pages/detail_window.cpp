#include "detail_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>

#include "core/ansi_text.h"
#include "core/data_file.h"
#include "dates/calendar_dialog.h"
#include "dates/date_edit.h"
#include "dates/date_text.h"
#include "dialer/call_dialog.h"
#include "kit/bitmap_button.h"
#include "kit/dialog_template.h"
#include "kit/history_keys.h"
#include "kit/limited_line_edit.h"
#include "kit/right_click_help.h"
#include "kit/services.h"
#include "kit/shaded_panel.h"
#include "kit/spine.h"
#include "kit/window_colours.h"
#include "lists/categories_dialog.h"
#include "page_fields.h"
#include "reports/report_runs.h"
#include "search_dialog.h"

namespace quillary {
namespace {

constexpr int kDate = toIndex(FieldId::EntryDate);
constexpr int kDescription = toIndex(FieldId::Description);
constexpr int kPhone = toIndex(FieldId::Phone);
constexpr int kFax = toIndex(FieldId::Fax);

// Relies on the list fields standing next to each other in FieldId, from Division to Position;
// fillDropDowns and addTypedValues count from Division in the same way.
bool isDropDown(int k) {
    return k >= toIndex(FieldId::Division) && k <= toIndex(FieldId::Position);
}

// The first occurrence of `needle` in `hay` at or after `from`, a-z folded; -1 when none.
int findFolded(std::string_view hay, std::string_view needle, int from) {
    // An empty needle would match right at `from`, and a negative `from` would become a huge
    // size_t. Folding a-z keeps the length, so the offset also fits the original text: "an" in
    // "Banana" from 2 gives 3.
    if (needle.empty() || from < 0) return -1;
    const std::string h = upperAZ(hay);
    const std::string n = upperAZ(needle);
    const auto at = h.find(n, static_cast<size_t>(from));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

}  // namespace

DetailWindow::DetailWindow(BookDocument& document, int startIndex, RecordPagesContext context,
                           std::optional<SearchHandOver> handOver, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_book(document.book()),
      m_context(context),
      m_pages(document, startIndex),
      m_handOver(std::move(handOver)) {
    setObjectName(QStringLiteral("DETAIL_DLG"));
    setAccessibleName(QStringLiteral("Record pages"));
    // The pages keep to their records by id whatever changes the book.
    connect(&m_document, &BookDocument::changed, this, [this] { m_pages.rebind(); });
    setAutoFillBackground(true);
    buildFields();
    applyColours(context.colours);
    placeSpine();
    fillDropDowns();
    showPages();
    focusFirstName(m_pages.startsOnRightPage() ? RecordPages::kRight : RecordPages::kLeft);
    enableRightClickHelp(m_context.services, *this, QStringLiteral("DETAIL_DLG"));
}

DetailWindow::~DetailWindow() = default;

void DetailWindow::buildFields() {
    const DialogTemplate& tmpl = dialogTemplate(QStringLiteral("DETAIL_DLG"));
    const Options& options = m_context.options;
    const ControlFactory dates =
        dateEditFactory(m_context.services, [&options] { return options.dateFormat(); });
    auto factory = [&dates](const ControlTemplate& c, QWidget* parent) -> QWidget* {
        if (c.kind == ControlKind::Edit) {
            if (c.hasFlag(ControlFlag::Multiline)) return new DescriptionEdit(c.limit, parent);
            // Texts from the file are shown and kept whole; the limit is for typing.
            auto* edit = new PageLineEdit(parent);
            edit->setTypingLimit(c.limit);
            return edit;
        }
        if (QWidget* date = dates(c, parent)) return date;
        return nullptr;
    };
    m_controls = buildControls(*this, tmpl, factory);

    for (int page = 0; page < 2; ++page) {
        for (int k = 0; k < kFieldCount; ++k) {
            const int position = page * kFieldsPerPage + k;
            QWidget* w = m_controls.value(kFieldIds[static_cast<size_t>(k)] + page);
            m_fields[static_cast<size_t>(position)] = w;
            w->setAccessibleDescription(page == 0 ? QStringLiteral("Left page")
                                                  : QStringLiteral("Right page"));
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                const bool phone = k == kPhone || k == kFax;
                // The date field keeps its own picture.
                if (k != kDate) {
                    edit->setValidator(new CharacterFilter(
                        edit, phone ? &CharacterFilter::phone : &CharacterFilter::ansi));
                }
                connect(edit, &QLineEdit::textEdited, this, &DetailWindow::firstNameTyped);
                if (phone) edit->installEventFilter(this);
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                auto* comboEdit = new LimitedLineEdit(combo);
                comboEdit->setTypingLimit(combo->lineEdit()->maxLength());
                combo->setLineEdit(comboEdit);
                combo->lineEdit()->setValidator(
                    new CharacterFilter(combo->lineEdit(), &CharacterFilter::ansi));
            }
        }
    }
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        if (auto* button = qobject_cast<QAbstractButton*>(it.value())) {
            const int id = it.key();
            connect(button, &QAbstractButton::clicked, this, [this, id] { command(id); });
        }
    }
    // The hidden buttons cannot take their shortcut letters; the window takes them instead,
    // and the usual desktop keys beside the described ones.
    for (auto [key, id] : {std::pair{Qt::ALT | Qt::Key_1, int(kTodayLeft)},
                           std::pair{Qt::ALT | Qt::Key_2, int(kTodayRight)},
                           std::pair{Qt::CTRL | Qt::Key_F, int(kSearch)},
                           std::pair{Qt::NoModifier | Qt::Key_F3, int(kFindNext)},
                           std::pair{Qt::CTRL | Qt::Key_N, int(kNew)},
                           std::pair{Qt::CTRL | Qt::Key_S, int(kSave)}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id = id] { command(id); });
    }
    installHistoryKeys(*this, [this](bool redo) { stepHistory(redo); });
    // "Calendar" does not fit on the small buttons: they show a calendar picture instead.
    for (int id : {int(kCalendarLeft), int(kCalendarRight)}) {
        if (auto* button = qobject_cast<BitmapButton*>(m_controls.value(id))) {
            button->setPicture(BitmapButton::Picture::Calendar);
        }
    }
}

void DetailWindow::placeSpine() {
    const QWidget* left = m_controls.value(ids::DetailDlg::kLeftPage);
    const QWidget* right = m_controls.value(ids::DetailDlg::kRightPage);
    if (auto* spine = qobject_cast<Spine*>(m_controls.value(ids::DetailDlg::kSpine));
        spine && left && right) {
        // QRect::right() is the last column inside the page, so the spine fills just the gap: a
        // left page ending at column 199 and a right page starting at 220 give columns 200 to 219.
        spine->setDrawingRect(
            QRect(QPoint(left->geometry().right() + 1, right->geometry().top()),
                  QPoint(right->geometry().left() - 1, left->geometry().bottom())));
    }
}

void DetailWindow::applyColours(const ColorScheme& scheme) {
    auto colour = [&](int slot) { return toQColor(scheme.colour(slot)); };
    applyWindowColours(*this,
                       {colour(ColorScheme::DwWindowBackground), colour(ColorScheme::DwLabelsText),
                        colour(ColorScheme::DwLabelsBackground), colour(ColorScheme::DwPages),
                        colour(ColorScheme::DwToolBar)},
                       {m_controls.value(ids::DetailDlg::kLeftPage),
                        m_controls.value(ids::DetailDlg::kRightPage)});
    for (int position = 0; position < 2 * kFieldCount; ++position) {
        const int k = position % kFieldsPerPage;
        const bool topLine = k == toIndex(FieldId::FirstName) || k == toIndex(FieldId::LastName);
        const QColor text =
            colour(topLine ? ColorScheme::DwTopLineText : ColorScheme::DwOtherFieldsText);
        const QColor base = colour(topLine ? ColorScheme::DwTopLineBackground
                                           : ColorScheme::DwOtherFieldsBackground);
        QWidget* w = field(position);
        QPalette p = w->palette();
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::ButtonText, text);
        w->setPalette(p);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The open list takes the colour of the pages.
            QPalette list = combo->view()->palette();
            list.setColor(QPalette::Base, colour(ColorScheme::DwPages));
            list.setColor(QPalette::Text, text);
            combo->view()->setPalette(list);
        }
    }
}

void DetailWindow::fillDropDowns() {
    // Filled once: later changes to the lists show the next time the pages open.
    for (int page = 0; page < 2; ++page) {
        for (int list = 1; list <= CategoryLists::kListCount; ++list) {
            auto* combo = qobject_cast<QComboBox*>(
                field(page * kFieldsPerPage + toIndex(FieldId::Division) + list - 1));
            QStringList items;
            for (const std::string& item : m_document.lists().list(list).items())
                items << fromAnsi(item);
            combo->addItems(items);
        }
    }
}

// The description and the date go first because they take a text in its stored form; the other
// fields take it converted from ANSI. A drop-down gets edit text instead of a chosen item, so a
// value missing from its list still shows.
void DetailWindow::setFieldText(int position, const std::string& text) {
    QWidget* w = field(position);
    const int k = position % kFieldsPerPage;
    if (k == kDescription) {
        static_cast<DescriptionEdit*>(w)->setStoredText(text);
    } else if (k == kDate) {
        static_cast<DateEdit*>(w)->setStoredDate(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setEditText(fromAnsi(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(fromAnsi(text));
    }
}

std::string DetailWindow::fieldText(int position) const {
    QWidget* w = field(position);
    const int k = position % kFieldsPerPage;
    if (k == kDescription) return static_cast<DescriptionEdit*>(w)->storedText();
    if (k == kDate) return static_cast<DateEdit*>(w)->storedDate();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return toAnsi(combo->currentText());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return toAnsi(edit->text());
    return {};
}

// Reads the controls and not the record, so the result includes typing that has not been committed
// yet.
PageTexts DetailWindow::readPage(int page) const {
    PageTexts texts;
    for (int k = 0; k < kFieldCount; ++k) {
        texts[static_cast<size_t>(k)] = fieldText(page * kFieldsPerPage + k);
    }
    return texts;
}

void DetailWindow::showPages() {
    for (int page = 0; page < 2; ++page) {
        const PageTexts texts = m_pages.texts(page);
        for (int k = 0; k < kFieldCount; ++k) {
            setFieldText(page * kFieldsPerPage + k, texts[static_cast<size_t>(k)]);
        }
    }
    updatePaging();
    if (m_handOver && !m_handOver->text.empty() && m_handOver->field >= 0 &&
        m_handOver->field < 2 * kFieldCount) {
        m_context.services.singleShot(this, 200, [this] { showHandOver(); });
    }
    static_cast<QLabel*>(m_controls.value(ids::DetailDlg::kLeftPageNumber))
        ->setText(QString::number(m_pages.leftIndex() + 1).rightJustified(4));
    static_cast<QLabel*>(m_controls.value(ids::DetailDlg::kRightPageNumber))
        ->setText(QString::number(m_pages.leftIndex() + 2).rightJustified(4));
}

void DetailWindow::updatePaging() {
    m_controls.value(kPageUp)->setEnabled(m_pages.canPageUp());
    m_controls.value(kPageDown)->setEnabled(m_pages.canPageDown());
}

void DetailWindow::addTypedValues() {
    for (int list = 1; list <= CategoryLists::kListCount; ++list) {
        // Copied only when a value is new to it.
        std::optional<CategoryList> learned;
        for (int page = 0; page < 2; ++page) {
            const int position = page * kFieldsPerPage + toIndex(FieldId::Division) + list - 1;
            const std::string text = fieldText(position).substr(0, 255);
            if (text.empty() ||
                (learned ? *learned : m_document.lists().list(list)).contains(text)) {
                continue;
            }
            if (!learned) learned = m_document.lists().list(list);
            learned->addValue(text);
            // Offered at once on this page only; the edit text stays as typed.
            auto* combo = qobject_cast<QComboBox*>(field(position));
            const QString shown = combo->currentText();
            combo->addItem(fromAnsi(text));
            combo->setEditText(shown);
        }
        // Learned as the book's values are: no step of the undo history.
        if (learned) m_document.apply(edits::ListEdit{std::move(*learned), false});
    }
}

bool DetailWindow::leavePages() {
    addTypedValues();
    const auto result =
        m_pages.commitPages({readPage(RecordPages::kLeft), readPage(RecordPages::kRight)});
    if (result.full) {
        m_context.services.beep();
        m_context.services.show(this, RecordPages::fullNotice());
        return false;
    }
    if (result.accepted) return true;
    m_context.services.beep();
    if (m_context.services.show(this, RecordPages::incompleteNotice()) == MessageResult::Yes) {
        m_pages.discardRefused();
        return true;
    }
    return false;
}

void DetailWindow::editLists() {
    CategoryLists edited = m_document.lists();
    const bool accepted = runCategoriesDialog(m_context.services, this, edited, m_book);
    // What OK changed goes into the book as one step of the undo history. After Cancel only a
    // Delete's removal from the filter's selection stays, which is no change to the book.
    BookDocument::HistoryStep step(m_document);
    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        CategoryList& list = edited.list(n);
        const CategoryList& was = m_document.lists().list(n);
        if (list.items() == was.items() && list.selectedItems() == was.selectedItems()) continue;
        m_document.apply(edits::ListEdit{std::move(list), accepted});
    }
}

void DetailWindow::stepHistory(bool redo) {
    if (!leavePages()) return;
    const BookDocument::HistoryOutcome outcome = redo ? m_document.redo() : m_document.undo();
    if (!outcome.done) m_context.services.beep();  // nothing to undo or redo
    for (const Notice& n : outcome.notices) m_context.services.show(this, n);
    int page = RecordPages::kLeft;
    const PersonRecord* shown = nullptr;
    for (RecordId id : outcome.touched) {
        if ((shown = m_document.find(id))) break;
    }
    // The records the pages were bound to may have gone: they bind again.
    page = m_pages.showRecord(shown ? m_book.indexOf(shown)
                                    : std::min(m_pages.leftIndex(), m_book.count()));
    showPages();
    focusFirstName(page);
    if (!outcome.hidden.empty()) {
        m_context.services.show(this, BookDocument::hiddenByFilterNotice(outcome.hidden.size()));
    }
}

void DetailWindow::focusField(int position) {
    QWidget* w = field(position);
    m_focusTarget = w;
    w->setFocus(Qt::OtherFocusReason);
    // While a dialog is closing the window is not active yet: the field gets the focus only
    // when it is, as it was left, so the caret is placed now.
    if (auto* edit = qobject_cast<PageLineEdit*>(w)) {
        edit->placeCaretAtStart();
    } else if (auto* description = qobject_cast<DescriptionEdit*>(w)) {
        description->placeCaretAtStart();
    }
}

void DetailWindow::restoreFocus() {
    // The reason given here also keeps eventFilter from checking a phone field that loses the
    // focus. With no visible target the focus goes to the left page.
    if (m_focusTarget && m_focusTarget->isVisible()) {
        m_focusTarget->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        focusFirstName(RecordPages::kLeft);
    }
}

void DetailWindow::endForSession() {
    if (m_closed) return;
    std::array<PageTexts, 2> pages{readPage(RecordPages::kLeft), readPage(RecordPages::kRight)};
    for (int page = 0; page < 2; ++page) {
        // No one is there to answer the incomplete-page question. A new record keeps what was
        // typed, its missing last name and date marked as an import marks them; a record of
        // the book stays as it was.
        PageTexts& typed = pages[static_cast<size_t>(page)];
        if (isPageAcceptable(typed)) continue;
        if (!m_pages.record(page) && !typed[toIndex(FieldId::FirstName)].empty()) {
            std::string& last = typed[toIndex(FieldId::LastName)];
            std::string& date = typed[toIndex(FieldId::EntryDate)];
            if (last.empty()) last = "Unknown";
            if (date.empty()) date = "99/99/99";
        }
        if (!isPageAcceptable(typed)) typed = m_pages.texts(page);
    }
    addTypedValues();
    const auto result = m_pages.commitPages(pages);
    if (!result.accepted || result.full) m_pages.discardRefused();
    m_closed = true;
    hide();
    emit closed();
}

void DetailWindow::command(int id) {
    switch (id) {
        case kFirst:
        case kPageUp:
        case kPageDown:
        case kNew: {
            if (!leavePages()) return;
            const int page = id == kFirst      ? m_pages.first()
                             : id == kPageUp   ? m_pages.pageUp()
                             : id == kPageDown ? m_pages.pageDown()
                                               : m_pages.newRecord();
            showPages();
            focusFirstName(page);
            return;
        }
        case kLast: {
            if (m_book.count() == 0) return;
            if (!leavePages()) return;
            const int page = m_pages.last();
            showPages();
            focusFirstName(page);
            return;
        }
        case kDeleteLeft:
            deletePage(RecordPages::kLeft);
            return;
        case kDeleteRight:
            deletePage(RecordPages::kRight);
            return;
        case kCalendarLeft:
            runCalendar(RecordPages::kLeft);
            return;
        case kCalendarRight:
            runCalendar(RecordPages::kRight);
            return;
        case kDialLeft:
        case kDialRight: {
            const int page = id == kDialLeft ? RecordPages::kLeft : RecordPages::kRight;
            runCallDialog(m_context.services, this, fieldText(page * kFieldsPerPage + kPhone),
                          m_context.options, m_context.dialer);
            return;
        }
        case kLists:
            editLists();
            return;
        case kTodayLeft:
            putToday(RecordPages::kLeft);
            return;
        case kTodayRight:
            putToday(RecordPages::kRight);
            return;
        case kSearch:
            search();
            return;
        case kFindNext:
            findNext();
            return;
        case kSave:
            if (auto failed = m_document.save()) m_context.services.show(this, *failed);
            return;
        case kTableOfContents:
            closePages();
            return;
        case kPrintLeft:
            printRecordPage(m_context.services, this, m_context.printing, m_book,
                            readPage(RecordPages::kLeft));
            return;
        case kPrintRight:
            printRecordPage(m_context.services, this, m_context.printing, m_book,
                            readPage(RecordPages::kRight));
            return;
        default:
            return;
    }
}

void DetailWindow::deletePage(int page) {
    if (m_context.services.show(this, RecordPages::deleteQuestion()) != MessageResult::Yes) {
        return;
    }
    m_pages.deletePage(page);
    focusFirstName(page);
    showPages();
}

void DetailWindow::runCalendar(int page) {
    CalendarDialog calendar(
        m_context.services, this,
        page == RecordPages::kLeft ? CalendarDialog::kLeftOrFrom : CalendarDialog::kRightOrTo);
    connect(
        &calendar, &CalendarDialog::dateSent, this, [this](int target, const std::string& stored) {
            const int page =
                target == CalendarDialog::kLeftOrFrom ? RecordPages::kLeft : RecordPages::kRight;
            setFieldText(page * kFieldsPerPage + kDate, stored);
        });
    m_context.services.runModal(calendar);
    focusField(page * kFieldsPerPage + kDate);
}

void DetailWindow::putToday(int page) {
    const QDate today = m_context.services.today();
    setFieldText(page * kFieldsPerPage + kDate,
                 storedDateOf(today.year(), today.month(), today.day()));
}

void DetailWindow::firstNameTyped(const QString& text) {
    // A field that became empty or got its first character may have completed both names.
    if (text.size() > 1) return;
    // Both pages need text in their first field before page-down opens. Emptying one does not
    // disable the button here; updatePaging sets it anew when the pages are next shown.
    if (!fieldText(0).empty() && !fieldText(kFieldsPerPage).empty()) {
        m_controls.value(kPageDown)->setEnabled(true);
    }
}

void DetailWindow::search() {
    SearchState& s = m_context.search;
    afterSearch(
        searchFromDialog(m_context.services, this, s, [&](const std::string& typed, int scope) {
            takeSearchText(s, typed);
            return runSearch(s, m_book, scope, [this] { return leavePages(); });
        }));
}

void DetailWindow::findNext() {
    const SearchOutcome outcome = runSearch(m_context.search, m_book, m_context.search.lastScope,
                                            [this] { return leavePages(); });
    showSearchOutcome(m_context.services, this, outcome);

    afterSearch(outcome);
}

void DetailWindow::afterSearch(SearchOutcome outcome) {
    if (outcome != SearchOutcome::Found) return;
    SearchState& s = m_context.search;
    const int page = m_pages.showRecord(s.hitRecord);
    showPages();
    showHit(page * kFieldsPerPage + s.hitField, s.text, s.hitPosition);
    // Moved on only after showHit, which needs the start of this hit. One byte and not the text's
    // length keeps overlapping hits reachable: for "aa" in "aaa" a hit at 0 leaves 1, where the
    // text occurs again.
    s.hitPosition += 1;
}

void DetailWindow::showHit(int position, const std::string& text, int from) {
    // The focus comes first because focusField puts the caret at the start, which could undo a
    // selection made earlier. A drop-down, or a field where the text is not found, gets the focus
    // only.
    focusField(position);
    const int k = position % kFieldsPerPage;
    if (isDropDown(k)) return;
    if (k == kDescription) {
        auto* edit = static_cast<DescriptionEdit*>(field(position));
        const int at = findFolded(edit->storedText(), text, from);
        if (at < 0) return;
        QTextCursor cursor = edit->textCursor();
        // `at` counts in the stored text, whose offsets can differ from the shown ones, so both
        // ends are converted: a three-byte text found at 5 is selected from shownPosition(5) to
        // shownPosition(8).
        cursor.setPosition(edit->shownPosition(at));
        cursor.setPosition(edit->shownPosition(at + static_cast<int>(text.size())),
                           QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(field(position))) {
        const int at = findFolded(toAnsi(edit->text()), text, from);
        if (at >= 0) edit->setSelection(at, static_cast<int>(text.size()));
    }
}

void DetailWindow::showHandOver() {
    if (!m_handOver || m_handOver->field < 0) return;
    const SearchHandOver handOver = *m_handOver;
    m_handOver.reset();
    // With hitRecord 5, a leftIndex of 5 puts the hit on the left page; any other value is taken
    // as the right page, whose positions start at kFieldsPerPage.
    const int position = m_pages.leftIndex() == m_context.search.hitRecord
                             ? handOver.field
                             : kFieldsPerPage + handOver.field;
    if (position >= 2 * kFieldCount) return;
    showHit(position, handOver.text, 0);
    m_context.search.hitPosition += 1;
}

bool DetailWindow::phoneFieldAcceptable(int position) {
    auto* edit = static_cast<QLineEdit*>(field(position));
    if (CharacterFilter::accepts(edit->text(), &CharacterFilter::phone)) return true;
    m_checkingField = true;
    m_context.services.show(this, RecordPages::invalidCharacterNotice());
    focusField(position);
    m_checkingField = false;
    return false;
}

bool DetailWindow::checkPhoneFields() {
    for (int page = 0; page < 2; ++page) {
        for (int k : {kPhone, kFax}) {
            if (!phoneFieldAcceptable(page * kFieldsPerPage + k)) return false;
        }
    }
    return true;
}

bool DetailWindow::closePages() {
    if (m_closed) return true;
    // The phone fields first: pages that stay open store nothing, so that leaving them is one
    // step of the undo history however many tries it takes.
    if (!checkPhoneFields()) return false;
    if (!leavePages()) return false;
    for (int page = 0; page < 2; ++page) {
        if (!static_cast<DateEdit*>(field(page * kFieldsPerPage + kDate))->checkBeforeClose()) {
            m_focusTarget = field(page * kFieldsPerPage + kDate);
            return false;
        }
    }
    addTypedValues();
    m_closed = true;
    hide();
    emit closed();
    return true;
}

bool DetailWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !m_checkingField && !m_closed) {
        for (int position = 0; position < 2 * kFieldCount; ++position) {
            if (field(position) == watched) {
                const auto reason = static_cast<QFocusEvent*>(event)->reason();
                // Only a move to another control of this window is checked.
                if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                    phoneFieldAcceptable(position);
                }
                break;
            }
        }
    }
    // The event is passed on in every case: the check does not stop the field from losing the
    // focus, and phoneFieldAcceptable moves it back instead.
    return QWidget::eventFilter(watched, event);
}

void DetailWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // Escape does nothing on the record pages
        return;
    }
    QWidget::keyPressEvent(event);
}

void DetailWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        // The constructor asked for the focus while the window was hidden, so it is set again at
        // the first show. Later shows leave the focus where it was.
        m_shownOnce = true;
        if (m_focusTarget) m_focusTarget->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace quillary
