#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <string>
#include <vector>

#include "core/person_record.h"

namespace quillary {

// A card on an address-book server, as the book reads it.
struct CardContent {
    std::vector<std::string> texts;  // the ten texts of the record, in the code page
    bool transliterated = false;     // a character the code page lacks was replaced
    std::string uid;                 // the UID without "urn:uuid:", in lowercase
};

// Reads the first card of a vCard 4.0, 3.0 or 2.1 resource. A card without a first name is
// still a record ("Unknown" stands in for the missing name), so that a card someone emptied on
// the server is never taken for one that is gone; a card without a last name or a date gives
// empty texts for them. `dateFormat` is the book's (Options').
CardContent readCard(QByteArrayView card, int dateFormat);

// The card of a record as the book publishes it: vCard 4.0, its UID from the record's id.
QByteArray cardOfRecord(RecordId id, const std::vector<std::string>& texts);

// The server's card with the book's texts in the properties the book owns: N and FN, ORG,
// TITLE, NOTE, X-QUILLARY-DATE and ANNIVERSARY, and the one TEL, fax TEL and EMAIL that the book
// reads (the first work number, else the first number; the first fax; the first work address,
// else the first address). Only the properties whose texts differ from what the book reads in
// the server's card are rewritten, each where its old line stood (a new one before END); every
// other line, photos, addresses, further numbers and X- properties included, is kept byte for
// byte.
QByteArray mergeCard(QByteArrayView server, const std::vector<std::string>& texts, int dateFormat);

}  // namespace quillary
