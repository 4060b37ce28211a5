/*
 * Keeps a graph's items unique by name and, if asked, sorted by falling value, and works out sums
 * and maxima over index ranges.
 */
#include "graph_item_list.h"

#include <algorithm>

namespace quillary {

void GraphItemList::add(std::string_view name, double value) {
    auto found = std::find_if(m_items.begin(), m_items.end(),
                              [name](const GraphItem& item) { return item.name == name; });
    if (found != m_items.end()) {
        found->value = value;
        if (!m_sortByValue) return;
        // The changed item takes its place anew, after the items of equal value.
        m_items.erase(found);
    }
    GraphItem item{std::string(name), value};
    if (m_sortByValue) {
        insertByValue(std::move(item));
    } else {
        m_items.push_back(std::move(item));
    }
}

void GraphItemList::insertByValue(GraphItem item) {
    // Strictly smaller, so items of equal value are passed over: a 5 put into 9, 5, 3 lands before
    // the 3 and behind the older 5.
    auto before = std::find_if(m_items.begin(), m_items.end(), [&item](const GraphItem& other) {
        return other.value < item.value;
    });
    m_items.insert(before, std::move(item));
}

double GraphItemList::sumFrom(int k) const {
    double sum = 0;
    for (int i = std::max(k, 0); i < count(); ++i) sum += at(i).value;
    return sum;
}

double GraphItemList::maxOver(int a, int b) const {
    a = std::max(a, 0);
    b = std::min(b, count() - 1);
    // A range left empty by the clamping, as in an empty list, keeps this 0.
    double m = 0;
    for (int i = a; i <= b; ++i) m = std::max(m, at(i).value);
    return m;
}

}  // namespace quillary
