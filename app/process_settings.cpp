/*
 * Applies a resource limit and a signal disposition that hold process-wide.
 */
#include "process_settings.h"

#include <sys/resource.h>

#include <csignal>

namespace quillary {

void applyProcessSettings() {
    // Soft and hard limit are both zero, so an unprivileged process cannot raise it again.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace quillary
