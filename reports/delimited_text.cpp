#include "delimited_text.h"

#include <algorithm>

#include "core/person_record.h"

namespace quillary {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// The cast matters where char is signed: bytes from 0x80 up would be negative there and be dropped
// as control characters.
bool isKept(char c) { return c == '\t' || static_cast<unsigned char>(c) >= 0x20; }

}  // namespace

void appendDelimitedLine(QByteArray& out, const PersonRecord& record,
                         const ExchangeSettings& settings) {
    const char d = settings.delimiter;
    for (int f = 0; f < kFieldCount; ++f) {
        if (!settings.included[static_cast<size_t>(f)]) continue;
        if (d) out.append(d);
        const std::string_view text = record.text(f);
        const bool description = f == toIndex(FieldId::Description);
        if (!d && !description) {
            out.append(text.data(), static_cast<qsizetype>(text.size()));
        } else {
            for (char c : text) {
                if (description && (c == kCR || c == kLF)) c = ' ';
                out.append(c);
                if (d && c == d) out.append(c);
            }
        }
        if (d) out.append(d);
        out.append(settings.separator);
    }
    out.append("\r\n", 2);
}

QByteArray writeDelimitedText(const std::vector<const PersonRecord*>& records,
                              const ExchangeSettings& settings) {
    QByteArray out;
    size_t bytes = 0;
    for (const PersonRecord* r : records) bytes += r->buffer().size() + 3 * kFieldCount + 2;
    out.reserve(static_cast<qsizetype>(bytes));
    for (const PersonRecord* r : records) appendDelimitedLine(out, *r, settings);
    return out;
}

DelimitedTextParser::DelimitedTextParser(const ExchangeSettings& settings, Sink sink)
    : m_settings(settings), m_sink(std::move(sink)), m_state(startState()) {
    restart();
}

int DelimitedTextParser::nextIncluded(int from) const {
    while (from < kFieldCount && !m_settings.included[static_cast<size_t>(from)]) ++from;
    // When no field is included, takeField() asks from kFieldCount + 1; the minimum brings that
    // back to kNoField.
    return std::min(from, kNoField);
}

void DelimitedTextParser::gather(char c) {
    if (m_gathered.size() < m_limit) m_gathered.push_back(c);
}

// Leaves m_state alone; the callers choose where reading goes on.
void DelimitedTextParser::restart() {
    for (std::string& s : m_slots) s.clear();
    m_gathered.clear();
    m_current = nextIncluded(0);
    m_limit = m_current < kFieldCount ? importLimit(m_current) : 0;
}

void DelimitedTextParser::completeRecord() {
    for (int f = 0; f < kFieldCount; ++f) {
        if (!m_settings.included[static_cast<size_t>(f)]) m_slots[static_cast<size_t>(f)].clear();
    }
    for (FieldId f : {FieldId::FirstName, FieldId::LastName}) {
        std::string& slot = m_slots[static_cast<size_t>(toIndex(f))];
        if (slot.empty()) slot = "Unknown";
    }
    std::string& date = m_slots[static_cast<size_t>(toIndex(FieldId::EntryDate))];
    if (date.empty()) date = "99/99/99";
    m_sink(std::move(m_slots));
}

// Stores the gathered text and moves on; after the last included field the record is complete
// and the rest of its line is skipped.
void DelimitedTextParser::takeField() {
    if (m_current < kFieldCount) m_slots[static_cast<size_t>(m_current)] = std::move(m_gathered);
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
    if (m_current < kFieldCount) m_slots[static_cast<size_t>(m_current)] = std::move(m_gathered);
    if (!m_slots[static_cast<size_t>(toIndex(FieldId::FirstName))].empty()) completeRecord();
    restart();
}

void DelimitedTextParser::feed(std::string_view bytes) {
    const char sep = m_settings.separator;
    const char d = m_settings.delimiter;
    size_t i = 0;
    while (i < bytes.size()) {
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
    // The parser was still waiting for a possible second delimiter, and the end of the file
    // settles that. A record results only if this was the last included field.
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
    DelimitedTextParser parser(settings, [&out](RecordFields&& f) { out.push_back(std::move(f)); });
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
    // The format holds no data of its own, so one shared object serves all calls; settings come
    // with each of them.
    static const DelimitedTextFormat format;
    return format;
}

}  // namespace quillary
