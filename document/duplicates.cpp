#include "duplicates.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_map>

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

// The pairs of records (by place, the lesser first, each once) that share a folded name and a
// value the rule looks at: the candidates that duplicateReasons() decides. Only pairs whose
// second record stands at `firstNew` or after it are wanted, and only names that such a record
// carries are looked at.
std::vector<std::pair<int, int>> candidatePairs(const std::vector<const PersonRecord*>& records,
                                                int firstNew) {
    const int n = static_cast<int>(records.size());
    // Records of the same folded name, chained: the first of each name in `heads`, the next
    // of the same name in `next`.
    std::vector<std::string> names(static_cast<size_t>(n));
    std::vector<int> next(static_cast<size_t>(n), -1);
    std::vector<int> last(static_cast<size_t>(n), -1);  // per head: the last of its name
    std::unordered_map<std::string_view, int> heads;
    heads.reserve(static_cast<size_t>(n));
    std::vector<int> shared;  // the head of each name two or more records carry
    for (int i = n - 1; i >= 0; --i) {
        names[static_cast<size_t>(i)] = nameKey(*records[static_cast<size_t>(i)]);
        const auto [at, added] = heads.try_emplace(names[static_cast<size_t>(i)], i);
        if (added) {
            last[static_cast<size_t>(i)] = i;
        } else {
            next[static_cast<size_t>(i)] = at->second;
            last[static_cast<size_t>(i)] = last[static_cast<size_t>(at->second)];
            at->second = i;
        }
    }
    for (const auto& [name, head] : heads) {
        if (next[static_cast<size_t>(head)] >= 0 && last[static_cast<size_t>(head)] >= firstNew) {
            shared.push_back(head);
        }
    }

    std::vector<std::pair<int, int>> candidates;
    std::vector<std::pair<std::string, int>> keyed;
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
    for (const int head : shared) {
        using KeyOf = std::string (*)(const PersonRecord&);
        static const KeyOf kKeys[] = {
            eMailKey, [](const PersonRecord& r) { return numberKey(r, FieldId::Phone); },
            [](const PersonRecord& r) { return numberKey(r, FieldId::Fax); }, dateKey, textsKey};
        const bool named = !names[static_cast<size_t>(head)].empty();
        for (const KeyOf keyOf : kKeys) {
            if (!named && keyOf != textsKey) continue;
            for (int i = head; i >= 0; i = next[static_cast<size_t>(i)]) {
                std::string key = keyOf(*records[static_cast<size_t>(i)]);
                if (!key.empty()) keyed.emplace_back(std::move(key), i);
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
