#include "core/data_file.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::hex;
using testing::readFile;
using testing::writeFile;
using Texts = std::vector<std::string>;

const Notice kCannotOpen{"Cannot open the data file!\rA new file will be created.", "WARNING",
                         MessageIcon::Information};
// This notice and the next have the same text and differ only in the icon. The icon is therefore
// what tells a refused header from refused records in the checks below.
const Notice kCorruptedHeader{"Data file corrupted or in the wrong format!\rFile not loaded.",
                              "ERROR", MessageIcon::Exclamation};
const Notice kCorruptedRecords{"Data file corrupted or in the wrong format!\rFile not loaded.",
                               "ERROR", MessageIcon::Information};
const Notice kSaveFailed{"Error Saving data to a file!", "ERROR", MessageIcon::Exclamation};

class DataFileTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The path is set but no file is created, so a test that needs one has to write it or save
        // the book first.
        book.setFilePath(path("DATA.dat"));
    }
    void addRecord(const Texts& texts) {
        RecordPtr r = book.createRecord();
        r->setTexts(texts);
        ASSERT_EQ(book.insert(r), Book::InsertResult::Inserted);
    }
    Book book;
};

TEST_F(DataFileTest, WritesTheExactLayout) {
    addRecord({"Bo", "", "93/09/29"});
    // These ten bytes close the file. Distinct values show that they are written unchanged and in
    // order.
    book.trailerBlock() = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Words are stored with the low byte first: "0727" is 0x2707, or 9991, and "1294" is 0x9412.
    // The creator name has a length byte in front, while record texts have a length word, so the
    // empty last name still takes two bytes.
    const QByteArray expected = QByteArray::fromHex(
        "effe"  // magic
        "08"
        "5175696c6c617279"  // "Quillary"
        "0000"              // key range
        "0100"
        "0100"
        "0100"  // count, limit, delta
        "0727"
        "0300"
        "0300"
        "0100"  // record type 9991, three texts
        "0200"
        "426f"
        "0000"
        "0800"
        "39332f30392f3239"
        "01"  // duplicates allowed
        "1294"
        "0102030405060708090a");
    EXPECT_EQ(hex(serializeBook(book)), hex(expected));
    ASSERT_FALSE(saveBook(book));
    EXPECT_EQ(hex(readFile(path("DATA.dat"))), hex(expected));
    EXPECT_EQ(book.state(), BookState::Idle);
}

TEST_F(DataFileTest, RoundTripKeepsRecordsKeysAndTrailer) {
    // The limit 8 and delta 4 differ from what a save would write, to show that loading accepts
    // them. The words after 0x9412 add up to the ten trailer bytes: three of two bytes and one of
    // four.
    const QByteArray file =
        Bytes()
            .dataHeader(1, 1)
            .u16(3)
            .u16(8)
            .u16(4)
            .record({"Ann", "Adams", "93/01/02", "N", "S", "P", "1", "2", "e", "d\r\nx"})
            .record({"Few", "Texts"})
            .record({"Lots", "of", "", "", "", "", "", "", "", "", "eleventh", "twelfth"})
            .u8(0)
            .u16(0x9412)
            .u16(0xAAAA)
            .u16(0xBBBB)
            .u16(0xCCCC)
            .u32(0xDDDDDDDD);
    writeFile(path("DATA.dat"), file);
    EXPECT_TRUE(loadBook(book).empty());
    EXPECT_EQ(book.state(), BookState::Idle);
    ASSERT_EQ(book.count(), 3);
    EXPECT_EQ(book.sortKeys(), (SortKeyRange{1, 1}));
    EXPECT_EQ(book.at(1).textCount(), 2);
    // The record whose last name is "of" is still third, although it would sort before "Texts"
    // under these keys. Loading keeps the order of the file.
    EXPECT_EQ(book.at(2).textCount(), 12);
    EXPECT_EQ(book.at(0).text(FieldId::Description), "d\r\nx");
    EXPECT_EQ(book.at(2).loadOrder(), 3);
    // Written back: the same bytes apart from limit and delta, which carry no meaning.
    QByteArray expected = file;
    expected.replace(15, 4, QByteArray::fromHex("03000100"));
    EXPECT_EQ(hex(serializeBook(book)), hex(expected));
}

