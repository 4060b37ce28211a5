#pragma once

// The body of the fuzz targets of the record-exchange formats: any bytes, with the field flags
// from the first two, given to the format's parser. It must never crash or allocate beyond
// `budgetPerByte` bytes per input byte, every record must keep to the field limits and have its
// completed fields, and the records written out and read again must come back the same.
#include <cstdlib>
#include <vector>

#include "allocation_budget.h"
#include "core/person_record.h"
#include "exchange/exchange_format.h"

namespace quillary::fuzz {

template <typename Parse, typename Write>
int exchangeRoundTrip(const uint8_t* data, size_t size, size_t budgetPerByte, Parse parse,
                      Write write) {
    if (size < 2) return 0;
    ExchangeSettings s;
    const unsigned mask = data[0] | (data[1] << 8);
    for (int i = 0; i < kFieldCount; ++i) s.included[static_cast<size_t>(i)] = (mask >> i) & 1;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 2,
                               static_cast<qsizetype>(size - 2));

    decltype(parse(input, s)) content;
    {
        AllocationBudget budget(size, budgetPerByte, 256 * 1024);
        content = parse(input, s);
    }
    for (const RecordFields& f : content.records) {
        for (int i = 0; i < kFieldCount; ++i) {
            if (f[static_cast<size_t>(i)].size() > importLimit(i)) std::abort();
        }
        if (f[0].empty() || f[1].empty() || f[2].empty()) std::abort();
    }

    // Written with every field named, the records read back as they are.
    std::vector<PersonRecord> records;
    for (const RecordFields& f : content.records) {
        records.emplace_back(std::vector<std::string>(f.begin(), f.end()));
    }
    std::vector<const PersonRecord*> pointers;
    for (const PersonRecord& r : records) pointers.push_back(&r);
    const ExchangeSettings all;
    if (parse(write(pointers, all), all).records != content.records) std::abort();
    return 0;
}

}  // namespace quillary::fuzz
