#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/notice.h"
#include "core/person_record.h"
#include "duplicates.h"

namespace quillary {

namespace decisions_file {
// Magic, version, flags and count, then per pair the user called two people its two record
// ids, the smaller first, in the order they were decided.
constexpr char kMagic[4] = {'Q', 'D', 'U', 'P'};
constexpr uint16_t kVersion = 1;
constexpr qint64 kHeaderSize = 4 + 2 + 2 + 4;
constexpr qint64 kEntrySize = 8 + 8;
// The most pairs kept; beyond it the oldest decisions go first.
constexpr int kCapacity = 65536;
}  // namespace decisions_file

// The file of "not the same person" decisions beside the book at `bookPath`: its name with
// ".dup" for its extension ("DATA.dup"), or ".dup" added where that would be the book itself.
QString duplicateDecisionsPathFor(const QString& bookPath);

using RecordIdPair = std::pair<RecordId, RecordId>;

// The file's bytes for the pairs in their order.
QByteArray serializeDecisions(const std::vector<RecordIdPair>& pairs);
// The pairs of the file's bytes, each with its smaller id first; nothing when the bytes are not
// such a file (or a damaged one).
std::optional<std::vector<RecordIdPair>> parseDecisions(QByteArrayView bytes);

// The pairs of records the user said are not the same person, so that they are not offered
// again; written atomically after every decision.
class DuplicateDecisions {
public:
    // Reads the decisions of the book at `bookPath`. A damaged or foreign file is kept aside
    // under a name of its own and no decisions are known; the message says so.
    std::optional<Notice> open(const QString& bookPath,
                               const QDateTime& now = QDateTime::currentDateTime());
    void close();

    const QString& path() const { return m_path; }
    const std::vector<RecordIdPair>& pairs() const { return m_pairs; }
    bool areDistinct(RecordId a, RecordId b) const;
    // Remembers that the two are not the same person and writes the file; false when it could
    // not be written (nothing is then remembered).
    bool markDistinct(RecordId a, RecordId b);
    // The pairs the user has not called two people.
    std::vector<DuplicatePair> undecided(std::vector<DuplicatePair> pairs) const;

private:
    QString m_path;
    std::vector<RecordIdPair> m_pairs;  // in the order decided
    std::set<RecordIdPair> m_known;
};

}  // namespace quillary
