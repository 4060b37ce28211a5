/*
 * Converts dates between the stored text, the user's format, calendar dates and ISO texts, and
 * fits typed text to the date picture. The format conversions only move character pairs and check
 * nothing, so odd texts survive a round trip. Real calendar checks are made only where a QDate is
 * built. The picture functions look at shape alone: fitDatePicture repairs a text during typing,
 * and isDatePictureComplete judges whether it is finished.
 */
#include "date_text.h"

#include <cstdio>

namespace quillary {
namespace {

// Source positions of the groups 0-1, 3-4 and 6-7 of the result.
struct GroupOrder {
    int first, second, third;
};

std::string moveGroups(std::string_view text, GroupOrder from) {
    if (text.size() != 8) return std::string(text);
    std::string out(text);
    const int sources[3] = {from.first, from.second, from.third};
    const int targets[3] = {0, 3, 6};
    for (int g = 0; g < 3; ++g) {
        // Reads from the untouched input, since a group written earlier may be the source of a
        // later one. The separators stay as they were.
        out[targets[g]] = text[sources[g]];
        out[targets[g] + 1] = text[sources[g] + 1];
    }
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool twoDigits(std::string_view t, size_t at, int& out) {
    if (at + 2 > t.size() || !isDigit(t[at]) || !isDigit(t[at + 1])) return false;
    out = (t[at] - '0') * 10 + (t[at + 1] - '0');
    return true;
}

}  // namespace

std::string toShownDate(std::string_view stored, int dateFormat) {
    switch (dateFormat) {
        case 1:
            // "93/09/29" becomes "09/29/93"; toStoredDate needs the different order {6, 0, 3} to
            // undo it, while format 2 swaps the outer groups and is its own inverse.
            return moveGroups(stored, {3, 6, 0});
        case 2:
            return moveGroups(stored, {6, 3, 0});
        default:
            return std::string(stored);
    }
}

std::string toStoredDate(std::string_view shown, int dateFormat) {
    switch (dateFormat) {
        case 1:
            return moveGroups(shown, {6, 0, 3});
        case 2:
            return moveGroups(shown, {6, 3, 0});
        default:
            return std::string(shown);
    }
}

std::string storedDateOf(int year, int month, int day) {
    // The second modulo keeps a negative year in 0-99: -1 gives 99.
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", (year % 100 + 100) % 100, month % 100,
                  day % 100);
    return text;
}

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

std::string storedDateOfIso(std::string_view text) {
    int c, y, m, d;
    // The length is tested first, so the dash positions exist. A text like "1993-1-02" counts as
    // compact and then fails, as its month would start at the dash.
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
    return date.isValid() ? storedDateOf(date.year(), date.month(), date.day()) : std::string();
}

// Tests the shape only: "99/99/99" is complete here, though calendarDateOf rejects it.
bool isDatePictureComplete(std::string_view text) {
    if (text.empty()) return true;
    if (text.size() != kDatePicture.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool fits = kDatePicture[i] == '#' ? isDigit(text[i]) : text[i] == kDatePicture[i];
        if (!fits) return false;
    }
    return true;
}

std::optional<FittedDate> fitDatePicture(std::string_view text, int cursor) {
    FittedDate fitted;
    int digits = 0;
    bool cursorPlaced = false;
    // Runs one step past the last character so that a cursor at the end is placed too: "9309" with
    // cursor 4 becomes "93/09" with cursor 5.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (!cursorPlaced && static_cast<int>(i) >= cursor) {
            fitted.cursor = static_cast<int>(fitted.text.size());
            cursorPlaced = true;
        }
        if (i == text.size()) break;
        const char c = text[i];
        if (isDigit(c)) {
            if (digits == 6) return std::nullopt;
            // The slash is added only when the next digit arrives, so "93" stays "93" and a
            // trailing slash can be deleted. At least two digits are in the text here, so back()
            // has a character to read.
            if (digits == 2 || digits == 4) {
                if (fitted.text.back() != '/') fitted.text += '/';
            }
            fitted.text += c;
            ++digits;
        } else if (c == '/') {
            // Kept only where the picture has one and only once; anywhere else it is dropped.
            if ((digits == 2 || digits == 4) && fitted.text.back() != '/') fitted.text += '/';
        } else {
            return std::nullopt;
        }
    }
    return fitted;
}

Notice datePictureNotice() {
    return {QStringLiteral("Input does not conform to picture:\n    ##/##/##"),
            QStringLiteral("Validator"), MessageIcon::Information};
}

}  // namespace quillary
