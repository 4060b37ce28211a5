#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphs/chart_shape.h"
#include "graphs/graph_item_list.h"

namespace quillary {

// One slot of the page shown: a real item, or "Other" standing for every item from its index to
// the end of the list.
struct GraphSlot {
    std::string name;
    double value = 0;
    int index = 0;  // index in the list of the item in this slot
    bool other = false;

    friend bool operator==(const GraphSlot&, const GraphSlot&) = default;
};

inline constexpr int kSlotsPerPage = 12;

// The slots of the page starting at `first`.
std::vector<GraphSlot> pageSlots(const GraphItemList& list, int first);

// The page that follows `first`, back to the first page after the last one.
int nextFirst(int first, int count);
// "&Next 12" or, on the page that reaches the end of the list, "&First 12".
std::string nextCaption(int first, int count);

// The legend's height: 215 for more than one page of items, else 15 per item and 35.
int legendHeight(int count);

// The fill colour of page slot n.
ChartColour paletteColour(int n);

// Width of a text in pixels in one of the chart's fonts.
using ChartTextMeasure = std::function<int(const std::string& text, ChartFont font)>;

// The drawing object of the graph window: the items, the page shown and the scales, computed
// from the window's outer size. Painting produces a list of shapes that the window draws.
class GraphChart {
public:
    explicit GraphChart(bool sortByValue);
    virtual ~GraphChart() = default;
    GraphChart(const GraphChart&) = delete;
    GraphChart& operator=(const GraphChart&) = delete;

    GraphItemList& list() { return m_list; }
    const GraphItemList& list() const { return m_list; }
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    int first() const { return m_first; }
    void setFirst(int first) { m_first = first; }
    bool showPercent() const { return m_showPercent; }
    void setShowPercent(bool on) { m_showPercent = on; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    void setSize(int width, int height);

    // The largest value of the first page laid out, "Other" included; kept for every later page.
    double pageMaximum();
    double cachedPageMaximum() const { return m_pageMaximum; }

    // Recomputes margins and scales from the size and the page maximum; while that is 0 the
    // previous scales stay.
    void layOut();

    int left() const { return m_left; }
    int top() const { return m_top; }
    int barDepth() const { return m_barDepth; }
    double p() const { return m_p; }
    double q() const { return m_q; }

    std::vector<GraphSlot> shownSlots() const { return pageSlots(m_list, m_first); }

    // The whole chart: title, then "(Empty chart)" or the body and the legend.
    std::vector<ChartShape> paint(const ChartTextMeasure& measure) const;
    // The legend alone, background included.
    std::vector<ChartShape> paintLegend(const ChartTextMeasure& measure) const;

protected:
    // Takes over the list, title, page, legend mode and page maximum of `from`.
    explicit GraphChart(GraphChart&& from);

    virtual void layOutScales(double pageMaximum) = 0;
    virtual void paintBody(std::vector<ChartShape>& shapes,
                           const ChartTextMeasure& measure) const = 0;

    int m_left = 0;
    int m_top = 30;
    int m_barDepth = 0;
    double m_p = 0;
    double m_q = 0;

private:
    void paintTitle(std::vector<ChartShape>& shapes, const ChartTextMeasure& measure) const;
    void appendLegend(std::vector<ChartShape>& shapes, const ChartTextMeasure& measure) const;

    GraphItemList m_list;
    std::optional<std::string> m_title;
    int m_first = 0;
    bool m_showPercent = true;
    double m_pageMaximum = 0;
    int m_width = 0;
    int m_height = 0;
};

class BarChart : public GraphChart {
public:
    explicit BarChart(bool sortByValue);
    explicit BarChart(GraphChart&& from);

protected:
    void layOutScales(double pageMaximum) override;
    void paintBody(std::vector<ChartShape>& shapes, const ChartTextMeasure& measure) const override;

private:
    void setMargins();
};

class PieChart : public GraphChart {
public:
    explicit PieChart(bool sortByValue);
    explicit PieChart(GraphChart&& from);

protected:
    void layOutScales(double pageMaximum) override;
    void paintBody(std::vector<ChartShape>& shapes, const ChartTextMeasure& measure) const override;

private:
    void setMargins();
};

}  // namespace quillary
