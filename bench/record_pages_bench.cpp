// Opening the record pages and paging through them on a full book of 16,380 generated records,
// beside a baseline that fills 20 line edits with the same texts. The goal is one frame (16 ms)
// per operation; after the run each is printed beside the baseline and the goal.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <memory>
#include <vector>

#include "book_generator.h"
#include "core/ansi_text.h"
#include "dialer/modem_dialer.h"
#include "dialer/qt_serial_line.h"
#include "kit/qt_services.h"
#include "pages/detail_window.h"
#include "ratio_reporter.h"
#include "reports/report_printer.h"

namespace quillary {
namespace {

constexpr uint32_t kSeed = 20240611;

struct Run {
    Run() {
        document.apply(edits::Resort{{1, 1}});
        BookGenerator generator(kSeed);
        std::vector<RecordPtr> records;
        for (int i = 0; i < Book::kCapacity; ++i) {
            records.push_back(std::make_unique<PersonRecord>(generator.nextTexts()));
        }
        document.apply(edits::ImportBatch{std::move(records)});
    }
    RecordPagesContext context() { return {services, search, colours, options, printing, dialer}; }

    QtServices services;
    BookDocument document;
    const Book& book = document.book();
    SearchState search;
    ColorScheme colours;
    PrintSetup printing;
    ModemDialer dialer{std::make_unique<QtSerialLine>()};
    Options options;
};

Run& run() {
    static Run r;
    return r;
}

void OpenRecordPages(benchmark::State& state) {
    Run& r = run();
    for (auto _ : state) {
        DetailWindow window(r.document, r.book.count() / 2, r.context());
        benchmark::DoNotOptimize(window.leftIndex());
    }
}
BENCHMARK(OpenRecordPages)->Unit(benchmark::kMillisecond);

void PageDownAndUp(benchmark::State& state) {
    Run& r = run();
    DetailWindow window(r.document, r.book.count() / 2, r.context());
    for (auto _ : state) {
        // Each command commits both pages and shows the next spread.
        window.command(DetailWindow::kPageDown);
        window.command(DetailWindow::kPageUp);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(PageDownAndUp)->Unit(benchmark::kMillisecond);

// The least the same work needs: twenty fields receive the texts of two records.
void FillTwentyEdits_Baseline(benchmark::State& state) {
    Run& r = run();
    QWidget host;
    std::vector<std::unique_ptr<QLineEdit>> edits;
    for (int i = 0; i < 20; ++i) edits.push_back(std::make_unique<QLineEdit>(&host));
    const int index = r.book.count() / 2;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            edits[static_cast<size_t>(i)]->setText(
                fromAnsi(r.book.at(index + i / kFieldCount).text(i % kFieldCount)));
        }
    }
}
BENCHMARK(FillTwentyEdits_Baseline)->Unit(benchmark::kMillisecond);

const Goal kGoals[] = {{"OpenRecordPages", 0, "FillTwentyEdits_Baseline", Clock::Real, 16},
                       {"PageDownAndUp", 0, "FillTwentyEdits_Baseline", Clock::Real, 16}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
