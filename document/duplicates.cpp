#include "duplicates.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <tuple>

#include "core/ansi_text.h"

namespace quillary {
namespace {

constexpr size_t kLeastPhoneDigits = 6;

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The first and last names folded, as one key; empty when the record has no name.
std::string nameKey(const PersonRecord& r) {
    std::string first = foldedName(r.text(FieldId::FirstName));
    std::string last = foldedName(r.text(FieldId::LastName));
    if (first.empty() && last.empty()) return {};
    last.push_back('\0');
    return last + first;
}

std::string eMailKey(const PersonRecord& r) { return upperAZ(trimmed(r.text(FieldId::EMail))); }

std::string numberKey(const PersonRecord& r, FieldId field) {
    std::string digits = phoneDigits(r.text(field));
    if (digits.size() < kLeastPhoneDigits) digits.clear();
    return digits;
}

// "99/99/99" is the book's mark for no date (what an import gives a record without one).
std::string dateKey(const PersonRecord& r) {
    const std::string_view date = trimmed(r.text(FieldId::EntryDate));
    return date == "99/99/99" ? std::string() : std::string(date);
}

// All ten texts, each ended by a byte no text of a record holds.
std::string textsKey(const PersonRecord& r) {
    std::string key;
    for (int i = 0; i < kFieldCount; ++i) {
        key += r.text(i);
        key.push_back('\0');
    }
    return key;
}

}  // namespace

const char* reasonText(DuplicateReason reason) {
    switch (reason) {
        case DuplicateReason::SameEMail:
            return "same e-mail";
        case DuplicateReason::SamePhone:
            return "same phone";
        case DuplicateReason::SameFax:
            return "same fax";
        case DuplicateReason::SameDate:
            return "same date";
        case DuplicateReason::AllTextsEqual:
            return "all texts equal";
    }
    return "";
}

std::string reasonsText(const std::vector<DuplicateReason>& reasons) {
    std::string out;
    for (const DuplicateReason reason : reasons) {
        if (!out.empty()) out += ", ";
        out += reasonText(reason);
    }
    return out;
}

std::string foldedName(std::string_view name) { return upperAZ(withoutAccents(trimmed(name))); }

std::string phoneDigits(std::string_view number) {
    std::string digits;
    for (const char c : number) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    return digits;
}

std::vector<DuplicateReason> duplicateReasons(const PersonRecord& a, const PersonRecord& b) {
    std::vector<DuplicateReason> reasons;
    const std::string name = nameKey(a);
    if (name != nameKey(b)) return reasons;
    if (!name.empty()) {
        const auto same = [&](const std::string& x, const std::string& y, DuplicateReason why) {
            if (!x.empty() && x == y) reasons.push_back(why);
        };
        same(eMailKey(a), eMailKey(b), DuplicateReason::SameEMail);
        same(numberKey(a, FieldId::Phone), numberKey(b, FieldId::Phone),
             DuplicateReason::SamePhone);
        same(numberKey(a, FieldId::Fax), numberKey(b, FieldId::Fax), DuplicateReason::SameFax);
        same(dateKey(a), dateKey(b), DuplicateReason::SameDate);
    }
    if (textsKey(a) == textsKey(b)) reasons.push_back(DuplicateReason::AllTextsEqual);
    return reasons;
}

namespace {

// Hashes of the keys above, for grouping: equal keys give equal hashes, and 0 stands for no
// key. Records of equal hashes are only candidates that duplicateReasons() decides, so that a
// collision costs one comparison, never a wrong pair. One buffer serves every key, so that no
// key is allocated.
class KeyHashes {
public:
    // The hash of nameKey(); `named` tells whether that key is not empty.
    uint64_t name(const PersonRecord& r, bool& named) {
        m_buffer.clear();
        appendFolded(r.text(FieldId::LastName));
        m_buffer.push_back('\0');
        appendFolded(r.text(FieldId::FirstName));
        named = m_buffer.size() > 1;
        return hashed();
    }
    uint64_t eMail(const PersonRecord& r) {
        m_buffer.assign(trimmed(r.text(FieldId::EMail)));
        for (char& c : m_buffer) c = foldAZ(c);
        return m_buffer.empty() ? 0 : hashed();
    }
    uint64_t number(const PersonRecord& r, FieldId field) {
        m_buffer.clear();
        for (const char c : r.text(field)) {
            if (c >= '0' && c <= '9') m_buffer.push_back(c);
        }
        return m_buffer.size() < kLeastPhoneDigits ? 0 : hashed();
    }
    uint64_t date(const PersonRecord& r) {
        const std::string_view date = trimmed(r.text(FieldId::EntryDate));
        if (date.empty() || date == "99/99/99") return 0;
        m_buffer.assign(date);
        return hashed();
    }
    uint64_t texts(const PersonRecord& r) {
        m_buffer.clear();
        for (int i = 0; i < kFieldCount; ++i) {
            m_buffer += r.text(i);
            m_buffer.push_back('\0');
        }
        return hashed();
    }

private:
    // As foldedName() appends it; a name in plain ASCII in one pass, without building it.
    void appendFolded(std::string_view name) {
        name = trimmed(name);
        const size_t start = m_buffer.size();
        m_buffer.resize(start + name.size());
        char* out = m_buffer.data() + start;
        unsigned char high = 0;
        for (size_t i = 0; i < name.size(); ++i) {
            const char c = name[i];
            high |= static_cast<unsigned char>(c);
            out[i] = foldAZ(c);
        }
        if (high & 0x80) {
            m_buffer.resize(start);
            m_buffer += foldedName(name);
        }
    }
    uint64_t hashed() const {
        const uint64_t h = std::hash<std::string_view>{}(m_buffer);
        return h == 0 ? 1 : h;
    }

