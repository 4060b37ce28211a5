#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <array>
#include <string>
#include <string_view>

#include "core/person_record.h"

namespace quillary {

// Name-based (version 5) UUIDs in the program's namespace, written as 36 lowercase characters:
// the UID of an exported card and the name of a published directory entry.
class UidMaker {
public:
    UidMaker();
    // The UUID of a name; the view lives until the next call.
    std::string_view uidOf(std::string_view name);
    // The UUID named by a record's id, which stays through every edit of the record.
    std::string_view uidOf(RecordId id);

private:
    QByteArray m_namespace;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    std::array<char, 36> m_text{};
    std::string m_name;
};

// The UUID named by a record's id (as UidMaker::uidOf(RecordId)).
std::string recordUid(RecordId id);

// The UUID a vCard's UID value names, as recordUid() writes it: "urn:uuid:" in any letter case
// and surrounding spaces left out, the hexadecimal digits in lowercase. Empty for a value that
// is no UUID.
std::string uidOfCard(std::string_view value);

}  // namespace quillary
