// Any bytes given to the FILES.DAT reader: it must never crash or allocate beyond the input's
// size, a list it accepts keeps every limit and names only plain files, and the list written
// out again reads back the same.
#include <cstdlib>

#include "allocation_budget.h"
#include "install/file_list.h"

using namespace quillary::install;

namespace {

std::string write(const FileList& list) {
    std::string out =
        std::string(list.offersUpgrade ? "FLAGS" : "FLAGR") + "\r\n" + list.defaultTarget + "\r\n";
    for (size_t i = 0; i < list.sections.size(); ++i) {
        const InstallSection& s = list.sections[i];
        out += s.group + "\r\n" + s.title + "\r\n" + s.subdirectory + "\r\n" + s.programFile +
               "\r\n" + std::to_string(s.size) + "\r\n";
        for (const std::string& f : s.files) out += f + "\r\n";
        out += i + 1 == list.sections.size() ? "<<\r\n" : ">>\r\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FileListResult result;
    {
        // Every kept text is bytes of the file; strings and vectors add a few dozen bytes each.
        quillary::fuzz::AllocationBudget budget(size, 64, 4096);
        result = parseFileList(bytes);
    }
    if (!result.list) {
        if (result.error == FileListError::None) std::abort();
        return 0;
    }
    const FileList& list = *result.list;
    if (list.sections.empty() || list.sections.size() > kMaxSections) std::abort();
    if (list.defaultTarget.size() > kMaxTarget || list.sections[0].size == 0) std::abort();
    for (const InstallSection& s : list.sections) {
        if (s.files.size() > kMaxFiles || s.group.size() > kMaxGroup || s.title.size() > kMaxText ||
            !isPlainFileName(s.programFile) || !isRelativeFolder(s.subdirectory)) {
            std::abort();
        }
        for (const std::string& f : s.files) {
            if (!isPlainFileName(f) || f.find(">>") != f.npos || f.find("<<") != f.npos)
                std::abort();
        }
    }
    const std::string written = write(list);
    const FileListResult again =
        parseFileList(QByteArrayView(written.data(), qsizetype(written.size())));
    if (!again.list || again.list->defaultTarget != list.defaultTarget ||
        again.list->offersUpgrade != list.offersUpgrade || again.list->sections != list.sections) {
        std::abort();
    }
    return 0;
}