    std::string m_buffer;
};

// The pairs of records (by place, the lesser first, each once) that share a folded name and a
// value the rule looks at: the candidates that duplicateReasons() decides. Only pairs whose
// second record stands at `firstNew` or after it are wanted, and only names that such a record
// carries are looked at.
std::vector<std::pair<int, int>> candidatePairs(const std::vector<const PersonRecord*>& records,
                                                int firstNew) {
    const int n = static_cast<int>(records.size());
    const auto at = [](int i) { return static_cast<size_t>(i); };
    KeyHashes hashes;
    // Records of the same folded name (hash), chained in their order: the first of each name
    // in an open-addressed table of heads, the next of the same name in `next`.
    std::vector<char> named(at(n), 0);
    std::vector<int> next(at(n), -1);
    std::vector<int> last(at(n), -1);  // per head: the last of its name
    size_t tableSize = 16;
    while (tableSize < 2 * at(n)) tableSize *= 2;
    std::vector<std::pair<uint64_t, int>> heads(tableSize, {0, -1});
    std::vector<int> shared;  // the head of each name two or more records carry
    for (int i = n - 1; i >= 0; --i) {
        bool hasName = false;
        const uint64_t name = hashes.name(*records[at(i)], hasName);
        named[at(i)] = hasName;
        size_t slot = name & (tableSize - 1);
        while (heads[slot].second >= 0 && heads[slot].first != name)
            slot = (slot + 1) & (tableSize - 1);
        auto& [hash, head] = heads[slot];
        if (head < 0) {
            hash = name;
            last[at(i)] = i;
        } else {
            next[at(i)] = head;
            last[at(i)] = last[at(head)];
            if (next[at(head)] < 0) shared.push_back(static_cast<int>(slot));
        }
        head = i;
    }

    std::vector<std::pair<int, int>> candidates;
    std::vector<std::pair<uint64_t, int>> keyed;
    const auto addRuns = [&] {
        std::sort(keyed.begin(), keyed.end());
        for (size_t from = 0; from < keyed.size();) {
            size_t to = from + 1;
            while (to < keyed.size() && keyed[to].first == keyed[from].first) ++to;
            for (size_t x = from; x < to; ++x) {
                for (size_t y = x + 1; y < to; ++y) {
                    const int a = keyed[x].second;
                    const int b = keyed[y].second;
                    if (std::max(a, b) >= firstNew) {
                        candidates.emplace_back(std::min(a, b), std::max(a, b));
                    }
                }
            }
            from = to;
        }
        keyed.clear();
    };
    enum class Key { EMail, Phone, Fax, Date, Texts };
    for (const int slot : shared) {
        const int head = heads[at(slot)].second;
        // A name of none that is wanted gives no pair.
        if (last[at(head)] < firstNew) continue;
        for (const Key key : {Key::EMail, Key::Phone, Key::Fax, Key::Date, Key::Texts}) {
            for (int i = head; i >= 0; i = next[at(i)]) {
                // A record without a name matches only by all its texts.
                if (key != Key::Texts && !named[at(i)]) continue;
                const PersonRecord& r = *records[at(i)];
                const uint64_t h = key == Key::EMail   ? hashes.eMail(r)
                                   : key == Key::Phone ? hashes.number(r, FieldId::Phone)
                                   : key == Key::Fax   ? hashes.number(r, FieldId::Fax)
                                   : key == Key::Date  ? hashes.date(r)
                                                       : hashes.texts(r);
                if (h != 0) keyed.emplace_back(h, i);
            }
            addRuns();
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

}  // namespace

std::vector<DuplicatePair> findDuplicates(const std::vector<const PersonRecord*>& records) {
    const std::vector<std::pair<int, int>> candidates = candidatePairs(records, 0);
    std::vector<DuplicatePair> pairs;
    pairs.reserve(candidates.size());
    for (const auto& [x, y] : candidates) {
        const PersonRecord& a = *records[static_cast<size_t>(x)];
        const PersonRecord& b = *records[static_cast<size_t>(y)];
        std::vector<DuplicateReason> reasons = duplicateReasons(a, b);
        if (!reasons.empty()) pairs.push_back({a.id(), b.id(), std::move(reasons)});
    }
    return pairs;
}

std::vector<bool> duplicatesOfNew(const std::vector<const PersonRecord*>& held,
                                  const std::vector<const PersonRecord*>& added) {
    std::vector<const PersonRecord*> records;
    records.reserve(held.size() + added.size());
    records.insert(records.end(), held.begin(), held.end());
    records.insert(records.end(), added.begin(), added.end());
    const int firstNew = static_cast<int>(held.size());
    std::vector<bool> duplicate(added.size(), false);
    for (const auto& [x, y] : candidatePairs(records, firstNew)) {
        const size_t at = static_cast<size_t>(y - firstNew);
        if (duplicate[at]) continue;
        if (!duplicateReasons(*records[static_cast<size_t>(x)], *records[static_cast<size_t>(y)])
                 .empty()) {
            duplicate[at] = true;
        }
    }
    return duplicate;
}

}  // namespace quillary
