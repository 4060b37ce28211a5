#include "ansi_text.h"

#include <iconv.h>
#include <locale.h>

#include <QList>
#include <QStringView>
#include <array>
#include <cerrno>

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

namespace {

// A converter from UTF-32 to a target character set that transliterates, for the thread. The
// tables of transliteration belong to the locale: C.UTF-8 has the full ones whatever the user's
// locale (the plain C locale has almost none).
class Transliterator {
public:
    explicit Transliterator(const char* target)
        : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)),
          m_iconv(iconv_open(target, "UTF-32LE")) {}
    ~Transliterator() {
        if (m_iconv != reinterpret_cast<iconv_t>(-1)) iconv_close(m_iconv);
        if (m_locale) freelocale(m_locale);
    }
    Transliterator(const Transliterator&) = delete;
    Transliterator& operator=(const Transliterator&) = delete;

    std::string of(char32_t c) {
        if (m_iconv == reinterpret_cast<iconv_t>(-1)) return "?";
        const locale_t previous = m_locale ? uselocale(m_locale) : nullptr;
        const unsigned char in[4] = {
            static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
            static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
        char* inAt = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
        size_t inLeft = sizeof in;
        char out[32];
        char* outAt = out;
        size_t outLeft = sizeof out;
        const size_t done = iconv(m_iconv, &inAt, &inLeft, &outAt, &outLeft);
        iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        if (previous) uselocale(previous);
        if (done == static_cast<size_t>(-1) || inLeft > 0) return "?";
        return std::string(out, static_cast<size_t>(outAt - out));
    }

private:
    locale_t m_locale;
    iconv_t m_iconv;
};

}  // namespace

std::string transliterated(char32_t c) {
    thread_local Transliterator transliterator("CP1252//TRANSLIT");
    return transliterator.of(c);
}

namespace {

// What each byte of the code page becomes in plain ASCII, by the same transliteration.
struct AsciiTable {
    std::array<std::string, 256> of;
    AsciiTable() {
        Transliterator toAscii("ASCII//TRANSLIT");
        for (int b = 0; b < 256; ++b) {
            if (b < 0x80) {
                of[b] = std::string(1, static_cast<char>(b));
            } else {
                const char32_t c = b < 0xA0 ? kHighControls[b - 0x80] : char32_t(b);
                of[b] = toAscii.of(c);
            }
        }
    }
};

}  // namespace

std::string withoutAccents(std::string_view bytes) {
    static const AsciiTable table;
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out += table.of[b];
        }
    }
    return out;
}

std::string toAnsiTransliterated(const QString& text, bool* changed) {
    bool ok = true;
    std::string out = toAnsi(text, &ok);
    if (changed) *changed = !ok;
    if (ok) return out;
    out.clear();
    for (const char32_t c : QStringView(text).toUcs4()) {
        const int b = c <= 0xFFFF ? byteOf(static_cast<char16_t>(c)) : -1;
        if (b >= 0) {
            out.push_back(static_cast<char>(b));
        } else {
            out += transliterated(c);
        }
    }
    return out;
}

std::string upperAZ(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = foldAZ(c);
    return out;
}

}  // namespace quillary
