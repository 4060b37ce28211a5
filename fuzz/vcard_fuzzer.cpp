// Any bytes given to the vCard reader, with the field flags from the first two bytes: it must
// never crash or allocate beyond a few bytes per input byte, every record must keep to the field
// limits and the completed fields, and the records written out as cards and read again come
// back the same.
#include <cstdlib>

#include "allocation_budget.h"
#include "core/person_record.h"
#include "reports/vcard_format.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    ExchangeSettings s;
    const unsigned mask = data[0] | (data[1] << 8);
    for (int i = 0; i < kFieldCount; ++i) s.included[static_cast<size_t>(i)] = (mask >> i) & 1;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 2,
                               static_cast<qsizetype>(size - 2));

    VCardContent content;
    {
        fuzz::AllocationBudget budget(size, 512, 256 * 1024);
        content = parseVCards(input, s);
    }
    for (const RecordFields& f : content.records) {
        for (int i = 0; i < kFieldCount; ++i) {
            if (f[static_cast<size_t>(i)].size() > importLimit(i)) std::abort();
        }
        if (f[0].empty() || f[1].empty() || f[2].empty()) std::abort();
    }

    std::vector<PersonRecord> records;
    for (const RecordFields& f : content.records) {
        records.emplace_back(std::vector<std::string>(f.begin(), f.end()));
    }
    std::vector<const PersonRecord*> pointers;
    for (const PersonRecord& r : records) pointers.push_back(&r);
    const ExchangeSettings all;
    if (parseVCards(writeVCards(pointers, all), all).records != content.records) std::abort();
    return 0;
}
