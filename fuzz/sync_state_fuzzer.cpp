// Any bytes given to the sync state reader: it must never crash, leak, read out of bounds or
// allocate beyond what the bytes can hold, and a file it accepts must come back byte for byte
// when written out, and the same when read again.
#include <cstdlib>

#include "allocation_budget.h"
#include "directory/sync_state.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<SyncStateContent> first;
    {
        // Reading may allocate in proportion to the bytes present, never to a count they state.
        fuzz::AllocationBudget budget(size, 64, 64 * 1024);
        first = parseSyncState(bytes);
    }
    if (!first) return 0;
    const QByteArray written = serializeSyncState(*first);
    // Every record holds ten texts, as written: an accepted file is its own serialization.
    if (written != bytes) std::abort();
    const std::optional<SyncStateContent> second = parseSyncState(written);
    if (!second || *second != *first) std::abort();
    return 0;
}
