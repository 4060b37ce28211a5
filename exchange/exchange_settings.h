#pragma once

#include <array>

#include "core/person_record.h"

namespace quillary {

// How records are written to and read from an exchange file: chosen anew for every export and
// import, never stored.
struct ExchangeSettings {
    char separator = '\t';
    char delimiter = 0;  // 0: none
    // The book's date format, as Options has it (0 YY/MM/DD, 1 MM/DD/YY, 2 DD/MM/YY): a CSV or
    // vCard import reads dates written in it.
    int dateFormat = 1;
    std::array<bool, kFieldCount> included{true, true, true, true, true,
                                           true, true, true, true, true};

    bool isIncluded(FieldId field) const { return included[static_cast<size_t>(toIndex(field))]; }
};

// The most characters an imported field keeps: 75, and 2,051 for the description.
constexpr size_t importLimit(int field) {
    return field == toIndex(FieldId::Description) ? 2051 : 75;
}

}  // namespace quillary
