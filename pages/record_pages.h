#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/notice.h"
#include "document/book_document.h"

namespace quillary {

// The ten texts of one record page, in field order.
using PageTexts = std::array<std::string, kFieldCount>;

// A page can be stored when it names a person with last name and date, or is blank. A text of
// spaces is not empty.
bool isPageAcceptable(const PageTexts& texts);

// The logic of the two facing record pages: which records they show and how their texts go back
// into the book. Each page is bound to a record id, never to an index, so that a commit
// replaces only the records these pages were showing however far they move in the sort order.
class RecordPages {
public:
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;

    // `startIndex` from 0 to the book's count; an odd index opens with the focus on the right
    // page.
    RecordPages(BookDocument& document, int startIndex);
    ~RecordPages();
    RecordPages(const RecordPages&) = delete;
    RecordPages& operator=(const RecordPages&) = delete;

    const Book& book() const { return m_document.book(); }
    int leftIndex() const { return m_leftIndex; }
    bool startsOnRightPage() const { return m_startOnRight; }

    // Binds the pages to the records now at the left index and the one after it (none beyond
    // the end) and gives each page's ten texts; records with fewer texts give empty ones.
    void bindPages();
    PageTexts texts(int page) const;
    // The record a page is bound to, in the book or held back by these pages; nullptr for none.
    const PersonRecord* record(int page) const;
    bool holdsRecordOutsideBook(int page) const;

    struct CommitResult {
        bool accepted = true;  // both pages acceptable
        bool full = false;     // a record could not go into the full book: it stays on its page
    };
    // Stores the pages' texts in one edit: the records they show are taken out of the book,
    // refilled with ten texts each and put back at their sorted places; a blank page disposes
    // its record; a new page makes a new record. A record that cannot be stored (incomplete, or
    // the book is full) stays bound to its page, outside the book, until the next commit or
    // discardRefused().
    CommitResult commitPages(const std::array<PageTexts, 2>& pages);
    // The user chose to go on without the incomplete pages: their records are gone.
    void discardRefused();
    // After a change to the book: each page finds its record again by its id (none when it has
    // left the book); a record held outside the book stays.
    void rebind();

    bool canPageUp() const { return m_leftIndex > 0; }
    bool canPageDown() const { return m_leftIndex + 1 < book().count(); }

    // Paging commands, run after the pages were left. Each returns the page that gets the
    // focus.
    int first();
    int pageUp();
    int pageDown();
    int last();  // not for an empty book
    int newRecord();
    // Shows the spread of a search hit; the page holding that record.
    int showRecord(int index);

    enum class DeleteResult { Deleted, Cleared };
    // Deletes the page's record (uncommitted edits on both pages are dropped by the refresh
    // that follows); on a blank page only clears it.
    DeleteResult deletePage(int page);

    static Notice fullNotice();
    static Notice incompleteNotice();
    // Asked with Yes and No before a page's record is deleted.
    static Notice deleteQuestion();
    // A phone or fax field holds a character those fields do not take.
    static Notice invalidCharacterNotice();

private:
    struct Binding {
        RecordId id = 0;  // the record the page shows, in the book or held
        const PersonRecord* inBook = nullptr;
        std::optional<PersonRecord> held;  // a record taken out of the book that could not go back
    };
    int setLeft(int index);

    BookDocument& m_document;
    int m_leftIndex = 0;
    bool m_startOnRight = false;
    std::array<Binding, 2> m_pages;
};

}  // namespace quillary
