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

std::string dateKey(const PersonRecord& r) {
    return std::string(trimmed(r.text(FieldId::EntryDate)));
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

std::vector<DuplicatePair> findDuplicates(const std::vector<const PersonRecord*>& records) {
    const int n = static_cast<int>(records.size());
    // Records of the same folded name, chained: the first of each name in `heads`, the next
    // of the same name in `next`.
    std::vector<std::string> names(static_cast<size_t>(n));
    std::vector<int> next(static_cast<size_t>(n), -1);
    std::unordered_map<std::string_view, int> heads;
    heads.reserve(static_cast<size_t>(n));
    std::vector<int> shared;  // the head of each name two or more records carry
    for (int i = n - 1; i >= 0; --i) {
        names[static_cast<size_t>(i)] = nameKey(*records[static_cast<size_t>(i)]);
        const auto [at, added] = heads.try_emplace(names[static_cast<size_t>(i)], i);
        if (!added) {
            next[static_cast<size_t>(i)] = at->second;
            at->second = i;
        }
    }
    for (const auto& [name, head] : heads) {
        if (next[static_cast<size_t>(head)] >= 0) shared.push_back(head);
    }

    // Within a name, the records sharing a value are the candidates; duplicateReasons() then
    // decides each candidate pair, so that there is one rule.
    std::vector<std::pair<int, int>> candidates;
    std::vector<std::pair<std::string, int>> keyed;
    const auto addRuns = [&] {
        std::sort(keyed.begin(), keyed.end());
        for (size_t from = 0; from < keyed.size();) {
            size_t to = from + 1;
            while (to < keyed.size() && keyed[to].first == keyed[from].first) ++to;
            for (size_t x = from; x < to; ++x) {
                for (size_t y = x + 1; y < to; ++y) {
                    candidates.emplace_back(keyed[x].second, keyed[y].second);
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
    for (auto& [x, y] : candidates) {
        if (x > y) std::swap(x, y);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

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

}  // namespace quillary
