#pragma once

#include <QString>
#include <future>
#include <optional>

#include "document/book_document.h"

namespace quillary {

// Reads the book's file (see readDocumentAhead) on a thread of its own, started before the
// window is made, so that the reading goes on beside it. The end of the object waits for the
// reading.
class BookReading {
public:
    explicit BookReading(const QString& path);
    ~BookReading();
    BookReading(const BookReading&) = delete;
    BookReading& operator=(const BookReading&) = delete;

    // What was read for `path`, once the reading has ended; nothing when the reading was of
    // another path or has been taken already.
    std::optional<DocumentReadAhead> take(const QString& path);

private:
    QString m_path;
    std::future<DocumentReadAhead> m_result;
};

}  // namespace quillary
