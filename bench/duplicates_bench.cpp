// Finding every likely pair of records in a full book with 500 planted duplicates, beside a
// baseline that only groups the same records by their folded names in a hash map.
#include <benchmark/benchmark.h>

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

const std::vector<PersonRecord>& fullBook() {
    static const std::vector<PersonRecord> records = [] {
        BookGenerator generator(20240611);
        std::vector<std::vector<std::string>> texts;
        for (int i = 0; i < kFullBook - kPlanted; ++i) texts.push_back(generator.nextTexts());
        for (int i = 0; i < kPlanted; ++i) {
            texts.push_back(plantedCopy(texts[generator.below(kFullBook - kPlanted)]));
        }
        std::vector<PersonRecord> out;
        for (size_t i = 0; i < texts.size(); ++i) {
            out.emplace_back(texts[i]);
            out.back().setId(i + 1);
        }
        return out;
    }();
    return records;
}

std::vector<const PersonRecord*> pointers() {
    std::vector<const PersonRecord*> out;
    for (const PersonRecord& r : fullBook()) out.push_back(&r);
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

const Goal kGoals[] = {{"FindDuplicates", 3.0}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
