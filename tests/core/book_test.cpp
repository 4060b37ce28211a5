#include "core/book.h"

#include <gtest/gtest.h>

#include <random>

namespace quillary {
namespace {

using Texts = std::vector<std::string>;

// The book's counter numbers the record at creation, not at insertion. The order of makeRecord
// calls therefore decides ties, even for records that are never inserted.
RecordPtr makeRecord(Book& book, const Texts& texts) {
    RecordPtr r = book.createRecord();
    r->setTexts(texts);
    return r;
}

// A failing ASSERT returns from this helper only; the calling test runs on with the record
// missing.
void add(Book& book, const Texts& texts) {
    RecordPtr r = makeRecord(book, texts);
    ASSERT_EQ(book.insert(r), Book::InsertResult::Inserted);
}

std::vector<std::string> column(const Book& book, int field) {
    std::vector<std::string> out;
    for (int i = 0; i < book.count(); ++i) out.emplace_back(book.at(i).text(field));
    return out;
}

// The positions matter to the tests: the last name is field 1, the date field 2 and the department
// field 4.
Texts person(std::string first, std::string last, std::string date = "93/09/29",
             std::string department = "Sales") {
    return {first, last, date, "North", department, "Clerk", "555-1234", "", "a@b.c", ""};
}

struct CompareCase {
    const char* name;
    SortKeyRange keys;
    Texts a;  // created first: the smaller load order
    Texts b;
    int expected;
};

class BookCompare : public ::testing::TestWithParam<CompareCase> {};

// The first record is created before the second and so has the smaller load order. A tie on the
// keys therefore gives -1, and a result of 1 can come only from a key.
TEST_P(BookCompare, OrdersByKeysThenLoadOrder) {
    const CompareCase& c = GetParam();
    Book book;
    book.setSortKeys(c.keys);
    RecordPtr a = makeRecord(book, c.a);
    RecordPtr b = makeRecord(book, c.b);
    EXPECT_EQ(book.compare(*a, *b), c.expected);
}

// An empty text sorts before other texts, but a text the record does not have sorts after one that
// is present. When the first key field is greater than the last, as in {4, 1}, only the first is
// compared: "Sales" against "Admin" gives 1 even though the last names "a" and "b" would give -1.
INSTANTIATE_TEST_SUITE_P(
    Rules, BookCompare,
    ::testing::Values(
        CompareCase{"SameLastNameKeepsLoadOrder", {1, 1}, {"Zed", "Smith"}, {"Abe", "Smith"}, -1},
        CompareCase{"FirstNameThenLastName", {0, 1}, {"Ann", "Zeta"}, {"Ann", "Alpha"}, 1},
        CompareCase{"FirstNameThenLoadOrder", {0, 1}, {"Ann", "Lee"}, {"ann", "LEE"}, -1},
        CompareCase{"CaseFoldedAtoZ", {1, 1}, {"x", "smith"}, {"x", "SMITH"}, -1},
        CompareCase{"AccentedLettersDoNotFold", {1, 1}, {"x", "\xE9"}, {"x", "\xC9"}, 1},
        CompareCase{"UnsignedBytes", {1, 1}, {"x", "\xE9"}, {"x", "z"}, 1},
        CompareCase{"EmptyBeforeNonEmpty", {1, 1}, {"x", "b"}, {"x", ""}, 1},
        CompareCase{"PrefixFirst", {1, 1}, {"x", "Smithson"}, {"x", "Smith"}, 1},
        CompareCase{"RangeFourOneComparesDepartmentOnly",
                    {4, 1},
                    {"a", "a", "", "", "Sales"},
                    {"b", "b", "", "", "Admin"},
                    1},
        CompareCase{"RangeZeroOneComparesTwoFields", {0, 1}, {"a", "b"}, {"a", "a"}, 1},
        CompareCase{"MissingTextInFirstAfterPresent", {2, 2}, {"a", "b"}, {"a", "b", "93"}, 1},
        CompareCase{"MissingTextInSecondBeforeMissing", {2, 2}, {"a", "b", "93"}, {"a", "b"}, -1},
        CompareCase{"BothMissingFallsBackToLoadOrder", {2, 2}, {"a"}, {"a"}, -1},
        CompareCase{"MissingSecondFieldAfterEqualFirst", {0, 1}, {"a", "z"}, {"a"}, -1}),
    [](const auto& info) { return info.param.name; });

// Choice n gives the range {n - 1, 1}. Choice 1 compares fields 0 and 1, choice 2 field 1 alone,
// and from choice 3 on the first field exceeds the last, so that a single field is compared.
TEST(Book, SortChoicesMapToKeyRanges) {
    const SortKeyRange expected[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}};
    for (int choice = 1; choice <= 7; ++choice) {
        EXPECT_EQ(sortKeyRangeForChoice(choice), expected[choice - 1]) << choice;
    }
}

TEST(Book, InsertKeepsOrderAndDisposesEmptyFirstName) {
    Book book;
    book.setSortKeys({1, 1});
    add(book, person("Zed", "Smith"));
    add(book, person("Ann", "adams"));
    add(book, person("Bob", "SMITH"));
    add(book, person("Cy", ""));
    // The empty last name comes first, then "adams". "Smith" and "SMITH" are equal once folded, so
    // Zed, created earlier, stays ahead of Bob. An empty last name is accepted; only the first
    // name is required.
    EXPECT_EQ(column(book, 0), (std::vector<std::string>{"Cy", "Ann", "Zed", "Bob"}));

    RecordPtr blank = makeRecord(book, person("", "Nobody"));
    EXPECT_EQ(book.insert(blank), Book::InsertResult::Disposed);
    // Disposed means that the record is gone: the caller's pointer is null afterwards. A pointer
    // that was null to begin with gives the same result.
    EXPECT_EQ(blank, nullptr);
    RecordPtr none;
    EXPECT_EQ(book.insert(none), Book::InsertResult::Disposed);
    EXPECT_EQ(book.count(), 4);
    EXPECT_FALSE(Book::isInsertable(nullptr));
}

TEST(Book, FullBookRefusesInsertionWithoutDamage) {
    Book book;
    for (int i = 0; i < Book::kCapacity; ++i) add(book, {"n" + std::to_string(i)});
    RecordPtr extra = makeRecord(book, {"extra"});
    EXPECT_EQ(book.insert(extra), Book::InsertResult::Full);
    // A full book leaves the record with the caller, unchanged, so that its data is not lost.
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->text(0), "extra");
    EXPECT_EQ(book.count(), Book::kCapacity);
}

