/*
 * Checks bar and pie charts as plain lists of shapes, with no window and no real font. A helper
 * fills a chart, sizes it and lays it out; paint or paintLegend then returns shapes, which the
 * tests pick out by kind or by text and compare pixel by pixel. Expected numbers belong to a chart
 * of 500 by 300 unless a test gives another size. A new first item needs another layOut before
 * painting, while the title and the percent mode show up in the next paint without one. Indices
 * into the shapes rely on paint order: the chart body comes before the legend.
 */
#include "graphs/graph_chart.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace quillary {

// googletest finds this printer by argument-dependent lookup, which ignores unnamed namespaces, so
// it has to stand outside the one below.
inline void PrintTo(const ChartColour& c, std::ostream* os) {
    *os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

namespace {

using Kind = ChartShape::Kind;
using Points = std::vector<QPoint>;

// Six pixels a character in the standard font, five in the axis font.
int measure(const std::string& text, ChartFont font) {
    // Fixed widths make text positions exact on every machine: the nine letters of DIVISIONS take
    // 54 pixels, a ten-character axis label 50.
    return static_cast<int>(text.size()) * (font == ChartFont::Standard ? 6 : 5);
}

// Slots take their colours in the order red, blue, green and so on. Blue is also the title colour,
// and the legend frame is black at the top and left, white at the right and bottom.
constexpr ChartColour kRed{255, 0, 0};
constexpr ChartColour kBlue{0, 0, 255};
constexpr ChartColour kGreen{0, 255, 0};
constexpr ChartColour kBlack{0, 0, 0};
constexpr ChartColour kWhite{255, 255, 255};

template <typename Chart>
std::unique_ptr<GraphChart> chartOf(const std::vector<double>& values, int width = 500,
                                    int height = 300) {
    // With false the list keeps arrival order, so I0 is the first slot even when later values are
    // larger.
    auto chart = std::make_unique<Chart>(false);
    for (size_t i = 0; i < values.size(); ++i)
        chart->list().add("I" + std::to_string(i), values[i]);
    // Items and size must both be set before layOut, because p and q are derived from them.
    chart->setSize(width, height);
    chart->layOut();
    return chart;
}

// The values add up to 91. Items 1 to 11 take eleven slots of the first page, and Other pools 12
// and 13 into 25, the largest slot.
std::vector<double> oneToThirteen() {
    std::vector<double> values;
    for (int v = 1; v <= 13; ++v) values.push_back(v);
    return values;
}

// Returns copies, so the result stays valid when the argument is a temporary straight from paint.
std::vector<ChartShape> ofKind(const std::vector<ChartShape>& shapes, Kind kind) {
    std::vector<ChartShape> found;
    for (const ChartShape& s : shapes)
        if (s.kind == kind) found.push_back(s);
    return found;
}

// Gives the first exact match, padding included, or null if there is none. The pointer leads into
// the given vector, which has to outlive it.
const ChartShape* textAt(const std::vector<ChartShape>& shapes, const std::string& text) {
    for (const ChartShape& s : shapes)
        if (s.kind == Kind::Text && s.text == text) return &s;
    return nullptr;
}

void expectText(const std::vector<ChartShape>& shapes, const std::string& text, QPoint at,
                ChartFont font = ChartFont::Standard, ChartColour colour = kBlack) {
    const ChartShape* shape = textAt(shapes, text);
    // A failed ASSERT leaves only this helper, before the null pointer is used; the calling test
    // carries on.
    ASSERT_NE(shape, nullptr) << "no text \"" << text << "\"";
    EXPECT_EQ(shape->points, Points{at}) << text;
    EXPECT_EQ(shape->font, font) << text;
    EXPECT_EQ(shape->colour, colour) << text;
}

TEST(BarChart, OneItemFillsThePlotHeight) {
    auto chart = chartOf<BarChart>({5});
    chart->setTitle("DIVISIONS");
    // The plot is 232 wide and each bar gives up 8 of its share: 232 / 1 - 8 = 224. One unit of
    // value is 240 / 5 = 48 pixels high.
    EXPECT_EQ(chart->p(), 224);
    EXPECT_EQ(chart->q(), 48);
    const auto shapes = chart->paint(measure);

    // The title is centred over the bars: they span 50 to 274 with their middle at 162, and half
    // of 54 pixels to the left is 135.
    expectText(shapes, "DIVISIONS", {135, 1}, ChartFont::Standard, kBlue);
    const auto rects = ofKind(shapes, Kind::Rectangle);
    ASSERT_EQ(rects.size(), 2u);  // the bar and the legend square
    EXPECT_EQ(rects[0].points, (Points{{50, 30}, {274, 270}}));
    EXPECT_EQ(rects[0].colour, kRed);
    const auto faces = ofKind(shapes, Kind::Polygon);
    ASSERT_EQ(faces.size(), 2u);
    // The side and top faces start one pixel inside the rectangle's right and bottom edges, 274
    // and 270, and lean 4 pixels right and up.
    EXPECT_EQ(faces[0].points, (Points{{273, 269}, {277, 265}, {277, 26}, {273, 30}}));
    EXPECT_EQ(faces[1].points, (Points{{50, 30}, {54, 26}, {277, 26}, {273, 30}}));
    EXPECT_EQ(faces[0].colour, kRed);
    EXPECT_EQ(faces[1].colour, kRed);

    // The value axis: its line, three ticks and their labels.
    const auto lines = ofKind(shapes, Kind::Line);
    EXPECT_EQ(lines[0].points, (Points{{45, 30}, {45, 270}}));
    EXPECT_EQ(lines[1].points, (Points{{43, 30}, {47, 30}}));
    EXPECT_EQ(lines[2].points, (Points{{43, 150}, {47, 150}}));
    EXPECT_EQ(lines[3].points, (Points{{43, 270}, {47, 270}}));
    // Labels end one pixel left of the ticks (-8 + 50 = 42, ticks from 43) and sit 8 pixels above
    // the tick's height.
    expectText(shapes, "       5.0", {-8, 22}, ChartFont::Axis);
    expectText(shapes, "       2.5", {-8, 142}, ChartFont::Axis);
    expectText(shapes, "       0.0", {-8, 262}, ChartFont::Axis);
}

TEST(Legend, OneItemInPercentThenInValues) {
    auto chart = chartOf<BarChart>({5});
    const auto percent = chart->paintLegend(measure);
    expectText(percent, "I0", {315, 27});
    // The right column is aligned by text width to x = 477: 13 characters start at 399, the 10 of
    // the total at 417 and the 12 of a plain value at 405.
    expectText(percent, "       100.0%", {399, 27});
    expectText(percent, "Total:", {315, 52});
    expectText(percent, "      5.00", {417, 52});
    const auto rects = ofKind(percent, Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].points, (Points{{295, 30}, {305, 40}}));
    EXPECT_EQ(rects[0].colour, kRed);
    const auto lines = ofKind(percent, Kind::Line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].points, (Points{{315, 50}, {475, 50}}));
    // The frame is 50 high for one item: 35 plus 15 for each legend row.
    EXPECT_EQ(lines[1].points, (Points{{285, 20}, {485, 20}}));
    EXPECT_EQ(lines[1].colour, kBlack);
    EXPECT_EQ(lines[2].points, (Points{{485, 20}, {485, 70}}));
    EXPECT_EQ(lines[2].colour, kWhite);
    EXPECT_EQ(lines[3].points, (Points{{485, 70}, {285, 70}}));
    EXPECT_EQ(lines[3].colour, kWhite);
    EXPECT_EQ(lines[4].points, (Points{{285, 70}, {285, 20}}));
    EXPECT_EQ(lines[4].colour, kBlack);

    chart->setShowPercent(false);
    const auto values = chart->paintLegend(measure);
    expectText(values, "        5.00", {405, 27});
    expectText(values, "      5.00", {417, 52});
    EXPECT_EQ(textAt(values, "       100.0%"), nullptr);
}

