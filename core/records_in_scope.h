#pragma once

#include <vector>

#include "book.h"
#include "person_record.h"

namespace quillary {

// The records an operation over the whole book covers (reports, text output, export, the
// summary): the visible ones in book order, and apart from them those a filter hides.
struct RecordsInScope {
    std::vector<const PersonRecord*> visible;  // in the book's order, as the pages list them
    std::vector<const PersonRecord*> hidden;   // in key order; empty while no filter is set
};

RecordsInScope recordsInScope(const Book& book);

}  // namespace quillary
