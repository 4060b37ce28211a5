#include "lists/filter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "core/book.h"
#include "lists/category_lists.h"

namespace quillary {
namespace {

using Texts = std::vector<std::string>;

// first, last, date, division, department, position
struct PassCase {
    // Also the source of the test's name, so it must stay unique when everything but letters and
    // digits is dropped.
    const char* what;
    Texts texts;
    FilterSettings settings;
    bool passes;
    std::optional<ItemSet> departments = std::nullopt;  // instead of {"IT", "Unknown"}
};

// The default settings set no limit on the date; dated and undated records pass alike.
const FilterSettings kAll;
// false puts the two limits in force; true would let every date through.
FilterSettings period(const char* from, const char* to) { return {false, from, to}; }
// With the year first and two digits for each part, the order of the texts is the order of the
// dates.
const FilterSettings k1995 = period("95/01/01", "95/12/31");

class PassesFilterTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassesFilterTest, ListsInOrderThenThePeriod) {
    const PassCase& c = GetParam();
    CategoryLists lists;
    // Only the selections are filled, because they decide the result.
    lists.list(1).selectedItems() = {"Sales", "Unknown"};
    lists.list(2).selectedItems() = c.departments.value_or(ItemSet{"IT", "Unknown"});
    lists.list(3).selectedItems() = {"Clerk", "Unknown"};
    EXPECT_EQ(passesFilter(PersonRecord(c.texts), lists, c.settings), c.passes);
}

// The limits work as plain text comparisons. An undated record holds "", which is below "95/01/01"
// and fails, but is not below an empty start and passes. With an empty end, "00/00/00" is greater
// than "" and fails, while "" is equal to it and passes. "95/12/3" followed by 0xB9 (185) is
// greater than "95/12/31", whose last byte is 49, so it lies after the period; as a signed byte it
// would wrongly fall inside.
INSTANTIATE_TEST_SUITE_P(
    Records, PassesFilterTest,
    ::testing::Values(
        PassCase{
            "every value selected", {"A", "B", "95/06/01", "Sales", "IT", "Clerk"}, kAll, true},
        PassCase{"empty texts count as Unknown", {"A", "B", "", "", "", ""}, kAll, true},
        PassCase{"missing texts count as Unknown", {"A", "B"}, kAll, true},
        PassCase{"Unknown not selected",
                 {"A", "B", "", "Sales", "", "Clerk"},
                 kAll,
                 false,
                 ItemSet{"IT"}},
        PassCase{"no department selected",
                 {"A", "B", "", "Sales", "IT", "Clerk"},
                 kAll,
                 false,
                 ItemSet{}},
        PassCase{"case differs", {"A", "B", "", "sales", "IT", "Clerk"}, kAll, false},
        PassCase{"start of a selected item", {"A", "B", "", "Sale", "IT", "Clerk"}, kAll, false},
        PassCase{
            "longer than a selected item", {"A", "B", "", "Sales ", "IT", "Clerk"}, kAll, false},
        PassCase{"department checked", {"A", "B", "", "Sales", "Legal", "Clerk"}, kAll, false},
        PassCase{"position checked", {"A", "B", "", "Sales", "IT", "Boss"}, kAll, false},
        PassCase{"all dates ignores the period",
                 {"A", "B", "80/01/01", "", "", ""},
                 FilterSettings{true, "95/01/01", "95/12/31"},
                 true},
        PassCase{"first day included", {"A", "B", "95/01/01"}, k1995, true},
        PassCase{"last day included", {"A", "B", "95/12/31"}, k1995, true},
        PassCase{"day before", {"A", "B", "94/12/31"}, k1995, false},
        PassCase{"day after", {"A", "B", "96/01/01"}, k1995, false},
        PassCase{"undated in a period", {"A", "B", ""}, k1995, false},
        PassCase{"undated, no text at all", {"A"}, k1995, false},
        PassCase{"dated fails the lists first", {"A", "B", "95/06/01", "North"}, k1995, false},
        PassCase{
            "empty from: no lower bound", {"A", "B", "00/00/00"}, period("", "95/12/31"), true},
        PassCase{"empty from: undated passes", {"A", "B", ""}, period("", "95/12/31"), true},
        PassCase{"empty to: dated fails", {"A", "B", "00/00/00"}, period("", ""), false},
        PassCase{
            "empty to and a from: undated fails", {"A", "B", ""}, period("95/01/01", ""), false},
        PassCase{"empty both: undated passes", {"A", "B", ""}, period("", ""), true},
        PassCase{"bytes above 0x7F sort high", {"A", "B", "95/12/3\xB9"}, k1995, false}),
    [](const ::testing::TestParamInfo<PassCase>& info) {
        std::string name;
        // Test names may not contain spaces, so "day before" becomes "daybefore".
        for (const char* p = info.param.what; *p; ++p) {
            // std::isalnum is defined only for values of unsigned char and EOF, hence the cast.
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        }
        return name;
    });

}  // namespace
}  // namespace quillary
