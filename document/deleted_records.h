#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/book.h"
#include "core/notice.h"

namespace quillary {

namespace deleted_file {
// The companion of the deleted-records book: magic, version, flags and count, then per record
// of the book, in its order, the record's id, when it was deleted (milliseconds since 1970 UTC)
// and its content's hash.
constexpr char kMagic[4] = {'Q', 'D', 'E', 'L'};
constexpr uint16_t kVersion = 1;
constexpr qint64 kHeaderSize = 4 + 2 + 2 + 4;
constexpr qint64 kEntrySize = 8 + 8 + 8;
// As many as a book holds, so that the file stays one the program can open as a book.
constexpr int kCapacity = Book::kCapacity;
}  // namespace deleted_file

// The deleted-records book beside the book at `bookPath`: its name with ".del" for its
// extension ("DATA.del"), or ".del" added where that would be the book itself.
QString deletedBookPathFor(const QString& bookPath);
// Its companion, which holds each deleted record's id and deletion time ("DATA.del.when").
QString deletedTimesPathFor(const QString& deletedBookPath);

struct DeletedRecord {
    RecordId id = 0;      // the id the record had in the book; 0 when it is not known
    QDateTime deletedAt;  // invalid when it is not known
    RecordPtr record;
    // Deleted since the book was last saved, so that the book's file on the disk still holds it.
    bool inBookFile = false;
};

// The companion's bytes for the records in the order the deleted-records book holds them.
QByteArray serializeDeletedTimes(const std::vector<const DeletedRecord*>& records);
// Gives each record read from the deleted-records book its id and time from the companion's
// bytes: by place where the companion matches record for record, otherwise by content; the
// records the companion does not know keep id 0 and no time. False when the bytes are not a
// companion at all (or a damaged one).
bool assignDeletedTimes(std::vector<DeletedRecord>& records, QByteArrayView companion);

// The records that left a book, oldest first, kept in a data file of their own beside it and
// written whole after every change. When it is full the oldest go first. A change is with the
// system at once, which is all a killed program needs: the book's own file on the disk still
// holds every record deleted since the book was last saved. sync() puts it on the disk, as it
// must be before the book's file that no longer holds them replaces the old.
class DeletedRecords {
public:
    // Reads the deleted-records book of the book at `bookPath`. A damaged or foreign file is
    // kept aside under a name of its own and an empty one is started; the message says so.
    std::optional<Notice> open(const QString& bookPath,
                               const QDateTime& now = QDateTime::currentDateTime());
    // Reads as open() does, writing nothing and keeping nothing aside.
    std::optional<Notice> inspect(const QString& bookPath);
    void close();

    const QString& path() const { return m_path; }
    const std::vector<DeletedRecord>& records() const { return m_records; }
    // The place in records() of the record with that id; -1 when none has it.
    int indexOf(RecordId id) const;
    // The places of the records with those ids, in records()' order.
    std::vector<int> placesOf(const std::vector<RecordId>& ids) const;
    // Gives the record at that place another id (a record coming back whose id is taken); the
    // files learn it with the next change.
    void setId(int place, RecordId id) { m_records[static_cast<size_t>(place)].id = id; }

    // Adds copies of the records, deleted at `when`, and writes the file; false when it could
    // not be written (nothing is then added).
    bool keep(const std::vector<const PersonRecord*>& records, const QDateTime& when);
    // Takes the records at those places of records() out (they are back in the book), in the
    // order asked; a place out of range or asked twice is skipped. The files keep those that
    // the book's file on the disk does not hold until bookSaved().
    std::vector<DeletedRecord> take(const std::vector<int>& places);
    // Forgets the records at those places, which the book's file holds as they are (the book
    // was not saved after their Delete); the files learn it at once when `write`, otherwise
    // with the next change.
    void forget(const std::vector<int>& places, bool write);
    // The book's file holds what the book holds: the records taken out leave the files too.
    void bookSaved();
    // Puts the files on the disk, written there again where what the system held was lost;
    // false when that failed.
    bool sync();

private:
    std::optional<Notice> read(const QString& bookPath, const QDateTime* keepAt);
    // Writes the records taken out since the book was saved, then these.
    bool write(const std::vector<const DeletedRecord*>& records,
               const std::vector<DeletedRecord>& leaving, bool synced = false);
    bool writeAll(bool synced = false);

    QString m_path;
    std::vector<DeletedRecord> m_records;
    std::vector<DeletedRecord> m_leaving;  // taken out, in the files until the book is saved
    bool m_unsynced = false;               // written since the files were last on the disk
};

}  // namespace quillary
