#include "record_ids.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/byte_io.h"

namespace quillary {
namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v;
    h *= kMultiplier;
    return h ^ (h >> 29);
}

struct StoredIds {
    RecordId nextId = 0;
    std::vector<RecordId> ids;
    std::vector<uint64_t> hashes;
};

// The id file's entries; false for a file that is not one, or is damaged (a count beyond its
// bytes, an id given twice, an id at or beyond the next one).
bool parseIds(QByteArrayView bytes, StoredIds& out) {
    ByteReader r(bytes);
    std::string magic;
    uint16_t version = 0, flags = 0;
    uint32_t count = 0;
    if (!r.bytes(4, magic) || std::memcmp(magic.data(), id_file::kMagic, 4) != 0 ||
        !r.u16(version) || version != id_file::kVersion || !r.u16(flags) || !r.u64(out.nextId) ||
        !r.u32(count) || r.remaining() != static_cast<size_t>(count) * id_file::kEntrySize) {
        return false;
    }
    out.ids.resize(count);
    out.hashes.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!r.u64(out.ids[i]) || !r.u64(out.hashes[i])) return false;
        if (out.ids[i] == 0 || out.ids[i] >= out.nextId) return false;
    }
    std::vector<RecordId> sorted = out.ids;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

}  // namespace

QString idFilePathFor(const QString& bookPath) {
    const QLatin1String dat(".dat");
    if (bookPath.endsWith(dat, Qt::CaseInsensitive) && bookPath.size() > dat.size() &&
        bookPath[bookPath.size() - dat.size() - 1] != QLatin1Char('/')) {
        return bookPath.chopped(dat.size()) + QStringLiteral(".ids");
    }
    return bookPath + QStringLiteral(".ids");
}

uint64_t contentHash(const PersonRecord& record) {
    // Four lanes, so that the multiplications overlap: first where the texts end, two ends to a
    // word, then the bytes eight at a time, then the last few bytes with the length.
    std::array<uint64_t, 4> lane{kMultiplier, ~kMultiplier, kMultiplier >> 1, ~kMultiplier >> 1};
    const int count = record.textCount();
    lane[0] ^= static_cast<uint64_t>(count);
    size_t word = 0;
    for (int i = 0; i < count; i += 2) {
        const uint64_t next = i + 1 < count ? record.textEnd(i + 1) : 0;
        const uint64_t v = record.textEnd(i) | next << 32;
        lane[word & 3] = (lane[word & 3] ^ v) * kMultiplier;
        ++word;
    }
    const std::string_view bytes = record.buffer();
    size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32) {
        for (size_t k = 0; k < 4; ++k) {
            uint64_t v = 0;
            std::memcpy(&v, bytes.data() + i + 8 * k, 8);
            lane[k] = (lane[k] ^ v) * kMultiplier;
        }
    }
    for (size_t k = 0; i + 8 <= bytes.size(); i += 8, ++k) {
        uint64_t v = 0;
        std::memcpy(&v, bytes.data() + i, 8);
        lane[k] = (lane[k] ^ v) * kMultiplier;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    uint64_t h = mix(0, bytes.size());
    for (uint64_t v : lane) h = mix(h, v);
    return mix(h, tail);
}

QByteArray serializeIds(const std::vector<const PersonRecord*>& inFileOrder, RecordId nextId) {
    ByteWriter w;
    w.reserve(id_file::kHeaderSize +
              static_cast<qsizetype>(inFileOrder.size()) * id_file::kEntrySize);
    w.bytes(std::string_view(id_file::kMagic, 4));
    w.u16(id_file::kVersion);
    w.u16(0);
    w.u64(nextId);
    w.u32(static_cast<uint32_t>(inFileOrder.size()));
    for (const PersonRecord* r : inFileOrder) {
        w.u64(r->id());
        w.u64(contentHash(*r));
    }
    return w.take();
}

RecordId freshIdStart(const std::vector<uint64_t>& contentHashes) {
    // A multiple of 2^32 from 2^32 to below 2^62: room for every id a book can give after it.
    uint64_t high = 0;
    if (contentHashes.empty()) {
        high = QRandomGenerator::system()->bounded(quint32(1) << 30);
    } else {
        high = mix(0, contentHashes.size());
        for (uint64_t h : contentHashes) high = mix(high, h);
        high &= (uint64_t(1) << 30) - 1;
    }
    return std::max<uint64_t>(high, 1) << 32;
}

IdAssignment assignIds(const std::vector<PersonRecord*>& inFileOrder, QByteArrayView idFile,
                       RecordId atLeast, std::vector<uint64_t> contentHashes) {
    IdAssignment out;
    std::vector<uint64_t> hashes = std::move(contentHashes);
    if (hashes.size() != inFileOrder.size()) {
        hashes.resize(inFileOrder.size());
        for (size_t i = 0; i < inFileOrder.size(); ++i) hashes[i] = contentHash(*inFileOrder[i]);
    }
    StoredIds stored;
    const bool usable = !idFile.isEmpty() && parseIds(idFile, stored);
    if (!usable) {
        out.nextId = std::max(atLeast, freshIdStart(hashes));
        for (PersonRecord* r : inFileOrder) r->setId(out.nextId++);
        return out;
    }
    out.nextId = stored.nextId;
    const bool same = stored.hashes == hashes;
    if (same) {
        for (size_t i = 0; i < inFileOrder.size(); ++i) inFileOrder[i]->setId(stored.ids[i]);
        out.source = IdSource::Kept;
        return out;
    }
    // A record where the file has the same content at the same place keeps that id; each of
    // the rest takes the first unused stored id of its content, so that a book changed
    // elsewhere keeps the id of every record it did not change.
    const size_t storedCount = stored.ids.size();
    std::vector<char> used(storedCount, 0);
    std::vector<size_t> rest;
    for (size_t i = 0; i < inFileOrder.size(); ++i) {
        if (i < storedCount && stored.hashes[i] == hashes[i]) {
            inFileOrder[i]->setId(stored.ids[i]);
            used[i] = 1;
        } else {
            rest.push_back(i);
        }
    }
    std::vector<std::pair<uint64_t, uint32_t>> byHash;
    for (size_t k = 0; k < storedCount; ++k) {
        if (!used[k]) byHash.emplace_back(stored.hashes[k], static_cast<uint32_t>(k));
    }
    std::sort(byHash.begin(), byHash.end());
    // Per content, at the place of its first entry in byHash, how many of its ids are taken.
    std::vector<uint32_t> taken(byHash.size(), 0);
    for (size_t i : rest) {
        const auto first = std::lower_bound(byHash.begin(), byHash.end(),
                                            std::pair<uint64_t, uint32_t>{hashes[i], 0});
        const size_t at = static_cast<size_t>(first - byHash.begin());
        const size_t next = at + (at < taken.size() ? taken[at] : 0);
        if (next < byHash.size() && byHash[next].first == hashes[i]) {
            inFileOrder[i]->setId(stored.ids[byHash[next].second]);
            ++taken[at];
        } else {
            inFileOrder[i]->setId(out.nextId++);
        }
    }
    out.source = IdSource::Matched;
    return out;
}

}  // namespace quillary