TEST(Book, HiddenRecordsCountTowardsCapacity) {
    Book book;
    for (int i = 0; i < Book::kCapacity; ++i) add(book, {"n"});
    book.hideFailing([](const PersonRecord&) { return false; });
    // Hiding empties the visible list but frees no room. If it did, restoring the hidden records
    // could push the book past its capacity.
    EXPECT_EQ(book.count(), 0);
    RecordPtr extra = makeRecord(book, {"extra"});
    EXPECT_EQ(book.insert(extra), Book::InsertResult::Full);
}

TEST(Book, DetachKeepsTheRecordAndDeleteDisposes) {
    Book book;
    add(book, person("A", "a"));
    add(book, person("B", "b"));
    // The number is read before detaching, because afterwards index 0 is the record that followed.
    // That is also why deleteAt(0) then empties the book.
    const int32_t order = book.at(0).loadOrder();
    RecordPtr r = book.detach(0);
    EXPECT_EQ(r->loadOrder(), order);
    EXPECT_EQ(book.count(), 1);
    book.deleteAt(0);
    EXPECT_EQ(book.count(), 0);
}

TEST(Book, NavigationStopsAtTheEnds) {
    Book book;
    for (const char* n : {"A", "B", "C"}) add(book, {n});
    EXPECT_EQ(book.next(2), 2);
    EXPECT_EQ(book.next(1), 2);
    EXPECT_EQ(book.previous(0), 0);
    EXPECT_EQ(book.previous(2), 1);
}

TEST(Book, ResortKeepsLoadOrderAmongEqualKeysAndDropsEmptyFirstNames) {
    Book book;
    std::vector<RecordPtr> loaded;
    for (const Texts& t : {person("Cy", "Lee", "95/01/01"), person("", "Ghost", "90/01/01"),
                           person("Ann", "Lee", "93/01/01"), person("Bob", "Adams", "95/01/01")}) {
        loaded.push_back(std::make_unique<PersonRecord>(t));
    }
    book.setLoadedRecords(std::move(loaded));
    book.resort(2, 1);
    // Only the date is compared under {2, 1}. Cy and Bob share a date, and Cy was loaded earlier.
    // A comparison of last names as well would have put Bob Adams before Cy Lee.
    EXPECT_EQ(column(book, 0), (std::vector<std::string>{"Ann", "Cy", "Bob"}));
    book.resort(1, 1);
    // Cy and Ann tie on "Lee". Ann stood first after the previous sort, yet Cy comes first now:
    // the load order breaks ties, not the previous position.
    EXPECT_EQ(column(book, 0), (std::vector<std::string>{"Bob", "Cy", "Ann"}));
    EXPECT_EQ(book.sortKeys(), (SortKeyRange{1, 1}));
}

