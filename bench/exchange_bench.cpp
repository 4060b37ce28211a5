// Export and import of a full book of 16,380 generated records, the delimited text beside the
// load of the same records from the data file, CSV and vCard beside the delimited text, and
// each beside the floor of its file: one read, or one write with its sync and rename. After the
// run the ratios are printed to stderr.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <iostream>
#include <map>
#include <memory>

#include "book_generator.h"
#include "core/data_file.h"
#include "core/records_in_scope.h"
#include "document/book_document.h"
#include "exchange/delimited_text.h"
#include "exchange/exchange.h"
#include "exchange/vcard_format.h"
#include "ratio_reporter.h"

namespace quillary {
namespace {

constexpr uint32_t kSeed = 20240611;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

void writeTo(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

Book& fullBook() {
    static Book* book = [] {
        auto* b = new Book;
        b->setFilePath(workDir().filePath("FULL.dat"));
        writeTo(b->filePath(), generatedDataFile(Book::kCapacity, kSeed));
        loadBook(*b);
        return b;
    }();
    return *book;
}

ExchangeSettings commasAndQuotes() {
    ExchangeSettings s;
    s.separator = ',';
    s.delimiter = '"';
    return s;
}

// The full book exported with every field: 16,380 lines.
const QString& exportedFile(const ExchangeFormat& format, const char* name) {
    static std::map<std::string, QString> paths;
    QString& path = paths[name];
    if (path.isEmpty()) {
        path = workDir().filePath(QString::fromLatin1(name));
        exportRecords(path, recordsInScope(fullBook()).visible, commasAndQuotes(), format);
    }
    return path;
}

// The baseline of both: the same records loaded from the data file.
void LoadSameRecords(benchmark::State& state) {
    Book book;
    book.setFilePath(fullBook().filePath());
    for (auto _ : state) {
        state.PauseTiming();
        book.clear();
        state.ResumeTiming();
        loadBook(book);
        benchmark::DoNotOptimize(book.count());
    }
    if (book.count() != Book::kCapacity) state.SkipWithError("the generated book did not load");
}
BENCHMARK(LoadSameRecords)->Unit(benchmark::kMillisecond);

// `checked`: the import looks for the records the book holds already (likely duplicates, cards of
// the book's own records) before it adds them, as every import does; without it the same file
// is read and added alone.
void runImport(benchmark::State& state, const ExchangeFormat& format, const char* name,
               bool checked = true) {
    const QString& path = exportedFile(format, name);
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(path).size());
    for (auto _ : state) {
        auto document = std::make_unique<BookDocument>();
        if (checked) {
            importRecords(*document, path, commasAndQuotes(), format);
        } else {
            applyImport(*document, readImport(path, commasAndQuotes(), format), {}, format);
        }
        state.PauseTiming();
        if (document->book().count() != Book::kCapacity) {
            state.SkipWithError("not every record was imported");
        }
        document.reset();
        state.ResumeTiming();
    }
}

void runExport(benchmark::State& state, const ExchangeFormat& format) {
    const QString path = workDir().filePath(QStringLiteral("export.out"));
    for (auto _ : state) {
        exportRecords(path, recordsInScope(fullBook()).visible, commasAndQuotes(), format);
    }
}

void Import(benchmark::State& state) { runImport(state, delimitedTextFormat(), "full.txt"); }
BENCHMARK(Import)->Unit(benchmark::kMillisecond);

void Export(benchmark::State& state) { runExport(state, delimitedTextFormat()); }
BENCHMARK(Export)->Unit(benchmark::kMillisecond);

void ImportCsv(benchmark::State& state) { runImport(state, csvFormat(), "full.csv"); }
BENCHMARK(ImportCsv)->Unit(benchmark::kMillisecond);

void ImportVCard(benchmark::State& state) { runImport(state, vCardFormat(), "full.vcf"); }
BENCHMARK(ImportVCard)->Unit(benchmark::kMillisecond);

void ImportUnchecked(benchmark::State& state) {
    runImport(state, delimitedTextFormat(), "full.txt", false);
}
BENCHMARK(ImportUnchecked)->Unit(benchmark::kMillisecond);

void ImportVCardUnchecked(benchmark::State& state) {
    runImport(state, vCardFormat(), "full.vcf", false);
}
BENCHMARK(ImportVCardUnchecked)->Unit(benchmark::kMillisecond);

// The check alone: the full book's records looked for in a book that holds them all, every
// one a duplicate of its record there.
void FindKnownRecords(benchmark::State& state) {
    const QString& path = exportedFile(delimitedTextFormat(), "full.txt");
    BookDocument document;
    applyImport(document, readImport(path, commasAndQuotes(), delimitedTextFormat()), {},
                delimitedTextFormat());
    ImportRead read = readImport(path, commasAndQuotes(), delimitedTextFormat());
    for (auto _ : state) {
        findKnownRecords(document, read, commasAndQuotes());
        benchmark::DoNotOptimize(read.duplicateCount);
    }
    state.counters["duplicates"] = read.duplicateCount;
}
BENCHMARK(FindKnownRecords)->Unit(benchmark::kMillisecond);

// Parsing the cards alone, from memory: what the vCard import spends beyond reading the file
// and adding the records.
void ParseVCards(benchmark::State& state) {
    QFile file(exportedFile(vCardFormat(), "full.vcf"));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (auto _ : state) benchmark::DoNotOptimize(parseVCards(bytes, {}).records.size());
}
BENCHMARK(ParseVCards)->Unit(benchmark::kMillisecond);

void ExportCsv(benchmark::State& state) { runExport(state, csvFormat()); }
BENCHMARK(ExportCsv)->Unit(benchmark::kMillisecond);

void ExportVCard(benchmark::State& state) { runExport(state, vCardFormat()); }
BENCHMARK(ExportVCard)->Unit(benchmark::kMillisecond);

// The save of the same book to its data file: the same atomic write with its sync to disk.
void SaveSameRecords(benchmark::State& state) {
    Book& book = fullBook();
    const QString path = book.filePath();
    book.setFilePath(workDir().filePath("SAVED.dat"));
    for (auto _ : state) {
        if (saveBook(book)) state.SkipWithError("save failed");
    }
    book.setFilePath(path);
}
BENCHMARK(SaveSameRecords)->Unit(benchmark::kMillisecond);

// The bytes of an export without the file: what the disk's sync adds is the part the save of
// the data file pays too.
void ExportBytes(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray bytes =
            delimitedTextFormat().write(recordsInScope(fullBook()).visible, commasAndQuotes());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(ExportBytes)->Unit(benchmark::kMillisecond);

// The floor of each import and export: one read of the file the import reads, and the write, the
// sync and the rename of the same bytes an export writes, as plain system calls.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void ReadFile(benchmark::State& state, const ExchangeFormat& format, const char* name) {
    const QByteArray path = QFile::encodeName(exportedFile(format, name));
    const size_t size = static_cast<size_t>(QFileInfo(exportedFile(format, name)).size());
    std::unique_ptr<char[]> buffer(new char[size + 1]);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        const ssize_t n = ::read(fd, buffer.get(), size + 1);
        ::close(fd);
        if (n != static_cast<ssize_t>(size)) state.SkipWithError("the file was not read whole");
        benchmark::DoNotOptimize(buffer.get());
    }
}
BENCHMARK_CAPTURE(ReadFile, txt, delimitedTextFormat(), "full.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadFile, csv, csvFormat(), "full.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadFile, vcf, vCardFormat(), "full.vcf")->Unit(benchmark::kMillisecond);

void WriteFile(benchmark::State& state, const ExchangeFormat& format, const char* name) {
    const QByteArray bytes = bytesOf(exportedFile(format, name));
    const QByteArray path = QFile::encodeName(workDir().filePath(QStringLiteral("floor.out")));
    const QByteArray temp = path + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() ||
            ::fsync(fd) != 0) {
            state.SkipWithError("write failed");
        }
        ::close(fd);
        ::rename(temp.constData(), path.constData());
    }
}
BENCHMARK_CAPTURE(WriteFile, txt, delimitedTextFormat(), "full.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteFile, csv, csvFormat(), "full.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteFile, vcf, vCardFormat(), "full.vcf")->Unit(benchmark::kMillisecond);

