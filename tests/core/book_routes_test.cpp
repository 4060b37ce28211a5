// The book's fast routes (sorting and merging when the order is total, the block scan of
// findText) against the plain ones: records inserted one by one, and a byte-by-byte search.
#include <gtest/gtest.h>

#include <algorithm>

#include "bench/book_generator.h"
#include "core/ansi_text.h"
#include "core/book.h"

namespace quillary {
namespace {

using Texts = std::vector<std::string>;

// The snapshot holds copies of the texts, so it stays usable after the book is re-sorted or its
// records are hidden. Load orders are not part of it.
std::vector<Texts> textsOf(const Book& book) {
    std::vector<Texts> out;
    for (int i = 0; i < book.count(); ++i) out.push_back(book.at(i).texts());
    return out;
}

// A book of generated records, some cut to fewer texts (a few to one text only).
void fillMixed(Book& book, uint32_t seed) {
    BookGenerator generator(seed);
    for (int i = 0; i < 300; ++i) {
        RecordPtr r = generator.nextRecord(book);
        // This takes 18 of the 300 records: 0, 17, 34 and so on up to 289. The added 1 keeps the
        // first text, because a record without a first name would not be inserted.
        if (i % 17 == 0) {
            Texts t = r->texts();
            t.resize(1 + generator.below(9));
            r->setTexts(t);
        }
        book.insert(r);
    }
}

// The same records, inserted one by one in `order` under `keys`.
std::vector<Texts> insertedOneByOne(const Book& from, SortKeyRange keys) {
    // The keys are set before the first insertion, since each insertion finds its place under the
    // keys in force at that moment.
    Book reference;
    reference.setSortKeys(keys);
    for (int i = 0; i < from.count(); ++i) {
        RecordPtr r = std::make_unique<PersonRecord>(from.at(i).texts());
        // The load order is copied from the source record because it breaks ties between equal
        // keys. With fresh numbers, equal records would follow the order of the walk instead.
        r->setLoadOrder(from.at(i).loadOrder());
        reference.insert(r);
    }
    return textsOf(reference);
}

TEST(BookRoutes, ResortGivesWhatInsertingOneByOneGives) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        Book book;
        fillMixed(book, seed);
        // The book is not refilled between choices, so each re-sort starts from the order that the
        // previous choice left. The expected list has to be taken before the re-sort, because it
        // depends on that starting order.
        for (int choice = 1; choice <= 7; ++choice) {
            const SortKeyRange keys = sortKeyRangeForChoice(choice);
            // The reference walks the book in its current order, as the collection does.
            const std::vector<Texts> expected = insertedOneByOne(book, keys);
            book.resort(keys.firstKeyField, keys.lastKeyField);
            EXPECT_EQ(textsOf(book), expected) << "seed " << seed << " choice " << choice;
        }
    }
}

TEST(BookRoutes, HidingAndRestoringKeepTheOneByOneOrder) {
    Book book;
    fillMixed(book, 9);
    book.resort(4, 1);
    const std::vector<Texts> all = textsOf(book);
    // The predicate names the records that stay visible; the others are set aside.
    book.hideFailing([](const PersonRecord& r) { return r.text(FieldId::Division) < "M"; });
    std::vector<Texts> passing;
    for (const Texts& t : all) {
        // This repeats the predicate on the copied texts. A record with three texts or fewer has
        // no index 3 and counts as empty, and since "" is less than "M" it stays visible.
        if ((t.size() > 3 ? t[3] : std::string()) < "M") passing.push_back(t);
    }
    EXPECT_EQ(textsOf(book), passing);
    book.restoreHidden();
    EXPECT_EQ(textsOf(book), all);
}

TEST(BookRoutes, HidingAndRestoringUnderEverySortChoiceGiveTheOneByOneOrder) {
    // Records cut short lack the second compared field, so the tie-break order decides.
    for (int choice = 1; choice <= 7; ++choice) {
        Book book;
        const SortKeyRange keys = sortKeyRangeForChoice(choice);
        book.setSortKeys(keys);
        fillMixed(book, 20 + static_cast<uint32_t>(choice));
        const std::vector<Texts> expected = insertedOneByOne(book, keys);
        // An even number of texts stays visible. The expected list was taken beforehand, so
        // restoring has to bring back the full order and not just the full set.
        book.hideFailing([](const PersonRecord& r) { return r.textCount() % 2 == 0; });
        book.restoreHidden();
        EXPECT_EQ(textsOf(book), expected) << "choice " << choice;
        // Feeding the restored book through one-by-one insertion must change nothing: its order
        // has to be one that insertion reproduces.
        EXPECT_EQ(insertedOneByOne(book, keys), expected) << "choice " << choice;
    }
}

