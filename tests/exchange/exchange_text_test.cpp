// Texts at the UTF-8 edge of vCard and CSV, and the dates they carry.
#include "exchange/exchange_text.h"

#include <gtest/gtest.h>

#include "core/ansi_text.h"

namespace quillary {
namespace {

TEST(ExchangeText, EveryCodePageByteGoesToUtf8AndBack) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    all.push_back('\0');
    const QByteArray utf8 = utf8Of(all);
    EXPECT_EQ(utf8, fromAnsi(all).toUtf8());
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_EQ(ansiOfUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))),
              all);
    EXPECT_EQ(utf8Of("Caf\xe9 \x80"), QByteArray("Caf\xc3\xa9 \xe2\x82\xac"));
}

TEST(ExchangeText, CharactersOutsideTheCodePageAreTransliterated) {
    struct Case {
        std::string utf8, ansi;
    };
    for (const Case& c : std::vector<Case>{
             {"Dvo\xc5\x99\xc3\xa1k", "Dvor\xe1k"},  // ř; á is in the code page
             {"\xc5\x81\xc3\xb3"
              "d\xc5\xba",
              "L\xf3"
              "dz"},                           // Łódź
             {"Nguy\xe1\xbb\x85n", "Nguyen"},  // ễ
             {"\xef\xac\x83n", "ffin"},        // the ligature ﬃ
             {"\xe2\x85\x93", " 1/3 "},        // ⅓, longer than its UTF-8
             {"\xe7\x8e\x8b", "?"},            // 王: no letter fits
             // U+2603 snowman, U+1F600 and U+0080 (a C1 control the code page has no byte for).
             {"a\xe2\x98\x83"
              "c\xf0\x9f\x98\x80"
              "d\xc2\x80",
              "a?c?d?"},
         }) {
        bool changed = false;
        EXPECT_EQ(ansiOfUtf8(c.utf8, &changed), c.ansi) << c.utf8;
        EXPECT_TRUE(changed) << c.utf8;
        EXPECT_EQ(ansiOf(QString::fromStdString(c.utf8)), c.ansi) << c.utf8;
        // In a text that is not all UTF-8, its characters are transliterated the same way and a
        // byte that is none becomes "?".
        EXPECT_EQ(ansiOfUtf8(c.utf8 + "\xff"), c.ansi + "?") << c.utf8;
    }
    bool changed = false;
    EXPECT_EQ(ansiOfUtf8("Caf\xc3\xa9 \xe2\x82\xac", &changed), "Caf\xe9 \x80");
    EXPECT_FALSE(changed);
}

TEST(ExchangeText, Utf8IsCheckedAsRfc3629Has) {
    // The conversion that appends to a text agrees, and leaves the text as it was on a fault.
    for (const char* valid : {"", "plain ASCII text of some length", "\xc3\xa9", "\xe2\x82\xac",
                              "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf"}) {
        EXPECT_TRUE(isValidUtf8(valid)) << valid;
        std::string out = "kept ";
        EXPECT_TRUE(appendAnsiOfWellFormedUtf8(out, valid)) << valid;
        EXPECT_EQ(out, "kept " + ansiOfUtf8(valid)) << valid;
    }
    for (const char* invalid : {"\xe9", "\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xed\xa0\x80",
                                "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xc3", "abcdefgh\xe2\x82",
                                "\x80", "\xc3\x28", "twelve bytes\xe9 then more"}) {
        EXPECT_FALSE(isValidUtf8(invalid)) << invalid;
        std::string out = "kept ";
        EXPECT_FALSE(appendAnsiOfWellFormedUtf8(out, invalid)) << invalid;
        EXPECT_EQ(out, "kept ") << invalid;
    }
}

}  // namespace
}  // namespace quillary
