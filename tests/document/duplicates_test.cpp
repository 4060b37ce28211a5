#include "document/duplicates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quillary {
namespace {

using Texts = std::vector<std::string>;

// First, last, date, division, department, position, phone, fax, e-mail, description.
const Texts kAnn = {"Ann",
                    "Dvorak",
                    "93/09/29",
                    "Sales",
                    "North",
                    "Clerk",
                    "(555) 123-4567",
                    "(555) 123-4568",
                    "ann.dvorak@example.com",
                    "Desk 4"};

Texts with(Texts texts, std::initializer_list<std::pair<FieldId, std::string>> changes) {
    for (const auto& [field, text] : changes) texts[static_cast<size_t>(toIndex(field))] = text;
    return texts;
}

// Ann with none of the values that can match besides her name.
Texts annWithNothingElse(std::initializer_list<std::pair<FieldId, std::string>> changes) {
    Texts t = with(kAnn, {{FieldId::EntryDate, "94/01/02"},
                          {FieldId::Phone, "(555) 999-0000"},
                          {FieldId::Fax, ""},
                          {FieldId::EMail, "ann@elsewhere.example"}});
    return with(t, changes);
}

const Texts kAnnWithNoValues =
    annWithNothingElse({{FieldId::EMail, ""}, {FieldId::Phone, ""}, {FieldId::EntryDate, ""}});

struct PairCase {
    const char* name;
    Texts a;
    Texts b;
    const char* reasons;  // empty: not the same person
};

class DuplicatePairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(DuplicatePairs, NeedTheNameAndOneMore) {
    const PairCase& c = GetParam();
    PersonRecord a(c.a), b(c.b);
    a.setId(1);
    b.setId(2);
    EXPECT_EQ(reasonsText(duplicateReasons(a, b)), c.reasons);
    EXPECT_EQ(reasonsText(duplicateReasons(b, a)), c.reasons);
    // The grouped search finds the same pair, with the same reasons, or none.
    const std::vector<DuplicatePair> found = findDuplicates({&a, &b});
    if (std::string(c.reasons).empty()) {
        EXPECT_TRUE(found.empty());
    } else {
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].first, 1u);
        EXPECT_EQ(found[0].second, 2u);
        EXPECT_EQ(reasonsText(found[0].reasons), c.reasons);
    }
}

const PairCase kPairCases[] = {
    PairCase{"AllTextsEqual", kAnn, kAnn,
             "same e-mail, same phone, same fax, same date, all texts equal"},
    PairCase{"SameNameAloneIsNot", kAnn, annWithNothingElse({}), ""},
    PairCase{"SameEMailAnyCase", kAnn,
             annWithNothingElse({{FieldId::EMail, " Ann.DVORAK@Example.COM"}}), "same e-mail"},
    PairCase{"SamePhoneDigits", kAnn, annWithNothingElse({{FieldId::Phone, "555.123.4567"}}),
             "same phone"},
    PairCase{"SameFaxDigits", kAnn, annWithNothingElse({{FieldId::Fax, "5551234568"}}), "same fax"},
    PairCase{"SameDate", kAnn, annWithNothingElse({{FieldId::EntryDate, "93/09/29"}}), "same date"},
    PairCase{"NameCaseSpacesAndAccents", kAnn,
             annWithNothingElse({{FieldId::FirstName, "  ANN "},
                                 {FieldId::LastName, "Dvor\xE1k"},
                                 {FieldId::EMail, "ann.dvorak@example.com"}}),
             "same e-mail"},
    PairCase{"OtherFirstName", kAnn, with(kAnn, {{FieldId::FirstName, "Anna"}}), ""},
    PairCase{"NamesSwappedAreOthers",
             with(kAnn, {{FieldId::FirstName, "Lee"}, {FieldId::LastName, "Kim"}}),
             with(kAnn, {{FieldId::FirstName, "Kim"}, {FieldId::LastName, "Lee"}}), ""},
    PairCase{"FiveDigitsAreTooFew", with(kAnn, {{FieldId::Phone, "12-345"}}),
             annWithNothingElse({{FieldId::Phone, "12345"}}), ""},
    PairCase{"SixDigitsAreEnough", with(kAnn, {{FieldId::Phone, "12-34-56"}}),
             annWithNothingElse({{FieldId::Phone, "123456"}}), "same phone"},
    PairCase{"PhoneIsNotFax", kAnn, annWithNothingElse({{FieldId::Fax, "(555) 123-4567"}}), ""},
    PairCase{
        "EmptyValuesAreNotTheSame",
        annWithNothingElse({{FieldId::EMail, ""}, {FieldId::Phone, ""}, {FieldId::EntryDate, ""}}),
        annWithNothingElse({{FieldId::EMail, " "},
                            {FieldId::Phone, "--"},
                            {FieldId::EntryDate, ""},
                            {FieldId::Description, "other"}}),
        ""},
    PairCase{
        "NoDateMarkIsNoDate", with(kAnnWithNoValues, {{FieldId::EntryDate, "99/99/99"}}),
        with(kAnnWithNoValues, {{FieldId::EntryDate, " 99/99/99"}, {FieldId::Description, "x"}}),
        ""},
    PairCase{"NoNameMatchesOnlyAllTexts",
             with(kAnn, {{FieldId::FirstName, ""}, {FieldId::LastName, " "}}),
             with(kAnn, {{FieldId::FirstName, ""}, {FieldId::LastName, ""}}), ""},
    PairCase{"NoNameAllTextsEqual", with(kAnn, {{FieldId::FirstName, ""}, {FieldId::LastName, ""}}),
             with(kAnn, {{FieldId::FirstName, ""}, {FieldId::LastName, ""}}), "all texts equal"},
    PairCase{"MissingTextsAreEmpty", Texts{std::string("Ann"), "Dvorak"},
             Texts{"Ann", "Dvorak", "", "", "", "", "", "", "", ""}, "all texts equal"},
    PairCase{"DescriptionCaseCounts", kAnnWithNoValues,
             with(kAnnWithNoValues, {{FieldId::Description, "DESK 4"}}), ""}};

