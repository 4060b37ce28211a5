#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/book.h"
#include "core/notice.h"

namespace quillary {

namespace sync_file {
// Magic, version and flags (none yet: 0); the scope and the server's cookie as stored texts; the
// count; then per record, by rising id, its id, the entry's key and stamp and the ten texts last
// synced, each a stored text.
constexpr char kMagic[4] = {'Q', 'S', 'Y', 'N'};
constexpr uint16_t kVersion = 1;
constexpr qint64 kHeaderSize = 4 + 2 + 2;
// The least bytes one record takes: its id and twelve empty texts.
constexpr qint64 kMinEntrySize = 8 + 12 * 2;
// One record per record of a book.
constexpr int kCapacity = Book::kCapacity;
// Far more than a full book of long texts needs; bounds what a damaged file can make us hold.
constexpr qint64 kMaxFileSize = qint64(1) << 30;
}  // namespace sync_file

// The sync state file beside the book at `bookPath`: its name with ".sync" for its extension
// ("DATA.sync"), or ".sync" added where that would be the book itself.
QString syncStatePathFor(const QString& bookPath);

// What the book and a server agreed on at the end of the last sync, for one record.
struct SyncedRecord {
    std::string key;                 // the entry's key on the server
    std::string stamp;               // the entry's change stamp then
    std::vector<std::string> texts;  // the record's ten texts then
    friend bool operator==(const SyncedRecord&, const SyncedRecord&) = default;
};

struct SyncStateContent {
    // The server and the part of it the book syncs with (URL, base and filter, or collection):
    // a state of another scope is none for this one.
    std::string scope;
    std::string cookie;  // the server's name for what it gave at the last sync
    std::map<RecordId, SyncedRecord> records;
    friend bool operator==(const SyncStateContent&, const SyncStateContent&) = default;
};

// What a sync changes in a state, by record id: its new entry, or nullopt when the state
// forgets the record.
using SyncStateChanges = std::map<RecordId, std::optional<SyncedRecord>>;

// The file's bytes; every record's texts are stored as exactly ten.
QByteArray serializeSyncState(const SyncStateContent& content);
// The content of the file's bytes; nothing when the bytes are not such a file (or a damaged
// one: a count beyond the bytes there, ids out of order, an empty or repeated key).
std::optional<SyncStateContent> parseSyncState(QByteArrayView bytes);

// The sync state of a book with one server, kept beside the book and written atomically.
class SyncState {
public:
    // Reads the state of the book at `bookPath` with the server `scope`. With no file, or one
    // of another scope, the next sync is a first one. A damaged or foreign file is kept aside
    // under a name of its own and the next sync starts afresh; the message says so.
    std::optional<Notice> open(const QString& bookPath, const std::string& scope,
                               const QDateTime& now = QDateTime::currentDateTime());

    const QString& path() const { return m_path; }
    const SyncStateContent& content() const { return m_content; }
    // Writes `content` in place of the state; false, and the state as it was, when the file
    // could not be written.
    bool save(SyncStateContent content);
    // Writes the state with the cookie and the changes in place of what it held for those
    // records, without copying the rest; false, and the state as it was, when the file could
    // not be written.
    bool update(std::string cookie, const SyncStateChanges& changes);

private:
    QString m_path;
    SyncStateContent m_content;
};

}  // namespace quillary
