/*
 * Tests the date functions that work on plain text without a widget. Stored dates are year first
 * with two-digit years; other functions rearrange them for display, check or repair what is typed
 * against the ##/##/## picture, and convert from calendar and ISO dates. The picture functions
 * look at shape alone, while calendarDateOf() also demands that the day exists.
 */
#include "dates/date_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillary {
namespace {

struct Conversion {
    int format;
    const char* stored;
    const char* shown;
};

class DateConversion : public ::testing::TestWithParam<Conversion> {};

// One row tests both directions, which is needed because they differ. Format 2 swaps the outer
// groups and undoes itself, but format 1 rotates them: "93/09/29" becomes "09/29/93", and rotating
// again would give "29/93/09".
TEST_P(DateConversion, ShowsAndStoresBackTheSameDate) {
    const Conversion& c = GetParam();
    EXPECT_EQ(toShownDate(c.stored, c.format), c.shown);
    EXPECT_EQ(toStoredDate(c.shown, c.format), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    AllFormats, DateConversion,
    ::testing::Values(Conversion{0, "93/09/29", "93/09/29"}, Conversion{1, "93/09/29", "09/29/93"},
                      Conversion{2, "93/09/29", "29/09/93"}, Conversion{1, "95/12/31", "12/31/95"},
                      Conversion{2, "95/12/31", "31/12/95"},
                      // Bounds of an open period.
                      Conversion{1, "00/00/00", "00/00/00"}, Conversion{2, "99/99/99", "99/99/99"},
                      // Only the groups move; whatever stands at 2 and 5 stays.
                      Conversion{1, "93-09.29", "09-29.93"}, Conversion{2, "ab/cd/ef", "ef/cd/ab"},
                      // Empty and odd-length texts pass unchanged in every format.
                      Conversion{0, "", ""}, Conversion{1, "", ""}, Conversion{2, "", ""},
                      Conversion{1, "93/9/29", "93/9/29"},
                      Conversion{2, "1993/09/29", "1993/09/29"},
                      // An unknown format changes nothing.
                      Conversion{7, "93/09/29", "93/09/29"}));

TEST(DateConversion, TypedInOneFormatShowsInAnother) {
    const std::string stored = toStoredDate("12/31/95", 1);
    EXPECT_EQ(stored, "95/12/31");
    EXPECT_EQ(toShownDate(stored, 2), "31/12/95");
}

TEST(StoredDateOf, GivesTwoDigitYearMonthAndDay) {
    // The century is dropped and every part is padded to two digits, so 2005 gives "05" and 2000
    // gives "00".
    EXPECT_EQ(storedDateOf(2005, 1, 5), "05/01/05");
    EXPECT_EQ(storedDateOf(1993, 9, 29), "93/09/29");
    EXPECT_EQ(storedDateOf(2000, 12, 31), "00/12/31");
}

TEST(DatePicture, CompleteMeansEmptyOrEveryPlaceFilled) {
    for (const char* good : {"", "12/31/95", "00/00/00"})
        EXPECT_TRUE(isDatePictureComplete(good)) << good;
    // These fail in turn for too few characters, a missing last digit, wrong separators, a letter,
    // a slash in the wrong place despite the right length, and a trailing space.
    for (const char* bad : {"12/3", "12/31/9", "12-31-95", "12/31/9a", "123/1/95", "12/31/95 "}) {
        EXPECT_FALSE(isDatePictureComplete(bad)) << bad;
    }
}

struct Fit {
    const char* typed;
    int cursor;
    // When false, the typed text must be refused, and text and newCursor are not compared.
    bool ok;
    const char* text;
    int newCursor;
};

class DatePictureFit : public ::testing::TestWithParam<Fit> {};

TEST_P(DatePictureFit, PutsTheSlashesInAndRefusesOtherCharacters) {
    const Fit& f = GetParam();
    const auto fitted = fitDatePicture(f.typed, f.cursor);
    // This must be an ASSERT: past it, an empty result can only be an expected refusal, and the
    // early return keeps the lines below from reading it.
    ASSERT_EQ(fitted.has_value(), f.ok) << f.typed;
    if (!fitted) return;
    EXPECT_EQ(fitted->text, f.text) << f.typed;
    EXPECT_EQ(fitted->cursor, f.newCursor) << f.typed;
}

// The cursor stays behind the same number of digits while slashes move around it. In "152/34" with
// the cursor at 2, the digits 15234 regroup as "15/23/4" and the cursor stays after the 5. In
// "12/315" it follows the fifth digit from 6 to 7, past the new slash.
INSTANTIATE_TEST_SUITE_P(
    Typing, DatePictureFit,
    ::testing::Values(Fit{"1", 1, true, "1", 1}, Fit{"12", 2, true, "12", 2},
                      Fit{"123", 3, true, "12/3", 4},  // the slash fills itself in
                      Fit{"12/", 3, true, "12/", 3},   // a typed slash after a group stays
                      Fit{"12//", 4, true, "12/", 3},  // but only once
                      Fit{"1/", 2, true, "1", 1},      // and nowhere else
                      Fit{"12/315", 6, true, "12/31/5", 7}, Fit{"123195", 6, true, "12/31/95", 8},
                      Fit{"12/31/95", 8, true, "12/31/95", 8},
                      Fit{"1234", 2, true, "12/34", 2},      // a slash deleted comes back
                      Fit{"152/34", 2, true, "15/23/4", 2},  // typing inside shifts the digits
                      Fit{"", 0, true, "", 0}, Fit{"12/31/956", 9, false, "", 0},  // seven digits
                      Fit{"12a", 3, false, "", 0}, Fit{"12-31", 5, false, "", 0},
                      Fit{" 1", 2, false, "", 0}));

TEST(DateText, CalendarDatesOfStoredTextsAndIsoTexts) {
    EXPECT_EQ(calendarDateOf("93/01/02"), QDate(1993, 1, 2));
    // Two-digit years split between 68 and 69: 00 to 68 belong to the 2000s, 69 to 99 to the
    // 1900s.
    EXPECT_EQ(calendarDateOf("68/12/31"), QDate(2068, 12, 31));
    EXPECT_EQ(calendarDateOf("69/01/01"), QDate(1969, 1, 1));
    EXPECT_EQ(calendarDateOf("00/02/29"), QDate(2000, 2, 29));
    // The first two have the right shape but name no real day. "9/01/02 " has eight characters
    // with its groups shifted by one, so length alone is not enough.
    for (const char* odd : {"99/99/99", "93/02/30", "", "93-01-02", "9/01/02 ", "ab/cd/ef"}) {
        EXPECT_EQ(calendarDateOf(odd), std::nullopt) << odd;
    }
    EXPECT_EQ(storedDateOf(2005, 3, 7), "05/03/07");
    // Dashed and compact ISO dates are both accepted, and a time after "T" is ignored.
    EXPECT_EQ(storedDateOfIso("1993-01-02"), "93/01/02");
    EXPECT_EQ(storedDateOfIso("19930102"), "93/01/02");
    EXPECT_EQ(storedDateOfIso("20010203T101010Z"), "01/02/03");
    // Failure gives an empty string here, not nullopt. A missing year, month 13, a text without a
    // day and trailing characters are all refused.
    for (const char* odd : {"--0102", "1993-13-01", "199301", "1993-01-02x", "", "abcd-01-02"}) {
        EXPECT_EQ(storedDateOfIso(odd), "") << odd;
    }
}

}  // namespace
}  // namespace quillary
