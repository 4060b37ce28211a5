#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <array>
#include <string>
#include <string_view>

#include "core/person_record.h"

namespace quillary {

// Name-based (version 5) UUIDs in the program's own namespace, written as 36 lowercase
// characters; one hash is reused for many.
class UidMaker {
public:
    UidMaker();

    // Valid until the next call.
    std::string_view uidOf(std::string_view name);
    // The UID of the record with that id: the same in every run and through every edit.
    std::string_view uidOfRecord(RecordId id);

private:
    QByteArray m_namespace;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    std::array<char, 36> m_text{};
    std::string m_name;
};

// The UID a record's card carries (without "urn:uuid:").
std::string recordUid(RecordId id);

// The UUID a vCard's UID value names, as recordUid() writes it: "urn:uuid:" in any letter case
// and surrounding spaces left out, the hexadecimal digits in lowercase. Empty for a value that
// is no UUID.
std::string uidOfCard(std::string_view value);

}  // namespace quillary
