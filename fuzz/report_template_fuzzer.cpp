// Any bytes given to the report template reader: it must never crash, leak or allocate beyond
// the entries the bytes hold, its list is in name order without two equal names, and the
// templates come back the same when written out and read again.
#include <cstdlib>

#include "allocation_budget.h"
#include "reports/report_template.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReportTemplateList first;
    {
        // Each entry takes at least 91 bytes of input; its copy, the list's growth and the
        // name-ordered copy stay within a small multiple of that.
        fuzz::AllocationBudget budget(size, 16, 4096);
        first = parseReportTemplates(bytes);
    }
    for (int i = 0; i < first.size(); ++i) {
        if (first.at(i).name.empty()) std::abort();
        if (i > 0 && !templateNameLess(first.at(i - 1).name, first.at(i).name)) std::abort();
    }
    const ReportTemplateList again = parseReportTemplates(serializeReportTemplates(first));
    if (again.items() != first.items()) std::abort();
    return 0;
}