TEST_F(DataFileTest, TextBeyondWhatItsLengthWordHoldsIsCutAndTheNextTextsFollow) {
    // A 16-bit length holds at most 65535. If 70000 were merely wrapped, the length would read
    // 4464 and "after" would be looked for in the middle of the x's.
    addRecord({"Long", std::string(70000, 'x'), "after"});
    const QByteArray bytes = serializeBook(book);
    const QByteArray expected = Bytes()
                                    .dataHeader()
                                    .u16(1)
                                    .u16(1)
                                    .u16(1)
                                    .record({"Long", std::string(65535, 'x'), "after"})
                                    .u8(1)
                                    .u16(0x9412)
                                    .raw(std::string(10, '\0'));
    EXPECT_EQ(bytes.size(), expected.size());
    // The comparison is made inside EXPECT_TRUE so that a failure does not print both 65 KB
    // arrays.
    EXPECT_TRUE(bytes == expected);
}

TEST_F(DataFileTest, FileWithoutHeaderIsABareCollection) {
    // A bare collection carries no key range. Keys other than a new book's make it visible that
    // loading leaves them alone.
    book.setSortKeys({4, 1});
    writeFile(path("DATA.dat"), Bytes().u16(1).u16(1).u16(1).record({"A", "B"}).u8(1));
    EXPECT_TRUE(loadBook(book).empty());
    EXPECT_EQ(book.count(), 1);
    EXPECT_EQ(book.sortKeys(), (SortKeyRange{4, 1}));  // stays as it was
}

TEST_F(DataFileTest, FileEndingAfterTheDuplicatesByteGetsAZeroTrailer) {
    writeFile(path("DATA.dat"), Bytes().dataHeader().u16(0).u16(0).u16(1).u8(1));
    EXPECT_TRUE(loadBook(book).empty());
    EXPECT_EQ(book.state(), BookState::Idle);
    // The last twelve bytes are the word 0x9412 and the ten trailer bytes. A missing trailer is
    // read as zeros, and the next save writes it out in full.
    EXPECT_EQ(serializeBook(book).right(12).toHex(), QByteArray("129400000000000000000000"));
}

TEST_F(DataFileTest, CreatorNameMustMatchExactly) {
    // The name differs from the expected one only in the case of its last letter. The notice
    // quotes the name as found in the file.
    writeFile(path("DATA.dat"), Bytes().dataHeader(0, 0, "QuillarY").u16(0).u16(0).u16(1).u8(1));
    const auto notices = loadBook(book);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              (Notice{"You are trying to open a data file created by QuillarY. A new file "
                      "(with the same name) is created.",
                      "ERROR", MessageIcon::Exclamation}));
    EXPECT_EQ(book.count(), 0);
    EXPECT_EQ(book.state(), BookState::Idle);
}

// The state is listed apart from the notice because one does not follow from the other: the two
// header rows share a notice, but end in Idle and in Loading.
struct BadFile {
    const char* name;
    QByteArray bytes;
    Notice notice;
    BookState state;
};

// The fixture already derives from the test base class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in that base a second time.
class DataFileFailures : public DataFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(DataFileFailures, ShowTheirMessageAndLeaveAnEmptyBook) {
    const BadFile& c = GetParam();
    writeFile(path("DATA.dat"), c.bytes);
    const auto notices = loadBook(book);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], c.notice);
    EXPECT_EQ(book.count(), 0);
    EXPECT_EQ(book.state(), c.state);
}

// The bytes stop right after the duplicates byte, the earliest point at which a file counts as
// complete. With a trailer, some shortened versions would still load, and the truncation test
// could not demand that each cut fails.
const QByteArray kGood =
    Bytes().dataHeader().u16(2).u16(2).u16(1).record({"A", "B"}).record({"C"}).u8(1);

