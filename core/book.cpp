#include "book.h"

#include "ansi_text.h"

#include <algorithm>
#include <cstring>

namespace quillary {
namespace {

int compareKeyTexts(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(foldAZ(a[i]));
        const auto cb = static_cast<unsigned char>(foldAZ(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool matchesFoldedAt(const char* p, std::string_view foldedNeedle) {
    for (size_t i = 0; i < foldedNeedle.size(); ++i) {
        if (foldAZ(p[i]) != foldedNeedle[i]) return false;
    }
    return true;
}

// First place of the a-z folded needle in [begin, end), or nullptr. The scan is anchored on a
// needle byte that needs no folding where there is one, so memchr does most of the work.
const char* findFolded(const char* begin, const char* end, std::string_view foldedNeedle) {
    const size_t n = foldedNeedle.size();
    if (n == 0 || static_cast<size_t>(end - begin) < n) return nullptr;
    const char* lastStart = end - n;
    size_t anchor = 0;
    while (anchor < n && foldedNeedle[anchor] >= 'A' && foldedNeedle[anchor] <= 'Z') ++anchor;
    if (anchor < n) {
        const char a = foldedNeedle[anchor];
        const char* from = begin + anchor;
        const char* to = lastStart + anchor + 1;
        while (from < to) {
            const void* hit = std::memchr(from, a, static_cast<size_t>(to - from));
            if (!hit) return nullptr;
            const char* start = static_cast<const char*>(hit) - anchor;
            if (matchesFoldedAt(start, foldedNeedle)) return start;
            from = static_cast<const char*>(hit) + 1;
        }
        return nullptr;
    }
    const char upper = foldedNeedle[0];
    const char lower = static_cast<char>(upper + 32);
    const char* from = begin;
    const size_t span = static_cast<size_t>(lastStart - begin) + 1;
    const char* stop = begin + span;
    const char* nextUpper = static_cast<const char*>(std::memchr(from, upper, span));
    const char* nextLower = static_cast<const char*>(std::memchr(from, lower, span));
    while (nextUpper || nextLower) {
        const char* start = !nextLower || (nextUpper && nextUpper < nextLower) ? nextUpper : nextLower;
        if (matchesFoldedAt(start, foldedNeedle)) return start;
        from = start + 1;
        if (start == nextUpper) {
            nextUpper = from < stop ? static_cast<const char*>(std::memchr(from, upper, stop - from))
                                    : nullptr;
        } else {
            nextLower = from < stop ? static_cast<const char*>(std::memchr(from, lower, stop - from))
                                    : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

SortKeyRange sortKeyRangeForChoice(int sortChoice) {
    switch (sortChoice) {
        case 1: return {0, 1};
        case 2: return {1, 1};
        case 3: return {2, 1};
        case 4: return {3, 1};
        case 5: return {4, 1};
        case 6: return {5, 1};
        default: return {6, 1};
    }
}

Book::Book() : m_filePath(QString::fromLatin1(kDefaultFileName)) { m_fieldSelection.fill(true); }

int Book::indexOf(const PersonRecord* record) const {
    for (int i = 0; i < count(); ++i) {
        if (m_records[static_cast<size_t>(i)].get() == record) return i;
    }
    return -1;
}

int Book::compare(const PersonRecord& a, const PersonRecord& b) const {
    int i = m_keys.firstKeyField;
    int r = -1;
    do {
        if (!a.hasText(i)) {
            r = b.hasText(i) ? 1 : 0;
            break;
        }
        if (!b.hasText(i)) break;
        r = compareKeyTexts(a.text(i), b.text(i));
        if (r != 0) break;
        ++i;
    } while (i <= m_keys.lastKeyField);
    if (r < 0) return -1;
    if (r > 0) return 1;
    if (a.loadOrder() == b.loadOrder()) return 0;
    return a.loadOrder() < b.loadOrder() ? -1 : 1;
}

int Book::insertPosition(const std::vector<RecordPtr>& into, const PersonRecord& record) const {
    size_t lo = 0;
    size_t hi = into.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (compare(*into[mid], record) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return static_cast<int>(lo);
}

// With every compared field present in every record the order is a strict total order, so any
// sort gives exactly what inserting the records one by one would give. Records that lack a
// compared field (only from files) make the comparison lopsided; then the one-by-one route of
// the sorted collection is followed to the letter.
bool Book::keysFullyPresent(const std::vector<RecordPtr>& records) const {
    const int needed = std::max(m_keys.firstKeyField, m_keys.lastKeyField) + 1;
    return std::all_of(records.begin(), records.end(),
                       [needed](const RecordPtr& r) { return r->textCount() >= needed; });
}

bool Book::isInsertable(const PersonRecord* record) {
    return record && !record->text(FieldId::FirstName).empty();
}

Book::InsertResult Book::insert(RecordPtr& record) {
    if (!isInsertable(record.get())) {
        record.reset();
        return InsertResult::Disposed;
    }
    if (isFull()) return InsertResult::Full;
    const int pos = insertPosition(m_records, *record);
    m_records.insert(m_records.begin() + pos, std::move(record));
    return InsertResult::Inserted;
}

RecordPtr Book::detach(int index) {
    RecordPtr r = std::move(m_records[static_cast<size_t>(index)]);
    m_records.erase(m_records.begin() + index);
    return r;
}

void Book::deleteAt(int index) { detach(index); }

void Book::clear() {
    m_records.clear();
    m_hidden.clear();
    m_filterActive = false;
}

RecordPtr Book::createRecord() {
    auto r = std::make_unique<PersonRecord>();
    r->setLoadOrder(nextLoadOrder());
    return r;
}

void Book::setLoadedRecords(std::vector<RecordPtr> records) {
    for (auto& r : records) r->setLoadOrder(nextLoadOrder());
    m_records = std::move(records);
}

void Book::resort(int firstKeyField, int lastKeyField) {
    m_keys = {static_cast<uint8_t>(firstKeyField), static_cast<uint8_t>(lastKeyField)};
    std::vector<RecordPtr> old = std::move(m_records);
    m_records.clear();
    std::erase_if(old, [](const RecordPtr& r) { return !isInsertable(r.get()); });
    auto less = [this](const RecordPtr& a, const RecordPtr& b) { return compare(*a, *b) < 0; };
    if (keysFullyPresent(old)) {
        std::sort(old.begin(), old.end(), less);
        m_records = std::move(old);
    } else {
        m_records.reserve(old.size());
        for (auto& r : old) {
            const int pos = insertPosition(m_records, *r);
            m_records.insert(m_records.begin() + pos, std::move(r));
        }
    }
    if (keysFullyPresent(m_hidden)) std::sort(m_hidden.begin(), m_hidden.end(), less);
}

void Book::mergeInto(std::vector<RecordPtr>& target, std::vector<RecordPtr>&& source) {
    if (keysFullyPresent(target) && keysFullyPresent(source)) {
        std::vector<RecordPtr> merged;
        merged.reserve(target.size() + source.size());
        std::merge(std::make_move_iterator(target.begin()), std::make_move_iterator(target.end()),
                   std::make_move_iterator(source.begin()), std::make_move_iterator(source.end()),
                   std::back_inserter(merged),
                   [this](const RecordPtr& a, const RecordPtr& b) { return compare(*a, *b) < 0; });
        target = std::move(merged);
    } else {
        for (auto& r : source) {
            const int pos = insertPosition(target, *r);
            target.insert(target.begin() + pos, std::move(r));
        }
    }
    source.clear();
}

void Book::restoreHidden() {
    if (!m_filterActive) return;
    std::erase_if(m_hidden, [](const RecordPtr& r) { return !isInsertable(r.get()); });
    mergeInto(m_records, std::move(m_hidden));
    m_hidden.clear();
    m_filterActive = false;
}

void Book::hideFailing(const std::function<bool(const PersonRecord&)>& passes) {
    restoreHidden();
    m_filterActive = true;
    std::vector<RecordPtr> visible;
    std::vector<RecordPtr> failing;
    visible.reserve(m_records.size());
    for (auto& r : m_records) {
        (passes(*r) ? visible : failing).push_back(std::move(r));
    }
    m_records = std::move(visible);
    // The failing records come in book order, which is already the hidden collection's order
    // whenever the comparison is a total order.
    if (keysFullyPresent(failing)) {
        m_hidden = std::move(failing);
    } else {
        for (auto& r : failing) {
            const int pos = insertPosition(m_hidden, *r);
            m_hidden.insert(m_hidden.begin() + pos, std::move(r));
        }
    }
}

std::vector<const PersonRecord*> Book::allRecordsInKeyOrder() const {
    std::vector<const PersonRecord*> out;
    out.reserve(m_records.size() + m_hidden.size());
    size_t i = 0, j = 0;
    while (i < m_records.size() || j < m_hidden.size()) {
        if (j >= m_hidden.size() ||
            (i < m_records.size() && compare(*m_hidden[j], *m_records[i]) >= 0)) {
            out.push_back(m_records[i++].get());
        } else {
            out.push_back(m_hidden[j++].get());
        }
    }
    return out;
}

bool Book::findText(std::string_view text, int firstField, int lastField, int& record, int& field,
                    int& position) const {
    if (record < 0 || record >= count() || text.empty() || lastField < 0) return false;
    if (!at(0).hasText(lastField)) lastField = at(0).textCount() - 1;
    if (field < firstField || field > lastField) field = firstField;
    const std::string needle = upperAZ(text);
    int f = field;
    int p = std::max(position, 0);
    for (int r = record; r < count(); ++r, f = firstField, p = 0) {
        const PersonRecord& rec = at(r);
        const int last = std::min(lastField, rec.textCount() - 1);
        if (f > last || f < 0) continue;
        const char* base = rec.buffer().data();
        const uint32_t fieldStart = f == 0 ? 0 : rec.textEnd(f - 1);
        if (static_cast<uint32_t>(p) >= rec.textEnd(f) - fieldStart) {
            // Nothing left in this field; go on at the next one.
            p = 0;
            if (++f > last) continue;
        }
        const char* from = base + (f == 0 ? 0 : rec.textEnd(f - 1)) + p;
        const char* end = base + rec.textEnd(last);
        int hitField = f;
        while (from < end) {
            const char* hit = findFolded(from, end, needle);
            if (!hit) break;
            const auto offset = static_cast<uint32_t>(hit - base);
            while (rec.textEnd(hitField) <= offset) ++hitField;
            if (offset + needle.size() <= rec.textEnd(hitField)) {
                record = r;
                field = hitField;
                position = static_cast<int>(offset - (hitField == 0 ? 0 : rec.textEnd(hitField - 1)));
                return true;
            }
            from = hit + 1;  // the match ran over into the next field
        }
    }
    return false;
}

}  // namespace quillary
