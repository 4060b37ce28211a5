#pragma once

#include <sys/resource.h>

#include <QString>
#include <cstddef>
#include <functional>
#include <string>

namespace quillary::testing {

constexpr size_t kPage = 4096;

// Runs `sweep` in a child process on a 64 KiB tmpfs mounted at `mountPoint` (an existing empty
// folder) in a mount namespace of its own, and returns what the sweep reported (empty: all
// well). Starts with "SKIP: " when no such mount can be made here.
std::string runOnSmallTmpfs(const QString& mountPoint,
                            const std::function<std::string(const QString&)>& sweep);

size_t freeBytes(const QString& dir);
// Removes every file of `dir`, hidden ones too.
void emptyFolder(const QString& dir);
// Writes the file "filler" into `dir` until exactly `freePages` pages stay free; what went
// wrong, or empty.
std::string fillLeaving(const QString& dir, size_t freePages);

// Runs `body` in a child whose files may grow to `limit` bytes, SIGXFSZ ignored or left at its
// default. Returns the child's exit code (body's result), or 128 + signal when it was killed.
int runUnderSizeLimit(rlim_t limit, bool ignoreSignal, const std::function<int()>& body);

}  // namespace quillary::testing
