// The summary of a full book of 16,380 generated records by each kind, beside a baseline that
// counts the same values in a hash map and sorts the names (goal: within 2 times); and the graph
// window's chart of 200 items: computing a page's shapes and painting the whole window (goal:
// well under a frame, 16 ms). The summary ratios are printed to stderr after the run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "book_generator.h"
#include "graphs/graph_window.h"
#include "ratio_reporter.h"
#include "reports/summary_list.h"

namespace quillary {
namespace {

constexpr uint32_t kSeed = 20240611;

Book& fullBook() {
    static Book* book = [] {
        auto* b = new Book;
        BookGenerator(kSeed).fill(*b, Book::kCapacity);
        return b;
    }();
    return *book;
}

void Summary(benchmark::State& state) {
    const auto kind = static_cast<SummaryKind>(state.range(0));
    SummaryList list;
    for (auto _ : state) {
        list.compute(fullBook(), kind);
        benchmark::DoNotOptimize(list.items().data());
    }
    if (list.total() != Book::kCapacity) state.SkipWithError("not every record was counted");
}
BENCHMARK(Summary)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);

void Summary_Baseline(benchmark::State& state) {
    const int field = static_cast<int>(state.range(0));
    const Book& book = fullBook();
    for (auto _ : state) {
        std::unordered_map<std::string_view, int> counts;
        for (int i = 0; i < book.count(); ++i) ++counts[book.at(i).text(field)];
        std::vector<std::string> names;
        names.reserve(counts.size());
        for (const auto& entry : counts) names.emplace_back(entry.first);
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(Summary_Baseline)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);

constexpr int kGraphItems = 200;

template <typename Chart>
std::unique_ptr<GraphChart> chartOfManyItems() {
    auto chart = std::make_unique<Chart>(true);
    for (int i = 0; i < kGraphItems; ++i) {
        chart->list().add("Item " + std::to_string(i), (i * 37) % 101 + 1);
    }
    chart->setSize(800, 600);
    return chart;
}

// Lays out and computes the shapes of the first page (the page maximum worked out anew).
template <typename Chart>
void ChartShapes(benchmark::State& state) {
    const ChartTextMeasure measure = chartTextMeasure(QApplication::font());
    for (auto _ : state) {
        std::unique_ptr<GraphChart> chart = chartOfManyItems<Chart>();
        chart->layOut();
        benchmark::DoNotOptimize(chart->paint(measure).data());
    }
}
BENCHMARK(ChartShapes<BarChart>)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChartShapes<PieChart>)->Unit(benchmark::kMicrosecond);

// Paints the whole graph window, buttons included, into an image.
void PaintGraphWindow(benchmark::State& state) {
    auto* shown = new GraphWindow(nullptr, "DIVISIONS", true);
    GraphWindow& window = *shown;
    for (int i = 0; i < kGraphItems; ++i) {
        window.addItem("Item " + std::to_string(i), (i * 37) % 101 + 1);
    }
    window.showWindow();
    if (state.range(0)) window.showPie();
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        window.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    delete shown;
}
BENCHMARK(PaintGraphWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The summary by division, department and position, each beside its baseline.
const Goal kGoals[] = {{"Summary/3", 2.0, "Summary_Baseline/3"},
                       {"Summary/4", 2.0, "Summary_Baseline/4"},
                       {"Summary/5", 2.0, "Summary_Baseline/5"}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
