#pragma once

#include "core/options.h"

#include <QString>

namespace quillary {

// What lives for the whole run beside the book: settings and shared state that the windows
// read and change. The application creates it before any window and writes it out at shutdown.
struct AppContext {
    QString workingDirectory;
    Options options;
};

}  // namespace quillary
