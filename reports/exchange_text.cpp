#include "exchange_text.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

#include "core/ansi_text.h"
#include "reports/exchange_settings.h"

namespace quillary {

QByteArray utf8Of(std::string_view ansi) { return fromAnsi(ansi).toUtf8(); }

void appendUtf8Of(std::string& out, std::string_view ansi) {
    // The UTF-8 of each byte beyond ASCII: at most three bytes, the count in the fourth.
    static const auto table = [] {
        std::array<std::array<char, 4>, 256> t{};
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = static_cast<char>(b);
            const QByteArray utf8 = utf8Of(std::string_view(&byte, 1));
            auto& entry = t[static_cast<size_t>(b)];
            for (qsizetype i = 0; i < utf8.size() && i < 3; ++i)
                entry[static_cast<size_t>(i)] = utf8[i];
            entry[3] = static_cast<char>(utf8.size());
        }
        return t;
    }();
    size_t run = 0;  // the start of the ASCII bytes not yet appended
    for (size_t i = 0; i < ansi.size(); ++i) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        if (b < 0x80) continue;
        out.append(ansi.data() + run, i - run);
        const auto& entry = table[b];
        out.append(entry.data(), static_cast<size_t>(entry[3]));
        run = i + 1;
    }
    out.append(ansi.data() + run, ansi.size() - run);
}

std::string ansiOf(const QString& text) { return toAnsi(text); }

std::string ansiOfUtf8(std::string_view utf8) {
    // The characters of the bytes 0x80-0x9F; from 0xA0 on the code page is Latin-1.
    static const auto high = [] {
        std::array<char32_t, 32> t{};
        for (int b = 0x80; b < 0xA0; ++b) {
            const char byte = static_cast<char>(b);
            t[static_cast<size_t>(b - 0x80)] = fromAnsi(std::string_view(&byte, 1)).at(0).unicode();
        }
        return t;
    }();
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            size_t end = i + 1;
            while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
            out.append(utf8.data() + i, end - i);
            i = end;
            continue;
        }
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        if (c >= 0x10000) {
            out.append("??");  // two UTF-16 units, neither in the code page
        } else if (c >= 0xA0 && c <= 0xFF) {
            out.push_back(static_cast<char>(c));
        } else {
            const auto* found = std::find(high.begin(), high.end(), c);
            out.push_back(found == high.end() ? '?'
                                              : static_cast<char>(0x80 + (found - high.begin())));
        }
    }
    return out;
}

bool isValidUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

void cutToFieldLimit(std::string& text, int field) {
    const size_t limit = importLimit(field);
    if (text.size() > limit) text.resize(limit);
}

namespace {

bool twoDigits(std::string_view t, size_t at, int& out) {
    if (at + 2 > t.size() || t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9') {
        return false;
    }
    out = (t[at] - '0') * 10 + (t[at + 1] - '0');
    return true;
}

}  // namespace

std::optional<QDate> calendarDateOf(std::string_view stored) {
    int yy, mm, dd;
    if (stored.size() != 8 || stored[2] != '/' || stored[5] != '/' || !twoDigits(stored, 0, yy) ||
        !twoDigits(stored, 3, mm) || !twoDigits(stored, 6, dd)) {
        return std::nullopt;
    }
    const QDate date(yy >= 69 ? 1900 + yy : 2000 + yy, mm, dd);
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::string storedDateOf(const QDate& date) {
    return QString::asprintf("%02d/%02d/%02d", date.year() % 100, date.month(), date.day())
        .toStdString();
}

std::string storedDateOfIso(std::string_view text) {
    int c, y, m, d;
    const bool extended = text.size() >= 10 && text[4] == '-' && text[7] == '-';
    const size_t monthAt = extended ? 5 : 4;
    const size_t dayAt = extended ? 8 : 6;
    if (!twoDigits(text, 0, c) || !twoDigits(text, 2, y) || !twoDigits(text, monthAt, m) ||
        !twoDigits(text, dayAt, d)) {
        return {};
    }
    const size_t end = dayAt + 2;
    if (end < text.size() && text[end] != 'T' && text[end] != 't') return {};
    const QDate date(c * 100 + y, m, d);
    return date.isValid() ? storedDateOf(date) : std::string();
}

}  // namespace quillary
