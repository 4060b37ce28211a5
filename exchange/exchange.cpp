#include "exchange.h"

#include <QFile>
#include <QFileInfo>
#include <unordered_map>
#include <unordered_set>

#include "core/book.h"
#include "core/save_file.h"
#include "document/book_document.h"
#include "document/duplicates.h"
#include "exchange/record_uid.h"

namespace quillary {

Notice exportCompletedNotice() {
    return {QStringLiteral("Export Completed."), QStringLiteral("Information"),
            MessageIcon::Information};
}

Notice cannotCreateNotice() {
    return {QStringLiteral("Could not create a file!"), QStringLiteral("ERROR"), MessageIcon::Stop};
}

Notice exportRecords(const QString& path, const std::vector<const PersonRecord*>& records,
                     const ExchangeSettings& settings, const ExchangeFormat& format,
                     const QString& journalFolder) {
    if (!saveOutputFile(path, format.write(records, settings), journalFolder)) {
        return cannotCreateNotice();
    }
    return exportCompletedNotice();
}

Notice importFailedNotice() {
    return {QStringLiteral("Import Failed! Text file in the wrong format."),
            QStringLiteral("Error"), MessageIcon::Stop};
}

Notice bookFullNotice() {
    return {QStringLiteral("The book is full: it holds 16,380 records, the most a book can hold.\r"
                           "The rest of the file was not imported."),
            QStringLiteral("WARNING"), MessageIcon::Exclamation};
}

Notice importCompletedNotice(const ImportOutcome& outcome, const ExchangeFormat& format) {
    QString text = QStringLiteral("Import Completed.");
    if (format.tellsCounts()) {
        text += outcome.added == 1 ? QStringLiteral("\r1 record added.")
                                   : QStringLiteral("\r%1 records added.").arg(outcome.added);
        if (outcome.skipped.withoutFirstName > 0) {
            text += QStringLiteral("\r%1 skipped: no first name.")
                        .arg(outcome.skipped.withoutFirstName);
        }
        if (const int n = outcome.skipped.transliterated; n > 0) {
            text += (n == 1 ? QStringLiteral("\r1 record changed: ")
                            : QStringLiteral("\r%1 records changed: ").arg(n)) +
                    QStringLiteral(
                        "characters the book cannot hold were replaced by similar ones "
                        "or \"?\".");
        }
        if (const int n = outcome.skipped.unreadDates; n > 0) {
            text += n == 1 ? QStringLiteral(
                                 "\r1 date could not be read: it is kept in the "
                                 "description.")
                           : QStringLiteral(
                                 "\r%1 dates could not be read: they are kept in the "
                                 "descriptions.")
                                 .arg(n);
        }
        if (outcome.duplicatesLeftOut) {
            text += QStringLiteral("\r%1 skipped: already in the book.").arg(outcome.duplicates);
        }
        if (const int n = outcome.updated; n > 0) {
            text +=
                n == 1
                    ? QStringLiteral("\r1 record of the book updated from its card.")
                    : QStringLiteral("\r%1 records of the book updated from their cards.").arg(n);
        }
        if (const int n = outcome.matched - outcome.updated; n > 0) {
            text += n == 1 ? QStringLiteral("\r1 card not added: its record is in the book.")
                           : QStringLiteral(
                                 "\r%1 cards not added: their records are in the "
                                 "book.")
                                 .arg(n);
        }
        if (outcome.full) text += QStringLiteral("\rThe rest of the file did not fit in the book.");
    }
    return {text, QStringLiteral("Information"), MessageIcon::Information};
}

Notice duplicatesQuestion(int duplicates, int records) {
    Notice n{QStringLiteral("%1 of the %2 records to import are already in the book.")
                 .arg(duplicates)
                 .arg(records),
             QStringLiteral("Import"), MessageIcon::Question, MessageButtons::YesNoCancel};
    n.yesText = QStringLiteral("&Skip them");
    n.noText = QStringLiteral("&Import all");
    return n;
}

Notice matchingCardsQuestion(int changed, int cards) {
    Notice n{QStringLiteral("%1 of the %2 cards to import are records of this book, changed "
                            "since they were exported.\rUpdate those records with the cards' "
                            "fields?")
                 .arg(changed)
                 .arg(cards),
             QStringLiteral("Import"), MessageIcon::Question, MessageButtons::YesNoCancel};
    n.yesText = QStringLiteral("&Update");
    n.noText = QStringLiteral("&Skip them");
    return n;
}

ImportRead readImport(const QString& path, const ExchangeSettings& settings,
                      const ExchangeFormat& format, const std::function<bool()>& stopRequested) {
    ImportRead read;
    QFile file(path);
    // Only a regular file is read: a FIFO or a device would block or never end.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        read.notices.push_back(importFailedNotice());
        return read;
    }
    read.opened = true;

