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

// Texts from outside the program (imported files, pasted text) may hold characters the code
// page cannot: the C library's transliteration gives their nearest letters ("\u0159" r,
// "\u0141" L, "\u1EC5" e, a ligature its letters), "?" where none fits. The code-page bytes of one
// such character (possibly none, or several):
std::string transliterated(char32_t c);
// As toAnsi, with every character that has no byte transliterated; *changed (when given) tells
// whether there was one.
std::string toAnsiTransliterated(const QString& text, bool* changed = nullptr);
// Code-page bytes with every byte above ASCII given its plain letters by the same
// transliteration ("\xE1" a, "\xC6" AE, "\xDF" ss), "?" where none fits: for comparing names
// with and without accents.
std::string withoutAccents(std::string_view bytes);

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
// Orders two texts byte by byte with a-z taken as A-Z, a text that begins another first:
// negative, zero or positive. Inline, since sorting the book calls it for every comparison.
inline int compareFoldedAZ(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(foldAZ(a[i]));
        const auto cb = static_cast<unsigned char>(foldAZ(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace quillary
