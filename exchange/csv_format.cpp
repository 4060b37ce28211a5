#include "csv_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "core/ansi_text.h"
#include "core/person_record.h"
#include "dates/date_text.h"
#include "exchange/exchange_text.h"

namespace quillary {
namespace {

// A value needs quotes when it holds one of these bytes. Found by a table rather than
// find_first_of, which searches the four bytes again for every byte of the value.
bool needsQuotes(std::string_view ansi) {
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : {',', '"', '\r', '\n'}) t[c] = true;
        return t;
    }();
    for (char c : ansi) {
        if (kSpecial[static_cast<unsigned char>(c)]) return true;
    }
    return false;
}

void appendValue(QByteArray& out, std::string_view ansi) {
    if (!needsQuotes(ansi)) {
        appendUtf8(out, ansi);
        return;
    }
    out.append('"');
    size_t from = 0;
    for (size_t q; (q = ansi.find('"', from)) != std::string_view::npos; from = q + 1) {
        appendUtf8(out, ansi.substr(from, q + 1 - from));
        out.append('"');
    }
    appendUtf8(out, ansi.substr(from));
    out.append('"');
}

void appendRow(QByteArray& out, const std::array<std::string_view, kFieldCount>& values,
               const ExchangeSettings& settings) {
    bool first = true;
    for (int f = 0; f < kFieldCount; ++f) {
        if (!settings.included[static_cast<size_t>(f)]) continue;
        if (!first) out.append(',');
        first = false;
        appendValue(out, values[static_cast<size_t>(f)]);
    }
    out.append("\r\n");
}

// Splits RFC 4180 rows. Quotes open a quoted value only at its start; inside one, two quotes
// stand for one and any other quote ends it (what follows is taken as it comes). Rows end at
// CRLF, LF or CR outside quotes; empty lines are no rows.
class CsvRows {
public:
    CsvRows(QByteArrayView bytes, StopCheck& stop) : m_bytes(bytes), m_stop(stop) {}

    // False at the end of the bytes, and when the read is to stop.
    bool next(std::vector<std::string>& row) {
        row.clear();
        if (m_stop.now()) return false;
        while (m_at < m_bytes.size()) {
            const char c = m_bytes[m_at];
            if (c == '\r' || c == '\n') {
                ++m_at;
                if (c == '\r' && m_at < m_bytes.size() && m_bytes[m_at] == '\n') ++m_at;
                continue;
            }
            break;
        }
        if (m_at >= m_bytes.size()) return false;
        std::string value;
        bool quoted = false;
        bool inQuotes = false;
        while (m_at < m_bytes.size()) {
            if (m_stop.step()) return false;
            // Runs without a byte that matters are taken at once.
            const qsizetype start = m_at;
            // A long run is taken in pieces, so that a stop request is seen during it.
            const qsizetype end = std::min(m_bytes.size(), m_at + kRunPiece);
            if (inQuotes) {
                while (m_at < end && m_bytes[m_at] != '"') ++m_at;
            } else {
                while (m_at < end && !isSpecial(m_bytes[m_at])) ++m_at;
            }
            value.append(m_bytes.data() + start, static_cast<size_t>(m_at - start));
            if (m_at == m_bytes.size()) break;
            if (m_at == end) continue;
            const char c = m_bytes[m_at++];
            if (inQuotes) {
                if (m_at < m_bytes.size() && m_bytes[m_at] == '"') {
                    value.push_back('"');
                    ++m_at;
                } else {
                    inQuotes = false;
                }
            } else if (c == '"' && value.empty() && !quoted) {
                inQuotes = quoted = true;
            } else if (c == ',') {
                row.push_back(std::move(value));
                value.clear();
                quoted = false;
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && m_at < m_bytes.size() && m_bytes[m_at] == '\n') ++m_at;
                break;
            } else {
                value.push_back(c);
            }
        }
        row.push_back(std::move(value));
        return true;
    }

private:
    static constexpr qsizetype kRunPiece = 1024;

    static bool isSpecial(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }

    QByteArrayView m_bytes;
    StopCheck& m_stop;
    qsizetype m_at = 0;
};

