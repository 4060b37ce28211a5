#include "exchange_format.h"

#include <QFileInfo>
#include <algorithm>

#include "dates/date_text.h"
#include "exchange/exchange_text.h"

namespace quillary {

namespace {

// What an import stores for the field at `index` read as `text`.
std::string_view completedField(int index, std::string_view text, const ExchangeSettings& s) {
    if (!s.included[static_cast<size_t>(index)]) text = {};
    if (!text.empty()) return text;
    if (index == toIndex(FieldId::FirstName) || index == toIndex(FieldId::LastName)) {
        return "Unknown";
    }
    if (index == toIndex(FieldId::EntryDate)) return "99/99/99";
    return text;
}

}  // namespace

FieldViews viewsOf(const RecordFields& fields) {
    FieldViews views;
    for (size_t i = 0; i < views.size(); ++i) views[i] = fields[i];
    return views;
}

RecordFields fieldsOf(const FieldViews& views) {
    RecordFields fields;
    for (size_t i = 0; i < fields.size(); ++i) fields[i].assign(views[i]);
    return fields;
}

void completeRecordFields(FieldViews& fields, const ExchangeSettings& settings) {
    for (int f = 0; f < kFieldCount; ++f) {
        std::string_view& text = fields[static_cast<size_t>(f)];
        text = completedField(f, text, settings);
    }
}

void completeRecordFields(RecordFields& fields, const ExchangeSettings& settings) {
    for (int f = 0; f < kFieldCount; ++f) {
        std::string& text = fields[static_cast<size_t>(f)];
        const std::string_view completed = completedField(f, text, settings);
        if (completed.data() != text.data() || completed.size() != text.size()) {
            text.assign(completed);
        }
    }
}

std::optional<std::string> importedDate(std::string_view text, int dateFormat) {
    if (text.empty() || text == "99/99/99") return std::string(text);
    if (std::string stored = storedDateOfIso(text); !stored.empty()) return stored;
    if (isDatePictureComplete(text)) {
        std::string stored = toStoredDate(text, dateFormat);
        if (calendarDateOf(stored)) return stored;
    }
    return std::nullopt;
}

void keepUnreadDate(std::string_view text, std::string& description) {
    std::string room;
    text = withLineBreaksAs(text, "\r\n", room);  // the description's line breaks
    const std::string note =
        (description.empty() ? "Date: " : "\r\nDate: ") +
        std::string(text.substr(0, cutLength(text, importLimit(toIndex(FieldId::EntryDate)))));
    description.resize(
        cutLength(description, importLimit(toIndex(FieldId::Description)) - note.size()));
    description += note;
}

const std::array<const char*, kFieldCount>& exchangeFieldNames() {
    static constexpr std::array<const char*, kFieldCount> kNames{
        "First Name", "Last Name", "Date", "Division", "Department",
        "Position",   "Phone",     "Fax",  "E-Mail",   "Description"};
    return kNames;
}

const ExchangeFormat* formatOfExtension(QStringView extension) {
    if (extension.compare(u"csv", Qt::CaseInsensitive) == 0) return &csvFormat();
    if (extension.compare(u"vcf", Qt::CaseInsensitive) == 0) return &vCardFormat();
    if (extension.compare(u"txt", Qt::CaseInsensitive) == 0) return &delimitedTextFormat();
    return nullptr;
}

const ExchangeFormat& formatForPath(const QString& path) {
    const ExchangeFormat* format = formatOfExtension(QFileInfo(path).suffix());
    return format ? *format : delimitedTextFormat();
}

ExportTarget exportTarget(const QString& path, const QString& filter) {
    const QFileInfo file(path);
    if (const ExchangeFormat* named = formatOfExtension(file.suffix())) return {path, named};
    // The extension of the type's pattern, as in "CSV (*.csv)".
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    qsizetype end = star < 0 ? -1 : star + 2;
    while (end >= 0 && end < filter.size() && filter.at(end).isLetterOrNumber()) ++end;
    const QString extension = star < 0 ? QString() : filter.mid(star + 2, end - star - 2);
    const ExchangeFormat* chosen = formatOfExtension(extension);
    if (!chosen) return {path, &formatForPath(path)};
    if (!file.suffix().isEmpty()) return {path, chosen};
    return {path + QLatin1Char('.') + extension, chosen};
}

void WholeFileReader::expect(qint64 bytes) {
    m_bytes.reserve(static_cast<qsizetype>(std::clamp<qint64>(bytes, 0, kMaxBytes)));
}

void WholeFileReader::feed(std::string_view bytes) {
    const qsizetype room = kMaxBytes - m_bytes.size();
    m_bytes.append(bytes.data(), std::min<qsizetype>(room, static_cast<qsizetype>(bytes.size())));
}

void WholeFileReader::finish() {
    if (m_stop.now()) return;
    m_tally = parse(m_bytes, m_settings, m_sink, m_stop);
    m_bytes.clear();
}

}  // namespace quillary
