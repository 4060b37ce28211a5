#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/person_record.h"

namespace quillary {

// Why two records are likely the same person.
enum class DuplicateReason {
    SameEMail,
    SamePhone,
    SameFax,
    SameDate,
    AllTextsEqual,
};

// The words shown for a reason ("same e-mail").
const char* reasonText(DuplicateReason reason);

// Two records that are likely the same person: `first` comes before `second` in the records
// searched; the reasons in the order of DuplicateReason.
struct DuplicatePair {
    RecordId first = 0;
    RecordId second = 0;
    std::vector<DuplicateReason> reasons;

    friend bool operator==(const DuplicatePair&, const DuplicatePair&) = default;
};

// The reasons joined for showing ("same e-mail, same phone").
std::string reasonsText(const std::vector<DuplicateReason>& reasons);

// A name as names are matched: surrounding spaces gone, accents given their plain letters, a-z
// folded to A-Z.
std::string foldedName(std::string_view name);
// The digits of a phone or fax number; punctuation, spaces and letters left out.
std::string phoneDigits(std::string_view number);

// The reasons `a` and `b` are likely the same person; none when they are not. Their first and
// last names must match when folded, and then one of: the same e-mail (case aside), the same
// phone or fax digits (6 or more), the same date (not "99/99/99", no date); or else all ten texts
// are equal. A record without a name matches another only by all ten texts.
std::vector<DuplicateReason> duplicateReasons(const PersonRecord& a, const PersonRecord& b);

// Every likely pair among the records (in their order), each pair once, ordered by where its
// first and then its second record stand. The records are grouped by their folded names and
// then by each matching value, so that the work follows the book's size, not its square.
std::vector<DuplicatePair> findDuplicates(const std::vector<const PersonRecord*>& records);

// For each record of `added` (records about to join those `held`), whether it is likely the same
// person as one held or as one added before it, by the rule and the grouping above. Only the names
// that added records carry are searched for pairs.
std::vector<bool> duplicatesOfNew(const std::vector<const PersonRecord*>& held,
                                  const std::vector<const PersonRecord*>& added);

}  // namespace quillary