// Most rows announce more than the file holds: 30000 texts with none following, or a text of 65535
// bytes with three present. The count 16000 is below the book's capacity, so only the missing data
// can be the reason for the refusal. The count 0xFFFF is -1 as a signed word.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataFileFailures,
    ::testing::Values(
        BadFile{"ZeroLength", QByteArray(), kCorruptedRecords, BookState::Loading},
        BadFile{"EmptyCreator", Bytes().u16(0xFEEF).u8(0).u16(0).u16(0).u16(1).u8(1),
                kCorruptedHeader, BookState::Idle},
        BadFile{"CreatorCutShort", Bytes().u16(0xFEEF).u8(8).raw("Quil"), kCorruptedHeader,
                BookState::Loading},
        BadFile{"WrongRecordType",
                Bytes().dataHeader().u16(1).u16(1).u16(1).u16(9992).u16(0).u16(0).u16(1).u8(1),
                kCorruptedRecords, BookState::Loading},
        BadFile{"CountBeyondTheFile",
                Bytes().dataHeader().u16(16000).u16(16000).u16(1).record({"A"}).u8(1),
                kCorruptedRecords, BookState::Loading},
        BadFile{"NegativeCount", Bytes().dataHeader().u16(0xFFFF).u16(0).u16(1).u8(1),
                kCorruptedRecords, BookState::Loading},
        BadFile{"TextLongerThanTheFile",
                Bytes()
                    .dataHeader()
                    .u16(1)
                    .u16(1)
                    .u16(1)
                    .u16(9991)
                    .u16(1)
                    .u16(1)
                    .u16(1)
                    .u16(0xFFFF)
                    .raw("abc"),
                kCorruptedRecords, BookState::Loading},
        BadFile{"RecordTextCountBeyondTheFile",
                Bytes().dataHeader().u16(1).u16(1).u16(1).u16(9991).u16(30000).u16(1).u16(1),
                kCorruptedRecords, BookState::Loading},
        BadFile{"MissingDuplicatesByte", Bytes().dataHeader().u16(0).u16(0).u16(1),
                kCorruptedRecords, BookState::Loading}),
    [](const auto& info) { return info.param.name; });

TEST_F(DataFileTest, TruncatedAtEveryByteNeverCrashesAndKeepsNothing) {
    // Each proper prefix is tried, from no bytes up to one short of the whole. A cut after the
    // first record must not hand over that record either: a failed read returns no records.
    for (qsizetype n = 0; n < kGood.size(); ++n) {
        Book b;
        const DataFileContent content = parseDataFile(QByteArrayView(kGood).first(n));
        EXPECT_NE(content.outcome, ReadOutcome::Read) << "cut at " << n;
        EXPECT_TRUE(content.records.empty());
    }
    EXPECT_EQ(parseDataFile(kGood).outcome, ReadOutcome::Read);
}

TEST_F(DataFileTest, MissingFileOrADirectoryCannotBeOpened) {
    EXPECT_EQ(loadBook(book), std::vector<Notice>{kCannotOpen});
    EXPECT_EQ(book.state(), BookState::Idle);
    ASSERT_TRUE(QDir(dirPath()).mkdir("DATA.dat"));
    EXPECT_EQ(loadBook(book), std::vector<Notice>{kCannotOpen});
    // Saving onto the directory fails and leaves it alone.
    EXPECT_EQ(saveBook(book), kSaveFailed);
    // A failed save leaves the state at Saving, whereas the failed opening above ended in Idle.
    EXPECT_EQ(book.state(), BookState::Saving);
    EXPECT_TRUE(QFileInfo(path("DATA.dat")).isDir());
    EXPECT_FALSE(QFile::exists(path("DATA.$$$")));
}

TEST_F(DataFileTest, AFifoOrADeviceIsAFileThatCannotBeOpened) {
    // Opening either must not block or read without end, and a save must not replace it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("DATA.dat")).constData(), 0600), 0);
    EXPECT_EQ(loadBook(book), std::vector<Notice>{kCannotOpen});
    EXPECT_EQ(saveBook(book), kSaveFailed);
    // The second half goes through a symbolic link to an endless device. The link must still point
    // there after the save, which shows that it was not replaced by an ordinary file.
    book.setFilePath(path("device.dat"));
    ASSERT_TRUE(QFile::link("/dev/zero", path("device.dat")));
    EXPECT_EQ(loadBook(book), std::vector<Notice>{kCannotOpen});
    EXPECT_EQ(saveBook(book), kSaveFailed);
    EXPECT_EQ(QFileInfo(path("device.dat")).symLinkTarget(), "/dev/zero");
}

TEST_F(DataFileTest, AFullBookIsSavedAndLoadedBackWholeWithoutAMessage) {
    book.setSortKeys({1, 1});
    for (int i = 0; i < Book::kCapacity; ++i) {
        RecordPtr r = book.createRecord();
        r->setTexts({"F", "L" + std::to_string(100000 + i), "93/09/29"});
        ASSERT_EQ(book.insert(r), Book::InsertResult::Inserted) << i;
    }
    ASSERT_FALSE(saveBook(book));
    const QByteArray saved = readFile(path("DATA.dat"));
    Book loaded;
    loaded.setFilePath(path("DATA.dat"));
    EXPECT_TRUE(loadBook(loaded).empty());
    ASSERT_EQ(loaded.count(), Book::kCapacity);
    EXPECT_EQ(loaded.at(Book::kCapacity - 1).text(FieldId::LastName), "L116379");
    EXPECT_EQ(serializeBook(loaded), saved);
}

