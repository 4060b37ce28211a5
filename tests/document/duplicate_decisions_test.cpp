#include "document/duplicate_decisions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/test_support.h"

namespace quillary {
namespace {

using testing::Bytes;
using testing::hex;
using testing::readFile;
using testing::writeFile;

class DuplicateDecisionsTest : public testing::TempDirTest {};

Bytes& pairOf(Bytes& b, uint64_t x, uint64_t y) {
    return b.u32(static_cast<uint32_t>(x))
        .u32(static_cast<uint32_t>(x >> 32))
        .u32(static_cast<uint32_t>(y))
        .u32(static_cast<uint32_t>(y >> 32));
}

QDateTime at(const char* iso) { return QDateTime::fromString(iso, Qt::ISODate); }

TEST(DuplicateDecisionsPaths, SitBesideTheBook) {
    EXPECT_EQ(duplicateDecisionsPathFor("/w/DATA.dat"), "/w/DATA.dup");
    EXPECT_EQ(duplicateDecisionsPathFor("/w/STAFF"), "/w/STAFF.dup");
    EXPECT_EQ(duplicateDecisionsPathFor("/w/OLD.dup"), "/w/OLD.dup.dup");
    EXPECT_EQ(duplicateDecisionsPathFor("/w.x/.hidden"), "/w.x/.hidden.dup");
}

TEST_F(DuplicateDecisionsTest, DecisionsAreWrittenInTheirOrderAndReadBack) {
    DuplicateDecisions decisions;
    EXPECT_EQ(decisions.open(path("DATA.dat")), std::nullopt);
    EXPECT_TRUE(decisions.pairs().empty());
    ASSERT_TRUE(decisions.markDistinct(7, 3));
    ASSERT_TRUE(decisions.markDistinct(0x100000001, 2));
    ASSERT_TRUE(decisions.markDistinct(3, 7));  // already known: the file stays as it is
    Bytes expected;
    expected.raw("QDUP").u16(1).u16(0).u32(2);
    pairOf(pairOf(expected, 3, 7), 2, 0x100000001);
    EXPECT_EQ(hex(readFile(path("DATA.dup"))), hex(expected));

    DuplicateDecisions again;
    EXPECT_EQ(again.open(path("DATA.dat")), std::nullopt);
    EXPECT_TRUE(again.areDistinct(3, 7));
    EXPECT_TRUE(again.areDistinct(7, 3));
    EXPECT_FALSE(again.areDistinct(3, 2));
    const std::vector<DuplicatePair> found = {{2, 3, {DuplicateReason::SameDate}},
                                              {3, 7, {DuplicateReason::SameEMail}},
                                              {7, 9, {DuplicateReason::SamePhone}}};
    EXPECT_EQ(again.undecided(found),
              (std::vector<DuplicatePair>{{2, 3, {DuplicateReason::SameDate}},
                                          {7, 9, {DuplicateReason::SamePhone}}}));
    // A record is never called distinct from itself, nor a record without an id.
    EXPECT_FALSE(again.markDistinct(4, 4));
    EXPECT_FALSE(again.markDistinct(0, 4));
}

TEST_F(DuplicateDecisionsTest, ADamagedOrForeignFileIsKeptAsideAndANewOneStarted) {
    Bytes selfPair, unordered, longer, tooMany;
    pairOf(selfPair.raw("QDUP").u16(1).u16(0).u32(1), 5, 5);
    pairOf(unordered.raw("QDUP").u16(1).u16(0).u32(1), 6, 5);
    pairOf(longer.raw("QDUP").u16(1).u16(0).u32(1), 1, 2).u8(0);
    tooMany.raw("QDUP").u16(1).u16(0).u32(0xFFFFFFFF);
    const QByteArray rows[] = {QByteArray("junk"),
                               Bytes().raw("QDUP").u16(2).u16(0).u32(0),
                               Bytes().raw("QDUP").u16(1).u16(0).u32(1),
                               selfPair,
                               unordered,
                               longer,
                               tooMany};
    for (const QByteArray& bytes : rows) {
        QDir(dirPath()).removeRecursively();
        QDir().mkpath(dirPath());
        writeFile(path("DATA.dup"), bytes);
        DuplicateDecisions decisions;
        EXPECT_EQ(decisions.open(path("DATA.dat"), at("2026-12-31T07:10:05")),
                  (Notice{"The duplicate decisions file DATA.dup could not be read; it is kept "
                          "as DATA.dup.refused-20261231-071005. A new one is started.",
                          "WARNING", MessageIcon::Exclamation}))
            << hex(bytes);
        EXPECT_EQ(readFile(path("DATA.dup.refused-20261231-071005")), bytes);
        EXPECT_TRUE(decisions.pairs().empty());
        ASSERT_TRUE(decisions.markDistinct(1, 2));
        Bytes fresh;
        pairOf(fresh.raw("QDUP").u16(1).u16(0).u32(1), 1, 2);
        EXPECT_EQ(readFile(path("DATA.dup")), QByteArray(fresh));
    }
}

TEST_F(DuplicateDecisionsTest, WhenFullTheOldestGoFirst) {
    Bytes full;
    full.raw("QDUP").u16(1).u16(0).u32(65536);
    for (uint64_t i = 1; i <= 65536; ++i) pairOf(full, i, i + 100000);
    writeFile(path("DATA.dup"), full);
    DuplicateDecisions decisions;
    ASSERT_EQ(decisions.open(path("DATA.dat")), std::nullopt);
    ASSERT_TRUE(decisions.markDistinct(1, 2));
    EXPECT_EQ(decisions.pairs().size(), 65536u);
    EXPECT_FALSE(decisions.areDistinct(1, 100001));
    EXPECT_TRUE(decisions.areDistinct(2, 100002));
    EXPECT_EQ(decisions.pairs().back(), (RecordIdPair{1, 2}));
    EXPECT_EQ(readFile(path("DATA.dup")).size(), 12 + 65536 * 16);
}

TEST_F(DuplicateDecisionsTest, NothingIsRememberedWhenTheFileCannotBeWritten) {
    DuplicateDecisions decisions;
    decisions.open(path("DATA.dat"));
    ASSERT_TRUE(decisions.markDistinct(1, 2));
    // A folder in the way of the temporary file's rename.
    QFile::remove(path("DATA.dup"));
    QDir().mkdir(path("DATA.dup"));
    EXPECT_FALSE(decisions.markDistinct(3, 4));
    EXPECT_FALSE(decisions.areDistinct(3, 4));
    EXPECT_TRUE(decisions.areDistinct(1, 2));
}

}  // namespace
}  // namespace quillary
