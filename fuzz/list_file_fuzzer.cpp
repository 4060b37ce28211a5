// Any bytes given to the list file reader: it must never crash, leak or allocate beyond the
// input's size, every item it reads must be bytes of the file, and a list taken from it comes
// back the same when written out and read again.
#include <cstdlib>

#include "allocation_budget.h"
#include "lists/category_list.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ListFileContent content;
    {
        // Each item costs at least its two length bytes; a string and the vector's growth
        // stay within a few dozen bytes per input byte.
        fuzz::AllocationBudget budget(size, 64, 1024);
        content = parseListFile(bytes);
    }
    size_t held = 6;
    for (const std::string& item : content.items) held += 2 + item.size();
    if (!content.items.empty() && held > size) std::abort();

    CategoryList list(1, FieldId::Division, QStringLiteral("LIST1.cmb"), "Division");
    list.assign(content);
    if (list.capacity() < static_cast<int>(list.items().size())) std::abort();

    const QByteArray written = serializeListFile(list);
    const ListFileContent again = parseListFile(written);
    // Written in set order with no duplicates, the file reads back as exactly that set.
    if (again.items != std::vector<std::string>(list.items().begin(), list.items().end()) ||
        again.capacity < static_cast<int16_t>(again.items.size()) || again.step < 1 ||
        again.duplicatesFlag != list.duplicatesFlag()) {
        std::abort();
    }
    CategoryList reread(1, FieldId::Division, QStringLiteral("LIST1.cmb"), "Division");
    reread.assign(again);
    if (serializeListFile(reread) != written) std::abort();
    return 0;
}
