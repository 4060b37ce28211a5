#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillary {

// One named value of a graph. The name is 8-bit text as the legend shows it.
struct GraphItem {
    std::string name;
    double value = 0;

    friend bool operator==(const GraphItem&, const GraphItem&) = default;
};

// The ordered items of one graph: in the order they were added, or in descending order of value
// with ties in order of arrival. A name is held once; adding it again replaces its value.
class GraphItemList {
public:
    explicit GraphItemList(bool sortByValue) : m_sortByValue(sortByValue) {}

    void add(std::string_view name, double value);

    bool sortByValue() const { return m_sortByValue; }
    int count() const { return static_cast<int>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    const GraphItem& at(int index) const { return m_items[static_cast<size_t>(index)]; }
    const std::vector<GraphItem>& items() const { return m_items; }

    // The sum of the values from index max(k, 0) to the end; 0 when k is past the end.
    double sumFrom(int k) const;
    // The largest value of the items a..b (clamped to the list), never below 0.
    double maxOver(int a, int b) const;

private:
    void insertByValue(GraphItem item);

    std::vector<GraphItem> m_items;
    bool m_sortByValue;
};

}  // namespace quillary
