#include "services.h"

#include <cstdlib>

namespace quillary {
namespace {
Services* g_services = nullptr;
}

Services& Services::instance() {
    if (!g_services) std::abort();  // installed at start-up, before any window exists
    return *g_services;
}

void Services::install(Services* services) { g_services = services; }

}  // namespace quillary
