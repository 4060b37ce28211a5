#include "document/deleted_records.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

#include "document/record_ids.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::writeFile;
using Texts = std::vector<std::string>;

PersonRecord recordOf(RecordId id, const Texts& texts) {
    PersonRecord r(texts);
    r.setId(id);
    return r;
}

QDateTime at(const char* iso) { return QDateTime::fromString(iso, Qt::ISODateWithMs); }

QByteArray entry(uint64_t id, uint64_t ms, const PersonRecord& r) {
    const uint64_t hash = contentHash(r);
    return Bytes()
        .u32(static_cast<uint32_t>(id))
        .u32(static_cast<uint32_t>(id >> 32))
        .u32(static_cast<uint32_t>(ms))
        .u32(static_cast<uint32_t>(ms >> 32))
        .u32(static_cast<uint32_t>(hash))
        .u32(static_cast<uint32_t>(hash >> 32));
}

std::string names(const DeletedRecords& deleted) {
    std::string out;
    for (const DeletedRecord& r : deleted.records()) out += std::string(r.record->text(0)) + " ";
    return out;
}

class DeletedRecordsTest : public testing::TempDirTest {};

TEST(DeletedRecordsPaths, SitBesideTheBook) {
    for (const auto& [book, deleted] :
         {std::pair{"/d/DATA.dat", "/d/DATA.del"}, std::pair{"/d/old.DAT", "/d/old.del"},
          std::pair{"/d/book", "/d/book.del"}, std::pair{"/d/.dat", "/d/.dat.del"},
          std::pair{"/d/x.del", "/d/x.del.del"}}) {
        EXPECT_EQ(deletedBookPathFor(book), deleted) << book;
    }
    EXPECT_EQ(deletedTimesPathFor("/d/DATA.del"), "/d/DATA.del.when");
}

TEST_F(DeletedRecordsTest, KeptRecordsAreADataFileInTheirOrderWithTheirIdsAndTimesBeside) {
    DeletedRecords deleted;
    EXPECT_EQ(deleted.open(path("DATA.dat")), std::nullopt);
    EXPECT_TRUE(deleted.records().empty());
    EXPECT_FALSE(QFileInfo::exists(path("DATA.del")));  // nothing written until something is kept

    const PersonRecord zed = recordOf(7, {"Zed", "Z"});
    const PersonRecord amy = recordOf(0x100000003, {"Amy", "\xE9"});
    ASSERT_TRUE(deleted.keep({&zed}, at("2026-12-31T06:30:00.250Z")));
    ASSERT_TRUE(deleted.keep({&amy}, at("2026-12-31T07:00:00.000Z")));

    // Oldest first, not in key order.
    EXPECT_EQ(readFile(path("DATA.del")), QByteArray(Bytes()
                                                         .dataHeader(0, 0)
                                                         .u16(2)
                                                         .u16(2)
                                                         .u16(1)
                                                         .record({"Zed", "Z"})
                                                         .record({"Amy", "\xE9"})
                                                         .u8(1)
                                                         .u16(0x9412)
                                                         .raw(std::string(10, '\0'))));
    EXPECT_EQ(readFile(path("DATA.del.when")),
              QByteArray(Bytes().raw("QDEL").u16(1).u16(0).u32(2)) + entry(7, 1798698600250, zed) +
                  entry(0x100000003, 1798700400000, amy));

    DeletedRecords again;
    EXPECT_EQ(again.open(path("DATA.dat")), std::nullopt);
    ASSERT_EQ(names(again), "Zed Amy ");
    EXPECT_EQ(again.records()[1].id, 0x100000003u);
    EXPECT_EQ(again.records()[1].record->texts(), (Texts{"Amy", "\xE9"}));
    EXPECT_EQ(again.records()[0].deletedAt, at("2026-12-31T06:30:00.250Z"));
    EXPECT_EQ(again.indexOf(7), 0);
    EXPECT_EQ(again.indexOf(8), -1);
}

