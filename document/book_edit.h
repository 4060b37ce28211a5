#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/book.h"
#include "core/notice.h"
#include "lists/category_list.h"

namespace quillary {

// One record as an edit names it: its id and load order (0 for a record the document is to
// number) and its texts; no texts means the record leaves the book.
struct RecordEntry {
    RecordId id = 0;
    int32_t loadOrder = 0;
    std::optional<std::vector<std::string>> texts;
    friend bool operator==(const RecordEntry&, const RecordEntry&) = default;
};

// The edits of a book. Each gives, when applied, the edit that undoes it exactly.
namespace edits {
// New records, or records coming back under the ids and load orders they had.
struct Insert {
    std::vector<RecordEntry> records;
    // Whether the Delete that undoes this keeps copies of the records it takes out.
    bool keepCopiesOnUndo = true;
    // Records that left the book, coming back as they left (ids, load orders, texts) after
    // `records`: the undoing of a Delete moves them back instead of building them again.
    std::vector<RecordPtr> returning{};
};
// Records set to the texts given: each leaves the book (all at once, the last first) and goes
// back at the place its keys now demand, in the order given. A record not in the book goes in;
// an entry without texts, or with an empty first name, takes its record out.
struct Replace {
    std::vector<RecordEntry> records;
};
// The records leave the book, first kept in its deleted-records book unless `keepCopies` is
// false (the undoing of an import: the imported file still holds them).
struct Delete {
    std::vector<RecordId> ids;
    bool keepCopies = true;
};
// Records read from a file, put in together as one insertion each in their order would.
struct ImportBatch {
    std::vector<RecordPtr> records;
};
// The filter: every hidden record comes back, then exactly these are hidden.
struct Hide {
    std::vector<RecordId> ids;
};
struct Restore {};
struct Resort {
    SortKeyRange keys;
};
// Two records become one: `kept` takes the texts given and `merged` leaves the book, first kept
// in its deleted-records book. With texts in `merged` (the undoing of a merge) `kept` takes them
// and `merged` comes back under its id and load order, out of the deleted-records book. Nothing
// changes when either record is not where that needs it, or the kept texts have no first name.
struct Merge {
    RecordEntry kept;
    RecordEntry merged;
};
// The book takes a directory server's side of a sync: each record with texts is set to them
// (one not in the book goes in, under its id and load order; 0 numbers it), each without (or
// with an empty first name) leaves the book, first kept in its deleted-records book unless
// `keepCopies` is false. Nothing changes when the records leaving could not be kept, and a
// record the filter hides is left alone (BookDocument::applyToAll reaches it). A record the
// full book cannot take stays out (Full). The inverse is a Pull too:
// it takes out again, without keeping copies, the records that came in (the server holds
// them), and brings back those that left, out of the deleted-records book.
struct Pull {
    std::vector<RecordEntry> records;
    bool keepCopies = true;
};
// A category list takes the items, the selection and the file values of `list`. What the
// Lists dialog changed is a step of the undo history; the values a list learns from a record
// page (as it learns those of a book) and a change of the filter's selection alone are none.
struct ListEdit {
    CategoryList list;
    bool inHistory = true;
};
}  // namespace edits

using BookEdit =
    std::variant<edits::Insert, edits::Replace, edits::Delete, edits::ImportBatch, edits::Hide,
                 edits::Restore, edits::Resort, edits::ListEdit, edits::Merge, edits::Pull>;

// What a change set says happened.
enum class ChangeKind {
    Load,
    Insert,
    Replace,
    Delete,
    ImportBatch,
    Hide,
    Restore,
    Resort,
    ListEdit,
    Merge,
    Pull
};

// What one applied edit (or a load) changed: its kind and the ids of the records it touched.
struct ChangeSet {
    ChangeKind kind = ChangeKind::Load;
    std::vector<RecordId> ids;
    int list = 0;  // the list a ListEdit changed
    friend bool operator==(const ChangeSet&, const ChangeSet&) = default;
};

// What applying an edit gave.
struct ApplyResult {
    ChangeSet change;
    BookEdit inverse;
    // Per record entry of an Insert or Replace, in the edit's order: its id and what became of
    // it (Inserted; Disposed: it is out of the book; Full: it could not go in and is out).
    std::vector<RecordId> ids;
    std::vector<Book::InsertResult> outcomes;
    // An ImportBatch's counts, as Book::insertAll gives them; the refused records come back here.
    Book::InsertAllResult imported;
    std::vector<RecordPtr> refused;
    // What the user is to be told: a Delete whose records could not be kept first.
    std::vector<Notice> notices;
};

}  // namespace quillary
