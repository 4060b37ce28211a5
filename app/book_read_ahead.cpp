#include "book_read_ahead.h"

#include <future>

namespace quillary {
namespace {

struct Reading {
    QString path;
    std::future<BookReadAhead> result;
};

// Left untaken (the start-up refused), the reading is waited for as the program ends.
Reading& reading() {
    static Reading r;
    return r;
}

}  // namespace

void startReadingBookAhead(const QString& path) {
    Reading& r = reading();
    if (r.result.valid()) return;
    r.path = path;
    r.result = std::async(std::launch::async, [path] { return readBookAhead(path); });
}

std::optional<BookReadAhead> takeBookReadAhead(const QString& path) {
    Reading& r = reading();
    if (!r.result.valid() || r.path != path) return std::nullopt;
    return r.result.get();
}

}  // namespace quillary