// The fast re-sort must give exactly what inserting the records one by one gives, also for
// records that carry fewer texts than the key range compares.
TEST(Book, ResortMatchesOneByOneInsertion) {
    // The fixed seed gives the same records in every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        Book book;
        std::vector<RecordPtr> loaded;
        const bool shortRecords = round % 2 == 1;
        for (int i = 0; i < 60; ++i) {
            Texts t;
            // Odd rounds use one to four texts per record and even rounds ten. With only three
            // letters to choose from, 60 records give many equal keys.
            const int n = shortRecords ? static_cast<int>(rng() % 4) + 1 : 10;
            for (int f = 0; f < n; ++f)
                t.push_back(std::string(1, static_cast<char>('a' + rng() % 3)));
            loaded.push_back(std::make_unique<PersonRecord>(t));
        }
        book.setLoadedRecords(std::move(loaded));
        // Both ends are drawn from 0 to 3 independently, so ranges whose first field is greater
        // than the last occur too.
        const int first = static_cast<int>(rng() % 4);
        const int last = static_cast<int>(rng() % 4);

        // Reference: the sorted collection's route, one insertion at a time.
        Book reference;
        // This book holds no records. It only lends its compare function, set to the range under
        // test.
        reference.setSortKeys({static_cast<uint8_t>(first), static_cast<uint8_t>(last)});
        std::vector<const PersonRecord*> expected;
        for (int i = 0; i < book.count(); ++i) {
            // Pointers are collected instead of copies, so the check at the end can demand the
            // very same record objects. This works because re-sorting moves the owning pointers
            // and leaves the records in place.
            const PersonRecord* r = &book.at(i);
            if (r->text(0).empty()) continue;
            size_t lo = 0, hi = expected.size();
            // The search looks for the first record that is not less than the new one. If compare
            // gives no total order for short records, the result depends on which records are
            // probed, so the midpoint rule is part of the expected answer.
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (reference.compare(*expected[mid], *r) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            expected.insert(expected.begin() + static_cast<long>(lo), r);
        }
        book.resort(first, last);
        ASSERT_EQ(book.count(), static_cast<int>(expected.size()));
        for (int i = 0; i < book.count(); ++i) {
            ASSERT_EQ(&book.at(i), expected[static_cast<size_t>(i)])
                << "round " << round << " at " << i;
        }
    }
}

