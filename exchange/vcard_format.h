#pragma once

#include "exchange_format.h"

namespace quillary {

// vCard 4.0 (RFC 6350), UTF-8, one card per record: N and FN from the names, ORG with the
// division and department as its units, TITLE, TEL for phone and fax, EMAIL, NOTE, the date as
// X-QUILLARY-DATE with the stored text (and ANNIVERSARY where it is a valid date), CATEGORIES,
// a UID that stays the same for the same record, and PRODID. Lines end with CRLF and are
// folded at 75 octets. Only the included fields are written; FN always is.
QByteArray writeVCards(const std::vector<const PersonRecord*>& records,
                       const ExchangeSettings& settings);

struct VCardContent {
    std::vector<RecordFields> records;
    ReadTally skipped;
};

// Reads vCard 4.0, 3.0 and 2.1: folded lines, grouped properties, QUOTED-PRINTABLE values and
// CHARSET parameters, several cards in a file; unknown properties are ignored. A card without a
// first name (N's given name, else the first word of FN) adds nothing and is counted.
VCardContent parseVCards(QByteArrayView bytes, const ExchangeSettings& settings);

}  // namespace quillary
