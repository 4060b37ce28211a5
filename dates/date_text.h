#pragma once

#include <QDate>
#include <optional>
#include <string>
#include <string_view>

#include "core/notice.h"

namespace quillary {

// Dates are stored as "YY/MM/DD" so that comparing the texts compares the dates; the user sees
// and types them in the working date format: 0 YY/MM/DD, 1 MM/DD/YY, 2 DD/MM/YY. Only the two-
// character groups at 0-1, 3-4 and 6-7 move; a text that is not 8 characters long (empty, or an
// odd text from a file or an import) is returned unchanged, as is every text in format 0 or an
// unknown format.
std::string toShownDate(std::string_view stored, int dateFormat);
std::string toStoredDate(std::string_view shown, int dateFormat);

// "YY/MM/DD" of a calendar date: the year modulo 100, each part two digits.
std::string storedDateOf(int year, int month, int day);

// The calendar date of a stored "YY/MM/DD" text, the two-digit year taken as POSIX does (69-99
// the 1900s, 00-68 the 2000s); nothing when the text is not a valid date.
std::optional<QDate> calendarDateOf(std::string_view stored);
// A date as an ISO 8601 text begins ("1993-01-02" or "19930102", with or without a time after
// it), as a stored text; empty when it is not one.
std::string storedDateOfIso(std::string_view text);

// The picture every typed date follows.
inline constexpr std::string_view kDatePicture = "##/##/##";

// True for the texts the date picture accepts on leaving a field: empty, or two digits, "/",
// two digits, "/", two digits.
bool isDatePictureComplete(std::string_view text);

// The result of fitting an edited text to the date picture.
struct FittedDate {
    std::string text;
    int cursor = 0;
};

// Fits a text being typed to the date picture: the digits keep their order and the slashes go
// after the second and fourth digit, so that slashes fill themselves in; a slash typed right
// after a group is kept, any other is dropped. `cursor` stays behind the same digit. Nothing
// when the text holds a character other than digits and slashes, or more than six digits.
std::optional<FittedDate> fitDatePicture(std::string_view text, int cursor);

// A date field left with an incomplete picture.
Notice datePictureNotice();

}  // namespace quillary
