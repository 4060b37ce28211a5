#include "document/record_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quillary {
namespace {

using Texts = std::vector<std::string>;

TEST(RecordIds, IdFileSitsBesideTheBook) {
    for (const auto& [book, ids] :
         {std::pair{"/d/DATA.dat", "/d/DATA.ids"}, std::pair{"/d/DATA.$$$", "/d/DATA.$$$.ids"},
          std::pair{"/d/old.DAT", "/d/old.ids"}, std::pair{"/d/book", "/d/book.ids"},
          std::pair{"/d/.dat", "/d/.dat.ids"}}) {
        EXPECT_EQ(idFilePathFor(book), ids) << book;
    }
}

struct Records {
    explicit Records(const std::vector<Texts>& texts) {
        for (const Texts& t : texts) owned.push_back(std::make_unique<PersonRecord>(t));
    }
    std::vector<PersonRecord*> all() const {
        std::vector<PersonRecord*> out;
        for (const auto& r : owned) out.push_back(r.get());
        return out;
    }
    std::vector<const PersonRecord*> view() const {
        std::vector<const PersonRecord*> out;
        for (const auto& r : owned) out.push_back(r.get());
        return out;
    }
    std::vector<RecordId> ids() const {
        std::vector<RecordId> out;
        for (const auto& r : owned) out.push_back(r->id());
        return out;
    }
    std::vector<std::unique_ptr<PersonRecord>> owned;
};

TEST(RecordIds, TheFileHoldsEachRecordsIdAndContentHash) {
    Records records({{"Ann", "Lee"}, {"Bob"}});
    records.owned[0]->setId(7);
    records.owned[1]->setId(9);
    const QByteArray bytes = serializeIds(records.view(), 12);
    EXPECT_EQ(testing::hex(bytes.left(id_file::kHeaderSize)),
              "51 49 44 53 01 00 00 00 0C 00 00 00 00 00 00 00 02 00 00 00");
    ASSERT_EQ(bytes.size(), id_file::kHeaderSize + 2 * id_file::kEntrySize);
    EXPECT_EQ(testing::hex(bytes.mid(id_file::kHeaderSize, 8)), "07 00 00 00 00 00 00 00");
    EXPECT_EQ(testing::hex(bytes.mid(id_file::kHeaderSize + id_file::kEntrySize, 8)),
              "09 00 00 00 00 00 00 00");
    // The hash tells apart what differs anywhere: a text, where texts end, how many there are.
    const uint64_t ann = contentHash(*records.owned[0]);
    for (const Texts& other :
         {Texts{"Ann", "Lea"}, Texts{"An", "nLee"}, Texts{"Ann", "Lee", ""}, Texts{"Ann"}}) {
        EXPECT_NE(contentHash(PersonRecord(other)), ann) << other.size();
    }
    EXPECT_EQ(contentHash(PersonRecord(Texts{"Ann", "Lee"})), ann);
}

TEST(RecordIds, AMatchingFileGivesBackEveryIdInPlace) {
    Records saved({{"Ann"}, {"Bob"}, {"Ann"}});
    for (size_t i = 0; i < 3; ++i) saved.owned[i]->setId(100 + i);
    const QByteArray file = serializeIds(saved.view(), 200);
    Records read({{"Ann"}, {"Bob"}, {"Ann"}});
    const IdAssignment got = assignIds(read.all(), file, 5000);
    EXPECT_EQ(got.source, IdSource::Kept);
    EXPECT_EQ(got.nextId, 200u);
    EXPECT_EQ(read.ids(), (std::vector<RecordId>{100, 101, 102}));
}

TEST(RecordIds, ADifferentBookMatchesByContentAndNumbersTheRestOn) {
    Records saved({{"Ann"}, {"Bob"}, {"Cy"}, {"Ann"}});
    for (size_t i = 0; i < 4; ++i) saved.owned[i]->setId(10 + i);
    const QByteArray file = serializeIds(saved.view(), 20);
    // Reordered, Bob edited, one Ann gone, Di new: equal contents take their ids in order.
    Records read({{"Cy"}, {"Ann"}, {"Bob", "Ray"}, {"Di"}});
    const IdAssignment got = assignIds(read.all(), file, 5000);
    EXPECT_EQ(got.source, IdSource::Matched);
    EXPECT_EQ(read.ids(), (std::vector<RecordId>{12, 10, 20, 21}));
    EXPECT_EQ(got.nextId, 22u);
}

TEST(RecordIds, AFileThatCannotBeTrustedGivesFreshIds) {
    Records saved({{"Ann"}, {"Bob"}});
    saved.owned[0]->setId(1);
    saved.owned[1]->setId(2);
    const QByteArray good = serializeIds(saved.view(), 3);
    struct Case {
        const char* what;
        std::function<QByteArray()> bytes;
    };
    for (const Case& c : std::vector<Case>{
             {"none", [] { return QByteArray(); }},
             {"other magic", [&] { return QByteArray(good).replace(0, 1, "X"); }},
             {"other version", [&] { return QByteArray(good).replace(4, 1, "\x02"); }},
             {"cut short", [&] { return good.left(good.size() - 1); }},
             {"too long", [&] { return good + QByteArray(1, '\0'); }},
             {"an id twice",
              [&] {
                  QByteArray b = good;
                  b[id_file::kHeaderSize + id_file::kEntrySize] = 1;
                  return b;
              }},
             {"an id at the next", [&] { return QByteArray(good).replace(8, 1, "\x02"); }},
             {"id zero",
              [&] {
                  QByteArray b = good;
                  b[id_file::kHeaderSize] = 0;
                  return b;
              }},
         }) {
        Records read({{"Ann"}, {"Bob"}});
        const RecordId start =
            freshIdStart({contentHash(*read.owned[0]), contentHash(*read.owned[1])});
        const IdAssignment got = assignIds(read.all(), c.bytes(), 5000);
        EXPECT_EQ(got.source, IdSource::Fresh) << c.what;
        EXPECT_EQ(read.ids(), (std::vector<RecordId>{start, start + 1})) << c.what;
        EXPECT_EQ(got.nextId, start + 2) << c.what;
        // Ids go on from where the run got to, when that is further.
        Records later({{"Ann"}, {"Bob"}});
        assignIds(later.all(), c.bytes(), start + 10);
        EXPECT_EQ(later.ids(), (std::vector<RecordId>{start + 10, start + 11})) << c.what;
    }
}

TEST(RecordIds, FreshIdsStartByTheContentsFarAboveAnyIdAndFarBelowTheEnd) {
    const std::vector<uint64_t> book{1, 2, 3};
    const RecordId same = freshIdStart(book);
    EXPECT_EQ(freshIdStart(book), same);
    const RecordId other = freshIdStart({1, 2, 4});
    EXPECT_NE(other, same);
    const RecordId empty = freshIdStart({}), emptyAgain = freshIdStart({});
    EXPECT_NE(empty, emptyAgain);
    for (RecordId start : {same, other, empty, emptyAgain}) {
        EXPECT_EQ(start % (RecordId(1) << 32), 0u);
        EXPECT_GE(start, RecordId(1) << 32);
        EXPECT_LT(start, RecordId(1) << 62);
    }
    // A book read without its ids is numbered as the same book was before.
    Records first({{"Ann"}, {"Bob"}}), again({{"Ann"}, {"Bob"}});
    assignIds(first.all(), {}, 1);
    assignIds(again.all(), {}, 1);
    EXPECT_EQ(again.ids(), first.ids());
    EXPECT_EQ(first.ids()[0],
              freshIdStart({contentHash(*first.owned[0]), contentHash(*first.owned[1])}));
}

}  // namespace
}  // namespace quillary
