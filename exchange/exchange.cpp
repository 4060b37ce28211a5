#include "exchange.h"

#include <QFile>
#include <QFileInfo>

#include "core/book.h"
#include "core/save_file.h"
#include "document/book_document.h"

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
        if (outcome.full) text += QStringLiteral("\rThe rest of the file did not fit in the book.");
    }
    return {text, QStringLiteral("Information"), MessageIcon::Information};
}

ImportOutcome importRecords(BookDocument& document, const QString& path,
                            const ExchangeSettings& settings, const ExchangeFormat& format,
                            const std::function<bool()>& stopRequested) {
    const Book& book = document.book();
    ImportOutcome outcome;
    QFile file(path);
    // Only a regular file is read: a FIFO or a device would block or never end.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        outcome.notices.push_back(importFailedNotice());
        return outcome;
    }
    outcome.opened = true;

    const size_t room = static_cast<size_t>(std::max(Book::kCapacity - book.totalCount(), 0));
    std::vector<RecordPtr> records;
    int leftOut = 0;
    std::unique_ptr<RecordReader> reader = format.reader(settings, [&](const FieldViews& fields) {
        if (records.size() >= room) {
            ++leftOut;
            return;
        }
        auto r = std::make_unique<PersonRecord>();
        size_t bytes = 0;
        for (const std::string_view f : fields) bytes += f.size();
        r->reserve(bytes, fields.size());
        for (const std::string_view f : fields) r->appendText(f);
        records.push_back(std::move(r));
    });
    reader->setStopRequest(stopRequested);
    StopCheck stop(stopRequested);
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    bool failed = false;
    reader->expect(std::min<qint64>(file.size(), kMostImportedBytes));
    for (qint64 read = 0; read < kMostImportedBytes;) {
        if (stop.now()) break;
        const qint64 n =
            file.read(chunk.data(), std::min<qint64>(kChunk, kMostImportedBytes - read));
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        read += n;
        reader->feed(std::string_view(chunk.constData(), static_cast<size_t>(n)));
    }
    if (failed) {
        // A file that cannot be read to its end adds nothing rather than part of itself.
        outcome.opened = false;
        outcome.notices.push_back(importFailedNotice());
        return outcome;
    }
    if (!stop.stopped()) reader->finish();
    if (stop.stopped() || reader->stopped()) {
        outcome.stopped = true;
        return outcome;
    }
    outcome.skipped = reader->tally();
    const Book::InsertAllResult result =
        document.apply(edits::ImportBatch{std::move(records)}).imported;
    outcome.added = result.inserted;
    outcome.leftOut = leftOut + result.refused;
    outcome.full = outcome.leftOut > 0;
    if (outcome.full) outcome.notices.push_back(bookFullNotice());
    outcome.notices.push_back(importCompletedNotice(outcome, format));
    return outcome;
}

}  // namespace quillary
