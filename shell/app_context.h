#pragma once

#include "colours/color_scheme.h"
#include "lists/category_lists.h"

#include <QString>

namespace quillary {

// What lives for the whole run beside the book: settings and shared state that the windows
// read and change. The application creates it before any window and writes it out at shutdown.
struct AppContext {
    QString workingDirectory;
    ColorScheme colours;
    CategoryLists lists;
    // The working date format (0 YY/MM/DD, 1 MM/DD/YY, 2 DD/MM/YY) until the options provide it.
    int dateFormat = 1;
};

}  // namespace quillary
