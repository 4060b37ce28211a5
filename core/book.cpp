#include "book.h"

#include <algorithm>
#include <cstring>

#include "ansi_text.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quillary {
namespace {

bool matchesFoldedAt(const char* p, std::string_view foldedNeedle) {
    for (size_t i = 0; i < foldedNeedle.size(); ++i) {
        if (foldAZ(p[i]) != foldedNeedle[i]) return false;
    }
    return true;
}

// How rarely a byte of a needle turns up in record texts, higher meaning rarer: letters by their
// frequency in English, spaces and vowels least rare. Only the speed of the scan depends on it.
int rarity(char c) {
    static constexpr std::string_view kLetters = "ETAOINSHRDLCUMWFGYPBVKJXQZ";
    if (c == ' ') return 0;
    const size_t at = kLetters.find(c);
    if (at != std::string_view::npos) return 1 + static_cast<int>(at);
    return 20;  // digits, punctuation and other bytes
}

// A needle folded to capitals, with the byte the scan looks for: its rarest one.
struct FoldedNeedle {
    explicit FoldedNeedle(std::string_view text) : text(upperAZ(text)) {
        for (size_t i = 1; i < this->text.size(); ++i) {
            if (rarity(this->text[i]) > rarity(this->text[anchor])) anchor = i;
        }
        if (this->text.empty()) return;
        const char a = this->text[anchor];
        const bool letter = a >= 'A' && a <= 'Z';
        // For a letter, (byte | 0x20) equals its small form exactly when the byte is either form.
        orMask = letter ? 0x20 : 0;
        target = letter ? static_cast<char>(a + 32) : a;
    }
    std::string text;
    size_t anchor = 0;
    char orMask = 0;
    char target = 0;
};

// First place of the needle in [begin, end), a-z folded, or nullptr. Candidates are found by
// scanning for the needle's rarest byte (in both cases when it is a letter), sixteen bytes at a
// time where the processor allows, and checked in order of their place.
const char* findFolded(const char* begin, const char* end, const FoldedNeedle& needle) {
    const std::string_view foldedNeedle = needle.text;
    const size_t n = foldedNeedle.size();
    if (n == 0 || static_cast<size_t>(end - begin) < n) return nullptr;
    const size_t anchor = needle.anchor;
    const char orMask = needle.orMask;
    const char target = needle.target;
    const char* p = begin + anchor;
    const char* stop = end - n + anchor + 1;  // anchor places of the candidates: [p, stop)
#ifdef __SSE2__
    const __m128i vTarget = _mm_set1_epi8(target);
    const __m128i vMask = _mm_set1_epi8(orMask);
    while (stop - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(x, vMask), vTarget)));
        while (bits) {
            const char* start = p + __builtin_ctz(bits) - anchor;
            if (matchesFoldedAt(start, foldedNeedle)) return start;
            bits &= bits - 1;
        }
        p += 16;
    }
#endif
    for (; p < stop; ++p) {
        if (static_cast<char>(*p | orMask) == target && matchesFoldedAt(p - anchor, foldedNeedle)) {
            return p - anchor;
        }
    }
    return nullptr;
}

}  // namespace

SortKeyRange sortKeyRangeForChoice(int sortChoice) {
    switch (sortChoice) {
        case 1:
            return {0, 1};
        case 2:
            return {1, 1};
        case 3:
            return {2, 1};
        case 4:
            return {3, 1};
        case 5:
            return {4, 1};
        case 6:
            return {5, 1};
        default:
            return {6, 1};
    }
}

Book::Book() : m_filePath(QString::fromLatin1(kDefaultFileName)) { m_fieldSelection.fill(true); }

Book::~Book() { deleteRecords(); }

void Book::deleteRecords() {
    for (PersonRecord* r : m_records) delete r;
    m_records.clear();
}

int Book::indexOf(const PersonRecord* record) const {
    const auto it = std::find(m_records.begin(), m_records.end(), record);
    return it == m_records.end() ? -1 : static_cast<int>(it - m_records.begin());
}

int Book::indexOfId(RecordId id) const {
    const auto it = std::find_if(m_records.begin(), m_records.end(),
                                 [id](const PersonRecord* r) { return r->id() == id; });
    return it == m_records.end() ? -1 : static_cast<int>(it - m_records.begin());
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
        r = compareFoldedAZ(a.text(i), b.text(i));
        if (r != 0) break;
        ++i;
    } while (i <= m_keys.lastKeyField);
    if (r < 0) return -1;
    if (r > 0) return 1;
    if (a.loadOrder() == b.loadOrder()) return 0;
    return a.loadOrder() < b.loadOrder() ? -1 : 1;
}