// A heading folded for matching: a-z as capitals, spaces, hyphens, underscores and dots left out.
std::string foldedHeading(std::string_view heading) {
    std::string out;
    for (char c : heading) {
        if (c == ' ' || c == '-' || c == '_' || c == '.' || c == '\t') continue;
        out.push_back(foldAZ(c));
    }
    return out;
}

const std::unordered_map<std::string, int>& headingFields() {
    static const std::unordered_map<std::string, int> table = [] {
        const std::vector<std::pair<FieldId, std::vector<const char*>>> names{
            {FieldId::FirstName, {"First Name", "Given Name", "First", "Forename", "Given"}},
            {FieldId::LastName, {"Last Name", "Surname", "Family Name", "Last", "Family"}},
            // The date is when a person joined, never a birthday, as with vCard's ANNIVERSARY.
            {FieldId::EntryDate, {"Date", "Start Date", "Entry Date", "Hire Date", "Anniversary"}},
            {FieldId::Division,
             {"Division", "Organization", "Organisation", "Company", "Organization 1 - Name",
              "Org"}},
            {FieldId::Department, {"Department", "Dept", "Organization 1 - Department"}},
            {FieldId::Position,
             {"Position", "Job Title", "Title", "Role", "Organization 1 - Title"}},
            {FieldId::Phone,
             {"Phone", "Business Phone", "Work Phone", "Telephone", "Phone Number", "Office Phone",
              "Phone 1 - Value"}},
            {FieldId::Fax, {"Fax", "Business Fax", "Work Fax", "Fax Number"}},
            {FieldId::EMail,
             {"E-Mail", "Email", "E-mail Address", "Email Address", "Primary Email", "Work Email",
              "Mail", "E-mail 1 - Value"}},
            {FieldId::Description, {"Description", "Notes", "Note", "Comments", "Comment"}},
        };
        std::unordered_map<std::string, int> t;
        for (const auto& [field, list] : names) {
            for (const char* n : list) t.emplace(foldedHeading(n), toIndex(field));
        }
        return t;
    }();
    return table;
}

// Reads the records of `bytes` one at a time, handing each to `take` (which may move its
// texts away); what was left out.
template <typename Take>
ReadTally readCsvRecords(QByteArrayView bytes, const ExchangeSettings& settings, StopCheck& stop,
                         Take take) {
    ReadTally skipped;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    const bool utf8 = isValidUtf8(bytes);
    if (stop.now()) return skipped;
    bool transliterated = false;  // in the record's row
    auto ansi = [utf8, &transliterated](std::string& value) {
        if (utf8 && !isAscii(value)) value = ansiOfValidUtf8(value, &transliterated);
    };

    CsvRows rows(bytes, stop);
    std::vector<std::string> row;
    if (!rows.next(row)) return skipped;
    // Which field each column goes to (-1: skipped).
    std::vector<int> columns;
    columns.reserve(row.size());
    std::array<bool, kFieldCount> taken{};
    bool named = false;
    for (const std::string& heading : row) {
        int field = csvFieldOfHeading(heading);
        if (field >= 0) {
            if (taken[static_cast<size_t>(field)])
                field = -1;  // the first column of a name wins
            else
                taken[static_cast<size_t>(field)] = named = true;
        }
        columns.push_back(field);
    }
    bool pending = false;
    if (!named) {
        columns.clear();
        for (int f = 0; f < kFieldCount; ++f) {
            if (settings.included[static_cast<size_t>(f)]) columns.push_back(f);
        }
        pending = true;  // the first row is a record
    }
    const bool needsFirstName = settings.isIncluded(FieldId::FirstName);
    const int dateField = toIndex(FieldId::EntryDate);
    const int descriptionField = toIndex(FieldId::Description);
    std::string room;
    RecordFields fields;  // kept from record to record, with the room its texts took
    while (pending || rows.next(row)) {
        pending = false;
        for (std::string& field : fields) field.clear();
        transliterated = false;
        for (size_t c = 0; c < row.size() && c < columns.size(); ++c) {
            const int f = columns[c];
            if (f < 0 || !settings.included[static_cast<size_t>(f)]) continue;  // emptied anyway
            std::string& slot = fields[static_cast<size_t>(f)];
            slot = std::move(row[c]);
            ansi(slot);
            // The description's line breaks as the book keeps them, CR LF, so that the record
            // pages store it again as it is.
            if (f == descriptionField &&
                withLineBreaksAs(slot, "\r\n", room).data() != slot.data()) {
                slot.swap(room);
            }
            cutToFieldLimit(slot, f);
        }
        if (needsFirstName && fields[0].empty()) {
            ++skipped.withoutFirstName;
            continue;
        }
        if (transliterated) ++skipped.transliterated;
        if (std::string& date = fields[static_cast<size_t>(dateField)];
            settings.isIncluded(FieldId::EntryDate)) {
            if (std::optional<std::string> stored = importedDate(date, settings.dateFormat)) {
                date = std::move(*stored);
            } else {
                keepUnreadDate(date, fields[static_cast<size_t>(toIndex(FieldId::Description))]);
                date.clear();
                ++skipped.unreadDates;
            }
        }
        completeRecordFields(fields, settings);
        take(fields);
    }
    return skipped;
}