    // No book takes more, and what the book takes is known once the records it holds already
    // are left out.
    constexpr size_t kMostRecords = Book::kCapacity;
    std::vector<RecordPtr>& records = read.records;
    std::unique_ptr<RecordReader> reader;
    reader = format.reader(settings, [&](const FieldViews& fields) {
        if (records.size() >= kMostRecords) {
            ++read.leftOut;
            return;
        }
        auto r = std::make_unique<PersonRecord>();
        size_t bytes = 0;
        for (const std::string_view f : fields) bytes += f.size();
        r->reserve(bytes, fields.size());
        for (const std::string_view f : fields) r->appendText(f);
        if (!reader->uid().empty()) read.uids.emplace_back(records.size(), reader->uid());
        records.push_back(std::move(r));
    });
    reader->setStopRequest(stopRequested);
    StopCheck stop(stopRequested);
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    bool failed = false;
    reader->expect(std::min<qint64>(file.size(), kMostImportedBytes));
    for (qint64 done = 0; done < kMostImportedBytes;) {
        if (stop.now()) break;
        const qint64 n =
            file.read(chunk.data(), std::min<qint64>(kChunk, kMostImportedBytes - done));
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        done += n;
        reader->feed(std::string_view(chunk.constData(), static_cast<size_t>(n)));
    }
    if (failed) {
        // A file that cannot be read to its end adds nothing rather than part of itself.
        ImportRead none;
        none.notices.push_back(importFailedNotice());
        return none;
    }
    if (!stop.stopped()) reader->finish();
    if (stop.stopped() || reader->stopped()) {
        ImportRead none;
        none.opened = none.stopped = true;
        return none;
    }
    read.skipped = reader->tally();
    return read;
}

