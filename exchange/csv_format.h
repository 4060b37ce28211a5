#pragma once

#include "exchange_format.h"

namespace quillary {

// CSV as RFC 4180 has it, UTF-8: a header row naming the included fields, then one row per
// record; commas between values, a value with a comma, a quote or a line break in double quotes
// with its quotes doubled; CRLF after every row. A date is written as ISO 8601 ("1993-01-02"),
// no date as an empty value.
QByteArray writeCsv(const std::vector<const PersonRecord*>& records,
                    const ExchangeSettings& settings);

struct CsvContent {
    std::vector<RecordFields> records;
    ReadTally skipped;
};

// Reads RFC 4180 CSV, in UTF-8 (a byte-order mark allowed) or in the code page, whichever the
// bytes are. The header row's names are matched to fields case-insensitively, with the names
// address books and spreadsheets use; unknown columns are skipped. When no name matches, the
// first row is a record too and the columns go to the included fields in field order.
CsvContent parseCsv(QByteArrayView bytes, const ExchangeSettings& settings);
// The same, asking `stop` as it goes; a stopped read ends early with part of the records.
CsvContent parseCsv(QByteArrayView bytes, const ExchangeSettings& settings, StopCheck& stop);

// The field a column heading names, or -1.
int csvFieldOfHeading(std::string_view heading);

}  // namespace quillary
