#include "book_read_ahead.h"

namespace quillary {

BookReading::BookReading(const QString& path)
    : m_path(path),
      m_result(std::async(std::launch::async, [path] { return readDocumentAhead(path); })) {}

BookReading::~BookReading() {
    if (m_result.valid()) m_result.wait();
}

std::optional<DocumentReadAhead> BookReading::take(const QString& path) {
    if (!m_result.valid() || path != m_path) return std::nullopt;
    return m_result.get();
}

}  // namespace quillary
