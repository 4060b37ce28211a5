// Any bytes given to the CSV reader (see exchange_round_trip.h for what must hold).
#include "exchange/csv_format.h"
#include "exchange_round_trip.h"

using namespace quillary;

// A record can take as little as two bytes of the file ("a" and a line end) and holds ten
// strings (320 bytes); the records' vector, growing by doubling, has allocated up to four times
// what it holds by the end. That is 640 bytes for each byte read, and the budget leaves room
// for the row being read beside it.
constexpr size_t kBudgetPerByte = 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::exchangeRoundTrip(
        data, size, kBudgetPerByte,
        [](QByteArrayView in, const ExchangeSettings& s) { return parseCsv(in, s); },
        [](const std::vector<const PersonRecord*>& r, const ExchangeSettings& s) {
            return writeCsv(r, s);
        });
}
