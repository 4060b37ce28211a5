// quillary-tool as a whole process, beside sqlite3 (found on the PATH) doing the same work:
// importing a spreadsheet-like CSV of 16,380 rows into an empty book, its save included, beside
// sqlite3 importing the same file into an in-memory table; and exporting the full book as CSV
// beside sqlite3 writing the same rows from a table as CSV. The goal of both is to be faster than
// sqlite3. Each iteration starts a new process and waits for it. The files live in a temporary
// folder that is removed at the end of the run.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <string>
#include <vector>

#include "book_generator.h"
#include "core/ansi_text.h"
#include "ratio_reporter.h"
#include "run_process.h"

namespace quillary {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kRows = 16380;

using bench::runProcess;

std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

void appendCsvValue(QByteArray& out, const QByteArray& value) {
    if (!value.contains(',') && !value.contains('"') && !value.contains('\n') &&
        !value.contains('\r')) {
        out += value;
        return;
    }
    QByteArray quoted = value;
    quoted.replace("\"", "\"\"");
    out += '"' + quoted + '"';
}

// A CSV as a spreadsheet or an address book writes it: UTF-8, the headings such programs use,
// rows in no particular order, ISO 8601 dates, accented names, and a few quoted values that hold
// commas, quotes or line breaks.
QByteArray spreadsheetCsv(int rows) {
    static const char* const kAccentedNames[] = {
        "Zo\xC3\xA9",      "J\xC3\xBCrgen",  "S\xC3\xB8ren",    "Fran\xC3\xA7ois",
        "In\xC3\xA9s",     "\xC3\x81lvaro",  "Ren\xC3\xA9\x65", "M\xC3\xBCller",
        "Nu\xC3\xB1\x65z", "Br\xC3\xA5then", "\xC3\x89lodie",   "O'Connor, Jr."};
    QByteArray out =
        "Given Name,Surname,Start Date,Company,Department,Job Title,Work Phone,Fax,"
        "Email,Notes\r\n";
    BookGenerator generator(kSeed);
    for (int row = 0; row < rows; ++row) {
        std::vector<std::string> texts = generator.nextTexts();
        texts.resize(10);
        // The accented names are UTF-8 already; the generated texts are code-page bytes.
        std::array<bool, 2> utf8{};
        for (size_t f = 0; f < 2; ++f) {
            utf8[f] = generator.below(8) == 0;
            if (utf8[f]) texts[f] = kAccentedNames[generator.below(12)];
        }
        const std::string& date = texts[2];
        if (date.size() == 8 && date[2] == '/' && date[5] == '/') {
            const bool nineteen = date.compare(0, 2, "69") >= 0;
            texts[2] = (nineteen ? "19" : "20") + date.substr(0, 2) + "-" + date.substr(3, 2) +
                       "-" + date.substr(6, 2);
        }
        // Line breaks stay in a few notes only; the rest are one line.
        if (generator.below(50) != 0) {
            for (char& c : texts[9]) {
                if (c == '\r' || c == '\n') c = ' ';
            }
        } else {
            texts[9] += ", said \"yes\"";
        }
        for (size_t f = 0; f < texts.size(); ++f) {
            if (f > 0) out += ',';
            appendCsvValue(out, f < 2 && utf8[f] ? QByteArray::fromStdString(texts[f])
                                                 : fromAnsi(texts[f]).toUtf8());
        }
        out += "\r\n";
    }
    return out;
}

struct Files {
    QTemporaryDir dir;
    QString csv;    // the spreadsheet-like CSV
    QString empty;  // where an import makes its book
    QString full;   // the folder of the book the CSV makes
    QString table;  // an sqlite3 database with the same rows
    bool ok = false;

    Files() {
        csv = dir.filePath("staff.csv");
        empty = dir.filePath("empty");
        full = dir.filePath("full");
        table = dir.filePath("staff.db");
        QFile file(csv);
        if (!dir.isValid() || !QDir().mkpath(empty) || !QDir().mkpath(full) ||
            !file.open(QIODevice::WriteOnly)) {
            return;
        }
        const QByteArray bytes = spreadsheetCsv(kRows);
        ok = file.write(bytes) == bytes.size();
        file.close();
        ok = ok &&
             runProcess({QUILLARY_TOOL_PATH, "import", local(QDir(full).filePath("DATA.dat")),
                         local(csv)}) &&
             runProcess({"sqlite3", local(table), ".import --csv " + local(csv) + " staff"});
    }
};

Files* g_files = nullptr;

bool ready(benchmark::State& state) {
    if (g_files && g_files->ok) return true;
    state.SkipWithError("sqlite3 is not installed or the files were not made");
    return false;
}

void ToolImportCsv(benchmark::State& state) {
    if (!ready(state)) return;
    const Files& f = *g_files;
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
    if (!ready(state)) return;
    for (auto _ : state) {
        if (!runProcess(
                {"sqlite3", ":memory:", ".import --csv " + local(g_files->csv) + " staff"})) {
            state.SkipWithError("sqlite3 .import failed");
            break;
        }
    }
}
BENCHMARK(Sqlite3ImportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void ToolExportCsv(benchmark::State& state) {
    if (!ready(state)) return;
    const std::string out = local(g_files->dir.filePath("tool-out.csv"));
    for (auto _ : state) {
        if (!runProcess(
                {QUILLARY_TOOL_PATH, "export", local(g_files->full), out, "--format", "csv"})) {
            state.SkipWithError("quillary-tool export failed");
            break;
        }
    }
}
BENCHMARK(ToolExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void Sqlite3ExportCsv(benchmark::State& state) {
    if (!ready(state)) return;
    const std::string out = local(g_files->dir.filePath("sqlite3-out.csv"));
    for (auto _ : state) {
        if (!runProcess({"sqlite3", local(g_files->table), ".mode csv", ".headers on",
                         ".output " + out, "select * from staff;"})) {
            state.SkipWithError("sqlite3 select failed");
            break;
        }
    }
}
BENCHMARK(Sqlite3ExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr Goal kGoals[] = {{"ToolImportCsv", 1.0, "Sqlite3ImportCsv"},
                           {"ToolExportCsv", 1.0, "Sqlite3ExportCsv"}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    quillary::Files files;
    quillary::g_files = &files;
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