TEST_F(DeletedRecordsTest,
       TakeRemovesTheChosenInTheOrderAskedAndTheFilesLetThemGoWithTheBooksSave) {
    DeletedRecords deleted;
    deleted.open(path("DATA.dat"));
    const PersonRecord a = recordOf(1, {"A"}), b = recordOf(2, {"B"}), c = recordOf(3, {"C"});
    ASSERT_TRUE(deleted.keep({&a, &b, &c}, at("2026-12-31T06:00:00Z")));
    deleted.bookSaved();  // the book's file no longer holds them
    const QByteArray all = readFile(path("DATA.del"));

    const std::vector<DeletedRecord> taken = deleted.take({2, 0, 2, 9, -1});
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].id, 3u);
    EXPECT_EQ(taken[1].record->text(0), "A");
    EXPECT_EQ(names(deleted), "B ");
    // Until the book's file holds them again, the files do.
    EXPECT_EQ(readFile(path("DATA.del")), all);
    const PersonRecord d = recordOf(4, {"D"});
    ASSERT_TRUE(deleted.keep({&d}, at("2026-12-31T06:05:00Z")));
    EXPECT_EQ(names(deleted), "B D ");
    DeletedRecords before;
    before.open(path("DATA.dat"));
    EXPECT_EQ(names(before), "A C B D ");

    deleted.bookSaved();
    DeletedRecords again;
    again.open(path("DATA.dat"));
    EXPECT_EQ(names(again), "B D ");
    EXPECT_EQ(again.records()[0].id, 2u);
    EXPECT_EQ(again.records()[1].deletedAt, at("2026-12-31T06:05:00Z"));

    // One deleted since the save, which the book's file still holds, leaves the files at once.
    const PersonRecord e = recordOf(5, {"E"});
    ASSERT_TRUE(deleted.keep({&e}, at("2026-12-31T06:10:00Z")));
    deleted.take({2});
    EXPECT_EQ(names(deleted), "B D ");
    DeletedRecords last;
    last.open(path("DATA.dat"));
    EXPECT_EQ(names(last), "B D ");
}

TEST_F(DeletedRecordsTest, WhenFullTheOldestGoFirst) {
    DeletedRecords deleted;
    deleted.open(path("DATA.dat"));
    std::vector<PersonRecord> many;
    for (int i = 0; i < 16380; ++i) many.push_back(recordOf(i + 1, {"n" + std::to_string(i)}));
    std::vector<const PersonRecord*> all;
    for (const PersonRecord& r : many) all.push_back(&r);
    ASSERT_TRUE(deleted.keep(all, at("2026-12-31T06:00:00Z")));
    const PersonRecord x = recordOf(20000, {"x"}), y = recordOf(20001, {"y"});
    ASSERT_TRUE(deleted.keep({&x, &y}, at("2026-12-31T06:01:00Z")));

    DeletedRecords again;
    again.open(path("DATA.dat"));
    ASSERT_EQ(again.records().size(), 16380u);
    EXPECT_EQ(again.records().front().record->text(0), "n2");
    EXPECT_EQ(again.records().back().record->text(0), "y");
}

TEST_F(DeletedRecordsTest, ADamagedOrForeignFileIsKeptAsideAndANewOneStarted) {
    const QByteArray foreign = Bytes().dataHeader(0, 0, "Other").u16(0).u16(0).u16(1).u8(1);
    const QByteArray cut = Bytes().dataHeader(0, 0).u16(3).u16(3).u16(1).record({"A"});
    for (const QByteArray& bytes : {foreign, cut, QByteArray("\xEF\xFE")}) {
        QDir(dirPath()).removeRecursively();
        QDir().mkpath(dirPath());
        writeFile(path("DATA.del"), bytes);
        DeletedRecords deleted;
        const auto notice = deleted.open(path("DATA.dat"), at("2026-12-31T06:15:02"));
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(*notice,
                  (Notice{"The deleted records file DATA.del could not be read; it is kept as "
                          "DATA.del.refused-20261231-061502. A new one is started.",
                          "WARNING", MessageIcon::Exclamation}));
        EXPECT_EQ(readFile(path("DATA.del.refused-20261231-061502")), bytes);
        EXPECT_TRUE(deleted.records().empty());

        const PersonRecord a = recordOf(1, {"A"});
        ASSERT_TRUE(deleted.keep({&a}, at("2026-12-31T06:16:00Z")));
        EXPECT_EQ(readFile(path("DATA.del.refused-20261231-061502")), bytes);
    }
}

