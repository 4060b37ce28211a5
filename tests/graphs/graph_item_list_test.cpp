#include "graphs/graph_item_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphs/chart_format.h"
#include "graphs/graph_chart.h"

namespace quillary {
namespace {

using Items = std::vector<GraphItem>;

// A vector of pairs keeps the order of the calls and lets a name occur twice, which a map could
// not.
GraphItemList listOf(bool sortByValue, const std::vector<std::pair<std::string, double>>& adds) {
    GraphItemList list(sortByValue);
    for (const auto& [name, value] : adds) list.add(name, value);
    return list;
}

TEST(GraphItemList, KeepsArrivalOrderAndReplacesAValueInPlace) {
    const GraphItemList list = listOf(false, {{"B", 1}, {"A", 3}, {"C", 2}, {"B", 5}});
    // The second B changes the value but keeps the place and adds no entry.
    EXPECT_EQ(list.items(), (Items{{"B", 5}, {"A", 3}, {"C", 2}}));
}

TEST(GraphItemList, SortedByValueKeepsTiesInArrivalOrder) {
    const GraphItemList list = listOf(true, {{"A", 2}, {"B", 3}, {"C", 2}, {"D", 3}, {"E", 1}});
    EXPECT_EQ(list.items(), (Items{{"B", 3}, {"D", 3}, {"A", 2}, {"C", 2}, {"E", 1}}));
}

TEST(GraphItemList, SortedByValueMovesAReplacedItemBehindItsNewEquals) {
    // A rises to 3 and lands behind B, which already had 3; C rises to 4 and moves to the front.
    const GraphItemList list = listOf(true, {{"A", 2}, {"B", 3}, {"C", 1}, {"A", 3}, {"C", 4}});
    EXPECT_EQ(list.items(), (Items{{"C", 4}, {"B", 3}, {"A", 3}}));
}

TEST(GraphItemList, NamesAreComparedExactly) {
    const GraphItemList list = listOf(false, {{"Sales", 1}, {"sales", 2}, {"Sales ", 3}});
    EXPECT_EQ(list.count(), 3);
}

TEST(GraphItemList, SumFromAndMaxOverClampTheirRange) {
    const GraphItemList list = listOf(false, {{"A", 1}, {"B", 4}, {"C", 2}});
    EXPECT_EQ(list.sumFrom(-3), 7);
    EXPECT_EQ(list.sumFrom(1), 6);
    EXPECT_EQ(list.sumFrom(3), 0);
    // Both bounds are inclusive: clamped to 0..0, the range still covers A.
    EXPECT_EQ(list.maxOver(-5, 0), 1);
    EXPECT_EQ(list.maxOver(2, 40), 2);
    EXPECT_EQ(list.maxOver(0, 40), 4);
    EXPECT_EQ(GraphItemList(false).maxOver(0, 11), 0);
    // The maximum starts from 0, so an empty list and a list of negative values both give 0.
    EXPECT_EQ(listOf(false, {{"A", -2}}).maxOver(0, 0), 0);
}

struct FixedCase {
    double value;
    // The text is padded on the left to width, which is a minimum, and then cut to its first keep
    // characters.
    int width, decimals, keep;
    const char* text;
};

class FixedTextTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedTextTest, PadsRoundsAndCuts) {
    const FixedCase& c = GetParam();
    EXPECT_EQ(fixedText(c.value, c.width, c.decimals, c.keep), c.text);
}

// Halves round away from zero at the last decimal, so 2.25 gives 2.3. A number wider than its
// width is left whole until keep cuts it: 12345678901.25 loses its last four characters. A value
// that rounds to zero loses its minus sign.
INSTANTIATE_TEST_SUITE_P(Cases, FixedTextTest,
                         ::testing::Values(FixedCase{5, 10, 1, 10, "       5.0"},
                                           FixedCase{100, 12, 1, 15, "       100.0"},
                                           FixedCase{2.25, 6, 1, 6, "   2.3"},
                                           FixedCase{-2.25, 6, 1, 6, "  -2.3"},
                                           FixedCase{0.125, 4, 2, 4, "0.13"},
                                           FixedCase{123456.5, 4, 1, 10, "123456.5"},
                                           FixedCase{12345678901.25, 10, 2, 10, "1234567890"},
                                           FixedCase{-0.01, 5, 1, 5, "  0.0"}));

TEST(Nearest, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(nearest(2.5), 3);
    EXPECT_EQ(nearest(-2.5), -3);
    EXPECT_EQ(nearest(2.49), 2);
}

// Items named I0, I1, ... with the values 1, 2, ...
GraphItemList rising(int count) {
    GraphItemList list(false);
    for (int i = 0; i < count; ++i) list.add("I" + std::to_string(i), i + 1);
    return list;
}

struct PageCase {
    const char* what;
    int count;
    // Index of the item in the page's first slot; next is the same for the page that follows, 0
    // meaning back to the start.
    int first;
    std::vector<GraphSlot> pageSlotList;
    std::string caption;  // of the Next button while this page shows
    int next;
};

// Both ends are inclusive, and item i has the value i + 1, as in rising.
std::vector<GraphSlot> realSlots(int from, int to) {
    std::vector<GraphSlot> pageSlotList;
    for (int i = from; i <= to; ++i)
        pageSlotList.push_back({"I" + std::to_string(i), i + 1.0, i, false});
    return pageSlotList;
}

// otherIndex is the first item pooled in Other, which is also where the next page starts.
std::vector<GraphSlot> withOther(int from, int to, int otherIndex, double otherValue) {
    std::vector<GraphSlot> pageSlotList = realSlots(from, to);
    pageSlotList.push_back({"Other", otherValue, otherIndex, true});
    return pageSlotList;
}

class PageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageTest, SlotsOtherAndNextCaption) {
    const PageCase& c = GetParam();
    EXPECT_EQ(pageSlots(rising(c.count), c.first), c.pageSlotList);
    EXPECT_EQ(nextCaption(c.first, c.count), c.caption);
    EXPECT_EQ(nextFirst(c.first, c.count), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageTest,
    ::testing::Values(
        PageCase{"twelve items fit one page", 12, 0, realSlots(0, 11), "&Next 12", 11},
        PageCase{"thirteen first page", 13, 0, withOther(0, 10, 11, 25), "&Next 12", 11},
        PageCase{"thirteen last page", 13, 11, realSlots(11, 12), "&First 12", 0},
        PageCase{"twenty-four first page", 24, 0, withOther(0, 10, 11, 234), "&Next 12", 11},
        PageCase{"twenty-four middle page", 24, 11, withOther(11, 21, 22, 47), "&Next 12", 22},
        PageCase{"twenty-four last page", 24, 22, realSlots(22, 23), "&First 12", 0},
        PageCase{"twenty-three page reaching the end exactly", 23, 11, realSlots(11, 22),
                 "&First 12", 22},
        PageCase{"one item", 1, 0, realSlots(0, 0), "&Next 12", 0},
        PageCase{"no items", 0, 0, {}, "&Next 12", 0}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ' || ch == '-') ch = '_';
        return name;
    });

TEST(LegendHeight, FollowsTheWholeList) {
    // The height is 35 plus 15 a row, with rows capped at twelve: 35 + 12 * 15 = 215. It depends
    // on the whole list, so it stays the same on a short last page.
    EXPECT_EQ(legendHeight(0), 35);
    EXPECT_EQ(legendHeight(1), 50);
    EXPECT_EQ(legendHeight(12), 215);
    EXPECT_EQ(legendHeight(13), 215);
    EXPECT_EQ(legendHeight(200), 215);
}

}  // namespace
}  // namespace quillary
