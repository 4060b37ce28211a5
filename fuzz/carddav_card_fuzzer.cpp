// Any bytes given as a server's card: reading them and merging the book's texts into them must
// never crash or allocate beyond the budget, and merging the very texts the card reads as gives
// the card's bytes back (or, with no whole card in them, the book's own card).
#include <cstdlib>

#include "allocation_budget.h"
#include "directory/carddav_card.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView card(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CardContent read;
    QByteArray merged;
    {
        fuzz::AllocationBudget budget(size, 64, 1 << 20);
        read = readCard(card, 1);
        merged = mergeCard(card, read.texts, 1);
    }
    if (read.texts.size() != 10) std::abort();
    if (merged != card && merged != cardOfRecord(0, read.texts)) std::abort();
    return 0;
}
