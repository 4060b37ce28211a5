#pragma once

#include <QByteArray>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/book.h"

namespace quillary {

// Makes realistic staff records from a fixed seed, so that benchmarks and tests see the same
// books on every run: names of 4 to 14 letters, "YY/MM/DD" dates, 12 divisions, 30 departments,
// 40 positions, phone and fax numbers, e-mail addresses, descriptions of 0 to 400 characters with
// words and some CR LF pairs, a few records with fewer than ten texts and some bytes from 0x80
// to 0xFF.
class BookGenerator {
public:
    explicit BookGenerator(uint32_t seed) : m_random(seed) {}

    std::vector<std::string> nextTexts();
    // Words and some CR LF pairs, `length` characters in all.
    std::string description(int length);
    // A record of the book, numbered with its next load order.
    RecordPtr nextRecord(Book& book);
    // Fills the book with `count` records inserted in key order.
    void fill(Book& book, int count);
    // A number in [0, n).
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(m_random() % n); }

    static const std::vector<std::string>& divisions();
    static const std::vector<std::string>& departments();
    static const std::vector<std::string>& positions();

private:
    std::string name();
    std::string word();
    std::string digits(int n);

    std::mt19937 m_random;
};

// The bytes of a data file holding `count` generated records.
QByteArray generatedDataFile(int count, uint32_t seed);

}  // namespace quillary