TEST(BarChart, ThirteenItemsFirstPageEndsWithOther) {
    auto chart = chartOf<BarChart>(oneToThirteen());
    EXPECT_EQ(chart->pageMaximum(), 25);
    // Twelve slots leave 232 / 12 - 8 = 11.33 pixels a bar, and the scale is 240 / 25 = 9.6
    // because Other is the tallest.
    EXPECT_DOUBLE_EQ(chart->p(), 232.0 / 12 - 8);
    EXPECT_DOUBLE_EQ(chart->q(), 9.6);
    const auto shapes = chart->paint(measure);
    const auto rects = ofKind(shapes, Kind::Rectangle);
    ASSERT_EQ(rects.size(), 24u);  // twelve bars, twelve legend squares
    // Value 1 is 9.6 pixels high, so its top is 270 - 9.6 = 260.4, rounded to 260.
    EXPECT_EQ(rects[0].points, (Points{{50, 260}, {61, 270}}));
    EXPECT_EQ(rects[11].points, (Points{{263, 30}, {274, 270}}));
    // White is the twelfth palette colour; Other takes it by its slot, with no colour of its own.
    EXPECT_EQ(rects[11].colour, (ChartColour{255, 255, 255}));
    // Legend squares restart the palette with the page.
    EXPECT_EQ(rects[12].points, (Points{{295, 30}, {305, 40}}));
    EXPECT_EQ(rects[13].colour, kBlue);
    EXPECT_EQ(rects[23].points, (Points{{295, 195}, {305, 205}}));
    expectText(shapes, "Other", {315, 192});
    expectText(shapes, "        27.5%", {399, 192});  // 25 of 91
    expectText(shapes, "Total:", {315, 217});
    expectText(shapes, "     91.00", {417, 217});
    expectText(shapes, "      25.0", {-8, 22}, ChartFont::Axis);
}

