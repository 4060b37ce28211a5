// Each operation of the book and its file on a full book of 16,380 generated records, beside a
// baseline that does the least possible same work. After the run the ratio of each pair is
// printed to stderr (stdout stays the reporter's, so --benchmark_format=json stays valid).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "book_generator.h"
#include "core/ansi_text.h"
#include "core/data_file.h"
#include "document/book_document.h"
#include "document/record_ids.h"
#include "lists/category_lists.h"
#include "lists/filter.h"
#include "ratio_reporter.h"

namespace quillary {
namespace {

// Runs one shared full book through pairs of timed loops: the first of a pair calls the real
// operation, the second does bare system calls, pointer moves or string work on the same data.
// Generated bytes are written to a temporary directory and loaded once into the book that
// fullBook() hands out. The loops change that book's path, order and hidden records, so those that
// need an order sort it first, and those that take records out put them back for the benchmarks
// that follow. At the end main passes the goals to the runner, which matches the pairs by name,
// such as "Load" with "Load_Baseline".
constexpr int kFullBook = Book::kCapacity;
// A fixed seed gives the same records on repeated runs, so their times can be compared.
constexpr uint32_t kSeed = 20240611;

// Created on first use and removed with its files when the program ends normally. The full, saved
// and baseline files all go here.
QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

// Generated once and kept, so making the records does not count in a timed loop. Load_Baseline
// also takes its buffer size from here.
const QByteArray& fullFile() {
    static const QByteArray bytes = generatedDataFile(kFullBook, kSeed);
    return bytes;
}

// A full book loaded from the generated file, as the program holds it after start-up.
Book& fullBook() {
    // Held by a pointer that is not deleted, so the book lives until the process ends and plays no
    // part in the destruction of statics.
    static Book* book = [] {
        auto* b = new Book;
        b->setFilePath(workDir().filePath("FULL.dat"));
        QFile f(b->filePath());
        f.open(QIODevice::WriteOnly);
        f.write(fullFile());
        // Closing flushes what QFile still buffers; loadBook opens the file by its path and would
        // otherwise find it incomplete.
        f.close();
        loadBook(*b);
        return b;
    }();
    return *book;
}

// The pointers are borrowed and follow the book's current order. The book still owns the records,
// so the list is good only while they stay in it.
std::vector<PersonRecord*> pointersOf(Book& book) {
    std::vector<PersonRecord*> out;
    for (int i = 0; i < book.count(); ++i) out.push_back(&book.at(i));
    return out;
}

// --- Load -------------------------------------------------------------------------------------

void Load(benchmark::State& state) {
    const QString path = fullBook().filePath();
    // A book of its own, so that clearing it leaves the shared one full.
    Book book;
    book.setFilePath(path);
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the book is left out of the time, and each load starts from no records.
        book.clear();
        state.ResumeTiming();
        loadBook(book);
        benchmark::DoNotOptimize(book.count());
    }
    // A load that gave up early would look very fast, so the count must be 16,380 for the time to
    // stand.
    if (book.count() != kFullBook) state.SkipWithError("the generated book did not load");
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

void Load_Baseline(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(fullBook().filePath());
    const size_t size = static_cast<size_t>(fullFile().size());
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        // Plain new leaves the bytes uninitialised, where make_unique would first fill them with
        // zeros and add that to the baseline.
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
        const ssize_t n = ::read(fd, buffer.get(), size);
        ::close(fd);
        // Summing touches each byte read, the least that any parser of the file must do, and
        // passing on the sum keeps the compiler from dropping the loop.
        unsigned sum = 0;
        for (ssize_t i = 0; i < n; ++i) sum += buffer[static_cast<size_t>(i)];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Load_Baseline)->Unit(benchmark::kMillisecond);

// --- Save -------------------------------------------------------------------------------------

void Save(benchmark::State& state) {
    Book& book = fullBook();
    // The shared book keeps this path afterwards, so a later loadBook on it, as at the end of
    // Insert, reads SAVE.dat.
    book.setFilePath(workDir().filePath("SAVE.dat"));
    // An untimed first save, so that the timed ones all find an existing file to replace.
    saveBook(book);
    for (auto _ : state) {
        // A result that tests true means the save failed.
        if (saveBook(book)) state.SkipWithError("save failed");
    }
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond);

void Save_Baseline(benchmark::State& state) {
    // Serialized before the loop: the baseline pays only for writing the bytes, while Save also
    // pays for producing them.
    const QByteArray bytes = serializeBook(fullBook());
    const QByteArray dir = QFile::encodeName(workDir().path());
    const QByteArray path = dir + "/PLAIN.dat";
    const QByteArray temp = dir + "/PLAIN.dat.tmp";
    const QByteArray backup = dir + "/PLAIN.$$$";
    // link() refuses a name that exists, so the old file is linked under this spare name and then
    // renamed over the backup, which replaces it in one step.
    const QByteArray link = backup + ".lnk";
    for (auto _ : state) {
        // The new bytes go to a temporary name and are synced before the rename, so the final name
        // does not point to a half-written file. In the very first round there is no PLAIN.dat to
        // link, and the backup steps simply do nothing.
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) {
            state.SkipWithError("write failed");
        }
        ::fsync(fd);
        ::close(fd);
        ::link(path.constData(), link.constData());
        ::rename(link.constData(), backup.constData());
        ::rename(temp.constData(), path.constData());
        // Renames are changes to the directory, so it needs its own fsync to put them on the disk.
        const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dfd);
        ::close(dfd);
    }
}
BENCHMARK(Save_Baseline)->Unit(benchmark::kMillisecond);

