#include "book_read_ahead.h"

#include <sched.h>

#include <utility>

namespace quillary {

BookReading::BookReading(const QString& path) : m_path(path) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    // Off the processor the window is made on: a thread started beside it shares that processor
    // with the window until the system moves one of them, milliseconds later.
    cpu_set_t processors;
    CPU_ZERO(&processors);
    const int here = ::sched_getcpu();
    if (here >= 0 && ::sched_getaffinity(0, sizeof processors, &processors) == 0 &&
        CPU_ISSET(here, &processors) && CPU_COUNT(&processors) > 1) {
        CPU_CLR(here, &processors);
        pthread_attr_setaffinity_np(&attributes, sizeof processors, &processors);
    }
    // Where no thread can be started, the book is read when it is opened.
    m_running = pthread_create(&m_thread, &attributes, &BookReading::run, this) == 0;
    pthread_attr_destroy(&attributes);
}

BookReading::~BookReading() { join(); }

void* BookReading::run(void* reading) {
    auto* self = static_cast<BookReading*>(reading);
    try {
        self->m_read = readDocumentAhead(self->m_path);
    } catch (...) {
        // Nothing read ahead: the book is read when it is opened, where a failure is handled.
    }
    return nullptr;
}

void BookReading::join() {
    if (!std::exchange(m_running, false)) return;
    pthread_join(m_thread, nullptr);
}

std::optional<DocumentReadAhead> BookReading::take(const QString& path) {
    join();
    if (path != m_path) return std::nullopt;
    return std::exchange(m_read, std::nullopt);
}

}  // namespace quillary
