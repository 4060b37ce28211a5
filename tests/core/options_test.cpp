#include "core/options.h"

#include <QDir>
#include <QSettings>

#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;
using testing::writeFile;

// The 48 bytes of the words with nothing changed: First Name, MM/DD/YY, password off,
// Department, Phone, COM2, Tone.
const QByteArray kDefaultWords = QByteArray::fromHex(
    "0100 0000 0000 0000 0000 0000 0000"  // sort field
    "0000 0100 0000"                      // date format
    "0000"                                // password
    "0000 0100 0000 0000"                 // third column
    "0000 0100 0000"                      // fourth column
    "0000 0100 0000 0000"                 // modem port
    "0100 0000");                         // dial type
const QByteArray kNoPassword(13, '\0');

// The scramble table a fresh installation uses, stated byte for byte.
const ScrambleTable kTable{0x13, 0x07, 0x1A, 0x05, 0x11, 0x0E, 0x1C, 0x03, 0x16, 0x09, 0x1E, 0x0B};

class OptionsFileTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Settings of this test only, never the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("config"));
        QSettings(QStringLiteral("Quillary"), QStringLiteral("Quillary")).clear();
    }
    void setTableSetting(const QString& value) {
        QSettings settings(QStringLiteral("Quillary"), QStringLiteral("Quillary"));
        settings.setValue(QStringLiteral("options/scrambleTable"), value);
        settings.sync();
    }
};

TEST_F(OptionsFileTest, NoFileGivesTheDefaultsAndTheyAreWrittenAs61Bytes) {
    const Options options = loadOptionsFile(dirPath());
    EXPECT_EQ(options.sortChoice(), 1);
    EXPECT_EQ(options.dateFormat(), 1);
    EXPECT_FALSE(options.passwordEnabled());
    EXPECT_EQ(options.thirdColumnChoice(), 2);
    EXPECT_EQ(options.fourthColumnChoice(), 2);
    EXPECT_EQ(options.comPort(), 2);
    EXPECT_EQ(options.dialType(), DialType::Tone);
    EXPECT_EQ(options.password(), "");

    ASSERT_TRUE(saveOptionsFile(options, dirPath()));
    EXPECT_EQ(readFile(path("quillary.opt")), kDefaultWords + kNoPassword);
}

TEST_F(OptionsFileTest, UnreadableFileGivesTheDefaultsAndAFailedSaveReportsFalse) {
    QDir(dirPath()).mkdir("quillary.opt");
    const Options options = loadOptionsFile(dirPath());
    EXPECT_EQ(options.words(), Options().words());
    EXPECT_FALSE(saveOptionsFile(options, path("no such folder")));
}

TEST_F(OptionsFileTest, EveryWordSurvivesARoundTrip) {
    Options options;
    Options::Words words;
    for (int w = 0; w < Options::kWordCount; ++w)
        words[w] = static_cast<uint16_t>(0x0100 * w + w + 1);
    options.setWords(words);
    options.setPassword("pw");
    const QByteArray bytes = serializeOptions(options, kTable);
    ASSERT_EQ(bytes.size(), 61);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("0100 0201"));
    EXPECT_EQ(bytes.mid(46, 2), QByteArray::fromHex("1817"));

    const Options back = parseOptions(bytes, kTable);
    EXPECT_EQ(back.words(), words);
    EXPECT_EQ(back.password(), "pw");
}

