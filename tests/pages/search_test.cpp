/*
 * Exercises text search over a small in-memory Book, as the record pages and the book window use
 * it. A SearchState carries the text, the last scope and the place of the hit from one call to the
 * next. The fixture's helper first hands over the typed text and then runs the search; a continued
 * search calls runSearch alone. After a hit the caller must move hitPosition on by one, because
 * the next run starts at the stored place.
 */
#include "pages/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillary {
namespace {

using Texts = std::vector<std::string>;

class SearchTest : public ::testing::Test {
protected:
    void add(const Texts& texts) {
        RecordPtr r = book.createRecord();
        r->setTexts(texts);
        ASSERT_EQ(book.insert(r), Book::InsertResult::Inserted);
    }
    // A search from the record pages with a typed text, as the dialog hands it over.
    SearchOutcome search(const std::string& typed, int scope) {
        takeSearchText(state, typed);
        return runSearch(state, book, scope);
    }
    // All three are zero-based indexes, so {0, 9, 5} is the sixth character of the tenth field in
    // the first record.
    struct Hit {
        int record, field, position;
        friend bool operator==(const Hit&, const Hit&) = default;
    };
    Hit hit() const { return {state.hitRecord, state.hitField, state.hitPosition}; }

    Book book;
    SearchState state;
};

TEST_F(SearchTest, NoticesHaveTheirTexts) {
    EXPECT_EQ(noTextNotice(),
              (Notice{"No text specified!", "INFORMATION", MessageIcon::Information}));
    EXPECT_EQ(notFoundNotice(),
              (Notice{"Text not found (End of File reached). Next search will start from the "
                      "beginning of file.",
                      "INFORMATION", MessageIcon::Information}));
}

TEST_F(SearchTest, AllFieldsFoldsAtoZOnly) {
    add({"Ann", "SMITHSON", "93/09/29", "", "", "", "", "", "", "blacksmiths"});
    add({"Bob", "\xC9mile", "93/09/29"});
    EXPECT_EQ(search("smith", 1), SearchOutcome::Found);
    EXPECT_EQ(hit(), (Hit{0, 1, 0}));
    state.hitPosition += 1;  // as the pages do after showing a hit
    EXPECT_EQ(runSearch(state, book, 1), SearchOutcome::Found);
    EXPECT_EQ(hit(), (Hit{0, 9, 5}));

    // Byte E9 is the small form of the C9 in the second record, but only A to Z are folded, so the
    // two stay different.
    EXPECT_EQ(search("\xE9mile", 1), SearchOutcome::NotFound);  // a new text starts again
    EXPECT_EQ(hit(), (Hit{0, 0, 0}));
}

TEST_F(SearchTest, OverlappingHitsThenEndOfFileThenAgain) {
    add({"aaa", "Lee", "93/09/29"});
    EXPECT_EQ(search("AA", 1), SearchOutcome::Found);
    EXPECT_EQ(hit(), (Hit{0, 0, 0}));
    // The step is one character, not the length of the text, so "AA" is found in "aaa" at 0 and
    // again at 1. From 2 on too little is left, and the failed run rewinds the state to the start.
    state.hitPosition += 1;
    EXPECT_EQ(runSearch(state, book, state.lastScope), SearchOutcome::Found);
    EXPECT_EQ(hit(), (Hit{0, 0, 1}));
    state.hitPosition += 1;
    EXPECT_EQ(runSearch(state, book, state.lastScope), SearchOutcome::NotFound);
    EXPECT_EQ(hit(), (Hit{0, 0, 0}));
    EXPECT_EQ(runSearch(state, book, state.lastScope), SearchOutcome::Found);
    EXPECT_EQ(hit(), (Hit{0, 0, 0}));
}

TEST_F(SearchTest, SingleFieldScopesLookOnlyThere) {
    add({"Mark", "Lee", "93/09/29", "", "", "", "", "", "", "knows Mark"});
    add({"Zed", "Mark", "93/09/29"});
    EXPECT_EQ(search("mark", 3), SearchOutcome::Found);
    EXPECT_EQ(hit(), (Hit{0, 9, 6}));
    EXPECT_EQ(state.lastScope, 3);

    // The text survives the reset: the next run still looks for "mark".
    resetSearch(state);
    state.hitField = 9;  // a single-field scope starts in its own field
    EXPECT_EQ(runSearch(state, book, 2), SearchOutcome::Found);
    EXPECT_EQ(hit(), (Hit{1, 1, 0}));
}

TEST_F(SearchTest, SameTextInOtherCapitalsContinues) {
    add({"Ann", "Lee", "93/09/29"});
    add({"Ann", "Lee", "93/09/29"});
    EXPECT_EQ(search("ann", 1), SearchOutcome::Found);
    state.hitPosition += 1;
    // "ANN" equals "ann" once folded, so the search goes on from position 1 and reaches the second
    // record.
    EXPECT_EQ(search("ANN", 1), SearchOutcome::Found);
    EXPECT_EQ(hit(), (Hit{1, 0, 0}));
    EXPECT_EQ(state.text, "ANN");
    EXPECT_EQ(search("Lee", 1), SearchOutcome::Found);
    EXPECT_EQ(hit(), (Hit{0, 1, 0}));
}

TEST_F(SearchTest, NothingToSearch) {
    // Find Next before any search.
    EXPECT_EQ(runSearch(state, book, state.lastScope), SearchOutcome::NoText);
    // Find Next after the only search was cancelled: a text, but no scope yet.
    state.text = "x";
    bool left = false;
    EXPECT_EQ(runSearch(state, book, 0, [&] { return left = true; }),
              SearchOutcome::NothingSearched);
    EXPECT_TRUE(left);
    // The pages refused to be left: nothing moves.
    state.hitRecord = 3;
    // The scope is stored only once leaving is allowed, so lastScope stays 0 here.
    EXPECT_EQ(runSearch(state, book, 1, [] { return false; }), SearchOutcome::Abandoned);
    EXPECT_EQ(state.hitRecord, 3);
    EXPECT_EQ(state.lastScope, 0);
    // An empty book finds nothing.
    EXPECT_EQ(runSearch(state, book, 1), SearchOutcome::NotFound);
    EXPECT_EQ(state.hitRecord, 0);
}

TEST_F(SearchTest, BookWindowSearchAlwaysStartsAtTheFirstRecord) {
    add({"Ann", "Lee", "93/09/29"});
    add({"Bob", "Lee", "93/09/29"});
    state.hitRecord = 1;
    state.hitPosition = 2;
    EXPECT_EQ(searchFromBook(state, book, "lee", 2), SearchOutcome::Found);
    EXPECT_EQ(hit(), (Hit{0, 1, 0}));
    EXPECT_EQ(state.lastScope, 2);
    // An empty text is turned down before the scope is stored, so the 2 of the search before
    // remains.
    EXPECT_EQ(searchFromBook(state, book, "", 1), SearchOutcome::NoText);
    EXPECT_EQ(state.lastScope, 2);
    EXPECT_EQ(searchFromBook(state, book, "nobody", 1), SearchOutcome::NotFound);
    EXPECT_EQ(hit(), (Hit{0, 0, 0}));
}

}  // namespace
}  // namespace quillary
