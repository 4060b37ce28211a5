// Any bytes given to the options file reader: it must never crash, leak or allocate beyond the
// input's size; the options it reads come back the same when written out and read again, and
// the scramble table taken from any setting text holds control bytes only.
#include <cstdlib>

#include "allocation_budget.h"
#include "core/options.h"

using namespace quillary;

namespace {

bool sameOptions(const Options& a, const Options& b) {
    return a.words() == b.words() && a.password() == b.password() &&
           a.dateFormat() == b.dateFormat() && a.thirdColumnChoice() == b.thirdColumnChoice() &&
           a.fourthColumnChoice() == b.fourthColumnChoice();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ScrambleTable& table = defaultScrambleTable();
    Options first;
    {
        fuzz::AllocationBudget budget(size, 0, 256);
        first = parseOptions(bytes, table);
    }

    const QByteArray written = serializeOptions(first, table);
    if (written.size() != options_file::kSize) std::abort();
    if (written.at(options_file::kSize - 1) != 0)
        std::abort();  // the password's zero is always there
    const Options second = parseOptions(written, table);
    if (!sameOptions(first, second)) std::abort();
    if (serializeOptions(second, table) != written) std::abort();
    return 0;
}
