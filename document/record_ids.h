#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/person_record.h"

namespace quillary {

namespace id_file {
constexpr char kMagic[4] = {'Q', 'I', 'D', 'S'};
constexpr uint16_t kVersion = 1;
// Magic, version, flags, next id and count, then per record its id and its content's hash.
constexpr qint64 kHeaderSize = 4 + 2 + 2 + 8 + 4;
constexpr qint64 kEntrySize = 8 + 8;
}  // namespace id_file

// The file that keeps the record ids of the book at `bookPath`, beside it: the book's name with
// ".ids" for its ".dat" ("DATA.ids"), or added to any other name (the backup "DATA.$$$" has
// "DATA.$$$.ids").
QString idFilePathFor(const QString& bookPath);

// A hash of a record's texts (how many, their lengths and their bytes): what ties an id to the
// record it was given to when the book's file is read again.
uint64_t contentHash(const PersonRecord& record);

// The id file's bytes for the records in the order the book's file holds them.
QByteArray serializeIds(const std::vector<const PersonRecord*>& inFileOrder, RecordId nextId);

// How the records of a book just read got their ids.
enum class IdSource {
    Kept,     // the id file matched the book record for record
    Matched,  // the id file was of another version of the book: ids matched by content
    Fresh,    // no usable id file: every record got a new id
};

struct IdAssignment {
    IdSource source = IdSource::Fresh;
    RecordId nextId = 1;  // the id the next new record gets
};

// Gives each record (in the order of the book's file) its id from the id file's bytes (empty
// when there is none). Where the file matches the records one for one, every record takes the
// id stored at its place. Otherwise a record with the same content as the file's entry at its
// place keeps that id, each of the others takes the first unused stored id whose content is
// the same, and the rest get new ids; a damaged file counts as none. Without a usable file
// the ids start at freshIdStart() of the records' contents, or at `atLeast` when that is more.
// `contentHashes` are the records' contentHash() in the same order where they were made
// already (empty: they are made here).
IdAssignment assignIds(const std::vector<PersonRecord*>& inFileOrder, QByteArrayView idFile,
                       RecordId atLeast, std::vector<uint64_t> contentHashes = {});

// Where the ids of a book without a usable id file start: far above any id a book can use up,
// chosen by its records' contents (so that the same book is numbered the same way, and another
// book far from it), and at random for a book of no records.
RecordId freshIdStart(const std::vector<uint64_t>& contentHashes);

}  // namespace quillary
