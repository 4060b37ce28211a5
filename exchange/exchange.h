#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "core/notice.h"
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

struct ImportOutcome {
    bool opened = false;   // false: nothing changed, `notices` says the import failed
    bool stopped = false;  // ended early on request: nothing changed, and nothing is to be said
    int added = 0;
    bool full = false;  // the book took all it could; the rest of the file was not added
    int leftOut = 0;    // records of the file that did not fit
    ReadTally skipped;
    // Shown in order; the book window redraws its pages before the last one.
    std::vector<Notice> notices;
};

Notice importFailedNotice();
Notice bookFullNotice();
Notice importCompletedNotice(const ImportOutcome& outcome, const ExchangeFormat& format);

// Reads the file in the format and adds its records to the document's book, in one edit, as
// their insertion one by one in file order would. A full book takes no more: the rest of the
// file is only read to count the records that did not fit. `stopRequested` is asked every few
// thousand bytes; once it answers true the import ends and adds nothing.
ImportOutcome importRecords(BookDocument& document, const QString& path,
                            const ExchangeSettings& settings, const ExchangeFormat& format,
                            const std::function<bool()>& stopRequested = {});

}  // namespace quillary
