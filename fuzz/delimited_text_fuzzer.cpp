// Any bytes given to the delimited text reader, under settings taken from the first four bytes
// (separator, delimiter, ten field flags): it must never crash or allocate beyond a few bytes per
// input byte, every record must keep to the field limits and the completed fields, pieces of any
// size must give what the whole gives, and with a delimiter of its own the records written out and
// read again come back the same.
#include <cstdlib>

#include "allocation_budget.h"
#include "core/person_record.h"
#include "exchange/delimited_text.h"

using namespace quillary;

namespace {

void checkLimits(const FieldViews& f, const ExchangeSettings& s) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (f[static_cast<size_t>(i)].size() > importLimit(i)) std::abort();
        if (!s.included[static_cast<size_t>(i)] && i > 2 && !f[static_cast<size_t>(i)].empty())
            std::abort();
    }
    if (f[0].empty() || f[1].empty() || f[2].empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    ExchangeSettings s;
    s.separator = static_cast<char>(data[0]);
    s.delimiter = static_cast<char>(data[1]);
    const unsigned mask = data[2] | (data[3] << 8);
    for (int i = 0; i < kFieldCount; ++i) s.included[static_cast<size_t>(i)] = (mask >> i) & 1;
    const std::string_view input(reinterpret_cast<const char*>(data) + 4, size - 4);

    size_t count = 0;
    {
        // Only the record under construction is held: bounded by the field limits.
        fuzz::AllocationBudget budget(input.size(), 16, 64 * 1024);
        DelimitedTextParser parser(s, [&](const FieldViews& f) {
            checkLimits(f, s);
            ++count;
        });
        parser.feed(input);
        parser.finish();
    }

    const std::vector<RecordFields> whole = parseDelimitedText(input, s);
    if (whole.size() != count) std::abort();
    std::vector<RecordFields> pieces;
    DelimitedTextParser parser(s, [&](const FieldViews& f) { pieces.push_back(fieldsOf(f)); });
    for (size_t at = 0, step = 1; at < input.size(); at += step, step = step * 3 % 17 + 1) {
        parser.feed(input.substr(at, step));
    }
    parser.finish();
    if (pieces != whole) std::abort();

    const bool anyIncluded = mask & 0x3FF;
    // A delimiter that is the separator, or the LF that ends every line, cannot be told apart.
    if (s.delimiter == 0 || s.delimiter == s.separator || s.delimiter == '\n' || !anyIncluded) {
        return 0;
    }
    std::vector<PersonRecord> records;
    for (const RecordFields& f : whole)
        records.emplace_back(std::vector<std::string>(f.begin(), f.end()));
    std::vector<const PersonRecord*> pointers;
    for (const PersonRecord& r : records) pointers.push_back(&r);
    std::vector<RecordFields> expected = whole;
    for (RecordFields& f : expected) {
        for (char& c : f[9]) {
            if (c == '\r' || c == '\n') c = ' ';
        }
    }
    const QByteArray written = writeDelimitedText(pointers, s);
    if (parseDelimitedText(
            std::string_view(written.constData(), static_cast<size_t>(written.size())), s) !=
        expected) {
        std::abort();
    }
    return 0;
}
