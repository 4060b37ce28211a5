#pragma once

#include <QByteArray>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange_format.h"

namespace quillary {

class PersonRecord;

// One line per record: for each included field the delimiter (when set), the text, the delimiter
// again and the separator; CR LF at the end. A description's CR and LF are written as spaces,
// and a delimiter inside a text is doubled so that it reads back as itself.
QByteArray writeDelimitedText(const std::vector<const PersonRecord*>& records,
                              const ExchangeSettings& settings);

// Reads delimited text as it comes, in pieces of any size, and hands over each record as soon as
// it is complete. Fields go to the included fields in order; a missing first or last name reads
// "Unknown" and a missing date "99/99/99". Memory stays bounded whatever the input: a field keeps
// only the characters it can hold.
class DelimitedTextParser : public RecordReader {
public:
    DelimitedTextParser(const ExchangeSettings& settings, Sink sink);

    void feed(std::string_view bytes) override;
    // The end of the file: a record still open is dropped, but a delimited field whose closing
    // delimiter was the last byte is taken.
    void finish() override;

private:
    enum class State {
        Text,         // without a delimiter: inside a field's text
        Break,        // without a delimiter: after a CR, an LF or a separator
        SeekOpen,     // with a delimiter: before a field's opening delimiter
        InField,      // with a delimiter: inside the field
        AfterClose,   // with a delimiter: a delimiter seen inside the field (closing or doubled)
        SkipToBreak,  // with a delimiter: after a field, up to the next separator or LF
        SkipToCR,     // the rest of the line after the last included field, up to CR
        SkipOne,      // and the one byte after that CR
    };

    static constexpr int kNoField = kFieldCount;

    int nextIncluded(int from) const;
    void gather(char c);
    void gatherRun(const char* bytes, size_t n);
    void takeField();
    void endOfLine();
    void completeRecord();
    void restart();
    // Without a delimiter a file starts in the text state; after a skipped rest of line the
    // parser is where the separator left it, in the break state.
    State startState() const { return m_settings.delimiter ? State::SeekOpen : State::Text; }
    State resumeState() const { return m_settings.delimiter ? State::SeekOpen : State::Break; }

    ExchangeSettings m_settings;
    std::array<bool, 256> m_plain{};    // bytes the text state simply keeps
    std::array<bool, 256> m_dropped{};  // and those it simply drops (control bytes)
    Sink m_sink;
    State m_state;
    RecordFields m_slots;
    std::string m_gathered;
    int m_current = kNoField;
    size_t m_limit = 0;
};

// The records of a whole file's bytes, in file order.
std::vector<RecordFields> parseDelimitedText(std::string_view bytes,
                                             const ExchangeSettings& settings);

}  // namespace quillary
