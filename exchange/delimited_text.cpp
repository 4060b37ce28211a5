#include "delimited_text.h"

#include <algorithm>
#include <cstring>

#include "core/person_record.h"

namespace quillary {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

bool isKept(char c) { return c == '\t' || static_cast<unsigned char>(c) >= 0x20; }

}  // namespace

namespace {

// The most bytes a record's line can take: every text byte doubled, two delimiters and a
// separator per field, CR LF.
size_t lineBound(const PersonRecord& record) {
    return 2 * record.buffer().size() + 3 * kFieldCount + 2;
}

// The bytes of a field that are not copied as they are: the delimiter, and for the description
// CR and LF.
struct SpecialBytes {
    explicit SpecialBytes(char d, bool description) {
        if (d) bytes[static_cast<unsigned char>(d)] = true;
        if (description)
            bytes[static_cast<unsigned char>(kCR)] = bytes[static_cast<unsigned char>(kLF)] = true;
    }
    std::array<bool, 256> bytes{};
};

// Writes the record's line at `out`, which has room for lineBound(record) bytes; returns its end.
char* writeLine(char* out, const PersonRecord& record, const ExchangeSettings& settings,
                const SpecialBytes& field, const SpecialBytes& description) {
    const char d = settings.delimiter;
    const std::string_view all = record.buffer();
    for (int f = 0; f < kFieldCount; ++f) {
        if (!settings.included[static_cast<size_t>(f)]) continue;
        if (d) *out++ = d;
        if (f < record.textCount()) {
            const size_t from = f == 0 ? 0 : record.textEnd(f - 1);
            const char* p = all.data() + from;
            const char* const end = all.data() + record.textEnd(f);
            const bool isDescription = f == toIndex(FieldId::Description);
            const auto& special = (isDescription ? description : field).bytes;
            for (; p < end; ++p) {
                const char c = *p;
                if (!special[static_cast<unsigned char>(c)]) {
                    *out++ = c;
                } else if (!isDescription || (c != kCR && c != kLF)) {
                    *out++ = d;
                    *out++ = d;
                } else {
                    // A line break of the description, written as a space.
                    *out++ = ' ';
                    if (d == ' ') *out++ = ' ';
                }
            }
        }
        if (d) *out++ = d;
        *out++ = settings.separator;
    }
    *out++ = kCR;
    *out++ = kLF;
    return out;
}

}  // namespace

QByteArray writeDelimitedText(const std::vector<const PersonRecord*>& records,
                              const ExchangeSettings& settings) {
    size_t bound = 0;
    for (const PersonRecord* r : records) bound += lineBound(*r);
    QByteArray out(static_cast<qsizetype>(bound), Qt::Uninitialized);
    char* const begin = out.data();
    char* at = begin;
    const SpecialBytes field(settings.delimiter, false);
    const SpecialBytes description(settings.delimiter, true);
    for (const PersonRecord* r : records) at = writeLine(at, *r, settings, field, description);
    out.truncate(at - begin);
    return out;
}

DelimitedTextParser::DelimitedTextParser(const ExchangeSettings& settings, Sink sink)
    : m_settings(settings), m_sink(std::move(sink)), m_state(startState()) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool breaks = c == settings.separator || c == kCR || c == kLF;
        m_plain[static_cast<size_t>(b)] = isKept(c) && !breaks;
        m_dropped[static_cast<size_t>(b)] = !isKept(c) && !breaks;
    }
    restart();
}

int DelimitedTextParser::nextIncluded(int from) const {
    while (from < kFieldCount && !m_settings.included[static_cast<size_t>(from)]) ++from;
    return std::min(from, kNoField);
}

void DelimitedTextParser::gather(char c) {
    if (m_gathered.size() < m_limit) m_gathered.push_back(c);
}

void DelimitedTextParser::gatherRun(const char* bytes, size_t n) {
    if (m_gathered.size() < m_limit)
        m_gathered.append(bytes, std::min(n, m_limit - m_gathered.size()));
}

void DelimitedTextParser::restart() {
    for (std::string& s : m_slots) s.clear();
    m_gathered.clear();
    m_current = nextIncluded(0);
    m_limit = m_current < kFieldCount ? importLimit(m_current) : 0;
}

void DelimitedTextParser::completeRecord() {
    completeRecordFields(m_slots, m_settings);
    m_sink(viewsOf(m_slots));
}

