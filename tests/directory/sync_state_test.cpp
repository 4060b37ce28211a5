#include "directory/sync_state.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <string>

#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;
using testing::writeFile;
using Texts = std::vector<std::string>;

const Texts kAnn = {"Ann",   "Lee", "93/01/02", "North", "Sales",
                    "Clerk", "555", "",         "a@x",   "Caf\xE9"};

SyncStateContent twoRecords() {
    SyncStateContent c;
    c.scope = "ldap://h\nb\n(f)";
    c.cookie = "ck";
    c.records[2] = {"uid=2", "s2", kAnn};
    c.records[9] = {"k9", "", Texts{"Bo", "", "", "", "", "", "", "", "", ""}};
    return c;
}

QByteArray bytes(std::initializer_list<uint8_t> b) {
    return QByteArray(reinterpret_cast<const char*>(std::data(b)),
                      static_cast<qsizetype>(b.size()));
}

// A stored text of a few bytes.
QByteArray text(const QByteArray& t) { return bytes({static_cast<uint8_t>(t.size()), 0}) + t; }

QByteArray entry(uint8_t id, const QByteArray& key, const QByteArray& stamp,
                 const std::vector<QByteArray>& texts) {
    QByteArray out = bytes({id, 0, 0, 0, 0, 0, 0, 0}) + text(key) + text(stamp);
    for (int f = 0; f < 10; ++f) out += text(f < static_cast<int>(texts.size()) ? texts[f] : "");
    return out;
}

const QByteArray kHeader = QByteArray("QSYN") + bytes({1, 0, 0, 0});

QByteArray expectedTwoRecords() {
    return kHeader + text("ldap://h\nb\n(f)") + text("ck") + bytes({2, 0, 0, 0}) +
           entry(
               2, "uid=2", "s2",
               {"Ann", "Lee", "93/01/02", "North", "Sales", "Clerk", "555", "", "a@x", "Caf\xE9"}) +
           entry(9, "k9", "", {"Bo"});
}

TEST(SyncStateFile, WritesFieldByFieldAndReadsBack) {
    EXPECT_EQ(serializeSyncState(twoRecords()), expectedTwoRecords());
    EXPECT_EQ(parseSyncState(expectedTwoRecords()), twoRecords());
    // Texts are always stored as ten.
    SyncStateContent few = twoRecords();
    few.records[9].texts = {"Bo"};
    EXPECT_EQ(serializeSyncState(few), expectedTwoRecords());
    EXPECT_EQ(serializeSyncState({}), kHeader + text("") + text("") + bytes({0, 0, 0, 0}));
}

TEST(SyncStateFile, RefusesWhatIsNoSyncState) {
    const QByteArray good = expectedTwoRecords();
    const QByteArray start = kHeader + text("ldap://h\nb\n(f)") + text("ck");
    const QByteArray ann = entry(2, "uid=2", "s2", {"Ann"});
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"another magic", QByteArray("QSYM") + good.mid(4)},
        {"another version", QByteArray("QSYN") + bytes({2, 0}) + good.mid(6)},
        {"flags it does not know", QByteArray("QSYN") + bytes({1, 0, 5, 0}) + good.mid(8)},
        {"cut in the header", good.left(7)},
        {"cut in a record", good.left(good.size() - 1)},
        {"bytes after the last record", good + bytes({0})},
        {"a count beyond the bytes", start + bytes({3, 0, 0, 0}) + ann},
        {"a count beyond a book", start + bytes({0xFD, 0x3F, 0, 0}) + ann.repeated(16381)},
        {"a record without an id", start + bytes({1, 0, 0, 0}) + entry(0, "uid=2", "", {})},
        {"ids out of order",
         start + bytes({2, 0, 0, 0}) + entry(9, "k9", "", {}) + entry(2, "k2", "", {})},
        {"an id twice", start + bytes({2, 0, 0, 0}) + ann + entry(2, "k3", "", {})},
        {"a key twice", start + bytes({2, 0, 0, 0}) + ann + entry(3, "uid=2", "", {})},
        {"an empty key", start + bytes({1, 0, 0, 0}) + entry(2, "", "s", {})},
        {"a text longer than the bytes", start + bytes({1, 0, 0, 0}) +
                                             bytes({2, 0, 0, 0, 0, 0, 0, 0}) + bytes({0xFF, 0xFF}) +
                                             "uid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseSyncState(c.bytes), std::nullopt) << c.what;
    }
}