TEST_F(DataFileTest, ARefusedFileIsKeptOnceUnderANameNoSaveTouches) {
    const QDateTime first(QDate(2026, 12, 22), QTime(3, 15, 0));
    const QDateTime later(QDate(2026, 12, 23), QTime(9, 0, 0));
    writeFile(path("DATA.dat"), "garbage!");
    // The refused file is copied under a name made from the file name and the time passed in. The
    // second load passes a different time, so another copy would show up as a second entry in the
    // listing below.
    EXPECT_EQ(loadBook(book, first), std::vector<Notice>{kCorruptedRecords});
    EXPECT_EQ(loadBook(book, later), std::vector<Notice>{kCorruptedRecords});  // once only
    addRecord({"A", "B"});
    // The first save moves the refused file to the backup name, and the second overwrites that
    // backup with the first save's output. From then on only the stamped copy holds the refused
    // bytes.
    ASSERT_FALSE(saveBook(book));
    ASSERT_FALSE(saveBook(book));  // the backup no longer holds the original
    EXPECT_NE(readFile(path("DATA.$$$")), QByteArray("garbage!"));
    EXPECT_EQ(readFile(path("DATA.dat.refused-20261222-031500")), QByteArray("garbage!"));
    EXPECT_TRUE(loadBook(book, later).empty());
    EXPECT_EQ(QDir(dirPath()).entryList({"*refused*"}, QDir::Files),
              QStringList{"DATA.dat.refused-20261222-031500"});

    // Another program's file, refused at the same second as an earlier one.
    writeFile(path("DATA.dat"), QByteArray::fromHex("EFFE") + "\x05Other" + "rest");
    book.clear();
    // The time is that of the first refusal, so the stamped name is already taken. The new copy
    // gets "-2" appended and the earlier one is not overwritten.
    EXPECT_EQ(loadBook(book, first).size(), 1u);
    EXPECT_EQ(readFile(path("DATA.dat.refused-20261222-031500-2")),
              QByteArray::fromHex("EFFE") + "\x05Other" + "rest");
}

// The book read ahead (while the window is made) stands for the file only while it is the file
// that was read: a save or an import that replaced it since is read, not lost.
TEST_F(DataFileTest, AReadAheadIsTakenOnlyWhileTheFileIsTheOneRead) {
    addRecord({"Ann", "Lee"});
    ASSERT_FALSE(saveBook(book));
    BookReadAhead unchanged = readBookAhead(path("DATA.dat"));
    BookReadAhead replaced = readBookAhead(path("DATA.dat"));
    BookReadAhead elsewhere = readBookAhead(path("OTHER.dat"));
    ASSERT_TRUE(unchanged.steady);

    Book loaded;
    loaded.setFilePath(path("DATA.dat"));
    EXPECT_TRUE(loadBook(loaded, std::move(unchanged)).empty());
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.at(0).text(FieldId::FirstName), "Ann");

    addRecord({"Bob", "Moss"});
    ASSERT_FALSE(saveBook(book));
    EXPECT_TRUE(loadBook(loaded, std::move(replaced)).empty());
    ASSERT_EQ(loaded.count(), 2);
    EXPECT_EQ(loaded.at(1).text(FieldId::FirstName), "Bob");

    // Read ahead for another path: the book's own file is read.
    EXPECT_TRUE(loadBook(loaded, std::move(elsewhere)).empty());
    EXPECT_EQ(loaded.count(), 2);
}

TEST_F(DataFileTest, AReadAheadWritesNothingAndTheLoadKeepsARefusedFile) {
    const QDateTime at(QDate(2026, 12, 22), QTime(3, 15, 0));
    writeFile(path("DATA.dat"), "garbage!");
    BookReadAhead ahead = readBookAhead(path("DATA.dat"));
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList{"DATA.dat"});
    EXPECT_EQ(loadBook(book, std::move(ahead), at), std::vector<Notice>{kCorruptedRecords});
    EXPECT_EQ(readFile(path("DATA.dat.refused-20261222-031500")), QByteArray("garbage!"));

    QFile::remove(path("DATA.dat"));
    EXPECT_EQ(loadBook(book, readBookAhead(path("DATA.dat"))), std::vector<Notice>{kCannotOpen});
}