INSTANTIATE_TEST_SUITE_P(Duplicates, DuplicatePairs, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return std::string(info.param.name); });

PersonRecord numbered(RecordId id, const Texts& texts) {
    PersonRecord r(texts);
    r.setId(id);
    return r;
}

TEST(Duplicates, EveryPairOnceInTheRecordsOrder) {
    const std::vector<PersonRecord> book = {
        numbered(10, with(kAnn, {{FieldId::EMail, "x@example.com"}})),
        numbered(11, {"Bo", "Lee", "90/01/01"}),
        numbered(12, with(kAnn, {{FieldId::Phone, ""}})),
        numbered(13, {"Bo", "Lee", "91/01/01"}),
        numbered(14, annWithNothingElse({{FieldId::EMail, "X@EXAMPLE.COM"}})),
    };
    std::vector<const PersonRecord*> records;
    for (const PersonRecord& r : book) records.push_back(&r);
    const std::vector<DuplicatePair> found = findDuplicates(records);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0],
              (DuplicatePair{10, 12, {DuplicateReason::SameFax, DuplicateReason::SameDate}}));
    EXPECT_EQ(found[1], (DuplicatePair{10, 14, {DuplicateReason::SameEMail}}));
    EXPECT_TRUE(findDuplicates({}).empty());
}

// The grouped search gives what comparing every pair gives, on a book where names, dates,
// numbers and addresses often repeat.
TEST(Duplicates, GroupedSearchEqualsEveryPair) {
    std::mt19937 random(7);
    const auto pick = [&](std::vector<std::string> from) { return from[random() % from.size()]; };
    std::vector<PersonRecord> book;
    for (RecordId id = 1; id <= 400; ++id) {
        book.push_back(numbered(id, {pick({"Ann", "ann ", "Bo", "", "\xC5sa"}),
                                     pick({"Lee", "LEE", "Dvor\xE1k", "Dvorak", ""}),
                                     pick({"90/01/01", "91/02/02", "", " 90/01/01"}), "", "", "",
                                     pick({"", "555-1234", "5551234", "(555) 12-34", "12345"}),
                                     pick({"", "555-9999", "555 9999"}),
                                     pick({"", "a@x", "A@X", "b@x"}), pick({"", "x"})}));
    }
    std::vector<const PersonRecord*> records;
    for (const PersonRecord& r : book) records.push_back(&r);
    std::vector<DuplicatePair> everyPair;
    for (size_t x = 0; x < book.size(); ++x) {
        for (size_t y = x + 1; y < book.size(); ++y) {
            std::vector<DuplicateReason> reasons = duplicateReasons(book[x], book[y]);
            if (!reasons.empty()) everyPair.push_back({book[x].id(), book[y].id(), reasons});
        }
    }
    EXPECT_GT(everyPair.size(), 100u);
    EXPECT_EQ(findDuplicates(records), everyPair);

    // Records about to be added: each is a duplicate when it pairs with one held or with one
    // added before it.
    const std::vector<const PersonRecord*> held(records.begin(), records.begin() + 250);
    const std::vector<const PersonRecord*> added(records.begin() + 250, records.end());
    std::vector<bool> expected(added.size(), false);
    for (const DuplicatePair& pair : everyPair) {
        if (pair.second > 250) expected[pair.second - 251] = true;
    }
    EXPECT_NE(std::count(expected.begin(), expected.end(), false), 0);
    EXPECT_EQ(duplicatesOfNew(held, added), expected);
}

TEST(Duplicates, NewRecordsPairWithHeldOnesAndEarlierNewOnes) {
    const std::vector<PersonRecord> held = {numbered(1, kAnn), numbered(2, {"Bo", "Lee"})};
    const std::vector<PersonRecord> added = {
        numbered(3, annWithNothingElse({{FieldId::Phone, "555 123 4567"}})),  // Ann held
        numbered(4, {"Cy", "Dee", "90/01/01"}),
        numbered(5, {"cy", "DEE", "90/01/01"}),  // the Cy before
        numbered(6, {"Cy", "Dee", "91/01/01"}),  // the same name alone
        numbered(7, {"Bo", "Lee", "90/01/01"}),  // the same name alone
    };
    std::vector<const PersonRecord*> h, a;
    for (const PersonRecord& r : held) h.push_back(&r);
    for (const PersonRecord& r : added) a.push_back(&r);
    EXPECT_EQ(duplicatesOfNew(h, a), (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(duplicatesOfNew({}, a), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_TRUE(duplicatesOfNew(h, {}).empty());
}

}  // namespace
}  // namespace quillary
