#include "deleted_records.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "core/ansi_text.h"
#include "core/byte_io.h"
#include "core/data_file.h"
#include "core/read_file.h"
#include "core/save_file.h"
#include "record_ids.h"

namespace quillary {
namespace {

constexpr qint64 kMaxTimesFileSize = deleted_file::kHeaderSize + 65536 * deleted_file::kEntrySize;

struct TimesEntry {
    RecordId id = 0;
    int64_t deletedAt = 0;
    uint64_t hash = 0;
};

bool parseTimes(QByteArrayView bytes, std::vector<TimesEntry>& out) {
    ByteReader r(bytes);
    std::string magic;
    uint16_t version = 0, flags = 0;
    uint32_t count = 0;
    if (!r.bytes(4, magic) || std::memcmp(magic.data(), deleted_file::kMagic, 4) != 0 ||
        !r.u16(version) || version != deleted_file::kVersion || !r.u16(flags) || !r.u32(count) ||
        r.remaining() != static_cast<size_t>(count) * deleted_file::kEntrySize) {
        return false;
    }
    out.resize(count);
    for (TimesEntry& e : out) {
        uint64_t at = 0;
        if (!r.u64(e.id) || !r.u64(at) || !r.u64(e.hash)) return false;
        e.deletedAt = static_cast<int64_t>(at);
    }
    return true;
}

void setFrom(DeletedRecord& record, const TimesEntry& e) {
    record.id = e.id;
    if (e.deletedAt != 0) record.deletedAt = QDateTime::fromMSecsSinceEpoch(e.deletedAt, Qt::UTC);
}

// `started`: the program goes on with a new one (not when the file is only looked at).
Notice keptAsideNotice(const QString& path, const QString& copy, bool started) {
    const QString name = QFileInfo(path).fileName();
    QString text =
        QStringLiteral("The deleted records file ") + name + QStringLiteral(" could not be read");
    if (!copy.isEmpty()) text += QStringLiteral("; it is kept as ") + QFileInfo(copy).fileName();
    text += started ? QStringLiteral(". A new one is started.") : QStringLiteral(".");
    return {text, QStringLiteral("WARNING"), MessageIcon::Exclamation};
}

}  // namespace

QString deletedBookPathFor(const QString& bookPath) {
    return besideBookPath(bookPath, QStringLiteral(".del"));
}

QString deletedTimesPathFor(const QString& deletedBookPath) {
    return deletedBookPath + QStringLiteral(".when");
}

QByteArray serializeDeletedTimes(const std::vector<const DeletedRecord*>& records) {
    ByteWriter w;
    w.reserve(deleted_file::kHeaderSize +
              static_cast<qsizetype>(records.size()) * deleted_file::kEntrySize);
    w.bytes(std::string_view(deleted_file::kMagic, 4));
    w.u16(deleted_file::kVersion);
    w.u16(0);
    w.u32(static_cast<uint32_t>(records.size()));
    for (const DeletedRecord* r : records) {
        w.u64(r->id);
        w.u64(r->deletedAt.isValid() ? static_cast<uint64_t>(r->deletedAt.toMSecsSinceEpoch()) : 0);
        w.u64(contentHash(*r->record));
    }
    return w.take();
}

bool assignDeletedTimes(std::vector<DeletedRecord>& records, QByteArrayView companion) {
    std::vector<TimesEntry> entries;
    if (!parseTimes(companion, entries)) return false;
    std::vector<uint64_t> hashes(records.size());
    for (size_t i = 0; i < records.size(); ++i) hashes[i] = contentHash(*records[i].record);
    bool byPlace = entries.size() == records.size();
    for (size_t i = 0; byPlace && i < records.size(); ++i) byPlace = entries[i].hash == hashes[i];
    if (byPlace) {
        for (size_t i = 0; i < records.size(); ++i) setFrom(records[i], entries[i]);
        return true;
    }
    // Another version of the book (a write cut short between the two files): by content, each
    // entry used once, an id never given twice.
    std::unordered_multimap<uint64_t, size_t> byHash;
    for (size_t k = 0; k < entries.size(); ++k) byHash.emplace(entries[k].hash, k);
    std::unordered_set<RecordId> given;
    for (size_t i = 0; i < records.size(); ++i) {
        auto [first, last] = byHash.equal_range(hashes[i]);
        for (auto it = first; it != last; ++it) {
            const TimesEntry& e = entries[it->second];
            if (e.id != 0 && given.count(e.id)) continue;
            setFrom(records[i], e);
            if (e.id != 0) given.insert(e.id);
            byHash.erase(it);
            break;
        }
    }
    return true;
}

std::optional<Notice> DeletedRecords::open(const QString& bookPath, const QDateTime& now) {
    return read(bookPath, &now);
}

std::optional<Notice> DeletedRecords::inspect(const QString& bookPath) {
    return read(bookPath, nullptr);
}

void DeletedRecords::close() {
    sync();
    m_path.clear();
    m_records.clear();
    m_leaving.clear();
}

std::optional<Notice> DeletedRecords::read(const QString& bookPath, const QDateTime* keepAt) {
    sync();  // what this one wrote goes to the disk before another is read
    m_path = deletedBookPathFor(bookPath);
    m_records.clear();
    m_leaving.clear();
    const FileContent file = readRegularFile(m_path, data_file::kMaxFileSize, Excess::Fail);
    if (file.status == FileRead::NotOpened && !QFileInfo(m_path).isFile()) return std::nullopt;
    DataFileContent content;
    if (file.status == FileRead::Read) content = parseDataFile(file.bytes);
    if (file.status != FileRead::Read || content.outcome != ReadOutcome::Read ||
        content.records.size() > static_cast<size_t>(deleted_file::kCapacity)) {
        const QString copy = keepAt ? keepRefusedFile(m_path, *keepAt) : QString();
        return keptAsideNotice(m_path, copy, keepAt != nullptr);
    }
    m_records.reserve(content.records.size());
    for (RecordPtr& r : content.records) m_records.push_back({0, QDateTime(), std::move(r)});
    const QString timesPath = deletedTimesPathFor(m_path);
    const FileContent times = readRegularFile(timesPath, kMaxTimesFileSize, Excess::Fail);
    if (times.status == FileRead::Read && !assignDeletedTimes(m_records, times.bytes) && keepAt) {
        // The records stay; only when each was deleted is lost.
        keepRefusedFile(timesPath, *keepAt);
    }
    return std::nullopt;
}

int DeletedRecords::indexOf(RecordId id) const {
    if (id == 0) return -1;
    for (size_t i = m_records.size(); i-- > 0;) {
        if (m_records[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

std::vector<int> DeletedRecords::placesOf(const std::vector<RecordId>& ids) const {
    std::vector<int> places;
    if (m_records.empty() || ids.empty()) return places;
    const std::unordered_set<RecordId> wanted(ids.begin(), ids.end());
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i].id != 0 && wanted.count(m_records[i].id)) {
            places.push_back(static_cast<int>(i));
        }
    }
    return places;
}

bool DeletedRecords::write(const std::vector<const DeletedRecord*>& records,
                           const std::vector<DeletedRecord>& leaving, bool synced) {
    std::vector<const DeletedRecord*> all;
    all.reserve(leaving.size() + records.size());
    for (const DeletedRecord& r : leaving) all.push_back(&r);
    all.insert(all.end(), records.begin(), records.end());
    std::vector<const PersonRecord*> inOrder;
    inOrder.reserve(all.size());
    for (const DeletedRecord* r : all) inOrder.push_back(r->record.get());
    const auto save = synced ? [](const QString& path,
                                  QByteArrayView bytes) { return saveFileAtomically(path, bytes); }
                             : saveFileUnsynced;
    // No "$$$" backup: it would be the book's own. The book first: a write cut short before the
    // companion leaves records whose times are matched again by content.
    if (!save(m_path, serializeRecords(inOrder, SortKeyRange{}, 1, {}))) return false;
    m_unsynced = !synced;
    save(deletedTimesPathFor(m_path), serializeDeletedTimes(all));
    return true;
}

bool DeletedRecords::writeAll(bool synced) {
    std::vector<const DeletedRecord*> rest;
    rest.reserve(m_records.size());
    for (const DeletedRecord& r : m_records) rest.push_back(&r);
    return write(rest, m_leaving, synced);
}

void DeletedRecords::bookSaved() {
    for (DeletedRecord& r : m_records) r.inBookFile = false;
    if (m_leaving.empty()) return;
    std::vector<DeletedRecord> leaving = std::move(m_leaving);
    m_leaving.clear();
    // Not written: they stay until the next save of the book.
    if (!writeAll()) m_leaving = std::move(leaving);
}

bool DeletedRecords::sync() {
    if (!m_unsynced) return true;
    const QString timesPath = deletedTimesPathFor(m_path);
    if (syncToDisk(m_path)) {
        syncToDisk(timesPath);
        m_unsynced = false;
        return true;
    }
    // The system lost what it held: written again, now waiting for the disk.
    return writeAll(true);
}

bool DeletedRecords::keep(const std::vector<const PersonRecord*>& records, const QDateTime& when) {
    if (records.empty()) return true;
    std::vector<DeletedRecord> added;
    added.reserve(records.size());
    for (const PersonRecord* r : records) {
        added.push_back({r->id(), when, std::make_unique<PersonRecord>(*r), true});
    }
    // Deleted again, a record taken out since the book was saved is in the files once.
    std::unordered_set<RecordId> again;
    for (const PersonRecord* r : records) again.insert(r->id());
    std::vector<DeletedRecord> leaving;
    for (const DeletedRecord& r : m_leaving) {
        if (!again.count(r.id)) {
            leaving.push_back({r.id, r.deletedAt, std::make_unique<PersonRecord>(*r.record)});
        }
    }
    // Full: the oldest go first, those the book holds again only when the rest are gone.
    const size_t cap = static_cast<size_t>(deleted_file::kCapacity);
    const size_t forLeaving = cap - std::min(added.size(), cap);
    if (leaving.size() > forLeaving) {
        leaving.erase(leaving.begin(),
                      leaving.begin() + static_cast<ptrdiff_t>(leaving.size() - forLeaving));
    }
    const size_t room = cap - leaving.size();
    const size_t total = m_records.size() + added.size();
    const size_t over = total > room ? total - room : 0;
    std::vector<const DeletedRecord*> kept;
    kept.reserve(total - over);
    for (size_t i = over; i < total; ++i) {
        kept.push_back(i < m_records.size() ? &m_records[i] : &added[i - m_records.size()]);
    }
    if (!write(kept, leaving)) return false;
    m_leaving = std::move(leaving);
    const size_t fromOld = std::min(over, m_records.size());
    m_records.erase(m_records.begin(), m_records.begin() + static_cast<ptrdiff_t>(fromOld));
    for (size_t i = over - fromOld; i < added.size(); ++i) m_records.push_back(std::move(added[i]));
    return true;
}

void DeletedRecords::forget(const std::vector<int>& places, bool write) {
    bool any = false;
    for (int p : places) {
        if (p < 0 || p >= static_cast<int>(m_records.size())) continue;
        any = any || m_records[static_cast<size_t>(p)].record;
        m_records[static_cast<size_t>(p)].record.reset();
    }
    if (!any) return;
    std::erase_if(m_records, [](const DeletedRecord& r) { return !r.record; });
    if (write) writeAll();
}

std::vector<DeletedRecord> DeletedRecords::take(const std::vector<int>& places) {
    std::vector<bool> chosen(m_records.size(), false);
    std::vector<int> order;
    for (int p : places) {
        if (p < 0 || p >= static_cast<int>(m_records.size()) || chosen[p]) continue;
        chosen[p] = true;
        order.push_back(p);
    }
    std::vector<DeletedRecord> taken;
    if (order.empty()) return taken;
    taken.reserve(order.size());
    for (int p : order) {
        DeletedRecord& r = m_records[static_cast<size_t>(p)];
        taken.push_back({r.id, r.deletedAt, std::make_unique<PersonRecord>(*r.record)});
    }
    // Those the book's file holds leave the files at once; the others stay, in the files' order.
    bool gone = false;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (!chosen[i]) continue;
        if (m_records[i].inBookFile) {
            m_records[i].record.reset();
            gone = true;
        } else {
            m_leaving.push_back(std::move(m_records[i]));
        }
    }
    std::erase_if(m_records, [](const DeletedRecord& r) { return !r.record; });
    // Files that cannot be written keep records the book holds too, which costs nothing.
    if (gone) writeAll();
    return taken;
}

}  // namespace quillary