// Only the last dot of the file name itself counts. A dot in a directory name is passed over, and
// a name that begins with its only dot has no extension, so the suffix is added to the whole name.
TEST(DataFileBackup, NameReplacesTheExtension) {
    EXPECT_EQ(backupPathFor("/home/u/DATA.DAT"), "/home/u/DATA.$$$");
    EXPECT_EQ(backupPathFor("/home/u/STAFF"), "/home/u/STAFF.$$$");
    EXPECT_EQ(backupPathFor("/home/u.v/STAFF"), "/home/u.v/STAFF.$$$");
    EXPECT_EQ(backupPathFor("/home/u.v/a.b.dat"), "/home/u.v/a.b.$$$");
    EXPECT_EQ(backupPathFor("/home/u/.dat"), "/home/u/.dat.$$$");
}

TEST_F(DataFileTest, SaveKeepsThePreviousVersionAsBackup) {
    writeFile(path("DATA.dat"), "previous");
    writeFile(path("DATA.$$$"), "older");
    addRecord({"A", "B"});
    ASSERT_FALSE(saveBook(book));
    // There is a single backup: "previous" replaces "older" instead of being kept next to it.
    EXPECT_EQ(readFile(path("DATA.$$$")), QByteArray("previous"));
    const QByteArray saved = readFile(path("DATA.dat"));
    ASSERT_FALSE(saveBook(book));
    EXPECT_EQ(readFile(path("DATA.$$$")), saved);

    ASSERT_TRUE(QDir(dirPath()).mkdir("dir.with.dot"));
    book.setFilePath(path("dir.with.dot/STAFF"));
    ASSERT_FALSE(saveBook(book));
    ASSERT_FALSE(saveBook(book));
    // The book has not changed since the earlier saves, so its bytes still equal the saved copy.
    // The dot in the directory name must not be taken for the start of an extension.
    EXPECT_EQ(readFile(path("dir.with.dot/STAFF.$$$")), saved);
}

TEST_F(DataFileTest, ASaveThatCannotKeepTheBackupSavesTheBookAndSaysSo) {
    writeFile(path("DATA.dat"), "previous");
    ASSERT_TRUE(QDir(dirPath()).mkdir("DATA.$$$"));
    addRecord({"A", "B"});
    const Notice notKept{
        "The data was saved, but the previous version could not be kept as DATA.$$$: something "
        "other than a file of yours is in its place.",
        "WARNING", MessageIcon::Exclamation};
    EXPECT_EQ(saveBook(book), notKept);
    EXPECT_EQ(book.state(), BookState::Idle);
    EXPECT_EQ(readFile(path("DATA.dat")), serializeBook(book));
    EXPECT_TRUE(QFileInfo(path("DATA.$$$")).isDir());
}

TEST_F(DataFileTest, CorruptedFileBecomesTheBackupAtTheNextSave) {
    writeFile(path("DATA.dat"), "garbage!");
    // The refusal leaves an empty book that still points at the same path. Saving it therefore
    // writes over the refused file, whose bytes have to survive as the backup.
    EXPECT_EQ(loadBook(book), std::vector<Notice>{kCorruptedRecords});
    ASSERT_FALSE(saveBook(book));
    EXPECT_EQ(readFile(path("DATA.$$$")), QByteArray("garbage!"));
}

TEST_F(DataFileTest, SavesHiddenRecordsInKeyOrder) {
    book.setSortKeys({1, 1});
    for (const char* n : {"d", "a", "c", "b"}) addRecord({"P", n});
    // This hides "b" and "d". The saved file must contain all four records, merged into key order
    // and not with the hidden ones at the end.
    book.hideFailing([](const PersonRecord& r) { return r.text(1) == "a" || r.text(1) == "c"; });
    ASSERT_FALSE(saveBook(book));
    Book reread;
    reread.setFilePath(path("DATA.dat"));
    EXPECT_TRUE(loadBook(reread).empty());
    ASSERT_EQ(reread.count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(reread.at(i).text(1), std::string(1, char('a' + i)));
}

TEST_F(DataFileTest, EveryShortWriteIsReported) {
    addRecord({"Ann", "Lee", "93/09/29"});
    const qsizetype size = serializeBook(book).size();
    // The device is given each limit from 0 to one byte below the full size, so the failure falls
    // once on each byte of the layout, including the last. With room for exactly the full size the
    // write must succeed.
    for (qint64 n = 0; n < size; ++n) {
        testing::FailingDevice device(n);
        EXPECT_FALSE(writeBook(device, book)) << "limit " << n;
    }
    testing::FailingDevice device(size);
    EXPECT_TRUE(writeBook(device, book));
}

}  // namespace
}  // namespace quillary
