#pragma once

#include <cstdint>
#include <string>

#include "byte_io.h"

namespace quillary {

// The stored-collection layout shared by the data file, the list files and the template files:
// count, capacity ("limit") and growth step ("delta") as signed 16-bit words, the entries, then
// one byte telling whether equal keys are allowed.
struct CollectionHeader {
    int16_t count = 0;
    int16_t limit = 0;
    int16_t delta = 1;
};

struct CollectionReadResult {
    CollectionHeader header;
    bool headerRead = false;
    int itemsRead = 0;           // entries accepted by the item reader, in order
    bool itemsComplete = false;  // all `count` entries were read (a negative count reads none)
    bool flagRead = false;
    uint8_t flag = 0;

    bool complete() const { return headerRead && itemsComplete && flagRead; }
};

// Reads a stored collection. `readItem(reader)` reads one entry and returns false when it cannot;
// reading stops at the first failure. `minItemSize` is the smallest size an entry can have, so
// that a count larger than the bytes left is never trusted for an allocation.
template <typename ReadItem>
CollectionReadResult readStoredCollection(ByteReader& reader, ReadItem&& readItem) {
    CollectionReadResult result;
    CollectionHeader& h = result.header;
    if (!reader.i16(h.count) || !reader.i16(h.limit) || !reader.i16(h.delta)) return result;
    result.headerRead = true;
    const int count = h.count < 0 ? 0 : h.count;
    for (int i = 0; i < count; ++i) {
        if (!readItem(reader)) return result;
        ++result.itemsRead;
    }
    result.itemsComplete = true;
    result.flagRead = reader.u8(result.flag);
    return result;
}

template <typename Range, typename WriteItem>
void writeStoredCollection(ByteWriter& writer, const CollectionHeader& header, const Range& items,
                           uint8_t flag, WriteItem&& writeItem) {
    writer.i16(header.count);
    writer.i16(header.limit);
    writer.i16(header.delta);
    for (const auto& item : items) writeItem(writer, item);
    writer.u8(flag);
}

}  // namespace quillary
