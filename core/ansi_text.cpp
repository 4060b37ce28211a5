/*
 * Maps text between single bytes and UTF-16 units through one 32-entry table, used by index in one
 * direction and searched in the other.
 */
#include "ansi_text.h"

#include <array>

namespace quillary {
namespace {

// Code points of the bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int byteOf(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
    // The position found gives the byte: U+2122 is at index 25, so it becomes 0x99. U+0080 is not
    // in the table and gives -1.
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == unit) return 0x80 + i;
    }
    return -1;
}

}  // namespace

QString fromAnsi(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    // The bytes must be read as unsigned; where char is signed, 0x80 and above would be negative
    // and miss the table.
    for (unsigned char b : bytes) {
        *dst++ = QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t(b));
    }
    return out;
}

std::string toAnsi(const QString& text, bool* ok) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    bool allMapped = true;
    // This goes by UTF-16 unit, so a character stored as a surrogate pair becomes two question
    // marks.
    for (QChar c : text) {
        int b = byteOf(c.unicode());
        if (b < 0) {
            allMapped = false;
            b = '?';
        }
        out.push_back(static_cast<char>(b));
    }
    if (ok) *ok = allMapped;
    return out;
}

bool isAnsiCharacter(QChar c) { return byteOf(c.unicode()) >= 0; }

std::string upperAZ(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = foldAZ(c);
    return out;
}

}  // namespace quillary
