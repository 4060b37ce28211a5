#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "book.h"
#include "notice.h"

class QIODevice;

namespace quillary {

namespace data_file {
constexpr uint16_t kMagic = 0xFEEF;
constexpr uint16_t kTrailerMagic = 0x9412;
constexpr uint16_t kPersonRecordTypeId = 9991;
constexpr const char* kCreatorName = "Quillary";
// The format itself allows far larger files (16-bit counts of 16-bit-length texts); a book of
// 16,380 typed records is a few megabytes, so this bounds what a damaged file can make us hold.
constexpr qint64 kMaxFileSize = qint64(1) << 30;
}  // namespace data_file

// What reading a data file's bytes gave.
enum class ReadOutcome {
    Read,          // header (or none) and records read
    OtherCreator,  // the header names another program: nothing read
    BadHeader,     // the creator name is missing, empty or unreadable: nothing read
    Corrupted,     // the record collection could not be read: nothing kept
};

struct DataFileContent {
    ReadOutcome outcome = ReadOutcome::Corrupted;
    std::string creatorName;         // as read, for the "created by" message
    bool emptyCreatorName = false;   // BadHeader because the name read was empty
    bool headerRead = false;         // a header with an accepted creator name
    SortKeyRange keys;               // valid when headerRead
    std::vector<RecordPtr> records;  // in file order
    uint8_t duplicates = 1;
    std::optional<std::array<uint8_t, 10>> trailer;  // when the file ends with a trailer
};

// Parses a data file's bytes; never trusts a count beyond the bytes present.
DataFileContent parseDataFile(QByteArrayView bytes);
// The bytes of the book as a data file: header, every record (hidden ones too) in key order,
// trailer.
QByteArray serializeBook(const Book& book);
// The same layout for records in the order given, under that header and trailer.
QByteArray serializeRecords(const std::vector<const PersonRecord*>& inFileOrder, SortKeyRange keys,
                            uint8_t duplicates, const std::array<uint8_t, 10>& trailer);
// Writes serializeBook(book) to a device with checked writes.
bool writeBook(QIODevice& device, const Book& book);

// The backup name: the extension of the file name replaced by "$$$", or ".$$$" appended.
QString backupPathFor(const QString& path);
// The name of a file kept beside the book: the book's name with `extension` in place of its own,
// or added where it has none or already ends in it.
QString besideBookPath(const QString& bookPath, const QString& extension);

// Reads the book's file into it; returns the messages to show. A file that is refused (damaged,
// or another program's) is also kept once under a name of its own beside it,
// "<name>.refused-<yyyyMMdd-HHmmss>", that no later save touches.
std::vector<Notice> loadBook(Book& book, const QDateTime& now = QDateTime::currentDateTime());
// Reads the book's file into it as loadBook does, with the same messages and book state, but
// writes nothing: a refused file is not kept. For looking at a book from outside the program.
std::vector<Notice> inspectBook(Book& book);
// A book's file read and parsed ahead of loadBook, so that the reading can go on while the
// program does other work (on another thread too): nothing is written and no book is touched.
struct BookReadAhead {
    QString path;  // as given, absolute
    bool opened = false;
    bool readFailed = false;
    DataFileContent content;
    // What the file was (device, inode, size, times) before and after it was read.
    std::array<qint64, 7> identity{};
    bool steady = false;  // the file did not change while it was read
};
BookReadAhead readBookAhead(const QString& path);
// loadBook, taking the content read ahead while the file at the book's path is still the one
// that was read; otherwise the file is read now.
std::vector<Notice> loadBook(Book& book, BookReadAhead ahead,
                             const QDateTime& now = QDateTime::currentDateTime());
// Keeps the refused file at `path` under its own name (see loadBook); the name used, or empty
// when nothing could be kept.
QString keepRefusedFile(const QString& path, const QDateTime& now);
// Writes the book to its file keeping the previous file as the backup; the message to show when
// that failed (the book's state stays Saving), or when the book was saved (state Idle) but its
// previous version could not be kept.
std::optional<Notice> saveBook(Book& book);
// The message of a save that could not keep the previous version under `backupPath`.
Notice backupNotKeptNotice(const QString& backupPath);

}  // namespace quillary
