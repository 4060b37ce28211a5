#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <array>
#include <string>
#include <string_view>

#include "core/person_record.h"

namespace quillary {

// Name-based (version 5) UUIDs in the cards' namespace, written as 36 lowercase characters: the
// vCard's UID, and the card's name on an address-book server. One maker reuses its hash for
// every name, so that a full book's cards are named quickly.
class UidMaker {
public:
    UidMaker();

    // Valid until the next call.
    std::string_view uidOf(std::string_view name);
    // The UID of the record with this id (never 0): it stays through every edit.
    std::string_view uidOf(RecordId id);

private:
    QByteArray m_namespace;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    std::array<char, 36> m_text{};
    std::string m_name;
};

// The UID of the record with this id, as UidMaker gives it.
std::string recordUid(RecordId id);

}  // namespace quillary
