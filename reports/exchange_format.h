#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange_settings.h"

namespace quillary {

class PersonRecord;

// The ten field texts of one record read from a file.
using RecordFields = std::array<std::string, kFieldCount>;

// What a reader left out, and why.
struct ReadTally {
    int withoutFirstName = 0;  // entries without a usable first name

    friend bool operator==(const ReadTally&, const ReadTally&) = default;
};

// Reads a file's bytes, fed in pieces of any size, and hands over each record as soon as the
// format allows. Memory stays bounded by what the format can describe.
class RecordReader {
public:
    using Sink = std::function<void(RecordFields&&)>;
    virtual ~RecordReader() = default;

    virtual void feed(std::string_view bytes) = 0;
    // The end of the file.
    virtual void finish() = 0;
    virtual ReadTally tally() const { return {}; }
};

// One file format of export and import: how records become bytes and bytes records.
class ExchangeFormat {
public:
    virtual ~ExchangeFormat() = default;

    virtual QByteArray write(const std::vector<const PersonRecord*>& records,
                             const ExchangeSettings& settings) const = 0;
    virtual std::unique_ptr<RecordReader> reader(const ExchangeSettings& settings,
                                                 RecordReader::Sink sink) const = 0;
    // Whether the closing message of an import tells what was added and skipped.
    virtual bool tellsCounts() const = 0;
};

const ExchangeFormat& delimitedTextFormat();
// The format a file name asks for by its extension; the delimited text for any name but those
// of the other formats.
const ExchangeFormat& formatForPath(const QString& path);

}  // namespace quillary