// A record that lacks the second compared field but shares its first with a full record is
// greater than it one way round and tied by load order the other, so no sort or merge may stand
// in for the one-by-one insertions. Every insertion order of four such records and every choice
// of records to hide, against the described route written out here.
TEST(BookRoutes, HidingAndRestoringARecordThatLacksTheSecondKeyKeepTheOneByOneOrder) {
    const SortKeyRange keys{0, 1};  // First Name, then Last Name
    std::vector<Texts> records{{"Ann"}, {"Ann", "Lee"}, {"Ann", "Bell"}, {"Cy", "Dunn"}};
    std::sort(records.begin(), records.end());
    do {
        for (unsigned hide = 1; hide < 16; ++hide) {
            Book book;
            book.setSortKeys(keys);
            for (const Texts& t : records) {
                RecordPtr r = std::make_unique<PersonRecord>(t);
                book.insert(r);
            }
            std::vector<const PersonRecord*> order, visible, hidden;
            for (int i = 0; i < book.count(); ++i) order.push_back(&book.at(i));
            auto hides = [&](const PersonRecord* r) {
                const auto at = std::find(order.begin(), order.end(), r) - order.begin();
                return (hide >> at & 1) != 0;
            };
            auto insertOne = [&book](std::vector<const PersonRecord*>& into,
                                     const PersonRecord* r) {
                size_t lo = 0, hi = into.size();
                while (lo < hi) {
                    const size_t mid = (lo + hi) / 2;
                    if (book.compare(*into[mid], *r) < 0) {
                        lo = mid + 1;
                    } else {
                        hi = mid;
                    }
                }
                into.insert(into.begin() + static_cast<long>(lo), r);
            };
            for (const PersonRecord* r : order) {
                if (hides(r)) {
                    insertOne(hidden, r);
                } else {
                    visible.push_back(r);
                }
            }
            auto texts = [](const std::vector<const PersonRecord*>& from) {
                std::vector<Texts> out;
                for (const PersonRecord* r : from) out.push_back(r->texts());
                return out;
            };
            const std::string label =
                ::testing::PrintToString(records) + " hiding " + std::to_string(hide);
            book.hideFailing([&](const PersonRecord& r) { return !hides(&r); });
            EXPECT_EQ(textsOf(book), texts(visible)) << label;
            std::vector<Texts> shownHidden;
            for (const RecordPtr& r : book.hiddenRecords()) shownHidden.push_back(r->texts());
            EXPECT_EQ(shownHidden, texts(hidden)) << label;
            for (const PersonRecord* r : hidden) insertOne(visible, r);
            book.restoreHidden();
            EXPECT_EQ(textsOf(book), texts(visible)) << label;
        }
    } while (std::next_permutation(records.begin(), records.end()));
}

