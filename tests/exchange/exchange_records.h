#pragma once

// Records for the tests of the exchange formats: the fields a reader gives, and the bytes a
// writer makes of records holding given texts.
#include <QByteArray>
#include <string>
#include <vector>

#include "core/person_record.h"
#include "exchange/exchange_format.h"

namespace quillary::testing {

using Texts = std::vector<std::string>;

// The ten fields of a record, the missing ones empty.
inline RecordFields fields(Texts given) {
    RecordFields out;
    for (size_t i = 0; i < given.size(); ++i) out[i] = std::move(given[i]);
    return out;
}

// What `write` (writeCsv, writeVCards, writeDelimitedText) makes of records with these texts.
template <typename Write>
QByteArray writtenBy(Write write, const std::vector<Texts>& records,
                     const ExchangeSettings& settings = {}) {
    std::vector<PersonRecord> stored;
    for (const Texts& t : records) stored.emplace_back(t);
    std::vector<const PersonRecord*> pointers;
    for (const PersonRecord& r : stored) pointers.push_back(&r);
    return write(pointers, settings);
}

}  // namespace quillary::testing
