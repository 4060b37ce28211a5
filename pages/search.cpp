/*
 * Runs searches that carry their place from one call to the next in a SearchState. A hit is
 * written back to the state as the start of the following search, and a miss resets it, so the
 * search after that begins at the first record. Both entry points end in find(); one continues
 * from the last hit, the other resets first.
 */
#include "search.h"

#include "core/ansi_text.h"

namespace quillary {

std::optional<ScopeFields> scopeFields(int scope) {
    switch (scope) {
        case 1:
            return ScopeFields{toIndex(FieldId::FirstName), toIndex(FieldId::Description)};
        case 2:
            return ScopeFields{toIndex(FieldId::LastName), toIndex(FieldId::LastName)};
        case 3:
            return ScopeFields{toIndex(FieldId::Description), toIndex(FieldId::Description)};
        default:
            // Scope 0, the state before any search, ends here and becomes NothingSearched.
            return std::nullopt;
    }
}

void resetSearch(SearchState& state) {
    state.hitRecord = 0;
    state.hitField = 0;
    state.hitPosition = 0;
}

void takeSearchText(SearchState& state, std::string_view typed) {
    // Compared before the new text overwrites the old one: "smith" after "Smith" goes on from the
    // last hit, "Smithe" starts over.
    if (!equalsFoldedAZ(state.text, typed)) resetSearch(state);
    state.text.assign(typed.substr(0, SearchState::kMaxTextLength));
}

Notice noTextNotice() {
    return {QStringLiteral("No text specified!"), QStringLiteral("INFORMATION"),
            MessageIcon::Information};
}

Notice notFoundNotice() {
    return {QStringLiteral("Text not found (End of File reached). Next search will start from the "
                           "beginning of file."),
            QStringLiteral("INFORMATION"), MessageIcon::Information};
}

std::optional<Notice> searchOutcomeNotice(SearchOutcome outcome) {
    switch (outcome) {
        case SearchOutcome::NoText:
            return noTextNotice();
        case SearchOutcome::NotFound:
            return notFoundNotice();
        default:
            return std::nullopt;
    }
}

namespace {

SearchOutcome find(SearchState& state, const Book& book, int scope) {
    const auto fields = scopeFields(scope);
    if (!fields) return SearchOutcome::NothingSearched;
    // The search works on copies, which findText() moves from the starting place to the hit; the
    // state changes only once the result is known.
    int record = state.hitRecord;
    // A single-field scope starts in its field; all fields go on from the last hit's field.
    int field = fields->first == fields->last ? fields->first : state.hitField;
    int position = state.hitPosition;
    if (!book.findText(state.text, fields->first, fields->last, record, field, position)) {
        resetSearch(state);
        return SearchOutcome::NotFound;
    }
    state.hitRecord = record;
    state.hitField = fields->first == fields->last ? fields->first : field;
    state.hitPosition = position;
    return SearchOutcome::Found;
}

}  // namespace

SearchOutcome runSearch(SearchState& state, const Book& book, int scope,
                        const std::function<bool()>& leavePages) {
    if (state.text.empty()) return SearchOutcome::NoText;
    // Leaving the pages may store and move records, so it comes before the book is read. An
    // abandoned search also keeps the earlier scope.
    if (leavePages && !leavePages()) return SearchOutcome::Abandoned;
    state.lastScope = scope;
    return find(state, book, scope);
}

SearchOutcome searchFromBook(SearchState& state, const Book& book, std::string_view typed,
                             int scope) {
    // The reset and the new text come before the empty check, so even an empty text discards the
    // previous hit and the previous text.
    resetSearch(state);
    state.text.assign(typed.substr(0, SearchState::kMaxTextLength));
    if (state.text.empty()) return SearchOutcome::NoText;
    state.lastScope = scope;
    return find(state, book, scope);
}

}  // namespace quillary
