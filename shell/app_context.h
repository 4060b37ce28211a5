#pragma once

#include "colours/color_scheme.h"
#include "pages/search.h"

#include <QString>

namespace quillary {

// What lives for the whole run beside the book: settings and shared state that the windows
// read and change. The application creates it before any window and writes it out at shutdown.
struct AppContext {
    QString workingDirectory;
    ColorScheme colours;
    // The working date format (1 YY/MM/DD, 2 MM/DD/YY, 3 DD/MM/YY) until the options provide it.
    int dateFormat = 1;
    SearchState search;
};

}  // namespace quillary
