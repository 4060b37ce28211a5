// The file steps of start-up and shutdown, in their order, without any window.
#include "app/session.h"

#include <QDir>

#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;

// Sorted by last name, everything else as a fresh installation has it; no password.
const QByteArray kOptionsByLastName = QByteArray::fromHex(
    "0000 0100 0000 0000 0000 0000 0000"
    "0000 0100 0000"
    "0000"
    "0000 0100 0000 0000"
    "0000 0100 0000"
    "0000 0100 0000 0000"
    "0100 0000"
    "00000000000000000000000000");

// Sixteen four-byte slots: the given value in slot 0 and 1 in the others, so a test can tell from
// slot 0 alone whether the file was read.
QByteArray colourFile(uint32_t first) {
    Bytes b;
    b.u32(first);
    for (int slot = 1; slot < 16; ++slot) b.u32(1);
    return b;
}

class SessionTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        m_context.workingDirectory = dirPath();
    }
    AppContext m_context{script()};
};

TEST_F(SessionTest, StartUpReadsTheOptionsBeforeThePasswordAndTheColoursAfterIt) {
    writeFile(path("quillary.opt"), kOptionsByLastName);
    writeFile(path("color.lst"), colourFile(12));
    bool asked = false;
    EXPECT_TRUE(readSettings(m_context, [&](const Options& options) {
        asked = true;
        EXPECT_EQ(options.sortChoice(), 2);
        // color.lst is already on disk with 12 in slot 0, so a scheme still at its defaults shows
        // that the colours have not been read when the password is asked for.
        EXPECT_EQ(m_context.colours, ColorScheme());
        return true;
    }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(m_context.colours.value(0), 12u);
}

TEST_F(SessionTest, RefusedPasswordReadsNoColoursAndWritesNothing) {
    writeFile(path("color.lst"), colourFile(12));
    EXPECT_FALSE(readSettings(m_context, [](const Options&) { return false; }));
    EXPECT_EQ(m_context.colours, ColorScheme());
    // Only the file the test wrote may be there: a refused start must not leave an options file or
    // lists behind.
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList{"color.lst"});
}

TEST_F(SessionTest, OpeningReadsTheListsThenTheBookWhoseValuesTheyLearn) {
    writeFile(path("LIST1.cmb"), Bytes().u16(1).u16(1).u16(1).text("Legal").u8(0));
    writeFile(path("DATA.dat"),
              Bytes().dataHeader().u16(1).u16(1).u16(1).record({"Ann", "Lee", "", "North"}).u8(1));
    m_context.search.text = "old";
    EXPECT_TRUE(openSession(m_context).empty());
    const Book& book = m_context.document.book();
    EXPECT_EQ(book.filePath(), QDir(dirPath()).absoluteFilePath("DATA.dat"));
    EXPECT_EQ(book.count(), 1);
    for (const char* division : {"Legal", "North", "Unknown"}) {
        EXPECT_TRUE(m_context.document.lists().list(1).contains(division)) << division;
    }
    EXPECT_EQ(m_context.search.text, "");
}

// The book read on a thread of its own while the window is made is the session's book; it is
// handed over once, and only for the path it was read from.
TEST_F(SessionTest, OpeningTakesTheBookReadAheadOnceAndForItsOwnPathOnly) {
    writeFile(path("DATA.dat"),
              Bytes().dataHeader().u16(1).u16(1).u16(1).record({"Ann", "Lee", "", "North"}).u8(1));
    const QString data = QDir(dirPath()).absoluteFilePath("DATA.dat");
    BookReading elsewhere(QDir(dirPath()).absoluteFilePath("OTHER.dat"));
    EXPECT_FALSE(elsewhere.take(data));
    BookReading reading(data);
    m_context.bookReading = &reading;
    EXPECT_TRUE(openSession(m_context).empty());
    EXPECT_EQ(m_context.document.book().count(), 1);
    EXPECT_FALSE(reading.take(data));  // taken by the session
}

TEST_F(SessionTest, OpeningWithoutADataFileSaysANewOneWillBeCreated) {
    EXPECT_EQ(openSession(m_context),
              (std::vector<Notice>{{"Cannot open the data file!\rA new file will be created.",
                                    "WARNING", MessageIcon::Information}}));
}

TEST_F(SessionTest, ClosingWritesEverySettingEvenWhenTheBookCannotBeSaved) {
    openSession(m_context);
    const Book& book = m_context.document.book();
    testing::addRecords(m_context.document, {{"Ann", "Lee"}});
    testing::hideFailing(m_context.document, [](const PersonRecord&) { return false; });
    ASSERT_TRUE(QDir(dirPath()).mkdir("DATA.dat"));  // no file can take its place

    EXPECT_EQ(
        closeSession(m_context),
        (std::vector<Notice>{{"Error Saving data to a file!", "ERROR", MessageIcon::Exclamation}}));
    EXPECT_EQ(book.count(), 1);
    EXPECT_FALSE(book.hasHiddenRecords());
    EXPECT_EQ(readFile(path("color.lst")).size(), 64);
    EXPECT_EQ(readFile(path("quillary.opt")).size(), 61);
    EXPECT_EQ(readFile(path("LIST3.cmb")), QByteArray::fromHex("0100010001000700556E6B6E6F776E00"));
}

}  // namespace
}  // namespace quillary
