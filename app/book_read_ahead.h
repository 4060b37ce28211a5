#pragma once

#include <QString>
#include <optional>

#include "core/data_file.h"

namespace quillary {

// Reading the book's file (see readBookAhead) starts before the window is made and goes on
// beside it, on a thread of its own.
void startReadingBookAhead(const QString& path);
// What was read ahead for `path`, once the reading has ended; nothing when no reading of that
// path was started (or it was taken already).
std::optional<BookReadAhead> takeBookReadAhead(const QString& path);

}  // namespace quillary
