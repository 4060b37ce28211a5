#include "duplicate_decisions.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "core/byte_io.h"
#include "core/data_file.h"
#include "core/read_file.h"
#include "core/save_file.h"

namespace quillary {
namespace {

constexpr qint64 kMaxFileSize =
    decisions_file::kHeaderSize + decisions_file::kCapacity * decisions_file::kEntrySize;

void putU64(ByteWriter& w, uint64_t v) {
    w.u32(static_cast<uint32_t>(v));
    w.u32(static_cast<uint32_t>(v >> 32));
}

bool getU64(ByteReader& r, uint64_t& out) {
    uint32_t lo = 0, hi = 0;
    if (!r.u32(lo) || !r.u32(hi)) return false;
    out = (static_cast<uint64_t>(hi) << 32) | lo;
    return true;
}

RecordIdPair ordered(RecordId a, RecordId b) {
    return a < b ? RecordIdPair{a, b} : RecordIdPair{b, a};
}

Notice keptAsideNotice(const QString& path, const QString& copy) {
    QString text = QStringLiteral("The duplicate decisions file ") + QFileInfo(path).fileName() +
                   QStringLiteral(" could not be read");
    if (!copy.isEmpty()) text += QStringLiteral("; it is kept as ") + QFileInfo(copy).fileName();
    text += QStringLiteral(". A new one is started.");
    return {text, QStringLiteral("WARNING"), MessageIcon::Exclamation};
}

}  // namespace

QString duplicateDecisionsPathFor(const QString& bookPath) {
    const qsizetype slash = bookPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = bookPath.lastIndexOf(QLatin1Char('.'));
    // As the backup name: a dot that starts the file name, or one in a folder name, is none.
    if (dot > slash + 1) {
        const QString path = bookPath.left(dot) + QStringLiteral(".dup");
        if (path != bookPath) return path;
    }
    return bookPath + QStringLiteral(".dup");
}

QByteArray serializeDecisions(const std::vector<RecordIdPair>& pairs) {
    ByteWriter w;
    w.reserve(decisions_file::kHeaderSize +
              static_cast<qsizetype>(pairs.size()) * decisions_file::kEntrySize);
    w.bytes(std::string_view(decisions_file::kMagic, 4));
    w.u16(decisions_file::kVersion);
    w.u16(0);
    w.u32(static_cast<uint32_t>(pairs.size()));
    for (const auto& [a, b] : pairs) {
        putU64(w, a);
        putU64(w, b);
    }
    return w.take();
}

std::optional<std::vector<RecordIdPair>> parseDecisions(QByteArrayView bytes) {
    ByteReader r(bytes);
    std::string magic;
    uint16_t version = 0, flags = 0;
    uint32_t count = 0;
    if (!r.bytes(4, magic) || std::memcmp(magic.data(), decisions_file::kMagic, 4) != 0 ||
        !r.u16(version) || version != decisions_file::kVersion || !r.u16(flags) || !r.u32(count) ||
        count > static_cast<uint32_t>(decisions_file::kCapacity) ||
        r.remaining() != static_cast<size_t>(count) * decisions_file::kEntrySize) {
        return std::nullopt;
    }
    std::vector<RecordIdPair> pairs(count);
    for (RecordIdPair& p : pairs) {
        if (!getU64(r, p.first) || !getU64(r, p.second)) return std::nullopt;
        // A record is never its own duplicate, and no record has id 0.
        if (p.first == 0 || p.first >= p.second) return std::nullopt;
    }
    return pairs;
}

std::optional<Notice> DuplicateDecisions::open(const QString& bookPath, const QDateTime& now) {
    close();
    m_path = duplicateDecisionsPathFor(bookPath);
    const FileContent file = readRegularFile(m_path, kMaxFileSize, Excess::Fail);
    if (file.status == FileRead::NotOpened && !QFileInfo(m_path).isFile()) return std::nullopt;
    std::optional<std::vector<RecordIdPair>> pairs;
    if (file.status == FileRead::Read) pairs = parseDecisions(file.bytes);
    if (!pairs) return keptAsideNotice(m_path, keepRefusedFile(m_path, now));
    m_pairs = std::move(*pairs);
    m_known.insert(m_pairs.begin(), m_pairs.end());
    return std::nullopt;
}

void DuplicateDecisions::close() {
    m_path.clear();
    m_pairs.clear();
    m_known.clear();
}

bool DuplicateDecisions::areDistinct(RecordId a, RecordId b) const {
    return m_known.count(ordered(a, b)) > 0;
}

bool DuplicateDecisions::markDistinct(RecordId a, RecordId b) {
    const RecordIdPair pair = ordered(a, b);
    if (pair.first == 0 || pair.first == pair.second || m_path.isEmpty()) return false;
    if (m_known.count(pair)) return true;
    std::vector<RecordIdPair> next = m_pairs;
    if (next.size() >= static_cast<size_t>(decisions_file::kCapacity)) {
        next.erase(next.begin(), next.end() - (decisions_file::kCapacity - 1));
    }
    next.push_back(pair);
    if (!saveFileAtomically(m_path, serializeDecisions(next))) return false;
    m_pairs = std::move(next);
    m_known = std::set<RecordIdPair>(m_pairs.begin(), m_pairs.end());
    return true;
}

std::vector<DuplicatePair> DuplicateDecisions::undecided(std::vector<DuplicatePair> pairs) const {
    pairs.erase(
        std::remove_if(pairs.begin(), pairs.end(),
                       [&](const DuplicatePair& p) { return areDistinct(p.first, p.second); }),
        pairs.end());
    return pairs;
}

}  // namespace quillary
