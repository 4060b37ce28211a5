#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/book.h"
#include "core/notice.h"

namespace quillary {

// Where the searches of the run stand: one for the whole program, shared by the book window and
// the record pages. The hit record is an index: when records move in between, the next search
// still starts there.
struct SearchState {
    static constexpr int kMaxTextLength = 59;

    std::string text;     // as typed
    int hitRecord = 0;    // record of the last hit, where the next search starts
    int hitField = 0;     // field of the last hit
    int hitPosition = 0;  // offset of the last hit within that field
    int lastScope = 0;    // 1-3, 0 before any search
};

// Search scopes: 1 all fields, 2 the last name, 3 the description.
struct ScopeFields {
    int first;
    int last;
};
std::optional<ScopeFields> scopeFields(int scope);

// Back to the first record (the text and the last scope stay).
void resetSearch(SearchState& state);

// Takes a newly typed text: a text that differs other than in the case of a-z starts again at
// the first record.
void takeSearchText(SearchState& state, std::string_view typed);

enum class SearchOutcome {
    NoText,           // nothing to look for: show noTextNotice()
    Abandoned,        // the pages could not be left: nothing searched, nothing moved
    NothingSearched,  // no scope chosen yet (the only search so far was cancelled)
    NotFound,         // the search was reset: show notFoundNotice()
    Found,            // state.hitRecord/hitField/hitPosition name the hit
};

Notice noTextNotice();
Notice notFoundNotice();
// The message an outcome shows, when it has one.
std::optional<Notice> searchOutcomeNotice(SearchOutcome outcome);

// A search from the record pages (and their Find Next) with the state's text. `leavePages` runs
// after the text check and before anything is searched; returning false abandons the search.
SearchOutcome runSearch(SearchState& state, const Book& book, int scope,
                        const std::function<bool()>& leavePages = {});

// A search from the book window: always from the first record.
SearchOutcome searchFromBook(SearchState& state, const Book& book, std::string_view typed,
                             int scope);

}  // namespace quillary
