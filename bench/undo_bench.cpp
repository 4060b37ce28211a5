// The undo history and the deleted-records book: undo and redo of an import of a full book
// beside the import itself, a Delete that keeps its copy beside one that keeps none, and the
// heap a day's history of 10,000 page edits holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "book_generator.h"
#include "core/save_file.h"
#include "document/book_document.h"
#include "ratio_reporter.h"

namespace quillary {
namespace {

constexpr int kFullBook = Book::kCapacity;
constexpr uint32_t kSeed = 20240611;

const std::vector<std::vector<std::string>>& generatedTexts() {
    static const std::vector<std::vector<std::string>> texts = [] {
        BookGenerator generator(kSeed);
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < kFullBook; ++i) out.push_back(generator.nextTexts());
        return out;
    }();
    return texts;
}

edits::ImportBatch fullImport() {
    edits::ImportBatch batch;
    for (const auto& t : generatedTexts())
        batch.records.push_back(std::make_unique<PersonRecord>(t));
    return batch;
}

void Import(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<BookDocument>();
        edits::ImportBatch batch = fullImport();
        state.ResumeTiming();
        document->apply(std::move(batch));
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(Import)->Unit(benchmark::kMillisecond);

void UndoImport(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<BookDocument>();
        document->apply(fullImport());
        state.ResumeTiming();
        document->undo();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(UndoImport)->Unit(benchmark::kMillisecond);

void RedoImport(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<BookDocument>();
        document->apply(fullImport());
        document->undo();
        state.ResumeTiming();
        document->redo();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(RedoImport)->Unit(benchmark::kMillisecond);

// A book of 1,000 records in a folder of its own, its deleted-records book beside it.
struct OpenBook {
    QTemporaryDir dir;
    BookDocument document;
    OpenBook() {
        document.open(dir.path());
        edits::Insert insert;
        for (int i = 0; i < 1000; ++i) insert.records.push_back({0, 0, generatedTexts()[i]});
        document.apply(std::move(insert));
    }
};

void deleteOne(benchmark::State& state, bool keep) {
    OpenBook open;
    int k = 0;
    for (auto _ : state) {
        const RecordId id = open.document.book().at(k++ % 1000 % open.document.book().count()).id();
        edits::Delete del{{id}};
        del.keepCopies = keep;
        open.document.apply(std::move(del));
        state.PauseTiming();
        open.document.undo();
        state.ResumeTiming();
    }
}

void DeleteKeepingItsCopy(benchmark::State& state) { deleteOne(state, true); }
BENCHMARK(DeleteKeepingItsCopy)->Unit(benchmark::kMicrosecond);

void DeleteKeepingNoCopy(benchmark::State& state) { deleteOne(state, false); }
BENCHMARK(DeleteKeepingNoCopy)->Unit(benchmark::kMicrosecond);

// The floor of the kept copy: the deleted-records book and its companion, as one Delete leaves
// them, each written whole and put in place, without (and with) waiting for the disk.
void writeKeptCopy(benchmark::State& state, bool synced) {
    OpenBook open;
    open.document.apply(edits::Delete{{open.document.book().at(0).id()}});
    const QString book = open.document.deletedRecords().path();
    const QString times = deletedTimesPathFor(book);
    QFile bookFile(book), timesFile(times);
    bookFile.open(QIODevice::ReadOnly);
    timesFile.open(QIODevice::ReadOnly);
    const QByteArray bookBytes = bookFile.readAll(), timesBytes = timesFile.readAll();
    for (auto _ : state) {
        const bool ok =
            synced ? saveFileAtomically(book, bookBytes) && saveFileAtomically(times, timesBytes)
                   : saveFileUnsynced(book, bookBytes) && saveFileUnsynced(times, timesBytes);
        if (!ok) state.SkipWithError("write failed");
    }
}

void WriteOfTheKeptCopy(benchmark::State& state) { writeKeptCopy(state, false); }
BENCHMARK(WriteOfTheKeptCopy)->Unit(benchmark::kMicrosecond);

void SyncedWriteOfTheKeptCopy(benchmark::State& state) { writeKeptCopy(state, true); }
BENCHMARK(SyncedWriteOfTheKeptCopy)->Unit(benchmark::kMicrosecond);

// 10,000 page edits on a full book; the counter "history_MB" is the heap the history holds.
void HistoryOfADay(benchmark::State& state) {
    double megabytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<BookDocument>();
        document->apply(fullImport());
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            const PersonRecord& r = document->book().at(i % kFullBook);
            std::vector<std::string> texts = r.texts();
            texts[1] += "x";
            document->apply(edits::Replace{{{r.id(), r.loadOrder(), std::move(texts)}}});
        }
        state.PauseTiming();
        megabytes = static_cast<double>(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
        document.reset();
        state.ResumeTiming();
    }
    state.counters["history_MB"] = megabytes;
}
BENCHMARK(HistoryOfADay)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr Goal kGoals[] = {{"UndoImport", 2.0, "Import"},
                           {"RedoImport", 2.0, "Import"},
                           {"DeleteKeepingItsCopy", 1.5, "DeleteKeepingNoCopy"},
                           {"DeleteKeepingItsCopy", 0, "WriteOfTheKeptCopy"},
                           {"SyncedWriteOfTheKeptCopy", 0, "WriteOfTheKeptCopy"}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