void findKnownRecords(const BookDocument& document, ImportRead& read,
                      const ExchangeSettings& settings) {
    const Book& book = document.book();
    const std::vector<const PersonRecord*> held = book.allRecordsInKeyOrder();
    const size_t n = read.records.size();
    read.matched.assign(n, 0);
    read.duplicate.assign(n, false);
    read.matchedCount = read.duplicateCount = 0;
    read.updates.clear();

    if (!read.uids.empty() && !held.empty()) {
        std::unordered_map<std::string, const PersonRecord*> byUid;
        byUid.reserve(held.size());
        UidMaker uids;
        for (const PersonRecord* r : held) byUid.emplace(uids.uidOf(r->id()), r);
        std::unordered_set<RecordId> updated;
        for (const auto& [at, written] : read.uids) {
            const auto it = byUid.find(uidOfCard(written));
            if (it == byUid.end()) continue;
            const PersonRecord& record = *it->second;
            const PersonRecord& card = *read.records[at];
            read.matched[at] = record.id();
            ++read.matchedCount;
            // The first card of a record speaks for it.
            if (!updated.insert(record.id()).second) continue;
            // A field that reads back as the record would give it (an empty date as
            // "99/99/99") is no change; a field not imported keeps the record's text.
            RecordFields exported;
            for (int f = 0; f < kFieldCount; ++f) {
                exported[static_cast<size_t>(f)] = record.text(f);
            }
            completeRecordFields(exported, settings);
            std::vector<std::string> texts(kFieldCount);
            bool changed = false;
            for (int f = 0; f < kFieldCount; ++f) {
                const bool fromCard = settings.isIncluded(static_cast<FieldId>(f)) &&
                                      card.text(f) != exported[static_cast<size_t>(f)];
                texts[static_cast<size_t>(f)] = fromCard ? card.text(f) : record.text(f);
                changed = changed || fromCard;
            }
            if (changed) read.updates.push_back({record.id(), record.loadOrder(), texts});
        }
    }

    std::vector<const PersonRecord*> added;
    std::vector<size_t> places;
    added.reserve(n - static_cast<size_t>(read.matchedCount));
    places.reserve(added.capacity());
    for (size_t i = 0; i < n; ++i) {
        if (read.matched[i] != 0) continue;
        added.push_back(read.records[i].get());
        places.push_back(i);
    }
    const std::vector<bool> duplicate = duplicatesOfNew(held, added);
    for (size_t k = 0; k < duplicate.size(); ++k) {
        if (!duplicate[k]) continue;
        read.duplicate[places[k]] = true;
        ++read.duplicateCount;
    }
}

ImportOutcome applyImport(BookDocument& document, ImportRead read, const ImportChoices& choices,
                          const ExchangeFormat& format) {
    ImportOutcome outcome;
    outcome.opened = read.opened;
    outcome.stopped = read.stopped;
    if (!read.opened || read.stopped) {
        outcome.notices = std::move(read.notices);
        return outcome;
    }
    outcome.skipped = read.skipped;
    outcome.offered = read.toAdd();
    outcome.duplicates = read.duplicateCount;
    outcome.matched = read.matchedCount;
    const bool marked = read.matched.size() == read.records.size();
    std::vector<RecordPtr> records;
    records.reserve(read.records.size());
    for (size_t i = 0; i < read.records.size(); ++i) {
        if (marked && read.matched[i] != 0) continue;
        if (marked && choices.skipDuplicates && read.duplicate[i]) continue;
        records.push_back(std::move(read.records[i]));
    }
    outcome.duplicatesLeftOut = choices.skipDuplicates && read.duplicateCount > 0;

    const BookDocument::HistoryStep step(document);
    const Book::InsertAllResult result =
        document.apply(edits::ImportBatch{std::move(records)}).imported;
    if (choices.updateMatching && !read.updates.empty()) {
        // A hidden record is changed where it is, and stays hidden.
        const Book& book = document.book();
        std::vector<RecordId> hidden;
        for (const RecordPtr& r : book.hiddenRecords()) hidden.push_back(r->id());
        if (!hidden.empty()) document.apply(edits::Restore{});
        const ApplyResult replaced = document.apply(edits::Replace{std::move(read.updates)});
        for (const Book::InsertResult r : replaced.outcomes) {
            if (r == Book::InsertResult::Inserted) ++outcome.updated;
        }
        if (!hidden.empty()) document.apply(edits::Hide{std::move(hidden)});
    }
    outcome.added = result.inserted;
    outcome.leftOut = read.leftOut + result.refused;
    outcome.full = outcome.leftOut > 0;
    if (outcome.full) outcome.notices.push_back(bookFullNotice());
    outcome.notices.push_back(importCompletedNotice(outcome, format));
    return outcome;
}

ImportOutcome importRecords(BookDocument& document, const QString& path,
                            const ExchangeSettings& settings, const ExchangeFormat& format,
                            const std::function<bool()>& stopRequested,
                            const ImportChoices& choices) {
    ImportRead read = readImport(path, settings, format, stopRequested);
    if (read.opened && !read.stopped) findKnownRecords(document, read, settings);
    return applyImport(document, std::move(read), choices, format);
}

}  // namespace quillary