class SyncStateTest : public testing::TempDirTest {};

TEST_F(SyncStateTest, AFirstSyncHasNoState) {
    SyncState state;
    EXPECT_EQ(state.open(path("DATA.dat"), "ldap://h\nb\n(f)"), std::nullopt);
    EXPECT_EQ(state.path(), path("DATA.sync"));
    EXPECT_EQ(state.content(), (SyncStateContent{"ldap://h\nb\n(f)", "", {}}));
    EXPECT_FALSE(QFileInfo::exists(path("DATA.sync")));
}

TEST_F(SyncStateTest, IsSavedBesideTheBookAndReadForItsScopeOnly) {
    SyncState state;
    state.open(path("DATA.dat"), "ldap://h\nb\n(f)");
    ASSERT_TRUE(state.save(twoRecords()));
    EXPECT_EQ(readFile(path("DATA.sync")), expectedTwoRecords());

    SyncState again;
    EXPECT_EQ(again.open(path("DATA.dat"), "ldap://h\nb\n(f)"), std::nullopt);
    EXPECT_EQ(again.content(), twoRecords());
    // Another base, filter or server starts afresh, with nothing kept aside.
    SyncState other;
    EXPECT_EQ(other.open(path("DATA.dat"), "ldap://h\nb\n(g)"), std::nullopt);
    EXPECT_EQ(other.content(), (SyncStateContent{"ldap://h\nb\n(g)", "", {}}));
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList{"DATA.sync"});
}

TEST_F(SyncStateTest, ADamagedFileIsKeptAsideAndTheSyncStartsAfresh) {
    writeFile(path("DATA.sync"), expectedTwoRecords().left(40));
    SyncState state;
    const std::optional<Notice> notice = state.open(
        path("DATA.dat"), "ldap://h\nb\n(f)", QDateTime(QDate(2026, 12, 31), QTime(9, 30, 5)));
    EXPECT_EQ(notice, (Notice{"The sync state file DATA.sync could not be read; it is kept as "
                              "DATA.sync.refused-20261231-093005. The next sync starts afresh: "
                              "records equal on both sides agree, different ones are conflicts.",
                              "WARNING", MessageIcon::Exclamation}));
    EXPECT_EQ(state.content(), (SyncStateContent{"ldap://h\nb\n(f)", "", {}}));
    EXPECT_EQ(readFile(path("DATA.sync.refused-20261231-093005")), expectedTwoRecords().left(40));
}

TEST_F(SyncStateTest, AnUpdateChangesOnlyTheRecordsItNames) {
    SyncState state;
    state.open(path("DATA.dat"), "ldap://h\nb\n(f)");
    ASSERT_TRUE(state.save(twoRecords()));
    const SyncedRecord cy{"k5", "s5", Texts{"Cy", "", "", "", "", "", "", "", "", ""}};
    const SyncedRecord bo{"k9", "s9", Texts{"Bo", "Ek", "", "", "", "", "", "", "", ""}};
    // Record 2 forgotten, 5 new (between the others), 9 changed, 11 forgotten though unknown.
    ASSERT_TRUE(state.update("newer", {{2, std::nullopt}, {5, cy}, {9, bo}, {11, std::nullopt}}));
    SyncStateContent expected{"ldap://h\nb\n(f)", "newer", {{5, cy}, {9, bo}}};
    EXPECT_EQ(state.content(), expected);
    EXPECT_EQ(readFile(path("DATA.sync")), serializeSyncState(expected));
    // An update with no changes writes the cookie alone.
    ASSERT_TRUE(state.update("newest", {}));
    expected.cookie = "newest";
    EXPECT_EQ(readFile(path("DATA.sync")), serializeSyncState(expected));
}

TEST_F(SyncStateTest, AFailedSaveKeepsTheStateAsItWas) {
    SyncState state;
    state.open(path("DATA.dat"), "ldap://h\nb\n(f)");
    ASSERT_TRUE(state.save(twoRecords()));
    QFile::remove(path("DATA.sync"));
    // A folder in the way of the rename.
    QDir().mkdir(path("DATA.sync"));
    SyncStateContent next = twoRecords();
    next.cookie = "newer";
    EXPECT_FALSE(state.save(next));
    EXPECT_EQ(state.content(), twoRecords());
    EXPECT_FALSE(state.update("newer", {{2, std::nullopt}}));
    EXPECT_EQ(state.content(), twoRecords());
}

}  // namespace
}  // namespace quillary