// Stores the gathered text and moves on; after the last included field the record is complete
// and the rest of its line is skipped.
void DelimitedTextParser::takeField() {
    if (m_current < kFieldCount) m_slots[static_cast<size_t>(m_current)].assign(m_gathered);
    m_gathered.clear();
    m_current = nextIncluded(m_current + 1);
    m_limit = m_current < kFieldCount ? importLimit(m_current) : 0;
    if (m_current == kNoField) {
        completeRecord();
        restart();
        m_state = State::SkipToCR;
    }
}

// An LF after a CR, an LF or a separator, without a delimiter.
void DelimitedTextParser::endOfLine() {
    if (m_current < kFieldCount) m_slots[static_cast<size_t>(m_current)].assign(m_gathered);
    if (!m_slots[static_cast<size_t>(toIndex(FieldId::FirstName))].empty()) completeRecord();
    restart();
}

void DelimitedTextParser::feed(std::string_view bytes) {
    const char sep = m_settings.separator;
    const char d = m_settings.delimiter;
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        // Runs of bytes that only go on with the state are taken at once.
        if (m_state == State::Text) {
            auto in = [&](const std::array<bool, 256>& set) {
                return i < n && set[static_cast<unsigned char>(bytes[i])];
            };
            while (in(m_plain) || in(m_dropped)) {
                const size_t from = i;
                while (in(m_plain)) ++i;
                gatherRun(bytes.data() + from, i - from);
                while (in(m_dropped)) ++i;
            }
        } else if (m_state == State::SkipToBreak) {
            while (i < n && bytes[i] != sep && bytes[i] != kLF) ++i;
        } else if (m_state == State::InField || m_state == State::SeekOpen ||
                   m_state == State::SkipToCR) {
            const char stop = m_state == State::SkipToCR ? kCR : d;
            const void* hit = std::memchr(bytes.data() + i, stop, n - i);
            const size_t j =
                hit ? static_cast<size_t>(static_cast<const char*>(hit) - bytes.data()) : n;
            if (m_state == State::InField) gatherRun(bytes.data() + i, j - i);
            i = j;
        }
        if (i == n) break;
        const char c = bytes[i];
        switch (m_state) {
            case State::Text:
                if (c == sep) {
                    m_state = State::Break;
                    takeField();
                } else if (c == kCR || c == kLF) {
                    m_state = State::Break;
                } else if (isKept(c)) {
                    gather(c);
                }
                break;
            case State::Break:
                if (c == sep) {
                    takeField();
                } else if (c == kLF) {
                    endOfLine();
                } else if (c != kCR) {
                    if (isKept(c)) gather(c);
                    m_state = State::Text;
                }
                break;
            case State::SeekOpen:
                if (c == d) m_state = State::InField;
                break;
            case State::InField:
                if (c == d) {
                    m_state = State::AfterClose;
                } else {
                    gather(c);
                }
                break;
            case State::AfterClose:
                if (c == d) {
                    // A doubled delimiter inside a field stands for one.
                    gather(c);
                    m_state = State::InField;
                    break;
                }
                m_state = State::SkipToBreak;
                takeField();
                continue;  // this byte belongs to what follows the field
            case State::SkipToBreak:
                if (c == sep || c == kLF) m_state = State::SeekOpen;
                break;
            case State::SkipToCR:
                if (c == kCR) m_state = State::SkipOne;
                break;
            case State::SkipOne:
                m_state = resumeState();
                break;
        }
        ++i;
    }
}

void DelimitedTextParser::finish() {
    if (m_state == State::AfterClose) {
        m_state = State::SkipToBreak;
        takeField();
    }
    restart();
    m_state = startState();
}

std::vector<RecordFields> parseDelimitedText(std::string_view bytes,
                                             const ExchangeSettings& settings) {
    std::vector<RecordFields> out;
    DelimitedTextParser parser(settings,
                               [&out](const FieldViews& f) { out.push_back(fieldsOf(f)); });
    parser.feed(bytes);
    parser.finish();
    return out;
}

namespace {

class DelimitedTextFormat : public ExchangeFormat {
public:
    QByteArray write(const std::vector<const PersonRecord*>& records,
                     const ExchangeSettings& settings) const override {
        return writeDelimitedText(records, settings);
    }
    std::unique_ptr<RecordReader> reader(const ExchangeSettings& settings,
                                         RecordReader::Sink sink) const override {
        return std::make_unique<DelimitedTextParser>(settings, std::move(sink));
    }
    bool tellsCounts() const override { return false; }
};

}  // namespace

const ExchangeFormat& delimitedTextFormat() {
    static const DelimitedTextFormat format;
    return format;
}

}  // namespace quillary
