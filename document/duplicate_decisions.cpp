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
    return besideBookPath(bookPath, QStringLiteral(".dup"));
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
        w.u64(a);
        w.u64(b);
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
        if (!r.u64(p.first) || !r.u64(p.second)) return std::nullopt;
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