TEST(BarChart, SecondPageKeepsTheFirstPageScale) {
    auto chart = chartOf<BarChart>(oneToThirteen());
    // chartOf has already laid out the first page. The tallest bar here is only 13, so a page with
    // its own scale would give a maximum of 13.
    chart->setFirst(11);
    chart->layOut();
    EXPECT_EQ(chart->pageMaximum(), 25);
    const auto shapes = chart->paint(measure);
    const auto rects = ofKind(shapes, Kind::Rectangle);
    ASSERT_EQ(rects.size(), 4u);
    // Value 12 reaches 12 * 9.6 = 115.2 pixels up, which puts its top at 154.8, rounded to 155.
    EXPECT_EQ(rects[0].points, (Points{{50, 155}, {61, 270}}));
    EXPECT_EQ(rects[0].colour, kRed);
    // The left edge 69.33 is rounded first and the whole width 11 added to it, giving 80; rounding
    // the sum 80.67 would give 81.
    EXPECT_EQ(rects[1].points, (Points{{69, 145}, {80, 270}}));
    EXPECT_EQ(rects[1].colour, kBlue);
    expectText(shapes, "I11", {315, 27});
    // Percentages refer to the whole list, although the last row shows only this page's sum of 25.
    expectText(shapes, "        13.2%", {399, 27});  // 12 of 91
    expectText(shapes, "        14.3%", {399, 42});  // 13 of 91
    expectText(shapes, "Sub-Total:", {315, 217});
    expectText(shapes, "     25.00", {417, 217});
    EXPECT_EQ(ofKind(shapes, Kind::Line)[4].points, (Points{{315, 215}, {475, 215}}));
}

TEST(BarChart, ResizedWindowMovesEverything) {
    auto chart = chartOf<BarChart>({5}, 800, 400);
    // The extra 300 pixels of width all go to the plot and push the legend from 295 to 595; the
    // height gives 340 / 5 = 68.
    EXPECT_EQ(chart->p(), 524);
    EXPECT_EQ(chart->q(), 68);
    const auto shapes = chart->paint(measure);
    EXPECT_EQ(ofKind(shapes, Kind::Rectangle)[0].points, (Points{{50, 30}, {574, 370}}));
    EXPECT_EQ(ofKind(shapes, Kind::Rectangle)[1].points, (Points{{595, 30}, {605, 40}}));
    expectText(shapes, "       100.0%", {699, 27});
    expectText(shapes, "       2.5", {-8, 192}, ChartFont::Axis);
}

TEST(PieChart, OneItemIsAFullDisc) {
    auto chart = chartOf<PieChart>({5});
    chart->setTitle("DIVISIONS");
    EXPECT_DOUBLE_EQ(chart->p(), 228);
    const auto shapes = chart->paint(measure);
    // Centred over the disc, whose middle is x = 124, hence 124 - 27 = 97.
    expectText(shapes, "DIVISIONS", {97, 1}, ChartFont::Standard, kBlue);
    const auto pies = ofKind(shapes, Kind::Pie);
    ASSERT_EQ(pies.size(), 1u);
    // The first two points are the disc's bounding box, the last two the slice's start and end on
    // the rim. For a full disc these coincide at 3 o'clock, so the angles tell it from an empty
    // slice.
    EXPECT_EQ(pies[0].points, (Points{{10, 30}, {238, 258}, {238, 144}, {238, 144}}));
    EXPECT_EQ(pies[0].colour, kRed);
    EXPECT_DOUBLE_EQ(pies[0].startAngle, 0);
    EXPECT_DOUBLE_EQ(pies[0].endAngle, 2 * std::numbers::pi);
    EXPECT_TRUE(ofKind(shapes, Kind::Polygon).empty());
}

