#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quillary {

// Texts of records, lists and files are Windows-1252 bytes. These two functions are the only
// place where they meet QString; the mapping is lossless for all 256 byte values (the five
// unassigned bytes stand for the C1 controls of the same number).
QString fromAnsi(std::string_view bytes);

// Converts back to bytes. Returns false in *ok (when given) if a character has no byte; such a
// character becomes '?'. Input validators keep those characters out of every field.
std::string toAnsi(const QString& text, bool* ok = nullptr);

// True when the character has a byte in the code page.
bool isAnsiCharacter(QChar c);

// Letter case is folded for a-z only, never through a locale.
constexpr char foldAZ(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
std::string upperAZ(std::string_view text);
// Inline: readers compare every name of a file with it.
inline bool equalsFoldedAZ(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAZ(a[i]) != foldAZ(b[i])) return false;
    }
    return true;
}

}  // namespace quillary
