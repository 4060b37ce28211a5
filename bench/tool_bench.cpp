// quillary-tool as a whole process on a full book: importing a CSV of 16,380 rows into an empty
// book beside sqlite3 importing the same file into an in-memory table, and exporting the full
// book as CSV beside sqlite3 writing the same rows from a table as CSV (goal: faster than
// sqlite3). Each iteration starts a new process and waits for it; sqlite3 is found on the PATH.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "book_generator.h"
#include "core/data_file.h"
#include "core/records_in_scope.h"
#include "exchange/csv_format.h"

extern char** environ;

namespace quillary {
namespace {

constexpr uint32_t kSeed = 20240611;

struct Files {
    QTemporaryDir dir;
    QString folder;  // holds the full book's DATA.dat
    QString csv;     // the full book as CSV
    QString table;   // an sqlite3 database with the same rows
    QString empty;   // where an import makes its book
    bool ok = false;
};

// Runs a program with its output to /dev/null; true when it exited with 0.
bool runProcess(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

const Files& files() {
    static Files* f = [] {
        auto* files = new Files;
        files->folder = files->dir.filePath("book");
        files->empty = files->dir.filePath("empty");
        QDir().mkpath(files->folder);
        QDir().mkpath(files->empty);
        Book book;
        BookGenerator(kSeed).fill(book, Book::kCapacity);
        QFile data(QDir(files->folder).filePath("DATA.dat"));
        files->csv = files->dir.filePath("staff.csv");
        QFile csv(files->csv);
        if (!data.open(QIODevice::WriteOnly) || !csv.open(QIODevice::WriteOnly)) return files;
        data.write(serializeBook(book));
        csv.write(writeCsv(recordsInScope(book).visible, ExchangeSettings()));
        data.close();
        csv.close();
        files->table = files->dir.filePath("staff.db");
        files->ok = runProcess(
            {"sqlite3", local(files->table), ".import --csv " + local(files->csv) + " staff"});
        return files;
    }();
    return *f;
}

void skipUnlessReady(benchmark::State& state) {
    if (!files().ok) state.SkipWithError("sqlite3 is not installed or the files were not made");
}

void ToolImportCsv(benchmark::State& state) {
    skipUnlessReady(state);
    const Files& f = files();
    const QString book = QDir(f.empty).filePath("DATA.dat");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(book);
        QFile::remove(QDir(f.empty).filePath("DATA.$$$"));
        state.ResumeTiming();
        if (!runProcess({QUILLARY_TOOL_PATH, "import", local(book), local(f.csv)})) {
            state.SkipWithError("quillary-tool import failed");
            break;
        }
    }
}
BENCHMARK(ToolImportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void Sqlite3ImportCsv(benchmark::State& state) {
    skipUnlessReady(state);
    for (auto _ : state) {
        if (!runProcess(
                {"sqlite3", ":memory:", ".import --csv " + local(files().csv) + " staff"})) {
            state.SkipWithError("sqlite3 .import failed");
            break;
        }
    }
}
BENCHMARK(Sqlite3ImportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void ToolExportCsv(benchmark::State& state) {
    skipUnlessReady(state);
    const std::string out = local(files().dir.filePath("tool-out.csv"));
    for (auto _ : state) {
        if (!runProcess(
                {QUILLARY_TOOL_PATH, "export", local(files().folder), out, "--format", "csv"})) {
            state.SkipWithError("quillary-tool export failed");
            break;
        }
    }
}
BENCHMARK(ToolExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void Sqlite3ExportCsv(benchmark::State& state) {
    skipUnlessReady(state);
    const std::string out = local(files().dir.filePath("sqlite3-out.csv"));
    for (auto _ : state) {
        if (!runProcess({"sqlite3", local(files().table), ".mode csv", ".headers on",
                         ".output " + out, "select * from staff;"})) {
            state.SkipWithError("sqlite3 select failed");
            break;
        }
    }
}
BENCHMARK(Sqlite3ExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillary

BENCHMARK_MAIN();
