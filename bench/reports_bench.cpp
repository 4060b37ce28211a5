// Reports of a full book of 16,380 generated records, laid out and written to a text file, each
// beside a baseline that wraps or pads the same texts the simplest way and writes them. After
// the run the ratio of each pair is printed to stderr with its goal.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <iostream>
#include <iterator>

#include "book_generator.h"
#include "core/save_file.h"
#include "ratio_reporter.h"
#include "reports/report_columns.h"
#include "reports/report_content.h"

namespace quillary {
namespace {

constexpr int kFullBook = Book::kCapacity;
constexpr int kPageWidth = 4800;  // 8 inches at 600 pixels per inch
const FixedWidthMeasure kMeasure(50, 100);

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

Book& fullBook() {
    static Book* book = [] {
        auto* b = new Book;
        BookGenerator(20240611).fill(*b, kFullBook);
        return b;
    }();
    return *book;
}

const ItemSet& divisions() {
    static const ItemSet items(BookGenerator::divisions().begin(),
                               BookGenerator::divisions().end());
    return items;
}

ReportLayout layoutFor(bool inColumns) {
    ReportLayout layout;
    layout.options.setFlag(ReportOptions::kInRows, !inColumns);
    layout.options.setFlag(ReportOptions::kInColumns, inColumns);
    if (inColumns) layout.options.flags[toIndex(FieldId::Description)] = false;
    layout.fields = fieldSelectionOf(layout.options);
    layout.groupBy = toIndex(FieldId::Division);
    layout.groupItems = &divisions();
    layout.measure = &kMeasure;
    layout.pageWidth = kPageWidth;
    return layout;
}

void write(const QByteArray& text) {
    if (!saveFileAtomically(workDir().filePath("report.txt"), text)) std::abort();
}

// Every field of every record, grouped by Division, In Rows, into a text file.
void InRows(benchmark::State& state) {
    const std::vector<const PersonRecord*> records = reportRecords(fullBook());
    const ReportLayout layout = layoutFor(false);
    for (auto _ : state) {
        const auto list = buildPrintList(records, layout.groupBy, 1);
        const auto report = buildInRowsReport(list, layout);
        write(report->text());
    }
}
BENCHMARK(InRows)->Unit(benchmark::kMillisecond);

// The same texts cut greedily at a fixed number of characters, in book order, and written.
void InRows_Baseline(benchmark::State& state) {
    const Book& book = fullBook();
    const size_t perLine = static_cast<size_t>(kPageWidth / 50 - 6);
    for (auto _ : state) {
        QByteArray out;
        for (int i = 0; i < book.count(); ++i) {
            for (int f = 0; f < kFieldCount; ++f) {
                out.append(reportFieldName(static_cast<FieldId>(f)).data()).append("\r\n");
                const std::string_view value = book.at(i).text(f);
                for (size_t at = 0; at < value.size(); at += perLine) {
                    out.append("      ");
                    out.append(value.substr(at, perLine).data(),
                               static_cast<qsizetype>(std::min(perLine, value.size() - at)));
                    out.append("\r\n");
                }
            }
            out.append(" \r\n");
        }
        write(out);
    }
}
BENCHMARK(InRows_Baseline)->Unit(benchmark::kMillisecond);

// Every column, grouped by Division, In Columns, into a text file.
void InColumns(benchmark::State& state) {
    const std::vector<const PersonRecord*> records = reportRecords(fullBook());
    const ReportLayout layout = layoutFor(true);
    for (auto _ : state) {
        const auto list = buildPrintList(records, layout.groupBy, 1);
        const auto report = buildInColumnsReport(
            list, layout, buildReportColumns(layout.options, kMeasure, 0).columns);
        write(report->text());
    }
}
BENCHMARK(InColumns)->Unit(benchmark::kMillisecond);

// The same cells padded to their widths, in book order, and written.
void InColumns_Baseline(benchmark::State& state) {
    const Book& book = fullBook();
    for (auto _ : state) {
        QByteArray out;
        for (int i = 0; i < book.count(); ++i) {
            for (int f = 0; f < kFieldCount - 1; ++f) {
                const std::string_view value = book.at(i).text(f);
                const int width = 2 * columnUnits(static_cast<FieldId>(f));
                out.append(value.data(), static_cast<qsizetype>(value.size()));
                if (static_cast<int>(value.size()) < width) {
                    out.append(width - static_cast<int>(value.size()), ' ');
                }
            }
            out.append("\r\n");
        }
        write(out);
    }
}
BENCHMARK(InColumns_Baseline)->Unit(benchmark::kMillisecond);

const Goal kGoals[] = {{"InRows", 3.0}, {"InColumns", 2.0}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
