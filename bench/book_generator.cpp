#include "book_generator.h"

#include "core/data_file.h"

namespace quillary {
namespace {

std::vector<std::string> numbered(const char* stem, const std::vector<const char*>& names) {
    std::vector<std::string> out;
    for (const char* n : names) out.push_back(std::string(stem) + n);
    return out;
}

// Letters drawn for names, with a few Windows-1252 letters above 0x7F among them.
constexpr char kVowels[] = "aeiouy";
constexpr char kConsonants[] = "bcdfghjklmnprstvwz";
constexpr unsigned char kAccented[] = {0xE9, 0xE8, 0xFC, 0xF6, 0xE4, 0xDF, 0xE7, 0xF1};
// The euro entry is written as two literals because a hex escape takes in every hex digit that
// follows; joined, the digits of 500 would become part of the escape.
const char* const kWords[] = {"project",
                              "manager",
                              "sales",
                              "report",
                              "customer",
                              "quarterly",
                              "training",
                              "budget",
                              "meeting",
                              "northern",
                              "office",
                              "contract",
                              "review",
                              "team",
                              "lead",
                              "support",
                              "new",
                              "senior",
                              "junior",
                              "planning",
                              "quality",
                              "delivery",
                              "the",
                              "and",
                              "of",
                              "for",
                              "with",
                              "caf\xE9",
                              "na\xEFve",
                              "\x80"
                              "500",
                              "\x96",
                              "r\xE9sum\xE9"};

std::string twoDigits(uint32_t n) {
    // Keeps the last two digits and pads with a zero: 7 gives "07", 128 gives "28".
    return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string lowerAZ(std::string text) {
    for (char& c : text) {
        // Bytes above 0x7F fall outside this range and stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return text;
}

}  // namespace

const std::vector<std::string>& BookGenerator::divisions() {
    // Twelve entries, matching the below(12) in nextTexts; a changed count has to be changed there
    // too.
    static const std::vector<std::string> list =
        numbered("", {"North", "South", "East", "West", "Central", "Overseas", "Research",
                      "Production", "Logistics", "Finance", "Services", "Head Office"});
    return list;
}

const std::vector<std::string>& BookGenerator::departments() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        const char* const bases[] = {"Accounts", "Purchasing",  "Sales",  "Marketing", "Personnel",
                                     "Legal",    "Engineering", "Design", "Testing",   "Shipping"};
        // Three suffixes times ten bases give the 30 entries that nextTexts indexes with
        // below(30).
        for (const char* suffix : {"", " I", " II"}) {
            for (const char* b : bases) out.push_back(std::string(b) + suffix);
        }
        return out;
    }();
    return list;
}

const std::vector<std::string>& BookGenerator::positions() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        const char* const roles[] = {"Clerk",    "Assistant", "Engineer",   "Analyst",    "Manager",
                                     "Director", "Secretary", "Technician", "Consultant", "Driver"};
        // Four grades times ten roles give the 40 entries behind below(40); index 12, for example,
        // is "Senior Engineer".
        for (const char* grade : {"", "Senior ", "Junior ", "Chief "}) {
            for (const char* r : roles) out.push_back(std::string(grade) + r);
        }
        return out;
    }();
    return list;
}

std::string BookGenerator::name() {
    // below(11) gives 0 to 10, hence 4 to 14 letters.
    const int length = 4 + static_cast<int>(below(11));
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        char c;
        if (i % 2 == 1) {
            // Odd positions take a vowel or, about one time in twenty, an accented letter. The -1
            // leaves out the terminating zero of the string constants; kAccented is a plain array
            // and has none.
            c = below(20) == 0 ? static_cast<char>(kAccented[below(sizeof kAccented)])
                               : kVowels[below(sizeof kVowels - 1)];
        } else {
            c = kConsonants[below(sizeof kConsonants - 1)];
        }
        // Position 0 is a consonant from a to z, so subtracting 32 makes it a capital: 'b' (98)
        // becomes 'B' (66).
        out.push_back(i == 0 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    return out;
}

std::string BookGenerator::word() { return kWords[below(std::size(kWords))]; }

std::string BookGenerator::description(int length) {
    std::string d;
    while (static_cast<int>(d.size()) < length) {
        if (!d.empty()) d += below(12) == 0 ? "\r\n" : " ";
        d += word();
    }
    d.resize(static_cast<size_t>(length));
    return d;
}

std::string BookGenerator::digits(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>('0' + below(10)));
    return out;
}

std::vector<std::string> BookGenerator::nextTexts() {
    std::vector<std::string> t(kFieldCount);
    t[0] = name();
    t[1] = name();
    t[2] =
        twoDigits(60 + below(40)) + "/" + twoDigits(1 + below(12)) + "/" + twoDigits(1 + below(28));
    t[3] = divisions()[below(12)];
    t[4] = departments()[below(30)];
    t[5] = positions()[below(40)];
    t[6] = "(" + digits(3) + ") " + digits(3) + "-" + digits(4);
    t[7] = below(3) == 0 ? std::string() : "(" + digits(3) + ") " + digits(3) + "-" + digits(4);
    t[8] = lowerAZ(t[0]) + "." + lowerAZ(t[1]) + "@example.com";
    t[9] = description(static_cast<int>(below(401)));
    // A few records, as older files hold them, carry only some of the texts.
    if (below(200) == 0) t.resize(2 + below(8));
    return t;
}

RecordPtr BookGenerator::nextRecord(Book& book) {
    RecordPtr r = book.createRecord();
    r->setTexts(nextTexts());
    return r;
}

void BookGenerator::fill(Book& book, int count) {
    for (int i = 0; i < count; ++i) {
        RecordPtr r = nextRecord(book);
        book.insert(r);
    }
}

QByteArray generatedDataFile(int count, uint32_t seed) {
    // The generator starts afresh from the seed on each call, so no state carries over from one
    // file to the next.
    Book book;
    BookGenerator(seed).fill(book, count);
    return serializeBook(book);
}

}  // namespace quillary
