#include "exchange_text.h"

#include <QStringDecoder>

#include "core/ansi_text.h"
#include "reports/exchange_settings.h"

namespace quillary {

QByteArray utf8Of(std::string_view ansi) { return fromAnsi(ansi).toUtf8(); }

std::string ansiOf(const QString& text) { return toAnsi(text); }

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