// --- The record ids beside the book -------------------------------------------------------------

// A copy of the full book at `name` with the id file a save leaves beside it; with `changed`, the
// book then changed by another program: every tenth record edited, the ids file as before.
QString bookWithIds(const char* name, bool changed) {
    const QString path = workDir().filePath(QString::fromLatin1(name));
    QFile::remove(path);
    QFile::copy(fullBook().filePath(), path);
    BookDocument document;
    document.inspect(path);
    document.save();
    if (changed) {
        Book book;
        book.setFilePath(path);
        loadBook(book);
        for (int i = 0; i < book.count(); i += 10) book.at(i).setText(9, "changed elsewhere");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(serializeBook(book));
    }
    return path;
}

void runDocumentLoad(benchmark::State& state, const QString& path, IdSource expected) {
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<BookDocument>();
        state.ResumeTiming();
        document->inspect(path);
        benchmark::DoNotOptimize(document->book().count());
        state.PauseTiming();
        if (document->book().count() != kFullBook) state.SkipWithError("the book did not load");
        document.reset();
        state.ResumeTiming();
    }
    // How the ids were found, checked once outside the timing.
    Book book;
    book.setFilePath(path);
    loadBook(book);
    std::vector<PersonRecord*> records = pointersOf(book);
    QFile ids(idFilePathFor(path));
    ids.open(QIODevice::ReadOnly);
    if (assignIds(records, ids.readAll(), 1).source != expected) {
        state.SkipWithError("the ids were not found as expected");
    }
}

// The book read with its own id file: every record takes its stored id.
void LoadWithIds(benchmark::State& state) {
    static const QString path = bookWithIds("IDS.dat", false);
    runDocumentLoad(state, path, IdSource::Kept);
}
BENCHMARK(LoadWithIds)->Unit(benchmark::kMillisecond);

// The book changed by another program: every id matched again by content.
void LoadChangedElsewhere(benchmark::State& state) {
    static const QString path = bookWithIds("STALE.dat", true);
    runDocumentLoad(state, path, IdSource::Matched);
}
BENCHMARK(LoadChangedElsewhere)->Unit(benchmark::kMillisecond);

