#pragma once

#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/book.h"
#include "core/notice.h"
#include "document/book_edit.h"
#include "exchange_format.h"

namespace quillary {

class BookDocument;

Notice exportCompletedNotice();
Notice cannotCreateNotice();

// Writes the records to the file in the format, replacing it as a whole. Returns the notice to
// show: completed, or that the file could not be created (nothing is then written). The write is
// noted in `journalFolder`, the program's home, where given (saveOutputFile).
Notice exportRecords(const QString& path, const std::vector<const PersonRecord*>& records,
                     const ExchangeSettings& settings, const ExchangeFormat& format,
                     const QString& journalFolder = QString());

// A file's records read for an import, and what the book already holds of them; nothing is
// added until applyImport().
struct ImportRead {
    bool opened = false;   // false: nothing is to change, `notices` says the import failed
    bool stopped = false;  // ended early on request: nothing is to change or be said
    std::vector<RecordPtr> records;  // in the file's order
    int leftOut = 0;                 // records of the file past what any book can take
    ReadTally skipped;
    std::vector<Notice> notices;
    // The UIDs the records' cards carry, by place in `records`.
    std::vector<std::pair<size_t, std::string>> uids;

    // Filled by findKnownRecords(). Per record: the book's record that its card is (the UID of
    // that record and the same names), or 0; such a record is never added again.
    std::vector<RecordId> matched;
    // Per record: likely the same person as a record of the book or as one before it in the
    // file (the rule of findDuplicates); never one that is matched.
    std::vector<bool> duplicate;
    int matchedCount = 0;
    int duplicateCount = 0;
    // The records of the book that their cards would change: the texts they would take (the
    // included fields from the card, the others as they are), once per record, in file order.
    std::vector<RecordEntry> updates;

    // The records that would be added: those not matched.
    int toAdd() const { return static_cast<int>(records.size()) - matchedCount; }
};

// Reads the file in the format without changing anything. A file that cannot be opened or read
// to its end gives no records and the failure notice. `stopRequested` is asked every few
// thousand bytes; once it answers true the read ends with `stopped`.
ImportRead readImport(const QString& path, const ExchangeSettings& settings,
                      const ExchangeFormat& format,
                      const std::function<bool()>& stopRequested = {});

// Marks the records that the book holds already: cards whose UID is that of a record of the
// book (as an export of this book wrote it) and whose included names fold to that record's
// are that record; of the others, those that are likely duplicates. Hidden records count as
// records of the book.
void findKnownRecords(const BookDocument& document, ImportRead& read,
                      const ExchangeSettings& settings);

// What to do with the records the book holds already.
struct ImportChoices {
    bool skipDuplicates = false;  // leave out the records marked duplicate
    bool updateMatching = false;  // the records that matched cards name take those cards' texts
};

struct ImportOutcome {
    bool opened = false;   // false: nothing changed, `notices` says the import failed
    bool stopped = false;  // ended early on request: nothing changed, and nothing is to be said
    int added = 0;
    bool full = false;  // the book took all it could; the rest of the file was not added
    int leftOut = 0;    // records of the file that did not fit
    ReadTally skipped;
    int offered = 0;     // records of the file that no card names as one of the book's
    int duplicates = 0;  // of them, those likely in the book already, added or not
    bool duplicatesLeftOut = false;
    int matched = 0;  // cards of records of the book, never added again
    int updated = 0;  // of their records, those changed from the cards
    // Shown in order; the book window redraws its pages before the last one.
    std::vector<Notice> notices;
};

Notice importFailedNotice();
Notice bookFullNotice();
Notice importCompletedNotice(const ImportOutcome& outcome, const ExchangeFormat& format);
// Asked before an import that would add records the book likely holds: Yes ("Skip them")
// leaves them out, No ("Import all") adds them, Cancel imports nothing.
Notice duplicatesQuestion(int duplicates, int records);
// Asked before an import of cards that are records of the book and differ from them: Yes
// ("Update") gives those records the cards' texts, No ("Skip them") leaves them as they are,
// Cancel imports nothing.
Notice matchingCardsQuestion(int changed, int cards);

// Adds the records read to the document's book as one step of the undo history: the records
// not matched (without the duplicates where the choices say so) as one edit, as their
// insertion one by one in file order would, and the updates of matched records where the
// choices say so. A full book takes no more.
ImportOutcome applyImport(BookDocument& document, ImportRead read, const ImportChoices& choices,
                          const ExchangeFormat& format);

// Reads the file, finds the records the book holds already and adds the rest as the choices
// say (by default every record that no card names as one of the book's).
ImportOutcome importRecords(BookDocument& document, const QString& path,
                            const ExchangeSettings& settings, const ExchangeFormat& format,
                            const std::function<bool()>& stopRequested = {},
                            const ImportChoices& choices = {});

}  // namespace quillary