TEST_F(DeletedRecordsTest, InspectKeepsNothingAside) {
    writeFile(path("DATA.del"), "junk");
    DeletedRecords deleted;
    const auto notice = deleted.inspect(path("DATA.dat"));
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->text, "The deleted records file DATA.del could not be read.");
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList{"DATA.del"});
}

TEST_F(DeletedRecordsTest, TimesAreMatchedByContentWhenTheCompanionIsOfAnotherVersion) {
    DeletedRecords deleted;
    deleted.open(path("DATA.dat"));
    const PersonRecord a = recordOf(1, {"A"}), b = recordOf(2, {"B"});
    ASSERT_TRUE(deleted.keep({&a}, at("2026-12-31T06:00:00Z")));
    const QByteArray oneEntry = readFile(path("DATA.del.when"));
    ASSERT_TRUE(deleted.keep({&b}, at("2026-12-31T06:05:00Z")));
    // A write cut short between the book and its companion.
    writeFile(path("DATA.del.when"), oneEntry);

    DeletedRecords again;
    again.open(path("DATA.dat"));
    ASSERT_EQ(names(again), "A B ");
    EXPECT_EQ(again.records()[0].id, 1u);
    EXPECT_EQ(again.records()[0].deletedAt, at("2026-12-31T06:00:00Z"));
    EXPECT_EQ(again.records()[1].id, 0u);
    EXPECT_FALSE(again.records()[1].deletedAt.isValid());
}

TEST_F(DeletedRecordsTest, ADamagedCompanionLosesOnlyTheTimesAndIsKeptAside) {
    DeletedRecords deleted;
    deleted.open(path("DATA.dat"));
    const PersonRecord a = recordOf(1, {"A"});
    ASSERT_TRUE(deleted.keep({&a}, at("2026-12-31T06:00:00Z")));
    writeFile(path("DATA.del.when"), "QDEL\x01");

    DeletedRecords again;
    EXPECT_EQ(again.open(path("DATA.dat"), at("2026-12-31T06:15:02")), std::nullopt);
    ASSERT_EQ(names(again), "A ");
    EXPECT_EQ(again.records()[0].id, 0u);
    EXPECT_EQ(readFile(path("DATA.del.when.refused-20261231-061502")), QByteArray("QDEL\x01"));
}

TEST_F(DeletedRecordsTest, ASyncWritesAgainWhatIsNoLongerThere) {
    DeletedRecords deleted;
    deleted.open(path("DATA.dat"));
    const PersonRecord a = recordOf(1, {"A"});
    ASSERT_TRUE(deleted.keep({&a}, at("2026-12-31T06:00:00Z")));
    const QByteArray book = readFile(path("DATA.del"));
    const QByteArray times = readFile(path("DATA.del.when"));
    QFile::remove(path("DATA.del"));
    QFile::remove(path("DATA.del.when"));
    EXPECT_TRUE(deleted.sync());
    EXPECT_EQ(readFile(path("DATA.del")), book);
    EXPECT_EQ(readFile(path("DATA.del.when")), times);
    // On the disk now: nothing is written again until the next change.
    QFile::remove(path("DATA.del"));
    EXPECT_TRUE(deleted.sync());
    EXPECT_FALSE(QFileInfo::exists(path("DATA.del")));
}

TEST_F(DeletedRecordsTest, NothingChangesWhenTheFileCannotBeWritten) {
    DeletedRecords deleted;
    deleted.open(path("DATA.dat"));
    const PersonRecord a = recordOf(1, {"A"}), b = recordOf(2, {"B"});
    ASSERT_TRUE(deleted.keep({&a}, at("2026-12-31T06:00:00Z")));
    const QByteArray before = readFile(path("DATA.del"));
    // A folder in the way of the temporary file's rename.
    QFile::remove(path("DATA.del"));
    QDir().mkdir(path("DATA.del"));
    EXPECT_FALSE(deleted.keep({&b}, at("2026-12-31T06:05:00Z")));
    EXPECT_EQ(names(deleted), "A ");
}

}  // namespace
}  // namespace quillary