class CsvReader : public WholeFileReader {
public:
    using WholeFileReader::WholeFileReader;

protected:
    ReadTally parse(const QByteArray& bytes, const ExchangeSettings& settings, const Sink& sink,
                    StopCheck& stop) override {
        // Each record goes to the sink as it is read; a read that stops is dropped whole by
        // the import.
        const ReadTally skipped = readCsvRecords(
            bytes, settings, stop, [&sink](const RecordFields& fields) { sink(viewsOf(fields)); });
        if (stop.stopped()) return {};
        return skipped;
    }
};

class CsvFormat : public ExchangeFormat {
public:
    QByteArray write(const std::vector<const PersonRecord*>& records,
                     const ExchangeSettings& settings) const override {
        return writeCsv(records, settings);
    }
    std::unique_ptr<RecordReader> reader(const ExchangeSettings& settings,
                                         RecordReader::Sink sink) const override {
        return std::make_unique<CsvReader>(settings, std::move(sink));
    }
    bool tellsCounts() const override { return true; }
};

}  // namespace

QByteArray writeCsv(const std::vector<const PersonRecord*>& records,
                    const ExchangeSettings& settings) {
    QByteArray out;
    size_t bytes = 0;
    for (const PersonRecord* r : records) bytes += r->buffer().size() + 2 * kFieldCount;
    out.reserve(static_cast<qsizetype>(bytes + bytes / 8 + 256));
    std::array<std::string_view, kFieldCount> values;
    for (int f = 0; f < kFieldCount; ++f)
        values[static_cast<size_t>(f)] = exchangeFieldNames()[static_cast<size_t>(f)];
    appendRow(out, values, settings);
    const size_t dateField = static_cast<size_t>(toIndex(FieldId::EntryDate));
    char iso[16];
    for (const PersonRecord* r : records) {
        for (int f = 0; f < kFieldCount; ++f) values[static_cast<size_t>(f)] = r->text(f);
        // Dates as ISO 8601, which every spreadsheet reads and no date format makes ambiguous;
        // the book's mark for no date as an empty cell, and any other text as it is.
        if (const std::optional<QDate> date = calendarDateOf(values[dateField])) {
            const int n = std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date->year(),
                                        date->month(), date->day());
            values[dateField] = std::string_view(iso, static_cast<size_t>(n));
        } else if (values[dateField] == "99/99/99") {
            values[dateField] = {};
        }
        appendRow(out, values, settings);
    }
    return out;
}

int csvFieldOfHeading(std::string_view heading) {
    const auto it = headingFields().find(foldedHeading(heading));
    return it == headingFields().end() ? -1 : it->second;
}

CsvContent parseCsv(QByteArrayView bytes, const ExchangeSettings& settings) {
    StopCheck never;
    return parseCsv(bytes, settings, never);
}

CsvContent parseCsv(QByteArrayView bytes, const ExchangeSettings& settings, StopCheck& stop) {
    CsvContent content;
    content.skipped = readCsvRecords(bytes, settings, stop, [&content](RecordFields& fields) {
        content.records.push_back(std::move(fields));
    });
    return content;
}

const ExchangeFormat& csvFormat() {
    static const CsvFormat format;
    return format;
}

}  // namespace quillary