template <typename Ptr>
int Book::insertPosition(const std::vector<Ptr>& into, const PersonRecord& record) const {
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

// The comparison is a strict total order unless a record holds the first compared field but
// lacks a later one: such a record compares greater than one that has the field, yet the other
// way round only load order decides. Records lacking the first compared field altogether sort
// consistently after all others. With a total order any sort or merge gives exactly what
// inserting the records one by one gives; otherwise the one-by-one route is followed to the
// letter.
template <typename Ptr>
bool Book::isTotalOrder(const std::vector<Ptr>& records) const {
    const int first = m_keys.firstKeyField;
    const int last = std::max(m_keys.firstKeyField, m_keys.lastKeyField);
    return std::none_of(records.begin(), records.end(), [first, last](const Ptr& r) {
        return r->textCount() > first && r->textCount() <= last;
    });
}

void Book::insertOneByOne(std::vector<PersonRecord*>& into, std::vector<PersonRecord*>&& records) {
    into.reserve(into.size() + records.size());
    for (PersonRecord* r : records) {
        const int pos = insertPosition(into, *r);
        into.insert(into.begin() + pos, r);
    }
    records.clear();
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
    m_records.insert(m_records.begin() + pos, record.get());
    record.release();
    return InsertResult::Inserted;
}

Book::InsertAllResult Book::insertAll(std::vector<RecordPtr>& records) {
    InsertAllResult result;
    std::vector<PersonRecord*> taken;
    std::vector<RecordPtr> refused;
    const size_t room = static_cast<size_t>(std::max(kCapacity - totalCount(), 0));
    for (RecordPtr& r : records) {
        if (!isInsertable(r.get())) {
            r.reset();
            ++result.disposed;
        } else if (taken.size() < room) {
            taken.push_back(r.release());
        } else {
            refused.push_back(std::move(r));
        }
    }
    records = std::move(refused);
    result.refused = static_cast<int>(records.size());
    result.inserted = static_cast<int>(taken.size());
    auto less = [this](const PersonRecord* a, const PersonRecord* b) {
        return compare(*a, *b) < 0;
    };
    // Binary-search insertion into a collection that is not in order (a file read as it was)
    // lands where no sort would put a record, so only the one-by-one route gives that result.
    if (isTotalOrder(m_records) && isTotalOrder(taken) &&
        std::is_sorted(m_records.begin(), m_records.end(), less)) {
        auto notAfter = [this](const PersonRecord* a, const PersonRecord* b) {
            return compare(*a, *b) >= 0;
        };
        std::vector<PersonRecord*> sorted = taken;
        // Records that come in strictly increasing order (a file written from a book) need
        // no sort.
        if (std::adjacent_find(sorted.begin(), sorted.end(), notAfter) != sorted.end()) {
            std::stable_sort(sorted.begin(), sorted.end(), less);
        }
        // An insertion goes before the records equal to it, so equal new records would end up
        // in reverse order: those (records without a load order) take the one-by-one route.
        const bool ties = std::adjacent_find(sorted.begin(), sorted.end(),
                                             [this](const PersonRecord* a, const PersonRecord* b) {
                                                 return compare(*a, *b) == 0;
                                             }) != sorted.end();
        if (!ties) {
            if (m_records.empty()) {
                m_records = std::move(sorted);
                return result;
            }
            std::vector<PersonRecord*> merged;
            merged.reserve(m_records.size() + sorted.size());
            // New records first among equals, as each insertion puts them.
            std::merge(sorted.begin(), sorted.end(), m_records.begin(), m_records.end(),
                       std::back_inserter(merged), less);
            m_records = std::move(merged);
            return result;
        }
    }
    insertOneByOne(m_records, std::move(taken));
    return result;
}

RecordPtr Book::detach(int index) {
    RecordPtr r(m_records[static_cast<size_t>(index)]);
    m_records.erase(m_records.begin() + index);
    return r;
}

void Book::deleteAt(int index) { detach(index); }

std::vector<RecordPtr> Book::takeIf(const std::function<bool(const PersonRecord&)>& take) {
    std::vector<RecordPtr> taken;
    auto kept = m_records.begin();
    for (PersonRecord* r : m_records) {
        if (take(*r)) {
            taken.emplace_back(r);
        } else {
            *kept++ = r;
        }
    }
    m_records.erase(kept, m_records.end());
    return taken;
}

void Book::clear() {
    deleteRecords();
    m_hidden.clear();
    m_filterActive = false;
}

RecordPtr Book::createRecord() {
    auto r = std::make_unique<PersonRecord>();
    r->setLoadOrder(nextLoadOrder());
    return r;
}

void Book::setLoadedRecords(std::vector<RecordPtr> records) {
    deleteRecords();
    m_records.reserve(records.size());
    for (auto& r : records) {
        r->setLoadOrder(nextLoadOrder());
        m_records.push_back(r.release());
    }
}

void Book::resort(int firstKeyField, int lastKeyField) {
    m_keys = {static_cast<uint8_t>(firstKeyField), static_cast<uint8_t>(lastKeyField)};
    // One pass drops the records without a first name and checks the order's kind.
    const int first = m_keys.firstKeyField;
    const int last = std::max(m_keys.firstKeyField, m_keys.lastKeyField);
    bool total = true;
    std::erase_if(m_records, [&](PersonRecord* r) {
        if (!isInsertable(r)) {
            delete r;
            return true;
        }
        total = total && !(r->textCount() > first && r->textCount() <= last);
        return false;
    });
    auto less = [this](const auto& a, const auto& b) { return compare(*a, *b) < 0; };
    if (total) {
        std::sort(m_records.begin(), m_records.end(), less);
    } else {
        std::vector<PersonRecord*> old = std::move(m_records);
        m_records.clear();
        insertOneByOne(m_records, std::move(old));
    }
    // Each hidden record goes back through insert, which drops the ones without a first name.
    if (isTotalOrder(m_hidden)) std::sort(m_hidden.begin(), m_hidden.end(), less);
}

void Book::restoreHidden() {
    if (!m_filterActive) return;
    std::vector<PersonRecord*> source;
    source.reserve(m_hidden.size());
    for (RecordPtr& r : m_hidden) {
        if (isInsertable(r.get())) source.push_back(r.release());
    }
    m_hidden.clear();
    m_filterActive = false;
    if (isTotalOrder(m_records) && isTotalOrder(source)) {
        std::vector<PersonRecord*> merged;
        merged.reserve(m_records.size() + source.size());
        std::merge(
            m_records.begin(), m_records.end(), source.begin(), source.end(),
            std::back_inserter(merged),
            [this](const PersonRecord* a, const PersonRecord* b) { return compare(*a, *b) < 0; });
        m_records = std::move(merged);
    } else {
        insertOneByOne(m_records, std::move(source));
    }
}

void Book::hideFailing(const std::function<bool(const PersonRecord&)>& passes) {
    restoreHidden();
    m_filterActive = true;
    std::vector<PersonRecord*> failing;
    const auto kept =
        std::stable_partition(m_records.begin(), m_records.end(),
                              [&passes](const PersonRecord* r) { return passes(*r); });
    failing.assign(kept, m_records.end());
    m_records.erase(kept, m_records.end());
    // The failing records come in book order, which is already the hidden collection's order
    // whenever the comparison is a total order.
    if (isTotalOrder(failing)) {
        m_hidden.reserve(failing.size());
        for (PersonRecord* r : failing) m_hidden.emplace_back(r);
    } else {
        for (PersonRecord* r : failing) {
            RecordPtr owned(r);
            const int pos = insertPosition(m_hidden, *owned);
            m_hidden.insert(m_hidden.begin() + pos, std::move(owned));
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
            out.push_back(m_records[i++]);
        } else {
            out.push_back(m_hidden[j++].get());
        }
    }
    return out;
}

// Records live in separate allocations; a scan over the book asks for the records some steps
// ahead so that it does not wait on memory for each one.
void Book::prefetchAhead(int index) const {
    constexpr int kObjectsAhead = 8;
    constexpr int kTextsAhead = 4;
    if (index + kObjectsAhead < count())
        __builtin_prefetch(m_records[static_cast<size_t>(index + kObjectsAhead)]);
    if (index + kTextsAhead < count()) {
        const PersonRecord& ahead = at(index + kTextsAhead);
        const char* texts = ahead.buffer().data();
        for (size_t line = 0; line < ahead.buffer().size() && line < 512; line += 64) {
            __builtin_prefetch(texts + line);
        }
        if (ahead.textCount() > 0) __builtin_prefetch(&ahead.textEnd(0));
    }
}

bool Book::findText(std::string_view text, int firstField, int lastField, int& record, int& field,
                    int& position) const {
    if (record < 0 || record >= count() || text.empty() || lastField < 0) return false;
    // Each record is searched in the fields it carries, so a short record (only possible from a
    // file) never hides the fields of the others.
    if (field < firstField || field > lastField) field = firstField;
    const FoldedNeedle needle(text);
    int f = field;
    int p = std::max(position, 0);
    for (int r = record; r < count(); ++r, f = firstField, p = 0) {
        prefetchAhead(r);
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
            if (offset + needle.text.size() <= rec.textEnd(hitField)) {
                record = r;
                field = hitField;
                position =
                    static_cast<int>(offset - (hitField == 0 ? 0 : rec.textEnd(hitField - 1)));
                return true;
            }
            from = hit + 1;  // the match ran over into the next field
        }
    }
    return false;
}

}  // namespace quillary