// An export is written as every file is: synced to disk before it takes its name. Beside the
// load, which reads from memory, its goal is on the processor time, the export's own work; on
// the clock it is shown, and set beside the save of the data file, which waits for the same
// sync of as many bytes.
const Goal kGoals[] = {{"Import", 3.0, "LoadSameRecords"},
                       {"Export", 3.0, "LoadSameRecords", Clock::Cpu},
                       {"Export", 0, "LoadSameRecords"},
                       {"ExportBytes", 3.0, "LoadSameRecords"},
                       {"Export", 1.5, "SaveSameRecords"},
                       {"ImportCsv", 3.0, "Import"},
                       {"ImportVCard", 3.0, "Import"},
                       {"ExportCsv", 3.0, "Export"},
                       {"ExportVCard", 3.0, "Export"},
                       {"Import", 0, "ReadFile/txt"},
                       {"ImportCsv", 0, "ReadFile/csv"},
                       {"ImportVCard", 0, "ReadFile/vcf"},
                       {"Export", 0, "WriteFile/txt"},
                       {"ExportCsv", 0, "WriteFile/csv"},
                       {"ExportVCard", 0, "WriteFile/vcf"},
                       {"Import", 1.3, "ImportUnchecked"},
                       {"ImportVCard", 1.3, "ImportVCardUnchecked"},
                       {"FindKnownRecords", 0, "ImportUnchecked"}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
