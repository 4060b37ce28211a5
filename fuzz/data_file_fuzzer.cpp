// Any bytes given to the data file reader: it must never crash, leak, read out of bounds or
// allocate beyond what the bytes can hold, and a file it accepts must come back the same when
// written out and read again.
#include <cstdlib>

#include "allocation_budget.h"
#include "core/data_file.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DataFileContent first;
    {
        // Reading may allocate in proportion to the bytes present, never to a count they state.
        fuzz::AllocationBudget budget(size, 64, 64 * 1024);
        first = parseDataFile(bytes);
    }
    if (first.outcome != ReadOutcome::Read) return 0;

    std::vector<std::vector<std::string>> texts;
    for (const RecordPtr& r : first.records) texts.push_back(r->texts());
    Book book;
    if (first.headerRead) book.setSortKeys(first.keys);
    book.setDuplicatesFlag(first.duplicates);
    if (first.trailer) book.trailerBlock() = *first.trailer;
    book.setLoadedRecords(std::move(first.records));

    const QByteArray written = serializeBook(book);
    const DataFileContent second = parseDataFile(written);
    if (second.outcome != ReadOutcome::Read || !second.headerRead ||
        second.keys != book.sortKeys() || second.duplicates != first.duplicates ||
        second.trailer != book.trailerBlock() || second.records.size() != texts.size()) {
        std::abort();
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        if (second.records[i]->texts() != texts[i]) std::abort();
    }
    // Written once more, the bytes are the same.
    if (serializeBook(book) != written) std::abort();
    return 0;
}
