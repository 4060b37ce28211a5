// Any bytes given as a WebDAV server's multistatus answer: they must never crash, nest or
// allocate beyond the reader's bounds, and a read answer keeps within them.
#include <cstdlib>

#include "allocation_budget.h"
#include "directory/webdav_multistatus.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::variant<Multistatus, QString> read;
    {
        // The texts taken are copies of the answer's own, as UTF-16 and back.
        fuzz::AllocationBudget budget(size, 96, 1 << 20);
        read = parseMultistatus(bytes);
    }
    if (const auto* status = std::get_if<Multistatus>(&read)) {
        if (status->responses.size() > size_t(kMostDavResponses)) std::abort();
        for (const DavResponse& r : status->responses) {
            if (r.addressData.size() > qsizetype(size) || r.etag.size() > qsizetype(size)) {
                std::abort();
            }
        }
    }
    return 0;
}