// The book and its ids saved, each keeping its backup.
void SaveWithIds(benchmark::State& state) {
    BookDocument document;
    document.inspect(bookWithIds("SAVEIDS.dat", false));
    for (auto _ : state) {
        if (document.save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(SaveWithIds)->Unit(benchmark::kMillisecond);

// The same two files written with the same fsync and renames, nothing else.
void SaveWithIds_Baseline(benchmark::State& state) {
    BookDocument document;
    document.inspect(bookWithIds("PLAINIDS.dat", false));
    const QByteArray dir = QFile::encodeName(workDir().path());
    const std::pair<QByteArray, QByteArray> files[] = {
        {dir + "/PLAINIDS.dat", serializeBook(document.book())},
        {dir + "/PLAINIDS.ids",
         serializeIds(document.book().allRecordsInKeyOrder(), document.nextId())}};
    for (auto _ : state) {
        for (const auto& [path, bytes] : files) {
            const QByteArray temp = path + ".tmp";
            const QByteArray backup = path + ".bak";
            const QByteArray link = backup + ".lnk";
            const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) {
                state.SkipWithError("write failed");
            }
            ::fsync(fd);
            ::close(fd);
            ::link(path.constData(), link.constData());
            ::rename(link.constData(), backup.constData());
            ::rename(temp.constData(), path.constData());
            const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::fsync(dfd);
            ::close(dfd);
        }
    }
}
BENCHMARK(SaveWithIds_Baseline)->Unit(benchmark::kMillisecond);

// --- Resort -----------------------------------------------------------------------------------

// Sorting to Department and back to Last Name by turns: each round sorts to another field.
constexpr SortKeyRange kResortKeys[2] = {{4, 1}, {1, 1}};

void Resort(benchmark::State& state) {
    Book& book = fullBook();
    book.resort(1, 1);
    int turn = 0;
    for (auto _ : state) {
        // Switches between entries 0 and 1 of kResortKeys. With a single key the rounds would keep
        // sorting records already in order.
        turn ^= 1;
        const SortKeyRange k = kResortKeys[turn];
        book.resort(k.firstKeyField, k.lastKeyField);
    }
}
BENCHMARK(Resort)->Unit(benchmark::kMillisecond);

// The book's comparison, written here so that the sort inlines it as the book's own sort does:
// key fields folded A-Z, a missing text first, then the load order.
struct KeyOrder {
    SortKeyRange keys;
    bool operator()(const PersonRecord* a, const PersonRecord* b) const {
        int r = -1;
        for (int i = keys.firstKeyField;;) {
            if (!a->hasText(i)) {
                r = b->hasText(i) ? 1 : 0;
                break;
            }
            if (!b->hasText(i)) break;
            r = compareFoldedAZ(a->text(i), b->text(i));
            if (r != 0 || ++i > keys.lastKeyField) break;
        }
        return r != 0 ? r < 0 : a->loadOrder() < b->loadOrder();
    }
};

void Resort_Baseline(benchmark::State& state) {
    Book& book = fullBook();
    book.resort(1, 1);
    std::vector<PersonRecord*> records = pointersOf(book);
    int turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        std::sort(records.begin(), records.end(), KeyOrder{kResortKeys[turn]});
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(Resort_Baseline)->Unit(benchmark::kMillisecond);

// --- Insert -----------------------------------------------------------------------------------

// Records to insert, each taken out again (untimed) so the book stays one short of full.
std::vector<RecordPtr> extraRecords(Book& book) {
    // A seed other than the full book's, so the extra records do not repeat its sequence.
    BookGenerator generator(kSeed + 1);
    std::vector<RecordPtr> out;
    while (out.size() < 64) {
        RecordPtr r = generator.nextRecord(book);
        // Records the book would not take are dropped and others drawn until there are 64.
        if (Book::isInsertable(r.get())) out.push_back(std::move(r));
    }
    return out;
}

void Insert(benchmark::State& state) {
    Book& book = fullBook();
    book.resort(1, 1);
    // Makes room for one: the count falls from 16,380 to 16,379, and each timed insertion brings
    // it back to full.
    book.detach(book.count() - 1);
    std::vector<RecordPtr> extra = extraRecords(book);
    size_t next = 0;
    for (auto _ : state) {
        // A reference, so that the record taken out below returns to its own slot for the next
        // time round.
        RecordPtr& r = extra[next];
        // Kept apart from the owner, since r may no longer hold the record once the book has it.
        PersonRecord* raw = r.get();
        const auto start = std::chrono::steady_clock::now();
        book.insert(r);
        const auto end = std::chrono::steady_clock::now();
        // Only the span between the two clock readings counts, which leaves out the search and
        // removal below.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Find it again by halving, as the insertion did, and take it out.
        int lo = 0, hi = book.count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (book.compare(book.at(mid), *raw) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        // The halving ends at the first record not ordered before raw. The pointer check then
        // proves it is the same object and not another that compares equal.
        r = book.detach(lo);
        if (r.get() != raw) state.SkipWithError("inserted record not found");
        // Goes round the 64 records: after index 63 comes 0.
        next = (next + 1) % extra.size();
    }
    loadBook(book);  // back to the full book for the benchmarks after this one
}
BENCHMARK(Insert)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Insert_Baseline(benchmark::State& state) {
    Book& book = fullBook();
    book.resort(1, 1);
    std::vector<PersonRecord*> records = pointersOf(book);
    // One short of full, like the book in Insert. The vector keeps its capacity, so the timed
    // insertion shifts pointers but does not reallocate.
    records.pop_back();
    std::vector<RecordPtr> extra = extraRecords(book);
    auto less = [&book](const PersonRecord* a, const PersonRecord* b) {
        return book.compare(*a, *b) < 0;
    };
    size_t next = 0;
    for (auto _ : state) {
        PersonRecord* raw = extra[next].get();
        const auto start = std::chrono::steady_clock::now();
        const auto at = std::upper_bound(records.begin(), records.end(), raw, less);
        records.insert(at, raw);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Untimed, and returns the list to its earlier length before the next round.
        records.erase(std::lower_bound(records.begin(), records.end(), raw, less));
        next = (next + 1) % extra.size();
    }
}
BENCHMARK(Insert_Baseline)->UseManualTime()->Unit(benchmark::kMicrosecond);

// --- FindText ---------------------------------------------------------------------------------

constexpr std::string_view kAbsent = "Quintessa";

void FindText(benchmark::State& state) {
    const Book& book = fullBook();
    for (auto _ : state) {
        int record = 0, field = 0, position = 0;
        // The text must be absent: a hit would end the search early and time only part of the
        // book.
        const bool found = book.findText(kAbsent, 0, 9, record, field, position);
        benchmark::DoNotOptimize(found);
        if (found) state.SkipWithError("the text is in the book");
    }
}
BENCHMARK(FindText)->Unit(benchmark::kMicrosecond);

void FindText_Baseline(benchmark::State& state) {
    const Book& book = fullBook();
    std::string all;
    // The records' buffers are joined before the loop, leaving one unbroken scan of memory to
    // time.
    for (int i = 0; i < book.count(); ++i) all += book.at(i).buffer();
    for (auto _ : state) {
        const void* hit = ::memmem(all.data(), all.size(), kAbsent.data(), kAbsent.size());
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(FindText_Baseline)->Unit(benchmark::kMicrosecond);

// --- ApplyFilter ------------------------------------------------------------------------------

// The lists as the program holds them after start-up, with six of the twelve divisions selected
// (about half the book) and every department and position.
struct HalfFilter {
    CategoryLists lists;
    FilterSettings settings;
    HalfFilter() {
        const std::vector<std::string>* all[] = {&BookGenerator::divisions(),
                                                 &BookGenerator::departments(),
                                                 &BookGenerator::positions()};
        // Lists are numbered from 1 and the array from 0, hence n - 1. Only list 1 is halved: of
        // 12 divisions the first 6 are kept.
        for (int n = 1; n <= CategoryLists::kListCount; ++n) {
            const auto& values = *all[n - 1];
            const size_t kept = n == 1 ? values.size() / 2 : values.size();
            ItemSet& selected = lists.list(n).selectedItems();
            selected = ItemSet(values.begin(), values.begin() + static_cast<long>(kept));
            // Added after the assignment, which replaces the whole set and would discard it.
            selected.insert(CategoryLists::kUnknown);
        }
    }
};

const HalfFilter& halfFilter() {
    static const HalfFilter filter;
    return filter;
}

void ApplyFilter(benchmark::State& state) {
    BookDocument document;
    document.inspect(fullBook().filePath());
    const HalfFilter& filter = halfFilter();
    document.chooseFilter(filter.lists, filter.settings);
    for (auto _ : state) {
        state.PauseTiming();
        document.apply(edits::Restore{});
        state.ResumeTiming();
        document.applyFilter();
        benchmark::DoNotOptimize(document.book().count());
    }
    state.counters["hidden"] = static_cast<double>(document.book().hiddenRecords().size());
}
BENCHMARK(ApplyFilter)->Unit(benchmark::kMicrosecond);

// The least same work: each record's three texts looked up by view in hash sets of the selected
// items, the failing records moved behind the others in one stable pass.
void ApplyFilter_Baseline(benchmark::State& state) {
    const std::vector<PersonRecord*> all = pointersOf(fullBook());
    const HalfFilter& filter = halfFilter();
    std::array<std::unordered_set<std::string_view>, CategoryLists::kListCount> selected;
    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        const ItemSet& items = filter.lists.list(n).selectedItems();
        selected[static_cast<size_t>(n - 1)].insert(items.begin(), items.end());
    }
    constexpr FieldId kFields[] = {FieldId::Division, FieldId::Department, FieldId::Position};
    std::vector<PersonRecord*> records;
    for (auto _ : state) {
        state.PauseTiming();
        records = all;
        state.ResumeTiming();
        std::stable_partition(records.begin(), records.end(), [&](const PersonRecord* r) {
            for (size_t n = 0; n < selected.size(); ++n) {
                std::string_view text = r->text(kFields[n]);
                if (text.empty()) text = CategoryLists::kUnknown;
                if (!selected[n].count(text)) return false;
            }
            return true;
        });
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(ApplyFilter_Baseline)->Unit(benchmark::kMicrosecond);

// --- AddMissingValues -------------------------------------------------------------------------

// Fresh lists as start-up has them (each holding "Unknown") take every category value of the
// full book.
void AddMissingValues(benchmark::State& state) {
    const Book& book = fullBook();
    size_t listed = 0;
    for (auto _ : state) {
        // Built inside the timed loop because lists filled by an earlier round would have nothing
        // missing.
        CategoryLists lists;
        for (int n = 1; n <= CategoryLists::kListCount; ++n) {
            lists.list(n).addValue(CategoryLists::kUnknown);
        }
        lists.addMissingValues(book);
        listed = lists.list(1).items().size() + lists.list(2).items().size() +
                 lists.list(3).items().size();
        benchmark::DoNotOptimize(listed);
    }
    // Each list should hold its generated values and "Unknown", which accounts for the 3: with 12
    // divisions, list 1 has 13 items.
    if (listed != 3 + BookGenerator::divisions().size() + BookGenerator::departments().size() +
                      BookGenerator::positions().size()) {
        state.SkipWithError("the lists do not hold the book's values");
    }
}
BENCHMARK(AddMissingValues)->Unit(benchmark::kMicrosecond);

void AddMissingValues_Baseline(benchmark::State& state) {
    const Book& book = fullBook();
    std::vector<std::string_view> values;
    for (int i = 0; i < book.count(); ++i) {
        for (FieldId f : {FieldId::Division, FieldId::Department, FieldId::Position}) {
            values.push_back(book.at(i).text(f));
        }
    }
    // Each value looked up by view in a hash set per list, the least work that finds them all;
    // the texts are asked for some records ahead, as the lists' own scan does.
    constexpr size_t kAhead = 3 * 8;
    for (auto _ : state) {
        std::array<std::unordered_set<std::string_view>, 3> sets;
        for (size_t i = 0; i < values.size(); i += 3) {
            if (i + kAhead < values.size()) __builtin_prefetch(values[i + kAhead].data());
            for (size_t list = 0; list < 3; ++list) sets[list].insert(values[i + list]);
        }
        benchmark::DoNotOptimize(sets.data());
    }
}
BENCHMARK(AddMissingValues_Baseline)->Unit(benchmark::kMicrosecond);

// --- Ratios -----------------------------------------------------------------------------------

constexpr Goal kGoals[] = {{"Load", 2.5},
                           {"LoadWithIds", 2.5, "Load_Baseline"},
                           {"LoadChangedElsewhere", 2.0, "Load"},
                           {"Save", 1.5},
                           {"SaveWithIds", 1.5},
                           {"Resort", 1.5},
                           {"Insert", 1.5},
                           {"FindText", 3.0},
                           {"ApplyFilter", 2.0},
                           {"AddMissingValues", 1.5}};

}  // namespace
}  // namespace quillary

// A missed goal is printed but does not change the exit status; unrecognized arguments return 1. A
// pair with either half left out of the run gets no row in the table.
int main(int argc, char** argv) {
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
