/*
 * Carries the texts of two facing pages into and out of a sorted book. Each page has a binding
 * that points at a record in the book, owns one held outside it, or has neither and shows blank;
 * paging rebinds both from an even left index. A commit takes both records out, refills them and
 * puts them back, and one that is refused stays held on its page. Rebinding drops held records, so
 * pages have to be committed before a paging call.
 */
#include "record_pages.h"

#include <algorithm>
#include <utility>

namespace quillary {

bool isPageAcceptable(const PageTexts& texts) {
    if (!texts[toIndex(FieldId::FirstName)].empty()) {
        return !texts[toIndex(FieldId::LastName)].empty() &&
               !texts[toIndex(FieldId::EntryDate)].empty();
    }
    // The search starts at the second text because the first name is the first one and is already
    // known to be empty. A page with only a phone number is therefore refused, while ten empty
    // texts pass.
    return std::all_of(texts.begin() + 1, texts.end(),
                       [](const std::string& t) { return t.empty(); });
}

RecordPages::RecordPages(Book& book, int startIndex) : m_book(book) {
    // An index equal to the count is allowed and opens on a blank page. Index 5 gives left index 4
    // with the focus on the right page.
    const int start = std::clamp(startIndex, 0, book.count());
    m_startOnRight = start % 2 != 0;
    setLeft(start - start % 2);
}

RecordPages::~RecordPages() = default;

void RecordPages::bindPages() {
    for (int page = kLeft; page <= kRight; ++page) {
        Binding& b = m_pages[static_cast<size_t>(page)];
        // A held record has no other owner, so binding anew loses it together with its texts.
        b.held.reset();
        const int index = m_leftIndex + page;
        b.inBook = index < m_book.count() ? &m_book.at(index) : nullptr;
    }
}

const PersonRecord* RecordPages::record(int page) const {
    const Binding& b = m_pages[static_cast<size_t>(page)];
    // The held record comes first: after deletePage() a page can have both, and the held one is
    // what the user typed.
    return b.held ? b.held.get() : b.inBook;
}

bool RecordPages::holdsRecordOutsideBook(int page) const {
    return m_pages[static_cast<size_t>(page)].held != nullptr;
}

PageTexts RecordPages::texts(int page) const {
    PageTexts out;
    if (const PersonRecord* r = record(page)) {
        for (int k = 0; k < kFieldCount; ++k) out[static_cast<size_t>(k)] = std::string(r->text(k));
    }
    return out;
}

RecordPtr RecordPages::takeOut(Binding& binding) {
    if (binding.held) return std::move(binding.held);
    // The pointer is cleared before the record leaves the book, and its index is looked up only
    // now, because earlier changes may have moved it. A page without a record gets a new one, so
    // the caller always has something to fill.
    PersonRecord* inBook = std::exchange(binding.inBook, nullptr);
    if (inBook) {
        const int index = m_book.indexOf(inBook);
        if (index >= 0) return m_book.detach(index);
    }
    return m_book.createRecord();
}

RecordPages::CommitResult RecordPages::commitPages(const std::array<PageTexts, 2>& pages) {
    // The right page's record comes out first, as it did when pages were bound by index.
    std::array<RecordPtr, 2> records;
    records[kRight] = takeOut(m_pages[kRight]);
    records[kLeft] = takeOut(m_pages[kLeft]);

    CommitResult result;
    for (int page = kLeft; page <= kRight; ++page) {
        RecordPtr& record = records[static_cast<size_t>(page)];
        Binding& binding = m_pages[static_cast<size_t>(page)];
        const PageTexts& texts = pages[static_cast<size_t>(page)];
        // The texts go in before the check, so a refused record carries what was typed and texts()
        // can show it again.
        record->setTexts(std::vector<std::string>(texts.begin(), texts.end()));
        if (!isPageAcceptable(texts)) {
            binding.held = std::move(record);
            result.accepted = false;
            // An incomplete page does not hold back the other one, which is still stored.
            continue;
        }
        // The address is read first because insert() may take the record out of the pointer. On
        // Full the record has to be still there, as it then moves to the binding.
        PersonRecord* raw = record.get();
        switch (m_book.insert(record)) {
            case Book::InsertResult::Inserted:
                binding.inBook = raw;
                break;
            case Book::InsertResult::Disposed:
                break;  // a blank page: its record is gone
            case Book::InsertResult::Full:
                binding.held = std::move(record);
                result.full = true;
                break;
        }
    }
    return result;
}

void RecordPages::discardRefused() {
    for (Binding& b : m_pages) b.held.reset();
}

int RecordPages::setLeft(int index) {
    // Rounds down to an even index: 5 becomes 4, and a negative index ends at 0.
    m_leftIndex = std::max(0, index - index % 2);
    bindPages();
    return kLeft;
}

int RecordPages::first() { return setLeft(0); }

int RecordPages::pageUp() { return setLeft(std::max(m_leftIndex - 2, 0)); }

int RecordPages::pageDown() {
    // A full last spread can be paged past, to a blank one: with 4 records, left index 2 goes to
    // 4. With 3 records it stays at 2, where the right page is already blank.
    return setLeft(m_leftIndex + 1 < m_book.count() ? m_leftIndex + 2 : m_leftIndex);
}

int RecordPages::last() { return showRecord(std::max(m_book.count() - 1, 0)); }

// Only shows the blank page after the last record; the record itself is made by the next commit.
// With 3 records that is the right page of the spread at 2, with 4 the left page at 4.
int RecordPages::newRecord() { return showRecord(m_book.count()); }

int RecordPages::showRecord(int index) {
    setLeft(index);
    return index == m_leftIndex ? kLeft : kRight;
}

RecordPages::DeleteResult RecordPages::deletePage(int page) {
    Binding& b = m_pages[static_cast<size_t>(page)];
    // The other page's record held back from a full book is not this page's to delete.
    Binding& other = m_pages[static_cast<size_t>(page == kLeft ? kRight : kLeft)];
    // Set aside because bindPages() below drops the held records of both pages.
    RecordPtr otherHeld = std::move(other.held);
    DeleteResult result = DeleteResult::Cleared;
    if (b.held) {
        b.held.reset();
        result = DeleteResult::Deleted;
    } else if (b.inBook) {
        const int index = m_book.indexOf(b.inBook);
        b.inBook = nullptr;
        if (index >= 0) {
            m_book.deleteAt(index);
            result = DeleteResult::Deleted;
        }
    }
    // The left index stays, so later records move up: deleting record 4 of a longer book shows the
    // former 5 and 6.
    bindPages();
    if (otherHeld) other.held = std::move(otherHeld);
    return result;
}

Notice RecordPages::fullNotice() {
    return {QStringLiteral("The book is full: it holds 16,380 records, the most a book can hold.\r"
                           "The new record cannot be added. Note what you need from its page, "
                           "remove it with Delete on that page, delete a record you no longer "
                           "need, and then type the new one again."),
            QStringLiteral("WARNING"), MessageIcon::Exclamation};
}

Notice RecordPages::deleteQuestion() {
    return {QStringLiteral("Are you sure that you want to Delete the item?"),
            QStringLiteral("CONFIRM"), MessageIcon::Question, MessageButtons::YesNo};
}

Notice RecordPages::invalidCharacterNotice() {
    return {QStringLiteral("Invalid character in input"), QStringLiteral("Validator"),
            MessageIcon::Exclamation};
}

Notice RecordPages::incompleteNotice() {
    return {QStringLiteral("The First, Last Name, Date fields cannot be empty!\r"
                           "Do you want to continue anyway?"),
            QStringLiteral("WARNING"), MessageIcon::Information, MessageButtons::YesNo};
}

}  // namespace quillary
