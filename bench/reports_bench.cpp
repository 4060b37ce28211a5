// Reports of a full book of 16,380 generated records, laid out with the report's own font on a
// 1200 dpi PDF page (as printing and `quillary-tool report` lay them out) and written to a text
// file, each beside a baseline that wraps or pads the same texts the simplest way with the same
// font and writes them. After the run the ratio of each pair is printed to stderr with its goal.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>

#include "book_generator.h"
#include "core/ansi_text.h"
#include "core/save_file.h"
#include "ratio_reporter.h"
#include "reports/report_columns.h"
#include "reports/report_content.h"
#include "reports/report_painting.h"

namespace quillary {
namespace {

constexpr int kFullBook = Book::kCapacity;
constexpr int kResolution = 1200;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

// The page and the font a report is laid out with: the default report font on a PDF page.
struct Page {
    QBuffer bytes;
    QPdfWriter device{&bytes};
    QFont font;
    int width = 0;
    Page() {
        device.setResolution(kResolution);
        const ReportFont f = ReportFont::defaults(kResolution, 96);
        font = toQFont(f, f.height);
        width = device.pageLayout().paintRectPixels(kResolution).width();
    }
};

Page& page() {
    static Page* p = new Page;
    return *p;
}

const DeviceTextMeasure& measure() {
    static const DeviceTextMeasure* m = new DeviceTextMeasure(page().font, &page().device);
    return *m;
}

Book& fullBook() {
    static Book* book = [] {
        auto* b = new Book;
        BookGenerator(20240611).fill(*b, kFullBook);
        return b;
    }();
    return *book;
}

// A full book's generated records with descriptions of exactly `length` characters.
const std::vector<const PersonRecord*>& recordsWithDescriptions(int length) {
    static std::map<int, std::vector<std::unique_ptr<PersonRecord>>> made;
    static std::map<int, std::vector<const PersonRecord*>> views;
    auto& records = made[length];
    if (records.empty()) {
        BookGenerator generator(20240611);
        for (int i = 0; i < kFullBook; ++i) {
            std::vector<std::string> texts = generator.nextTexts();
            texts.resize(kFieldCount);
            texts[toIndex(FieldId::Description)] = generator.description(length);
            records.push_back(std::make_unique<PersonRecord>(texts));
            views[length].push_back(records.back().get());
        }
    }
    return views[length];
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
    layout.measure = &measure();
    layout.pageWidth = page().width;
    return layout;
}

void write(const QByteArray& text) {
    if (!saveFileAtomically(workDir().filePath("report.txt"), text)) std::abort();
}

void inRows(benchmark::State& state, const std::vector<const PersonRecord*>& records) {
    const ReportLayout layout = layoutFor(false);
    for (auto _ : state) {
        const auto list = buildPrintList(records, layout.groupBy, 1);
        const auto report = buildInRowsReport(list, layout);
        write(report->text());
    }
}

// The records' texts in their order, each value cut greedily after the last word that fits,
// every word measured once with the report font, and written.
void inRowsBaseline(benchmark::State& state, const std::vector<const PersonRecord*>& records) {
    const QFontMetrics metrics(page().font, &page().device);
    const int available = page().width - metrics.horizontalAdvance(QStringLiteral("      "));
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    for (auto _ : state) {
        QByteArray out;
        for (const PersonRecord* r : records) {
            for (int f = 0; f < kFieldCount; ++f) {
                out.append(reportFieldName(static_cast<FieldId>(f)).data()).append("\r\n");
                const std::string_view value = r->text(f);
                int used = 0;
                size_t at = 0;
                out.append("      ");
                while (at < value.size()) {
                    size_t end = value.find_first_of(" \r", at);
                    if (end == std::string_view::npos) end = value.size();
                    const std::string_view word = value.substr(at, end - at);
                    const int width = metrics.horizontalAdvance(fromAnsi(word));
                    if (used > 0 && used + width > available) {
                        out.append("\r\n      ");
                        used = 0;
                    }
                    out.append(word.data(), static_cast<qsizetype>(word.size()));
                    used += width + space;
                    at = end + 1;
                }
                out.append("\r\n");
            }
            out.append(" \r\n");
        }
        write(out);
    }
}

// Every field of every record, grouped by Division, In Rows, into a text file.
void InRows(benchmark::State& state) { inRows(state, reportRecords(fullBook())); }
BENCHMARK(InRows)->Unit(benchmark::kMillisecond);

void InRows_Baseline(benchmark::State& state) {
    std::vector<const PersonRecord*> records;
    for (int i = 0; i < fullBook().count(); ++i) records.push_back(&fullBook().at(i));
    inRowsBaseline(state, records);
}
BENCHMARK(InRows_Baseline)->Unit(benchmark::kMillisecond);

// The same with every description 250 or 2,000 characters long: the time per character of
// description stays the same.
void InRowsDescriptions(benchmark::State& state) {
    inRows(state, recordsWithDescriptions(static_cast<int>(state.range(0))));
}
BENCHMARK(InRowsDescriptions)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond);

void InRowsDescriptions_Baseline(benchmark::State& state) {
    inRowsBaseline(state, recordsWithDescriptions(static_cast<int>(state.range(0))));
}
BENCHMARK(InRowsDescriptions_Baseline)->Arg(2000)->Unit(benchmark::kMillisecond);

// Every column, grouped by Division, In Columns, into a text file.
void InColumns(benchmark::State& state) {
    const std::vector<const PersonRecord*> records = reportRecords(fullBook());
    const ReportLayout layout = layoutFor(true);
    for (auto _ : state) {
        const auto list = buildPrintList(records, layout.groupBy, 1);
        const auto report = buildInColumnsReport(
            list, layout, buildReportColumns(layout.options, measure(), 0).columns);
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

const Goal kGoals[] = {{"InRows", 1.5},
                       {"InRowsDescriptions/2000", 5.0, "InRowsDescriptions/250"},
                       {"InRowsDescriptions/2000", 1.5, "InRowsDescriptions_Baseline/2000"},
                       {"InColumns", 2.0}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QFontInfo face(quillary::page().font);
    std::cerr << "Report font: " << face.family().toStdString() << " for "
              << quillary::page().font.family().toStdString() << ", "
              << quillary::page().font.pixelSize() << " pixels at " << quillary::kResolution
              << " dpi\n";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    quillary::RatioReporter reporter(benchmark::CreateDefaultDisplayReporter(),
                                     {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::cout.flush();
    reporter.printRatios(std::cerr);
    // A full book In Rows is also held to a time of its own on a machine of this class.
    if (const double inRows = reporter.timeOf("InRows"); inRows > 0) {
        std::fprintf(stderr, "InRows takes %.0f ms, goal 300 ms: %s\n", inRows / 1e6,
                     inRows <= 300e6 ? "met" : "MISSED");
    }
    return 0;
}
