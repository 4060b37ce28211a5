// Finding every likely pair of records in a full book with 500 planted duplicates, within 50 ms
// and beside a baseline that only groups the same records by their folded names in a hash map;
// and the same search in smaller books, to show it linear.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "book_generator.h"
#include "core/ansi_text.h"
#include "document/duplicates.h"
#include "ratio_reporter.h"

namespace quillary {
namespace {

constexpr int kFullBook = Book::kCapacity;
constexpr int kPlanted = 500;

// The same person again: the name in capitals, the phone typed without punctuation, another
// description.
std::vector<std::string> plantedCopy(std::vector<std::string> texts) {
    texts.resize(kFieldCount);
    for (char& c : texts[0]) c = foldAZ(c);
    texts[6] = phoneDigits(texts[6]);
    texts[9] = "Typed again";
    return texts;
}

// A book of `size` records, as many planted duplicates among them as a full book's 500 in
// proportion.
std::vector<PersonRecord> bookOf(int size) {
    const int planted = static_cast<int>(static_cast<int64_t>(kPlanted) * size / kFullBook);
    BookGenerator generator(20240611);
    std::vector<std::vector<std::string>> texts;
    for (int i = 0; i < size - planted; ++i) texts.push_back(generator.nextTexts());
    for (int i = 0; i < planted; ++i) {
        texts.push_back(plantedCopy(texts[generator.below(size - planted)]));
    }
    std::vector<PersonRecord> out;
    for (size_t i = 0; i < texts.size(); ++i) {
        out.emplace_back(texts[i]);
        out.back().setId(i + 1);
    }
    return out;
}

const std::vector<PersonRecord>& fullBook() {
    static const std::vector<PersonRecord> records = bookOf(kFullBook);
    return records;
}

std::vector<const PersonRecord*> pointers(const std::vector<PersonRecord>& book = fullBook()) {
    std::vector<const PersonRecord*> out;
    for (const PersonRecord& r : book) out.push_back(&r);
    return out;
}

void FindDuplicates(benchmark::State& state) {
    const std::vector<const PersonRecord*> records = pointers();
    size_t pairs = 0;
    for (auto _ : state) {
        const std::vector<DuplicatePair> found = findDuplicates(records);
        pairs = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(FindDuplicates)->Unit(benchmark::kMillisecond);

void FindDuplicates_Baseline(benchmark::State& state) {
    const std::vector<const PersonRecord*> records = pointers();
    for (auto _ : state) {
        std::unordered_map<std::string, std::vector<int>> groups;
        groups.reserve(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            groups[foldedName(records[i]->text(FieldId::LastName)) + '\0' +
                   foldedName(records[i]->text(FieldId::FirstName))]
                .push_back(static_cast<int>(i));
        }
        benchmark::DoNotOptimize(groups.size());
    }
}
BENCHMARK(FindDuplicates_Baseline)->Unit(benchmark::kMillisecond);

// The same search in books of a quarter, a half and the whole of a full book: the time grows
// as the size does, not as its square: 4 times the records take at most 6 times the time (room
// for the caches a larger book outgrows), where pairs of all records would take 16 times.
void FindDuplicatesOfSize(benchmark::State& state) {
    const std::vector<PersonRecord> book = bookOf(static_cast<int>(state.range(0)));
    const std::vector<const PersonRecord*> records = pointers(book);
    for (auto _ : state) benchmark::DoNotOptimize(findDuplicates(records).size());
    state.counters["records"] = static_cast<double>(records.size());
}
BENCHMARK(FindDuplicatesOfSize)
    ->Arg(kFullBook / 4)
    ->Arg(kFullBook / 2)
    ->Arg(kFullBook)
    ->Unit(benchmark::kMillisecond);

const Goal kGoals[] = {{"FindDuplicates", 3.0, nullptr, Clock::Real, 50},
                       {"FindDuplicatesOfSize/16380", 6.0, "FindDuplicatesOfSize/4095"},
                       {"FindDuplicatesOfSize/16380", 0, "FindDuplicatesOfSize/8190"}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
