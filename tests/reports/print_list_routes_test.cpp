// The print list's sort against the plain route: each record put into the list before the
// first one that is not below it on the group, order and load-order keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "bench/book_generator.h"
#include "core/ansi_text.h"
#include "reports/report_content.h"

namespace quillary {
namespace {

int compareFolded(std::string_view a, std::string_view b) {
    const std::string x = upperAZ(a);
    const std::string y = upperAZ(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

std::vector<const PersonRecord*> insertedOneByOne(const std::vector<const PersonRecord*>& records,
                                                  int groupBy, int orderBy) {
    auto below = [=](const PersonRecord* a, const PersonRecord* b) {
        if (groupBy >= 0) {
            if (const int c = compareFolded(a->text(groupBy), b->text(groupBy)); c != 0) {
                return c < 0;
            }
        }
        if (const int c = compareFolded(a->text(orderBy), b->text(orderBy)); c != 0) return c < 0;
        return a->loadOrder() < b->loadOrder();
    };
    std::vector<const PersonRecord*> list;
    for (const PersonRecord* r : records) {
        list.insert(std::lower_bound(list.begin(), list.end(), r, below), r);
    }
    return list;
}

class PrintListRoutes : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PrintListRoutes, TheSortGivesTheOrderOfInsertingOneByOne) {
    const auto [groupBy, orderBy] = GetParam();
    BookGenerator generator(77);
    std::vector<PersonRecord> records;
    for (int i = 0; i < 600; ++i) {
        std::vector<std::string> texts = generator.nextTexts();
        texts.resize(kFieldCount);
        // Letter case and empty values to fold and to sort first; some load orders shared.
        if (i % 7 == 0) texts[static_cast<size_t>(groupBy < 0 ? 3 : groupBy)] = upperAZ(texts[3]);
        if (i % 11 == 0) texts[static_cast<size_t>(orderBy)].clear();
        if (i % 13 == 0) texts[static_cast<size_t>(orderBy)] = "same";
        PersonRecord r(texts);
        r.setLoadOrder(i % 5 == 0 ? 3 : i);
        records.push_back(std::move(r));
    }
    std::vector<const PersonRecord*> pointers;
    for (const PersonRecord& r : records) pointers.push_back(&r);
    EXPECT_EQ(buildPrintList(pointers, groupBy, orderBy),
              insertedOneByOne(pointers, groupBy, orderBy));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintListRoutes,
                         ::testing::Values(std::pair{-1, 1}, std::pair{3, 1}, std::pair{4, 2},
                                           std::pair{5, 3}, std::pair{3, 5}));

}  // namespace
}  // namespace quillary