TEST(PieChart, ThirteenItemsOnBothPages) {
    auto chart = chartOf<PieChart>(oneToThirteen());
    auto shapes = chart->paint(measure);
    auto pies = ofKind(shapes, Kind::Pie);
    ASSERT_EQ(pies.size(), 12u);
    // Slices run clockwise, since y grows downwards: 1 of 91 is about 4 degrees, which at radius
    // 114 lowers the end point by 8 pixels.
    EXPECT_EQ(pies[0].points, (Points{{10, 30}, {238, 258}, {238, 144}, {238, 152}}));
    EXPECT_EQ(pies[5].points, (Points{{10, 30}, {238, 258}, {182, 242}, {138, 257}}));
    EXPECT_EQ(pies[11].points, (Points{{10, 30}, {238, 258}, {106, 31}, {238, 144}}));
    // Other starts where items 1 to 11 end, after 66 of 91 parts.
    EXPECT_DOUBLE_EQ(pies[11].startAngle, 66 * 2 * std::numbers::pi / 91);
    EXPECT_EQ(pies[2].colour, kGreen);

    // The second page divides the whole circle between its two pageSlotList.
    chart->setFirst(11);
    chart->layOut();
    shapes = chart->paint(measure);
    pies = ofKind(shapes, Kind::Pie);
    ASSERT_EQ(pies.size(), 2u);
    // Here 12 of the page's 25 parts make 172.8 degrees, while the legend still counts 12 of 91.
    EXPECT_EQ(pies[0].points, (Points{{10, 30}, {238, 258}, {238, 144}, {11, 158}}));
    EXPECT_EQ(pies[1].points, (Points{{10, 30}, {238, 258}, {11, 158}, {238, 144}}));
    EXPECT_EQ(pies[1].colour, kBlue);
    expectText(shapes, "        13.2%", {399, 27});
    expectText(shapes, "Sub-Total:", {315, 217});
}

TEST(PieChart, TinySliceIsLeftOutAndTheRestIsAFullDisc) {
    // The second slice is 1 / 10001 of the circle, about 0.07 pixels along the rim, so its two end
    // points would round to the same pixel and look like a full disc.
    auto chart = chartOf<PieChart>({10000, 1});
    const auto pies = ofKind(chart->paint(measure), Kind::Pie);
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_EQ(pies[0].points, (Points{{10, 30}, {238, 258}, {238, 144}, {238, 144}}));
    EXPECT_DOUBLE_EQ(pies[0].endAngle, 2 * std::numbers::pi);
}

TEST(GraphChart, SwitchingKindKeepsPageModeAndScale) {
    auto bars = chartOf<BarChart>(oneToThirteen());
    bars->setTitle("POSITIONS");
    bars->setFirst(11);
    bars->setShowPercent(false);
    // The new chart takes over the old one's state, and bars is not used after the move. It still
    // needs its own layOut, as the left margin differs between the kinds.
    auto pie = std::make_unique<PieChart>(std::move(*bars));
    pie->layOut();
    EXPECT_EQ(pie->first(), 11);
    EXPECT_FALSE(pie->showPercent());
    // The second page's own maximum is 13, so 25 shows that the first page's scale came along.
    EXPECT_EQ(pie->cachedPageMaximum(), 25);
    EXPECT_EQ(pie->title(), "POSITIONS");
    EXPECT_EQ(pie->list().count(), 13);
    EXPECT_EQ(pie->left(), 10);
    auto back = std::make_unique<BarChart>(std::move(*pie));
    back->layOut();
    EXPECT_EQ(back->left(), 50);
    EXPECT_EQ(back->barDepth(), 8);
    EXPECT_EQ(back->cachedPageMaximum(), 25);
}

TEST(GraphChart, EmptyListShowsOnlyTheTitleAndTheNotice) {
    auto chart = chartOf<BarChart>({});
    chart->setTitle("DIVISIONS");
    const auto shapes = chart->paint(measure);
    // No axis, legend or total is drawn for an empty list.
    ASSERT_EQ(shapes.size(), 2u);
    expectText(shapes, "(Empty chart)", {1, 2});
    EXPECT_EQ(chart->p(), 0);
}

TEST(GraphChart, AllZeroValuesDrawNoBodyAndNoPercent) {
    for (bool pie : {false, true}) {
        auto chart = pie ? chartOf<PieChart>({0, 0}) : chartOf<BarChart>({0, 0});
        // With a maximum and a total of 0 there is nothing to divide by, so p stays 0 and neither
        // heights nor shares are drawn.
        EXPECT_EQ(chart->p(), 0);
        const auto shapes = chart->paint(measure);
        EXPECT_TRUE(ofKind(shapes, Kind::Pie).empty());
        EXPECT_TRUE(ofKind(shapes, Kind::Polygon).empty());
        EXPECT_EQ(ofKind(shapes, Kind::Rectangle).size(), 2u);  // the legend squares
        expectText(shapes, "Total:", {315, 67});
        expectText(shapes, "      0.00", {417, 67});
        for (const ChartShape& s : shapes) EXPECT_EQ(s.text.find('%'), std::string::npos);
    }
}

}  // namespace
}  // namespace quillary
