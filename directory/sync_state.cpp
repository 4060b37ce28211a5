#include "sync_state.h"

#include <QFileInfo>
#include <cstring>
#include <unordered_set>

#include "core/byte_io.h"
#include "core/data_file.h"
#include "core/read_file.h"
#include "core/save_file.h"

namespace quillary {
namespace {

Notice keptAsideNotice(const QString& path, const QString& copy) {
    QString text = QStringLiteral("The sync state file ") + QFileInfo(path).fileName() +
                   QStringLiteral(" could not be read");
    if (!copy.isEmpty()) text += QStringLiteral("; it is kept as ") + QFileInfo(copy).fileName();
    text += QStringLiteral(
        ". The next sync starts afresh: records equal on both sides agree, "
        "different ones are conflicts.");
    return {text, QStringLiteral("WARNING"), MessageIcon::Exclamation};
}

}  // namespace

QString syncStatePathFor(const QString& bookPath) {
    return besideBookPath(bookPath, QStringLiteral(".sync"));
}

namespace {

void writeRecord(ByteWriter& w, RecordId id, const SyncedRecord& record) {
    w.u64(id);
    w.text(record.key);
    w.text(record.stamp);
    for (int f = 0; f < kFieldCount; ++f) {
        w.text(f < static_cast<int>(record.texts.size()) ? std::string_view(record.texts[f])
                                                         : std::string_view());
    }
}

// The bytes of `content` with `changes` made to it, in one pass over both.
QByteArray serializeChanged(const SyncStateContent& content, const std::string& cookie,
                            const SyncStateChanges& changes) {
    ByteWriter w;
    w.bytes(std::string_view(sync_file::kMagic, 4));
    w.u16(sync_file::kVersion);
    w.u16(0);
    w.text(content.scope);
    w.text(cookie);
    const qsizetype countAt = w.data().size();
    w.u32(0);
    uint32_t count = 0;
    auto kept = content.records.begin();
    auto changed = changes.begin();
    while (kept != content.records.end() || changed != changes.end()) {
        if (changed == changes.end() ||
            (kept != content.records.end() && kept->first < changed->first)) {
            writeRecord(w, kept->first, kept->second);
            ++count;
            ++kept;
            continue;
        }
        if (kept != content.records.end() && kept->first == changed->first) ++kept;
        if (changed->second) {
            writeRecord(w, changed->first, *changed->second);
            ++count;
        }
        ++changed;
    }
    QByteArray bytes = w.take();
    for (int b = 0; b < 4; ++b) bytes[countAt + b] = static_cast<char>((count >> (8 * b)) & 0xFF);
    return bytes;
}

}  // namespace

QByteArray serializeSyncState(const SyncStateContent& content) {
    return serializeChanged(content, content.cookie, {});
}

std::optional<SyncStateContent> parseSyncState(QByteArrayView bytes) {
    ByteReader r(bytes);
    std::string magic;
    uint16_t version = 0, flags = 0;
    uint32_t count = 0;
    SyncStateContent content;
    if (!r.bytes(4, magic) || std::memcmp(magic.data(), sync_file::kMagic, 4) != 0 ||
        !r.u16(version) || version != sync_file::kVersion || !r.u16(flags) || flags != 0 ||
        !r.text(content.scope) || !r.text(content.cookie) || !r.u32(count) ||
        count > static_cast<uint32_t>(sync_file::kCapacity) ||
        static_cast<qint64>(count) * sync_file::kMinEntrySize >
            static_cast<qint64>(r.remaining())) {
        return std::nullopt;
    }
    std::unordered_set<std::string> keys;
    keys.reserve(count);
    RecordId previous = 0;
    auto hint = content.records.end();
    for (uint32_t n = 0; n < count; ++n) {
        RecordId id = 0;
        SyncedRecord record;
        if (!r.u64(id) || id <= previous || !r.text(record.key) || record.key.empty() ||
            !r.text(record.stamp) || !keys.insert(record.key).second) {
            return std::nullopt;
        }
        record.texts.resize(kFieldCount);
        for (std::string& t : record.texts) {
            if (!r.text(t)) return std::nullopt;
        }
        previous = id;
        hint = content.records.emplace_hint(hint, id, std::move(record));
    }
    if (!r.atEnd()) return std::nullopt;
    return content;
}

std::optional<Notice> SyncState::open(const QString& bookPath, const std::string& scope,
                                      const QDateTime& now) {
    m_path = syncStatePathFor(bookPath);
    m_content = SyncStateContent{scope, {}, {}};
    const FileContent file = readRegularFile(m_path, sync_file::kMaxFileSize, Excess::Fail);
    if (file.status == FileRead::NotOpened && !QFileInfo(m_path).isFile()) return std::nullopt;
    std::optional<SyncStateContent> content;
    if (file.status == FileRead::Read) content = parseSyncState(file.bytes);
    if (!content) return keptAsideNotice(m_path, keepRefusedFile(m_path, now));
    // Another server's state says nothing of this one's entries.
    if (content->scope == scope) m_content = std::move(*content);
    return std::nullopt;
}

bool SyncState::update(std::string cookie, const SyncStateChanges& changes) {
    if (m_path.isEmpty() ||
        !saveFileAtomically(m_path, serializeChanged(m_content, cookie, changes))) {
        return false;
    }
    m_content.cookie = std::move(cookie);
    for (const auto& [id, record] : changes) {
        if (record) {
            m_content.records[id] = *record;
        } else {
            m_content.records.erase(id);
        }
    }
    return true;
}

bool SyncState::save(SyncStateContent content) {
    if (m_path.isEmpty() || !saveFileAtomically(m_path, serializeSyncState(content))) return false;
    m_content = std::move(content);
    return true;
}

}  // namespace quillary