TEST(Book, HideAndRestoreKeepEveryRecordInOrder) {
    Book book;
    book.setSortKeys({1, 1});
    for (const char* n : {"e", "a", "d", "b", "c", "f"}) add(book, person("P", n));
    book.hideFailing([](const PersonRecord& r) { return r.text(1) < "d"; });
    EXPECT_TRUE(book.hasHiddenRecords());
    EXPECT_EQ(column(book, 1), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(book.hiddenRecords().size(), 3u);
    std::vector<std::string> all;
    // The merged list includes d, e and f while they are still hidden, and asking for it does not
    // restore them.
    for (const PersonRecord* r : book.allRecordsInKeyOrder()) all.emplace_back(r->text(1));
    EXPECT_EQ(all, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    // The new record joins the visible a, b and c. Restoring must then merge the hidden records in
    // between, since appending them would leave "g" ahead of "d".
    add(book, person("P", "g"));
    book.restoreHidden();
    EXPECT_FALSE(book.hasHiddenRecords());
    EXPECT_EQ(column(book, 1), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
}

// The hit members are read only when found is true; in the other rows their zeros are fillers.
struct FindCase {
    const char* name;
    std::string text;
    int firstField, lastField;
    int record, field, position;  // start
    bool found;
    int hitRecord, hitField, hitPosition;
};

class BookFindText : public ::testing::TestWithParam<FindCase> {};

TEST_P(BookFindText, FindsFromTheGivenPlace) {
    const FindCase& c = GetParam();
    Book book;
    std::vector<RecordPtr> loaded;
    for (const Texts& t :
         {Texts{"Ann", "SMITHERS", "93/09/29", "", "", "", "", "", "", "a blacksmith here"},
          Texts{"aaa", "Lee"},
          Texts{"Bob", "Kay", "", "", "", "", "", "", "", "\xE9t\xE9 smith"}}) {
        loaded.push_back(std::make_unique<PersonRecord>(t));
    }
    book.setLoadedRecords(std::move(loaded));
    // findText takes the start and returns the hit through the same three variables, so it works
    // on copies of the constant case.
    int r = c.record, f = c.field, p = c.position;
    EXPECT_EQ(book.findText(c.text, c.firstField, c.lastField, r, f, p), c.found);
    if (c.found) {
        EXPECT_EQ(r, c.hitRecord);
        EXPECT_EQ(f, c.hitField);
        EXPECT_EQ(p, c.hitPosition);
    }
}

// In "a blacksmith here" the hit is at 7, reached from field 1 position 1 because "MITHERS" no
// longer contains the text. "ERS93" would match only if "SMITHERS" and the date were joined. An
// empty search text finds nothing, unlike std::string::find. A start field outside the range moves
// to the first field of the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, BookFindText,
    ::testing::Values(
        FindCase{"SmallLettersFindCapitals", "smith", 0, 9, 0, 0, 0, true, 0, 1, 0},
        FindCase{"ContinuesAfterTheHit", "smith", 0, 9, 0, 1, 1, true, 0, 9, 7},
        FindCase{"OverlappingHits", "aa", 0, 9, 1, 0, 1, true, 1, 0, 1},
        FindCase{"FieldWithoutTextGoesToNextRecord", "smith", 0, 9, 1, 0, 0, true, 2, 9, 4},
        FindCase{"LastNameScope", "SMITH", 1, 1, 0, 1, 1, false, 0, 0, 0},
        FindCase{"DescriptionScope", "smith", 9, 9, 0, 9, 0, true, 0, 9, 7},
        FindCase{"AccentedDoesNotFold", "\xC9T\xC9", 0, 9, 0, 0, 0, false, 0, 0, 0},
        FindCase{"AccentedExact", "\xE9t\xE9", 0, 9, 0, 0, 0, true, 2, 9, 0},
        FindCase{"FieldOutsideRangeStartsAtFirst", "lee", 1, 1, 1, 5, 0, true, 1, 1, 0},
        FindCase{"PositionBeyondTheText", "ann", 0, 0, 0, 0, 9, false, 0, 0, 0},
        FindCase{"NoMatchAcrossFields", "ERS93", 0, 9, 0, 0, 0, false, 0, 0, 0},
        FindCase{"EmptyText", "", 0, 9, 0, 0, 0, false, 0, 0, 0},
        FindCase{"RecordBeyondCount", "a", 0, 9, 3, 0, 0, false, 0, 0, 0},
        FindCase{"NegativeLastField", "a", 0, -1, 0, 0, 0, false, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(Book, FindTextSearchesFieldsThatAShortFirstRecordLacks) {
    Book book;
    std::vector<RecordPtr> loaded;
    loaded.push_back(std::make_unique<PersonRecord>(Texts{"Ann", "Lee"}));
    loaded.push_back(std::make_unique<PersonRecord>(person("Bob", "Kay", "", "target")));
    book.setLoadedRecords(std::move(loaded));
    int r = 0, f = 0, p = 0;
    // The first record has two texts and the match is in field 4 of the second. The fields to
    // search must therefore not be limited by what the first record carries.
    ASSERT_TRUE(book.findText("target", 0, 9, r, f, p));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(f, 4);
    // Field 9 lies outside the range 4 to 4, so the search starts at field 4. The first record
    // lacks that field and is passed over.
    r = 0, f = 9, p = 0;
    ASSERT_TRUE(book.findText("target", 4, 4, r, f, p));
    EXPECT_EQ(r, 1);
}

TEST(Book, EmptyBookFindsNothing) {
    Book book;
    int r = 0, f = 0, p = 0;
    EXPECT_FALSE(book.findText("x", 0, 9, r, f, p));
}

TEST(Book, LoadOrderCounterOnlyGrows) {
    Book book;
    // The temporary record is dropped at once, but its number stays used. The loaded record gets 2
    // and, as clear does not reset the counter, the next one gets 3.
    EXPECT_EQ(book.createRecord()->loadOrder(), 1);
    std::vector<RecordPtr> loaded;
    loaded.push_back(std::make_unique<PersonRecord>(Texts{"a"}));
    book.setLoadedRecords(std::move(loaded));
    EXPECT_EQ(book.at(0).loadOrder(), 2);
    book.clear();
    EXPECT_EQ(book.createRecord()->loadOrder(), 3);
}

}  // namespace
}  // namespace quillary