// New records with load orders (ties with the book's records and among themselves included),
// some cut short and some without a first name.
std::vector<RecordPtr> newRecords(Book& book, uint32_t seed, int count) {
    BookGenerator generator(seed);
    std::vector<RecordPtr> out;
    for (int i = 0; i < count; ++i) {
        RecordPtr r = generator.nextRecord(book);
        // A record with an empty first name is disposed of on insertion, so these feed the
        // disposed count. The three conditions overlap on purpose of coverage: index 119, for
        // example, is both cut short and given load order 0.
        if (i % 13 == 0) r->setText(toIndex(FieldId::FirstName), "");
        if (i % 17 == 0) {
            Texts t = r->texts();
            t.resize(1 + generator.below(9));
            r->setTexts(t);
        }
        if (i % 7 == 0) r->setLoadOrder(0);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<Texts> textsOf(const std::vector<RecordPtr>& records) {
    std::vector<Texts> out;
    for (const RecordPtr& r : records) out.push_back(r->texts());
    return out;
}

TEST(BookRoutes, InsertAllGivesWhatInsertingOneByOneGives) {
    struct Case {
        int existing;
        int added;
        bool mixed;
    };
    // The mixed case does not use its first number, because fillMixed makes 300 records by itself.
    // The last case asks for 60 more records in a book filled to 20 below capacity, so some of
    // them have to be refused.
    for (const Case& c : {Case{0, 400, false}, Case{300, 300, true}, Case{200, 50, false},
                          Case{Book::kCapacity - 20, 60, false}}) {
        for (int choice : {1, 3, 7}) {
            const SortKeyRange keys = sortKeyRangeForChoice(choice);
            Book fast, plain;
            // Both books get the same keys and the same seed, which gives them equal contents
            // before the two routes part.
            for (Book* b : {&fast, &plain}) {
                b->setSortKeys(keys);
                if (c.mixed) {
                    fillMixed(*b, 4);
                } else {
                    BookGenerator(4).fill(*b, c.existing);
                }
            }
            // Insertion takes ownership, so each route needs a set of its own. The shared seed 8
            // makes the two sets equal.
            std::vector<RecordPtr> added = newRecords(fast, 8, c.added);
            std::vector<RecordPtr> one = newRecords(plain, 8, c.added);
            std::vector<RecordPtr> refusedOne;
            int inserted = 0, disposed = 0;
            for (RecordPtr& r : one) {
                switch (plain.insert(r)) {
                    case Book::InsertResult::Inserted:
                        ++inserted;
                        break;
                    case Book::InsertResult::Disposed:
                        ++disposed;
                        break;
                    case Book::InsertResult::Full:
                        // On Full the record still belongs to the caller. It is kept here in the
                        // order of refusal, to be compared with what insertAll leaves behind.
                        refusedOne.push_back(std::move(r));
                        break;
                }
            }
            // After the call the vector holds just the refused records, in their original order.
            // The comparison with refusedOne below relies on that.
            const Book::InsertAllResult result = fast.insertAll(added);
            EXPECT_EQ(textsOf(fast), textsOf(plain)) << c.existing << " choice " << choice;
            EXPECT_EQ(result.inserted, inserted);
            EXPECT_EQ(result.disposed, disposed);
            EXPECT_EQ(result.refused, static_cast<int>(refusedOne.size()));
            EXPECT_EQ(textsOf(added), textsOf(refusedOne));
        }
    }
}

// Where the plain search finds the text: record, field, position.
bool plainFind(const Book& book, std::string_view text, int& record, int& field, int& position) {
    const std::string needle = upperAZ(text);
    // The starting field and position count only for the first record searched. The loop step
    // resets both, and the inner loop resets the position for each further field.
    for (int r = record; r < book.count(); ++r, field = 0, position = 0) {
        for (int f = field; f < book.at(r).textCount(); ++f, position = 0) {
            const std::string hay = upperAZ(book.at(r).text(f));
            // A position beyond the end of the text is allowed: find then returns npos and the
            // search goes on with the next field.
            const size_t at = hay.find(needle, static_cast<size_t>(position));
            if (at != std::string::npos) {
                record = r;
                field = f;
                position = static_cast<int>(at);
                return true;
            }
        }
    }
    return false;
}

TEST(BookRoutes, FindTextFindsEveryHitThePlainSearchFinds) {
    Book book;
    BookGenerator(5).fill(book, 200);
    // Texts that straddle fields, sixteen-byte blocks and bytes above 0x7F.
    for (const Texts& t : std::vector<Texts>{{"Edge", "abcdefghijklmnopqrstuvwxyzABCDEF", "",
                                              "caf\xC9"
                                              "caf\xE9",
                                              "x y", "Q"},
                                             {"Zz", "tail-q", "quartz 0123456789abcdef-QUARTZ"}}) {
        RecordPtr r = book.createRecord();
        r->setTexts(t);
        book.insert(r);
    }
    // "yq" would match "x y" followed by "Q" only if fields were joined. "PQRSTUVW" starts at
    // offset 15 of the alphabet text and so runs across offset 16. The two accented needles differ
    // in one byte above 0x7F that must not fold: in the joined text one is found at 0 and the
    // other at 4.
    for (const char* needle :
         {"quartz", "q", "Q", "yq", "PQRSTUVW", "caf\xE9", "caf\xC9", "x y", " ",
          "0123456789ABCDEF-", "-q", "@example.com", "\r\n", "e.com", "nothing like this"}) {
        int r1 = 0, f1 = 0, p1 = 0;
        int r2 = 0, f2 = 0, p2 = 0;
        for (int hits = 0; hits < 5000; ++hits) {
            const bool fast = book.findText(needle, 0, 9, r1, f1, p1);
            const bool plain = plainFind(book, needle, r2, f2, p2);
            ASSERT_EQ(fast, plain) << needle << " after " << hits << " hits";
            if (!fast) break;
            ASSERT_EQ(std::tie(r1, f1, p1), std::tie(r2, f2, p2)) << needle;
            // The next search starts one byte after the hit, not after its end, so overlapping
            // hits count too. After "q" at position 5 of "tail-q" it starts at 6, the length of
            // that text, and the next hit is "quartz" at position 0 of the following field.
            ++p1;
            ++p2;
        }
    }
}

}  // namespace
}  // namespace quillary
