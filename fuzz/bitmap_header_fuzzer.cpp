// Any bytes given to the chart viewer's bitmap header checks: they must never crash or allocate,
// a file they accept has the headers they require with its pixels inside the file (uncompressed
// rows by their own size, compressed pixels by the stated image size), and more bytes after an
// accepted file keep it accepted.
#include <QByteArray>
#include <cstdlib>
#include <cstring>

#include "allocation_budget.h"
#include "graphs/bitmap_file.h"

using namespace quillary;

namespace {

uint32_t u32At(const uint8_t* data, size_t at) {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
           static_cast<uint32_t>(data[at + 3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    BitmapCheck check;
    {
        fuzz::AllocationBudget budget(size, 0, 0);
        check = checkBitmapFile(bytes);
    }
    if (check != BitmapCheck::Accepted) return 0;
    if (size < 54 || data[0] != 'B' || data[1] != 'M' || u32At(data, 14) != 40) std::abort();
    const uint64_t offset = u32At(data, 10);
    if (u32At(data, 2) > size || offset > size) std::abort();
    const uint32_t compression = u32At(data, 30);
    if (compression == 0 || compression == 3) {
        // Rows are checked by their own size: the stated image size may count more.
        const int32_t width = static_cast<int32_t>(u32At(data, 18));
        const int64_t rows = std::abs(static_cast<int64_t>(static_cast<int32_t>(u32At(data, 22))));
        const uint64_t bits = static_cast<uint64_t>(data[28] | data[29] << 8);
        const uint64_t stride = (static_cast<uint64_t>(width < 0 ? 0 : width) * bits + 31) / 32 * 4;
        if (static_cast<uint64_t>(rows) * stride > size - offset) std::abort();
    } else if (offset + u32At(data, 34) > size) {
        std::abort();
    }
    QByteArray longer(bytes.data(), bytes.size());
    longer.append(16, '\0');
    if (checkBitmapFile(longer) != BitmapCheck::Accepted) std::abort();
    return 0;
}
