#include "core/ansi_text.h"

#include <gtest/gtest.h>

namespace quillary {
namespace {

TEST(AnsiText, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    bool ok = false;
    EXPECT_EQ(toAnsi(fromAnsi(all), &ok), all);
    EXPECT_TRUE(ok);
}

TEST(AnsiText, MapsTheCodePageCharacters) {
    EXPECT_EQ(fromAnsi("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(fromAnsi("\x9F"), QString(QChar(0x0178)));
    EXPECT_EQ(fromAnsi("\x81"), QString(QChar(0x0081)));  // unassigned: the C1 control
    EXPECT_EQ(fromAnsi("\xE9"), QString(QChar(0x00E9)));
    EXPECT_EQ(toAnsi(QString(QChar(0x2014))), "\x97");
}

TEST(AnsiText, CharactersOutsideTheCodePageAreReported) {
    bool ok = true;
    EXPECT_EQ(toAnsi(QString::fromUtf8("a\u4E2Db"), &ok), "a?b");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(isAnsiCharacter(QChar(0x4E2D)));
    EXPECT_TRUE(isAnsiCharacter(QChar(0x20AC)));
}

TEST(AnsiText, FoldsOnlyAtoZ) {
    // "{" is 0x7B, the byte right after "z", so a fold range one byte too wide would change it.
    // The accented byte must stay too.
    EXPECT_EQ(upperAZ("abz{\xE9"), "ABZ{\xE9");
    EXPECT_TRUE(equalsFoldedAZ("Smith", "sMITH"));
    EXPECT_FALSE(equalsFoldedAZ("\xE9", "\xC9"));
    EXPECT_FALSE(equalsFoldedAZ("ab", "abc"));
}

TEST(AnsiText, AccentsGiveWayToTheirPlainLetters) {
    struct Case {
        const char* bytes;
        const char* plain;
    };
    const Case cases[] = {
        {"Dvor\xE1k", "Dvorak"},  // a with acute
        {"\xC6sir", "AEsir"},     // a ligature gives its letters
        {"Stra\xDF"
         "e",
         "Strasse"},               // sharp s
        {"\x8Aime\x9E", "Simez"},  // S and z with caron from the high controls
        {"plain {text}", "plain {text}"},
        {"\xA4", "?"},  // no letter fits the currency sign
    };
    for (const Case& c : cases) EXPECT_EQ(withoutAccents(c.bytes), c.plain) << c.bytes;
}

}  // namespace
}  // namespace quillary
