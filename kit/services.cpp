#include "services.h"

#include <QFileInfo>
#include <cstdlib>

namespace quillary {
namespace {
Services* g_services = nullptr;
}

Notice replaceFileNotice() {
    return {QStringLiteral("File Exists. Overwrite?"), QStringLiteral("Warning"),
            MessageIcon::Information, MessageButtons::YesNo};
}

bool Services::confirmReplace(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    return show(nullptr, replaceFileNotice()) == MessageResult::Yes;
}

Services& Services::instance() {
    if (!g_services) std::abort();  // installed at start-up, before any window exists
    return *g_services;
}

void Services::install(Services* services) { g_services = services; }

}  // namespace quillary
