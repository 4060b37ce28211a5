// Any bytes given to the colour file reader: it must never crash, leak or allocate, every slot
// it reads is a palette number, and the scheme comes back the same when written out and read
// again.
#include <cstdlib>

#include "allocation_budget.h"
#include "colours/colour_scheme.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ColorScheme first;
    {
        fuzz::AllocationBudget budget(size, 0, 0);
        first = parseColorScheme(bytes);
    }
    for (uint32_t value : first.values()) {
        if (value >= static_cast<uint32_t>(kPaletteSize)) std::abort();
    }
    const QByteArray written = serializeColorScheme(first);
    if (written.size() != ColorScheme::kFileSize) std::abort();
    if (!(parseColorScheme(written) == first)) std::abort();
    return 0;
}
