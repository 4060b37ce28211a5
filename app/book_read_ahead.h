#pragma once

#include <pthread.h>

#include <QString>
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
    // another path, could not be started or has been taken already.
    std::optional<DocumentReadAhead> take(const QString& path);

private:
    static void* run(void* reading);
    void join();

    const QString m_path;
    pthread_t m_thread{};
    bool m_running = false;
    std::optional<DocumentReadAhead> m_read;  // written by the thread, read once it has ended
};

}  // namespace quillary
