#include "exchange_format.h"

#include <algorithm>

namespace quillary {

void completeRecordFields(RecordFields& fields, const ExchangeSettings& settings) {
    for (int f = 0; f < kFieldCount; ++f) {
        if (!settings.included[static_cast<size_t>(f)]) fields[static_cast<size_t>(f)].clear();
    }
    for (FieldId f : {FieldId::FirstName, FieldId::LastName}) {
        std::string& slot = fields[static_cast<size_t>(toIndex(f))];
        if (slot.empty()) slot = "Unknown";
    }
    std::string& date = fields[static_cast<size_t>(toIndex(FieldId::EntryDate))];
    if (date.empty()) date = "99/99/99";
}

const std::array<const char*, kFieldCount>& exchangeFieldNames() {
    static constexpr std::array<const char*, kFieldCount> kNames{
        "First Name", "Last Name", "Date", "Division", "Department",
        "Position",   "Phone",     "Fax",  "E-Mail",   "Description"};
    return kNames;
}

const ExchangeFormat& formatForPath(const QString& path) {
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) return csvFormat();
    if (path.endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive)) return vCardFormat();
    // Any other ending, or none, means delimited text.
    return delimitedTextFormat();
}

void WholeFileReader::expect(qint64 bytes) {
    // Clamped so that a negative or oversized figure cannot ask for a bad amount of memory.
    m_bytes.reserve(static_cast<qsizetype>(std::clamp<qint64>(bytes, 0, kMaxBytes)));
}

void WholeFileReader::feed(std::string_view bytes) {
    // Never negative, as no append goes past kMaxBytes; bytes beyond that are dropped.
    const qsizetype room = kMaxBytes - m_bytes.size();
    m_bytes.append(bytes.data(), std::min<qsizetype>(room, static_cast<qsizetype>(bytes.size())));
}

void WholeFileReader::finish() {
    // Records reach the sink only here, after the last feed().
    m_tally = parse(m_bytes, m_settings, m_sink);
    m_bytes.clear();
}

}  // namespace quillary
