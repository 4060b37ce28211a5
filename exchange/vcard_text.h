#pragma once

#include <string_view>

namespace quillary::vcard {

// The pieces of a vCard content line that the card reader and the card merger both take apart.

// A parameter value without its surrounding double quotes.
inline std::string_view unquoted(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

// Without the spaces and tabs around it.
inline std::string_view trimmed(std::string_view t) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    return t;
}

// Calls `take` with each piece of `t` between the `sep`s outside double quotes.
template <typename Take>
void forEachOutsideQuotes(std::string_view t, char sep, Take take) {
    bool quoted = false;
    size_t from = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '"') quoted = !quoted;
        if (t[i] == sep && !quoted) {
            take(t.substr(from, i - from));
            from = i + 1;
        }
    }
    take(t.substr(from));
}

}  // namespace quillary::vcard
