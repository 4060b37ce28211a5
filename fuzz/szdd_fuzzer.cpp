// Any bytes given to the installer's expansion: it must never crash, never give more than the
// header declares nor grow beyond what the input can expand to, and never restore a name that
// leaves its folder.
#include <cstdlib>

#include "allocation_budget.h"
#include "install/file_list.h"
#include "install/lz_expand.h"

using namespace quillary::install;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LzFile file;
    {
        // Each input byte expands to at most 18 bytes (a match of a two-byte reference), and
        // the array may double while it grows; libmspack keeps a 4 KB window and its buffers.
        quillary::fuzz::AllocationBudget budget(size, 64, 64 * 1024);
        file = expandLz(bytes);
    }
    switch (file.kind) {
        case LzFile::Kind::Plain:
            if (file.content != bytes) std::abort();
            break;
        case LzFile::Kind::Compressed:
            if (!isSzdd(bytes) || file.content.size() != qsizetype(file.declaredLength))
                std::abort();
            break;
        case LzFile::Kind::Broken:
            if (!isSzdd(bytes)) std::abort();
            break;
    }
    for (const char* listed : {"quillar_", "x", "._"}) {
        const std::optional<std::string> name = expandedName(listed, file);
        if (name && !isPlainFileName(*name)) std::abort();
    }
    return 0;
}
