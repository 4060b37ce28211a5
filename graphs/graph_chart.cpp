/*
 * Turns a list of named values into drawing steps for a bar or pie chart with a title and a
 * legend, one page of slots at a time. layOut comes first: it finds the page's largest value and
 * has the chart kind derive its scales m_p and m_q. paint is const and only uses those results,
 * appending title, body and legend in the order they are to be drawn. The base class handles
 * paging, title and legend; BarChart and PieChart supply margins, scales and body. Bodies and
 * legend take their colours by slot position, which is what ties a bar or sector to its legend
 * row.
 */
#include "graph_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "graphs/chart_format.h"

namespace quillary {

namespace {

constexpr ChartColour kBlack{0, 0, 0};
constexpr ChartColour kWhite{255, 255, 255};
constexpr ChartColour kTitleBlue{0, 0, 255};

constexpr std::array<ChartColour, 14> kPalette{{
    {255, 0, 0},
    {0, 0, 255},
    {0, 255, 0},
    {255, 255, 0},
    {255, 0, 255},
    {0, 255, 255},
    {128, 0, 0},
    {0, 128, 0},
    {0, 0, 128},
    {128, 128, 0},
    {128, 0, 128},
    {255, 255, 255},
    {0, 0, 0},
    {128, 128, 128},
}};

int toInt(long long v) { return static_cast<int>(v); }

ChartShape textShape(int x, int y, std::string text, ChartColour colour,
                     ChartFont font = ChartFont::Standard) {
    ChartShape shape;
    shape.kind = ChartShape::Kind::Text;
    shape.points = {QPoint(x, y)};
    shape.colour = colour;
    shape.text = std::move(text);
    shape.font = font;
    return shape;
}

ChartShape lineShape(QPoint from, QPoint to, ChartColour colour) {
    ChartShape shape;
    shape.kind = ChartShape::Kind::Line;
    shape.points = {from, to};
    shape.colour = colour;
    return shape;
}

ChartShape filledShape(ChartShape::Kind kind, std::vector<QPoint> points, ChartColour colour) {
    ChartShape shape;
    shape.kind = kind;
    shape.points = std::move(points);
    shape.colour = colour;
    return shape;
}

}  // namespace

// A page that doesn't reach the list's end gives its last slot to "Other", the sum of that item
// and all after it. With 4 slots and 6 items, the first page shows items 0 to 2 and "Other" for 3
// to 5; the page from item 3 names those three. An empty list or a start outside it gives no
// slots.
std::vector<GraphSlot> pageSlots(const GraphItemList& list, int first) {
    std::vector<GraphSlot> pageSlotList;
    const int count = list.count();
    if (first < 0 || first >= count) return pageSlotList;
    const int last = std::min(first + kSlotsPerPage - 1, count - 1);
    for (int i = first; i <= last; ++i) {
        if (i == last && count > kSlotsPerPage && i != count - 1) {
            pageSlotList.push_back({"Other", list.sumFrom(i), i, true});
        } else {
            pageSlotList.push_back({list.at(i).name, list.at(i).value, i, false});
        }
    }
    return pageSlotList;
}

int nextFirst(int first, int count) {
    // Moves on by one less than a full page, because the next page begins with the item that
    // headed "Other".
    first += kSlotsPerPage - 1;
    return first >= count ? 0 : first;
}

std::string nextCaption(int first, int count) {
    return first > 0 && first + kSlotsPerPage >= count ? "&First 12" : "&Next 12";
}

// Counts the whole list, not the page, so the legend keeps its height while paging. Three items
// give 80: rows at 30, 45 and 60, then the rule above the total.
int legendHeight(int count) { return count > kSlotsPerPage ? 215 : 15 * count + 35; }

// Colours repeat after 14. n must not be negative, as its remainder would turn into a huge index.
ChartColour paletteColour(int n) { return kPalette[static_cast<size_t>(n % 14)]; }

GraphChart::GraphChart(bool sortByValue) : m_list(sortByValue) {}

// The margins and scales are not taken over, since they differ between chart kinds: the derived
// constructors set the margins, and layOut must run again for the scales. The page maximum depends
// only on the list and page, so it stays valid.
GraphChart::GraphChart(GraphChart&& from)
    : m_list(std::move(from.m_list)),
      m_title(std::move(from.m_title)),
      m_first(from.m_first),
      m_showPercent(from.m_showPercent),
      m_pageMaximum(from.m_pageMaximum),
      m_width(from.m_width),
      m_height(from.m_height) {}

void GraphChart::setSize(int width, int height) {
    m_width = width;
    m_height = height;
}

double GraphChart::pageMaximum() {
    // Zero means not yet worked out, so a change of list or page has to put it back to 0.
    if (m_pageMaximum == 0) {
        double m = m_list.maxOver(m_first, m_first + kSlotsPerPage - 1);
        if (m_first + kSlotsPerPage < m_list.count()) {
            // The "Other" slot can be larger than any single item; without its sum here, its bar
            // would rise above the chart.
            m = std::max(m, m_list.sumFrom(m_first + kSlotsPerPage - 1));
        }
        m_pageMaximum = m;
    }
    return m_pageMaximum;
}

void GraphChart::layOut() {
    const double m = pageMaximum();
    // Both kinds of scale are left as they were when there is nothing positive to scale by; paint
    // then leaves out the body.
    if (m > 0) layOutScales(m);
}

std::vector<ChartShape> GraphChart::paint(const ChartTextMeasure& measure) const {
    std::vector<ChartShape> shapes;
    if (m_title) paintTitle(shapes, measure);
    if (m_list.empty()) {
        shapes.push_back(textShape(1, 2, "(Empty chart)", kBlack));
        return shapes;
    }
    // With every value 0 there is no scale: the body is left out rather than divide by zero.
    if (m_pageMaximum > 0) paintBody(shapes, measure);
    appendLegend(shapes, measure);
    return shapes;
}

std::vector<ChartShape> GraphChart::paintLegend(const ChartTextMeasure& measure) const {
    std::vector<ChartShape> shapes;
    if (!m_list.empty()) appendLegend(shapes, measure);
    return shapes;
}

void GraphChart::paintTitle(std::vector<ChartShape>& shapes,
                            const ChartTextMeasure& measure) const {
    const int titleWidth = measure(*m_title, ChartFont::Standard);
    // Centres the title over m_p pixels, which for a pie is the disc: left 10, diameter 200 and a
    // title of 80 give x = 70. A title wider than m_p starts at the left margin.
    const int x = std::max(m_left, m_left + toInt(nearest(m_p - titleWidth)) / 2);
    shapes.push_back(textShape(x, 1, *m_title, kTitleBlue));
}

void GraphChart::appendLegend(std::vector<ChartShape>& shapes,
                              const ChartTextMeasure& measure) const {
    const int x = m_width - 215;
    const int lh = legendHeight(m_list.count());
    // Percentages are shares of the whole list, so those on a later page don't add up to 100.
    const double grand = m_list.sumFrom(0);
    const std::vector<GraphSlot> page = shownSlots();
    for (size_t n = 0; n < page.size(); ++n) {
        const GraphSlot& slot = page[n];
        const int y = 30 + 15 * static_cast<int>(n);
        shapes.push_back(textShape(x + 30, y - 3, slot.name, kBlack));
        std::string text;
        if (!m_showPercent) {
            text = fixedText(nearest(slot.value * 100) / 100.0, 12, 2, 15);
        } else if (grand != 0) {
            // Rounds to tenths of a percent: 1 out of 3 gives 333, shown as 33.3%. When the grand
            // total is 0 the text stays empty, which avoids the division and leaves the column
            // blank.
            text = fixedText(nearest(slot.value * 1000 / grand) / 10.0, 12, 1, 15) + "%";
        }
        if (!text.empty()) {
            // The measured width is taken off so that all the numbers end at x + 192, whatever
            // their digits.
            shapes.push_back(
                textShape(x + 192 - measure(text, ChartFont::Standard), y - 3, text, kBlack));
        }
        shapes.push_back(filledShape(ChartShape::Kind::Rectangle,
                                     {QPoint(x + 10, y), QPoint(x + 20, y + 10)},
                                     paletteColour(static_cast<int>(n))));
    }
    shapes.push_back(lineShape(QPoint(x + 30, lh), QPoint(x + 190, lh), kBlack));
    const bool whole = m_first == 0;
    shapes.push_back(textShape(x + 30, lh + 2, whole ? "Total:" : "Sub-Total:", kBlack));
    // The sub-total runs from this page's first item to the end of the list, not just to the end
    // of the page.
    const double number = whole ? grand : m_list.sumFrom(m_first);
    const std::string total = fixedText(nearest(number * 100) / 100.0, 10, 2, 10);
    shapes.push_back(
        textShape(x + 192 - measure(total, ChartFont::Standard), lh + 2, total, kBlack));
    // Black above and left, white below and right, make the box look sunken. A line's end point is
    // not drawn, so the four run head to tail and each corner is filled by the line that starts
    // there.
    shapes.push_back(lineShape(QPoint(x, 20), QPoint(x + 200, 20), kBlack));
    shapes.push_back(lineShape(QPoint(x + 200, 20), QPoint(x + 200, 20 + lh), kWhite));
    shapes.push_back(lineShape(QPoint(x + 200, 20 + lh), QPoint(x, 20 + lh), kWhite));
    shapes.push_back(lineShape(QPoint(x, 20 + lh), QPoint(x, 20), kBlack));
}

BarChart::BarChart(bool sortByValue) : GraphChart(sortByValue) { setMargins(); }

BarChart::BarChart(GraphChart&& from) : GraphChart(std::move(from)) { setMargins(); }

// Also called by the constructors, because paintTitle needs m_left even if layOutScales has never
// run.
void BarChart::setMargins() {
    m_left = 50;
    m_top = 30;
    m_barDepth = 8;
}

// Both the list's count and pageMaximum are divisors here, so neither may be 0. At width 500 with
// 4 items, (500 - 210 - 50 - 8) / 4 - 8 gives bars 50 wide, 58 apart. At height 360 with a maximum
// of 150, m_q is 2 pixels a unit.
void BarChart::layOutScales(double pageMaximum) {
    setMargins();
    const int n = std::min(list().count(), kSlotsPerPage);
    m_p = static_cast<double>(width() - 210 - m_left - m_barDepth) / n - m_barDepth;
    m_q = (height() - 2 * m_top) / pageMaximum;
}

void BarChart::paintBody(std::vector<ChartShape>& shapes, const ChartTextMeasure& measure) const {
    const int half = m_barDepth / 2;
    const int base = height() - m_top;
    const std::vector<GraphSlot> page = shownSlots();
    for (size_t n = 0; n < page.size(); ++n) {
        const ChartColour colour = paletteColour(static_cast<int>(n));
        // Worked out afresh from n rather than added up bar by bar, so rounding errors don't build
        // up across the page.
        const int left = m_left + toInt(nearest(static_cast<double>(n) * (m_barDepth + m_p)));
        const int right = toInt(nearest(left + m_p));
        const int top = base - toInt(nearest(page[n].value * m_q));
        shapes.push_back(filledShape(ChartShape::Kind::Rectangle,
                                     {QPoint(left, top), QPoint(right, base)}, colour));
        // The side face, then the top face, drawn after the front so that their edges lie over it.
        // They start at right - 1 because the rectangle's right edge is exclusive.
        shapes.push_back(
            filledShape(ChartShape::Kind::Polygon,
                        {QPoint(right - 1, base - 1), QPoint(right + half - 1, base - half - 1),
                         QPoint(right + half - 1, top - half), QPoint(right - 1, top)},
                        colour));
        shapes.push_back(filledShape(ChartShape::Kind::Polygon,
                                     {QPoint(left, top), QPoint(left + half, top - half),
                                      QPoint(right + half - 1, top - half), QPoint(right - 1, top)},
                                     colour));
    }
    const double m = cachedPageMaximum();
    shapes.push_back(lineShape(QPoint(m_left - 5, m_top), QPoint(m_left - 5, base), kBlack));
    // Marks the maximum, its half and zero. The first lands at m_top, as m * m_q is the full
    // height between the margins.
    const std::array<std::pair<double, int>, 3> ticks{{
        {m, base - toInt(nearest(m * m_q))},
        {m / 2, base - toInt(nearest(m * m_q / 2))},
        {0.0, base},
    }};
    for (const auto& [value, y] : ticks) {
        shapes.push_back(lineShape(QPoint(m_left - 7, y), QPoint(m_left - 3, y), kBlack));
        const std::string label = fixedText(value, 10, 1, 10);
        shapes.push_back(textShape(m_left - 8 - measure(label, ChartFont::Axis), y - 8, label,
                                   kBlack, ChartFont::Axis));
    }
}

PieChart::PieChart(bool sortByValue) : GraphChart(sortByValue) { setMargins(); }

PieChart::PieChart(GraphChart&& from) : GraphChart(std::move(from)) { setMargins(); }

void PieChart::setMargins() {
    m_left = 10;
    m_top = 30;
    m_barDepth = 0;
}

// The page maximum isn't used, since sectors depend on shares of the page total. At 500 by 360 the
// sides are 266 and 285; the smaller serves both ways, so the disc stays round and fits.
void PieChart::layOutScales(double) {
    setMargins();
    const double dx = 0.95 * (width() - 210 - m_left);
    const double dy = 0.95 * (height() - 2 * m_top);
    m_p = m_q = std::min(dx, dy);
}

void PieChart::paintBody(std::vector<ChartShape>& shapes, const ChartTextMeasure&) const {
    const std::vector<GraphSlot> page = shownSlots();
    // Running sums hold the sector borders: values 1, 1 and 2 give 0, 1, 2, 4, hence angles of 0,
    // a quarter, a half and a full turn. Neighbours use the same border, so no gap opens between
    // them.
    std::vector<double> sums{0};
    for (const GraphSlot& slot : page) sums.push_back(sums.back() + slot.value);
    const double pageTotal = sums.back();
    // The total is a divisor below, and negative values could cancel positive ones even when the
    // page maximum is above 0.
    if (pageTotal <= 0) return;
    const double d = m_p;
    const double r = d / 2;
    const QPoint boxTopLeft(m_left, m_top);
    const QPoint boxBottomRight(toInt(nearest(m_left + d)), toInt(nearest(m_top + d)));
    // Adding r moves the circle's centre from the box's corner to its middle. Since y grows
    // downwards, growing angles run clockwise.
    const auto rim = [&](double angle) {
        return QPoint(m_left + toInt(nearest(std::cos(angle) * r + r)),
                      m_top + toInt(nearest(std::sin(angle) * r + r)));
    };
    for (size_t k = 0; k < page.size(); ++k) {
        const double a0 = sums[k] * 2 * std::numbers::pi / pageTotal;
        const double a1 = sums[k + 1] * 2 * std::numbers::pi / pageTotal;
        const QPoint start = rim(a0);
        const QPoint end = rim(a1);
        // A sector whose radii meet in one pixel would be drawn as a full disc.
        if (start == end && page[k].value / pageTotal < 0.1) continue;
        // Coloured by k even after a sector has been skipped, so the rest still match the legend.
        ChartShape shape =
            filledShape(ChartShape::Kind::Pie, {boxTopLeft, boxBottomRight, start, end},
                        paletteColour(static_cast<int>(k)));
        shape.startAngle = a0;
        // Only a sector with a tenth of the page or more gets here with equal points, such as a
        // lone item; it is given a full turn to match the disc those points stand for.
        shape.endAngle = start == end ? a0 + 2 * std::numbers::pi : a1;
        shapes.push_back(std::move(shape));
    }
}

}  // namespace quillary
