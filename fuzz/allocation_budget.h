#pragma once

// Counts the bytes allocated (malloc and new alike) while an AllocationBudget is alive and stops
// the run as soon as they pass the budget, so a reader that trusts a count in the file instead
// of the bytes present is caught even when the allocation would succeed.
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace quillary::fuzz {

namespace detail {
inline bool g_armed = false;
inline size_t g_used = 0;
inline size_t g_limit = 0;

inline void onMalloc(const volatile void*, size_t size) {
    if (!g_armed) return;
    g_used += size;
    if (g_used > g_limit) {
        g_armed = false;
        std::fprintf(stderr, "allocation budget exceeded: %zu bytes allocated, budget %zu\n",
                     g_used, g_limit);
        std::abort();
    }
}
inline void onFree(const volatile void*) {}
}  // namespace detail

class AllocationBudget {
public:
    // At most `fixed` bytes plus `perInputByte` for each byte of the input.
    AllocationBudget(size_t inputSize, size_t perInputByte, size_t fixed) {
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks(detail::onMalloc, detail::onFree) != 0;
        if (!installed) {
            std::fprintf(stderr, "cannot install the allocation hooks\n");
            std::abort();
        }
        detail::g_used = 0;
        detail::g_limit = fixed + perInputByte * inputSize;
        detail::g_armed = true;
    }
    ~AllocationBudget() { detail::g_armed = false; }
    AllocationBudget(const AllocationBudget&) = delete;
    AllocationBudget& operator=(const AllocationBudget&) = delete;
};

}  // namespace quillary::fuzz
