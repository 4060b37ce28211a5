// Any bytes given to the colour template reader: it must never crash, leak or allocate beyond
// the entries the bytes hold, every value it reads is a palette number, and the templates come
// back the same when written out and read again.
#include <cstdlib>

#include "allocation_budget.h"
#include "colours/colour_template.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<ColorTemplate> first;
    {
        // Each entry takes at least 69 bytes of input; its copy and the vector's growth stay
        // within a small multiple of that.
        fuzz::AllocationBudget budget(size, 8, 4096);
        first = parseColorTemplates(bytes);
    }
    for (const ColorTemplate& t : first) {
        if (t.name.empty()) std::abort();
        for (uint32_t value : t.values) {
            if (value >= static_cast<uint32_t>(kPaletteSize)) std::abort();
        }
    }
    if (parseColorTemplates(serializeColorTemplates(first)) != first) std::abort();
    return 0;
}
