/*
 * Fills two lists with bare pointers to records the book holds, so the result is valid only while
 * those records stay alive.
 */
#include "records_in_scope.h"

namespace quillary {

RecordsInScope recordsInScope(const Book& book) {
    RecordsInScope scope;
    scope.visible.reserve(static_cast<size_t>(book.count()));
    for (int i = 0; i < book.count(); ++i) scope.visible.push_back(&book.at(i));
    scope.hidden.reserve(book.hiddenRecords().size());
    for (const RecordPtr& record : book.hiddenRecords()) scope.hidden.push_back(record.get());
    return scope;
}

}  // namespace quillary
