// Any bytes given to the CSV reader (see exchange_round_trip.h for what must hold).
#include "exchange/csv_format.h"
#include "exchange_round_trip.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::exchangeRoundTrip(
        data, size, 256,
        [](QByteArrayView in, const ExchangeSettings& s) { return parseCsv(in, s); },
        [](const std::vector<const PersonRecord*>& r, const ExchangeSettings& s) {
            return writeCsv(r, s);
        });
}
