#pragma once

// Records for the tests of the exchange formats: the fields a reader gives, and the bytes a
// writer makes of records holding given texts.
#include <gtest/gtest.h>
#include <time.h>

#include <QByteArray>
#include <algorithm>
#include <string>
#include <vector>

#include "core/person_record.h"
#include "exchange/exchange_format.h"

namespace quillary::testing {

using Texts = std::vector<std::string>;

// The ten fields of a record, the missing ones empty.
inline RecordFields fields(Texts given) {
    RecordFields out;
    for (size_t i = 0; i < given.size(); ++i) out[i] = std::move(given[i]);
    return out;
}

// What `write` (writeCsv, writeVCards, writeDelimitedText) makes of records with these texts.
template <typename Write>
QByteArray writtenBy(Write write, const std::vector<Texts>& records,
                     const ExchangeSettings& settings = {}) {
    std::vector<PersonRecord> stored;
    for (const Texts& t : records) stored.emplace_back(t);
    std::vector<const PersonRecord*> pointers;
    for (const PersonRecord& r : stored) pointers.push_back(&r);
    return write(pointers, settings);
}

// The processor time `run` takes, the least of three runs, so that a busy machine counts less.
template <typename Run>
double leastSeconds(Run run) {
    double least = 1e9;
    for (int i = 0; i < 3; ++i) {
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        run();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        least = std::min(
            least, double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9);
    }
    return least;
}

// A hostile input is read in no more than ten times the time of a realistic one of the same
// size (and at least 10 ms, below which clocks say little).
template <typename Read>
void expectReadInLinearTime(const QByteArray& hostile, const QByteArray& realistic, Read read) {
    ASSERT_EQ(hostile.size(), realistic.size());
    const double usual = leastSeconds([&] { read(realistic); });
    const double worst = leastSeconds([&] { read(hostile); });
    EXPECT_LE(worst, 10 * std::max(usual, 0.01)) << "realistic: " << usual << " s";
}

// Realistic rows of `write` (writeCsv, ...) for records of ordinary texts, `bytes` long.
template <typename Write>
QByteArray realisticOf(Write write, qsizetype bytes) {
    std::vector<Texts> records;
    QByteArray out;
    for (size_t count = 64; out.size() < bytes; count *= 2) {
        while (records.size() < count) {
            const std::string n = std::to_string(records.size());
            records.push_back({"Ann" + n, "Lee", "93/01/02", "Sales", "North", "Clerk", "555-0100",
                               "", "ann" + n + "@example.org", "Joined the northern office."});
        }
        out = writtenBy(write, records);
    }
    return out.left(bytes);
}

}  // namespace quillary::testing
