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

RecordPages::RecordPages(BookDocument& document, int startIndex) : m_document(document) {
    const int start = std::clamp(startIndex, 0, book().count());
    m_startOnRight = start % 2 != 0;
    setLeft(start - start % 2);
}

RecordPages::~RecordPages() = default;

void RecordPages::bindPages() {
    for (int page = kLeft; page <= kRight; ++page) {
        Binding& b = m_pages[static_cast<size_t>(page)];
        b.held.reset();
        const int index = m_leftIndex + page;
        b.inBook = index < book().count() ? &book().at(index) : nullptr;
        b.id = b.inBook ? b.inBook->id() : 0;
    }
}

const PersonRecord* RecordPages::record(int page) const {
    const Binding& b = m_pages[static_cast<size_t>(page)];
    return b.held ? &*b.held : b.inBook;
}

bool RecordPages::holdsRecordOutsideBook(int page) const {
    return m_pages[static_cast<size_t>(page)].held.has_value();
}

PageTexts RecordPages::texts(int page) const {
    PageTexts out;
    if (const PersonRecord* r = record(page)) {
        for (int k = 0; k < kFieldCount; ++k) out[static_cast<size_t>(k)] = std::string(r->text(k));
    }
    return out;
}

RecordPages::CommitResult RecordPages::commitPages(const std::array<PageTexts, 2>& pages) {
    // One edit for both pages. The right page's record leaves the book first, as it did when
    // pages were bound by index, and new pages get their records in that order too.
    std::array<RecordEntry, 2> entries;
    for (int page = kRight; page >= kLeft; --page) {
        Binding& binding = m_pages[static_cast<size_t>(page)];
        RecordEntry& entry = entries[static_cast<size_t>(page)];
        if (binding.held) {
            entry = {binding.id, binding.held->loadOrder(), std::nullopt};
        } else if (binding.inBook) {
            entry = {binding.id, binding.inBook->loadOrder(), std::nullopt};
        } else {
            entry = m_document.newRecordEntry();  // a new page: a new record
        }
        binding.id = entry.id;
    }
    std::array<int32_t, 2> loadOrders{};
    edits::Replace replace;
    for (int page = kLeft; page <= kRight; ++page) {
        RecordEntry entry = entries[static_cast<size_t>(page)];
        loadOrders[static_cast<size_t>(page)] = entry.loadOrder;
        const PageTexts& texts = pages[static_cast<size_t>(page)];
        if (isPageAcceptable(texts)) entry.texts.emplace(texts.begin(), texts.end());
        replace.records.push_back(std::move(entry));
    }
    const ApplyResult applied = m_document.apply(std::move(replace));

    CommitResult result;
    for (int page = kLeft; page <= kRight; ++page) {
        Binding& binding = m_pages[static_cast<size_t>(page)];
        const PageTexts& texts = pages[static_cast<size_t>(page)];
        binding.held.reset();
        binding.inBook = nullptr;
        auto hold = [&] {
            PersonRecord& held =
                binding.held.emplace(std::vector<std::string>(texts.begin(), texts.end()));
            held.setId(binding.id);
            held.setLoadOrder(loadOrders[static_cast<size_t>(page)]);
        };
        if (!isPageAcceptable(texts)) {
            hold();
            result.accepted = false;
            continue;
        }
        switch (applied.outcomes[static_cast<size_t>(page)]) {
            case Book::InsertResult::Inserted:
                binding.inBook = m_document.find(binding.id);
                break;
            case Book::InsertResult::Disposed:
                binding.id = 0;  // a blank page: its record is gone
                break;
            case Book::InsertResult::Full:
                hold();
                result.full = true;
                break;
        }
    }
    return result;
}

void RecordPages::rebind() {
    for (Binding& b : m_pages) {
        if (!b.held) b.inBook = b.id ? m_document.find(b.id) : nullptr;
    }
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
    return setLeft(m_leftIndex + 1 < book().count() ? m_leftIndex + 2 : m_leftIndex);
}

int RecordPages::last() { return showRecord(std::max(book().count() - 1, 0)); }

int RecordPages::newRecord() { return showRecord(book().count()); }

int RecordPages::showRecord(int index) {
    setLeft(index);
    return index == m_leftIndex ? kLeft : kRight;
}

RecordPages::DeleteResult RecordPages::deletePage(int page) {
    Binding& b = m_pages[static_cast<size_t>(page)];
    // The other page's record held back from a full book is not this page's to delete.
    Binding& other = m_pages[static_cast<size_t>(page == kLeft ? kRight : kLeft)];
    std::optional<PersonRecord> otherHeld = std::move(other.held);
    other.held.reset();
    DeleteResult result = DeleteResult::Cleared;
    if (b.held) {
        b.held.reset();
        result = DeleteResult::Deleted;
    } else if (b.inBook) {
        const RecordId id = b.id;
        b.inBook = nullptr;
        if (m_document.find(id) && !m_document.apply(edits::Delete{{id}}).change.ids.empty()) {
            result = DeleteResult::Deleted;
        }
    }
    bindPages();
    if (otherHeld) {
        other.id = otherHeld->id();
        other.inBook = nullptr;
        other.held = std::move(otherHeld);
    }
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