TEST_F(OptionsFileTest, PasswordIsScrambledAndEndsInZeros) {
    Options options;
    options.setPassword("Secret-Pass1");
    saveOptionsFile(options, dirPath());
    EXPECT_EQ(readFile(path("quillary.opt")).mid(48),
              QByteArray::fromHex("40 62 79 77 74 7A 31 53 77 7A 6D 3A 00"));
    EXPECT_EQ(loadOptionsFile(dirPath()).password(), "Secret-Pass1");

    // A shorter password leaves zeros, not the end of the longer one.
    options.setPassword("abc");
    saveOptionsFile(options, dirPath());
    EXPECT_EQ(readFile(path("quillary.opt")).mid(48),
              QByteArray::fromHex("72 65 79 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(loadOptionsFile(dirPath()).password(), "abc");
}

TEST_F(OptionsFileTest, UnscrambleStopsAtTheFirstStoredZero) {
    // "ab" then a zero, then bytes that must not be read as part of the password.
    const QByteArray field = QByteArray::fromHex("72 65 00 77 74 7A 31 53 77 7A 6D 3A 00");
    EXPECT_EQ(parseOptions(kDefaultWords + field, kTable).password(), "ab");
    EXPECT_EQ(parseOptions(kDefaultWords + kNoPassword, kTable).password(), "");
    // A byte that unscrambles to zero (written with another table) ends the text as well.
    const QByteArray zeroInside = QByteArray::fromHex("72 07 79 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(parseOptions(kDefaultWords + zeroInside, kTable).password(), "a");
    // Thirteen bytes without a zero: at most twelve characters.
    const QByteArray full = QByteArray::fromHex("40 62 79 77 74 7A 31 53 77 7A 6D 3A 41");
    EXPECT_EQ(parseOptions(kDefaultWords + full, kTable).password(), "Secret-Pass1");
}

TEST_F(OptionsFileTest, ShortAndLongFiles) {
    const QByteArray scrambled = QByteArray::fromHex("72 65 79 00 00 00 00 00 00 00 00 00 00");
    const QByteArray lastNameFirst = QByteArray::fromHex("0000 0100");  // Last Name
    struct Case {
        const char* name;
        QByteArray bytes;
        int sortChoice;
        std::string password;
    };
    const Case cases[] = {
        {"empty", QByteArray(), 1, ""},
        {"two words and a half", lastNameFirst + QByteArray(1, '\x01'), 2, ""},
        {"words only", QByteArray::fromHex("0000 0000 0100") + kDefaultWords.mid(6), 3, ""},
        {"password cut short", kDefaultWords + scrambled.left(12), 1, ""},
        {"longer than the layout", kDefaultWords + scrambled + QByteArray("tail"), 1, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("quillary.opt"), c.bytes);
        const Options options = loadOptionsFile(dirPath());
        EXPECT_EQ(options.sortChoice(), c.sortChoice);
        EXPECT_EQ(options.password(), c.password);
        // The words the file does not hold keep their defaults.
        EXPECT_EQ(options.word(Options::kDateMMDDYY), 1);
        EXPECT_EQ(options.word(Options::kDialTone), 1);
    }
    // Two words and a half: the half word is not taken.
    writeFile(path("quillary.opt"), QByteArray::fromHex("0000 0000 00"));
    const Options options = loadOptionsFile(dirPath());
    EXPECT_EQ(options.word(Options::kSortDate), 0);
    EXPECT_EQ(options.word(Options::kSortFirstName), 0);
}

TEST(Options, DerivedValuesAndTheirFallBacks) {
    struct Case {
        std::vector<std::pair<int, uint16_t>> words;
        int sortChoice, thirdColumn, fourthColumn, comPort;
        DialType dialType;
        bool passwordEnabled;
    };
    const Case cases[] = {
        {{}, 1, 2, 2, 2, DialType::Tone, false},
        // Nothing selected in any group.
        {{{0, 0}, {12, 0}, {16, 0}, {19, 0}, {22, 0}}, 7, 4, 3, 4, DialType::Tone, false},
        // The first member set wins; only 1 selects.
        {{{0, 0}, {4, 1}, {5, 1}, {12, 2}, {13, 1}, {16, 0}, {15, 1}, {19, 0}, {20, 1}},
         5,
         3,
         1,
         3,
         DialType::Tone,
         false},
        {{{0, 0}, {6, 1}, {12, 0}, {14, 1}, {16, 0}, {17, 1}, {19, 0}, {18, 1}},
         7,
         4,
         3,
         1,
         DialType::Tone,
         false},
        // Pulse whenever its word is not 0; the password switch only when 1.
        {{{23, 2}, {10, 1}}, 1, 2, 2, 2, DialType::Pulse, true},
        {{{10, 2}}, 1, 2, 2, 2, DialType::Tone, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Options options;
        for (auto [w, v] : cases[i].words) options.setWord(w, v);
        EXPECT_EQ(options.sortChoice(), cases[i].sortChoice);
        EXPECT_EQ(options.thirdColumn(), cases[i].thirdColumn);
        EXPECT_EQ(options.fourthColumn(), cases[i].fourthColumn);
        EXPECT_EQ(options.comPort(), cases[i].comPort);
        EXPECT_EQ(options.dialType(), cases[i].dialType);
        EXPECT_EQ(options.passwordEnabled(), cases[i].passwordEnabled);
    }
}

TEST(Options, WorkingDateFormatFromTheWords) {
    struct Case {
        uint16_t ddmmyy, mmddyy, yymmdd;
        int before, after;
        bool changed;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1, true},   // MM/DD/YY
        {1, 0, 0, 1, 2, true},   // DD/MM/YY
        {0, 0, 1, 1, 0, true},   // YY/MM/DD
        {1, 1, 1, 2, 1, true},   // MM/DD/YY is looked at first
        {0, 0, 0, 2, 2, false},  // none set: left as it was
        {0, 1, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        Options options;
        options.setWord(Options::kDateDDMMYY, c.ddmmyy);
        options.setWord(Options::kDateMMDDYY, c.mmddyy);
        options.setWord(Options::kDateYYMMDD, c.yymmdd);
        options.setDateFormat(c.before);
        EXPECT_EQ(options.takeDateFormat(), c.changed);
        EXPECT_EQ(options.dateFormat(), c.after);
    }
    // A file's date words set the working format when it is read.
    Options stored;
    stored.setWord(Options::kDateMMDDYY, 0);
    stored.setWord(Options::kDateYYMMDD, 1);
    EXPECT_EQ(parseOptions(serializeOptions(stored, kTable), kTable).dateFormat(), 0);
}

TEST(Options, ColumnChoicesNameTheirFieldAndHeader) {
    EXPECT_EQ(thirdColumnField(1), (ColumnField{FieldId::Division, "Division"}));
    EXPECT_EQ(thirdColumnField(2), (ColumnField{FieldId::Department, "Department"}));
    EXPECT_EQ(thirdColumnField(3), (ColumnField{FieldId::Position, "Position"}));
    EXPECT_EQ(thirdColumnField(4), (ColumnField{FieldId::EMail, "E-Mail"}));
    EXPECT_EQ(fourthColumnField(1), (ColumnField{FieldId::EntryDate, "Date"}));
    EXPECT_EQ(fourthColumnField(2), (ColumnField{FieldId::Phone, "Phone"}));
    EXPECT_EQ(fourthColumnField(3), (ColumnField{FieldId::Fax, "Fax"}));
}

TEST_F(OptionsFileTest, TheTableIsFixedWhateverTheUsersConfigurationSays) {
    // A setting that once replaced the table must not make the right password fail or make
    // the file unreadable under another account.
    setTableSetting("0102030405060708090a0b0c");
    Options options;
    options.setPassword("abc");
    ASSERT_TRUE(saveOptionsFile(options, dirPath()));
    EXPECT_EQ(readFile(path("quillary.opt")).mid(48, 4), QByteArray::fromHex("72 65 79 00"));
    EXPECT_EQ(loadOptionsFile(dirPath()).password(), "abc");
}

}  // namespace
}  // namespace quillary
