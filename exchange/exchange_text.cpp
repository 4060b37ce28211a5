#include "exchange_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/ansi_text.h"
#include "exchange/exchange_settings.h"

namespace quillary {

namespace {

// The UTF-8 of each code-page byte from 0x80 up, as the one conversion of core gives it.
const std::array<QByteArray, 128>& highBytesInUtf8() {
    static const std::array<QByteArray, 128> table = [] {
        std::array<QByteArray, 128> t;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char c = static_cast<char>(b);
            t[static_cast<size_t>(b - 0x80)] = fromAnsi(std::string_view(&c, 1)).toUtf8();
        }
        return t;
    }();
    return table;
}

}  // namespace

bool isAscii(std::string_view bytes) {
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    }
    return true;
}

std::string_view utf8OfHighByte(unsigned char byte) {
    const QByteArray& bytes = highBytesInUtf8()[static_cast<size_t>(byte - 0x80)];
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

template <typename Out>
void appendUtf8To(Out& out, std::string_view ansi) {
    const auto& high = highBytesInUtf8();
    size_t from = 0;
    for (size_t i = 0; i < ansi.size(); ++i) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        if (b < 0x80) continue;
        out.append(ansi.data() + from, i - from);
        const QByteArray& bytes = high[b - 0x80];
        out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        from = i + 1;
    }
    out.append(ansi.data() + from, ansi.size() - from);
}

void appendUtf8(QByteArray& out, std::string_view ansi) { appendUtf8To(out, ansi); }
void appendUtf8(std::string& out, std::string_view ansi) { appendUtf8To(out, ansi); }

QByteArray utf8Of(std::string_view ansi) {
    QByteArray out;
    appendUtf8(out, ansi);
    return out;
}

std::string ansiOf(const QString& text, bool* changed) {
    bool transliterated = false;
    std::string out = toAnsiTransliterated(text, &transliterated);
    if (changed && transliterated) *changed = true;
    return out;
}

namespace {

// A lead byte of well-formed UTF-8 as RFC 3629 has it (no overlong forms, no surrogates,
// nothing above U+10FFFF): how many bytes follow it, and the range its first follower must lie in.
bool utf8Lead(unsigned char b, int& n, unsigned& lo, unsigned& hi) {
    lo = 0x80;
    hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 2;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 3;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return false;
    }
    return true;
}

// The byte of each code point the code page holds above U+007F: the same number from U+00A0
// to U+00FF, and the table for the rest.
struct HighCodePoints {
    HighCodePoints() {
        for (int b = 0x80; b <= 0x9F; ++b) {
            const char c = static_cast<char>(b);
            const QString s = fromAnsi(std::string_view(&c, 1));
            points[static_cast<size_t>(b - 0x80)] = s.isEmpty() ? 0 : s.at(0).unicode();
        }
    }
    // 0 for a code point the code page cannot hold.
    char byteOf(char32_t cp) const {
        if (cp >= 0xA0 && cp <= 0xFF) return static_cast<char>(cp);
        for (size_t i = 0; i < points.size(); ++i) {
            if (points[i] == cp) return static_cast<char>(0x80 + i);
        }
        return 0;
    }
    std::array<char32_t, 32> points{};
};

}  // namespace

std::string ansiOfUtf8(std::string_view utf8, bool* changed) {
    if (isAscii(utf8)) return std::string(utf8);
    if (!isValidUtf8(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())))) {
        return ansiOf(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), changed);
    }
    return ansiOfValidUtf8(utf8, changed);
}

std::string ansiOfValidUtf8(std::string_view utf8, bool* changed) {
    std::string out;
    out.reserve(utf8.size());
    appendAnsiOfWellFormedUtf8(out, utf8, changed);
    return out;
}

bool appendAnsiOfWellFormedUtf8(std::string& out, std::string_view utf8, bool* changed) {
    static const HighCodePoints high;
    const size_t start = out.size();
    // Every character becomes one byte, so the text never grows: it is written in place.
    out.resize(start + utf8.size());
    char* o = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    auto fail = [&] {
        out.resize(start);
        return false;
    };
    while (p < end) {
        // ASCII is copied eight bytes at a time.
        uint64_t word;
        if (end - p >= 8 &&
            (std::memcpy(&word, p, sizeof word), (word & 0x8080808080808080u) == 0)) {
            std::memcpy(o, p, sizeof word);
            o += 8;
            p += 8;
            continue;
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            *o++ = static_cast<char>(b);
            ++p;
            continue;
        }
        int n;
        unsigned lo, hi;
        if (!utf8Lead(b, n, lo, hi) || end - p <= n || p[1] < lo || p[1] > hi) return fail();
        char32_t cp = b & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            if (k >= 2 && (p[k] & 0xC0) != 0x80) return fail();
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        p += n + 1;
        if (const char byte = high.byteOf(cp)) {
            *o++ = byte;
            continue;
        }
        if (changed) *changed = true;
        // A transliteration may be longer than the character's UTF-8 ("\u2153" is " 1/3").
        const std::string letters = transliterated(cp);
        const size_t at = static_cast<size_t>(o - out.data());
        const size_t rest = static_cast<size_t>(end - p);
        if (at + letters.size() + rest > out.size()) out.resize(at + letters.size() + rest);
        o = std::copy(letters.begin(), letters.end(), out.data() + at);
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return true;
}

// Well-formed UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing above
// U+10FFFF.
bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            // Plain ASCII runs are passed eight bytes at a time.
            uint64_t word;
            while (end - p >= 8 &&
                   (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0)) {
                p += 8;
            }
            if (p < end && *p < 0x80) ++p;
            continue;
        }
        int n;
        unsigned lo, hi;
        if (!utf8Lead(b, n, lo, hi)) return false;
        if (end - p <= n) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (int k = 2; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
        }
        p += n + 1;
    }
    return true;
}

std::string_view withLineBreaksAs(std::string_view text, std::string_view lineBreak,
                                  std::string& room) {
    if (text.find('\r') == std::string_view::npos && text.find('\n') == std::string_view::npos) {
        return text;
    }
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.append(lineBreak);
        } else {
            out.push_back(text[i]);
        }
    }
    room = std::move(out);
    return room;
}

size_t cutLength(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    // A line break is kept whole or not at all: a CR left alone would read back as a break
    // of its own.
    if (limit > 0 && text[limit - 1] == '\r' && text[limit] == '\n') return limit - 1;
    return limit;
}

void cutToFieldLimit(std::string& text, int field) {
    text.resize(cutLength(text, importLimit(field)));
}

void cutToFieldLimit(std::string_view& text, int field) {
    text = text.substr(0, cutLength(text, importLimit(field)));
}

}  // namespace quillary
