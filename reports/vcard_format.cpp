#include "vcard_format.h"

#include <QStringDecoder>
#include <QUuid>
#include <unordered_map>

#include "core/ansi_text.h"
#include "core/person_record.h"
#include "reports/exchange_text.h"

namespace quillary {
namespace {

constexpr qsizetype kMaxBytes = qsizetype(256) << 20;
constexpr int kFoldAt = 75;

// The namespace of the cards' name-based UIDs.
const QUuid kUidNamespace(QStringLiteral("{6f1c2a4e-93b7-4d6a-8e25-0c8f3b9d7a51}"));

bool included(const ExchangeSettings& s, FieldId f) { return s.isIncluded(f); }

// A TEXT value: backslash, comma and semicolon escaped, every line break (CR LF, CR or LF) as \n.
QByteArray escaped(std::string_view ansi) {
    QByteArray out;
    const QByteArray utf8 = utf8Of(ansi);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
            case '\\':
                out.append("\\\\");
                break;
            case ',':
                out.append("\\,");
                break;
            case ';':
                out.append("\\;");
                break;
            case '\r':
                if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
                out.append("\\n");
                break;
            case '\n':
                out.append("\\n");
                break;
            default:
                out.append(c);
        }
    }
    return out;
}

// Appends one content line, folded so that no line is longer than 75 octets and no UTF-8
// sequence is split.
void appendLine(QByteArray& out, const QByteArray& line) {
    qsizetype at = 0;
    qsizetype room = kFoldAt;
    while (line.size() - at > room) {
        qsizetype cut = at + room;
        while (cut > at + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.constData() + at, cut - at).append("\r\n ");
        at = cut;
        room = kFoldAt - 1;
    }
    out.append(line.constData() + at, line.size() - at).append("\r\n");
}

void appendCard(QByteArray& out, const PersonRecord& r, const ExchangeSettings& s,
                const QByteArray& uidName) {
    auto text = [&](FieldId f) { return included(s, f) ? r.text(f) : std::string_view(); };
    appendLine(out, "BEGIN:VCARD");
    appendLine(out, "VERSION:4.0");
    appendLine(out, "PRODID:-//Quillary//Quillary 1.0//EN");
    appendLine(
        out,
        "UID:urn:uuid:" +
            QUuid::createUuidV5(kUidNamespace, uidName).toString(QUuid::WithoutBraces).toLatin1());
    const std::string_view first = text(FieldId::FirstName);
    const std::string_view last = text(FieldId::LastName);
    std::string full(first);
    if (!first.empty() && !last.empty()) full += ' ';
    full += last;
    appendLine(out, "FN:" + escaped(full));
    if (included(s, FieldId::FirstName) || included(s, FieldId::LastName)) {
        appendLine(out, "N:" + escaped(last) + ';' + escaped(first) + ";;;");
    }
    const std::string_view division = text(FieldId::Division);
    const std::string_view department = text(FieldId::Department);
    if (!division.empty() || !department.empty()) {
        appendLine(out, "ORG:;" + escaped(division) + ';' + escaped(department));
    }
    if (const std::string_view v = text(FieldId::Position); !v.empty()) {
        appendLine(out, "TITLE:" + escaped(v));
    }
    if (const std::string_view v = text(FieldId::Phone); !v.empty()) {
        appendLine(out, "TEL;TYPE=work,voice;VALUE=text:" + escaped(v));
    }
    if (const std::string_view v = text(FieldId::Fax); !v.empty()) {
        appendLine(out, "TEL;TYPE=work,fax;VALUE=text:" + escaped(v));
    }
    if (const std::string_view v = text(FieldId::EMail); !v.empty()) {
        appendLine(out, "EMAIL;TYPE=work:" + escaped(v));
    }
    if (const std::string_view v = text(FieldId::Description); !v.empty()) {
        appendLine(out, "NOTE:" + escaped(v));
    }
    if (const std::string_view v = text(FieldId::EntryDate); !v.empty()) {
        appendLine(out, "X-QUILLARY-DATE:" + escaped(v));
        if (const std::optional<QDate> date = calendarDateOf(v)) {
            appendLine(out, "ANNIVERSARY:" + date->toString(QStringLiteral("yyyyMMdd")).toLatin1());
        }
    }
    QByteArray categories;
    for (const std::string_view v : {division, department, text(FieldId::Position)}) {
        if (v.empty()) continue;
        if (!categories.isEmpty()) categories.append(',');
        categories.append(escaped(v));
    }
    if (!categories.isEmpty()) appendLine(out, "CATEGORIES:" + categories);
    appendLine(out, "END:VCARD");
}

// --- Reading ---------------------------------------------------------------------------------

std::string upperAscii(std::string_view t) {
    std::string out(t);
    for (char& c : out) c = foldAZ(c);
    return out;
}

struct Property {
    std::string name;                // capitals, without its group
    std::vector<std::string> types;  // TYPE values in capitals (2.1's bare ones too)
    std::string encoding;            // capitals
    std::string charset;             // as given
    std::string valueType;           // VALUE, in capitals
    std::string value;               // the raw value, quoted-printable decoded
};

// Splits at `sep` outside double quotes.
std::vector<std::string_view> splitOutsideQuotes(std::string_view t, char sep) {
    std::vector<std::string_view> out;
    bool quoted = false;
    size_t from = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '"') quoted = !quoted;
        if (t[i] == sep && !quoted) {
            out.push_back(t.substr(from, i - from));
            from = i + 1;
        }
    }
    out.push_back(t.substr(from));
    return out;
}

std::string unquoted(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return std::string(v);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decodeQuotedPrintable(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '=' && i + 2 < v.size() && hexValue(v[i + 1]) >= 0 && hexValue(v[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(v[i + 1]) * 16 + hexValue(v[i + 2])));
            i += 2;
        } else {
            out.push_back(v[i]);
        }
    }
    return out;
}

bool parseProperty(std::string_view line, Property& p) {
    // The name and parameters end at the first colon outside quotes.
    bool quoted = false;
    size_t colon = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string_view::npos) return false;
    const std::vector<std::string_view> parts = splitOutsideQuotes(line.substr(0, colon), ';');
    std::string_view name = parts[0];
    if (const size_t dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(dot + 1);
    p = Property{};
    p.name = upperAscii(name);
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string_view param = parts[i];
        const size_t eq = param.find('=');
        const std::string key =
            upperAscii(eq == std::string_view::npos ? "TYPE" : param.substr(0, eq));
        const std::string_view values = eq == std::string_view::npos ? param : param.substr(eq + 1);
        if (key == "ENCODING") {
            p.encoding = upperAscii(unquoted(values));
        } else if (key == "VALUE") {
            p.valueType = upperAscii(unquoted(values));
        } else if (key == "CHARSET") {
            p.charset = unquoted(values);
        } else if (key == "TYPE") {
            const std::string list = unquoted(values);
            for (std::string_view t : splitOutsideQuotes(list, ',')) {
                const std::string type = upperAscii(t);
                if (type == "QUOTED-PRINTABLE" || type == "BASE64" || type == "8BIT" ||
                    type == "7BIT") {
                    p.encoding = type;
                } else {
                    p.types.push_back(type);
                }
            }
        }
    }
    const std::string_view value = line.substr(colon + 1);
    p.value = p.encoding == "QUOTED-PRINTABLE" ? decodeQuotedPrintable(value) : std::string(value);
    return true;
}

// The value's characters: in its CHARSET, else UTF-8 where it is valid, else the code page.
QString decodedText(const Property& p) {
    const QByteArrayView bytes(p.value.data(), static_cast<qsizetype>(p.value.size()));
    const std::string charset = upperAscii(p.charset);
    if (charset == "WINDOWS-1252" || charset == "CP1252") return fromAnsi(p.value);
    if (charset == "ISO-8859-1" || charset == "LATIN1") return QString::fromLatin1(bytes);
    if (!charset.empty() && charset != "UTF-8") {
        QStringDecoder decoder(charset.c_str());
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    if (isValidUtf8(bytes)) return QString::fromUtf8(bytes);
    return fromAnsi(p.value);
}

// Undoes the escapes of a TEXT value; a line break becomes `lineBreak`.
std::string unescaped(std::string_view t, std::string_view lineBreak) {
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '\\' || i + 1 == t.size()) {
            out.push_back(t[i]);
            continue;
        }
        const char n = t[++i];
        if (n == 'n' || n == 'N') {
            out.append(lineBreak);
        } else {
            out.push_back(n);
        }
    }
    return out;
}

// The components of a structured value (N, ORG), split at semicolons that are not escaped.
std::vector<std::string> components(std::string_view t) {
    std::vector<std::string> out;
    std::string current;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size()) {
            current.push_back(t[i]);
            current.push_back(t[++i]);
        } else if (t[i] == ';') {
            out.push_back(unescaped(current, " "));
            current.clear();
        } else {
            current.push_back(t[i]);
        }
    }
    out.push_back(unescaped(current, " "));
    return out;
}

bool hasType(const Property& p, std::string_view type) {
    for (const std::string& t : p.types) {
        if (t == type) return true;
    }
    return false;
}

std::string trimmed(std::string t) {
    const size_t b = t.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const size_t e = t.find_last_not_of(" \t");
    return t.substr(b, e - b + 1);
}

// The values of one card as they are read, in code-page bytes.
struct Card {
    std::optional<std::vector<std::string>> n, org;
    std::optional<std::string> fn, title, note, date, anniversary;
    std::optional<std::string> phone, workPhone, fax, email, workEmail;
};

// Line breaks a value holds as they are (quoted-printable ones): CR LF in a note, a space in
// any other text, as their escaped forms read.
std::string rawLineBreaks(const std::string& text, std::string_view lineBreak) {
    if (text.find_first_of("\r\n") == std::string::npos) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.append(lineBreak);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void takeProperty(Card& card, const Property& p) {
    if (p.encoding == "B" || p.encoding == "BASE64") return;  // pictures, sounds, keys
    const std::string text = rawLineBreaks(ansiOf(decodedText(p)), p.name == "NOTE" ? "\r\n" : " ");
    const std::string& n = p.name;
    if (n == "N") {
        if (!card.n) card.n = components(text);
    } else if (n == "FN") {
        if (!card.fn) card.fn = unescaped(text, " ");
    } else if (n == "ORG") {
        if (!card.org) card.org = components(text);
    } else if (n == "TITLE") {
        if (!card.title) card.title = unescaped(text, " ");
    } else if (n == "NOTE") {
        if (!card.note) card.note = unescaped(text, "\r\n");
    } else if (n == "X-QUILLARY-DATE") {
        if (!card.date) card.date = unescaped(text, " ");
    } else if (n == "ANNIVERSARY") {
        if (!card.anniversary) card.anniversary = storedDateOfIso(text);
    } else if (n == "TEL") {
        std::string number = unescaped(text, " ");
        if (p.valueType == "URI" && number.rfind("tel:", 0) == 0) number.erase(0, 4);
        if (hasType(p, "FAX")) {
            if (!card.fax) card.fax = number;
        } else if (hasType(p, "WORK")) {
            if (!card.workPhone) card.workPhone = number;
        } else if (!card.phone) {
            card.phone = number;
        }
    } else if (n == "EMAIL") {
        const std::string address = unescaped(text, " ");
        if (hasType(p, "WORK")) {
            if (!card.workEmail) card.workEmail = address;
        } else if (!card.email) {
            card.email = address;
        }
    }
}

// The card's record; false when it has no first name.
bool recordOf(const Card& card, const ExchangeSettings& s, RecordFields& f) {
    f = RecordFields{};
    auto set = [&f](FieldId id, const std::optional<std::string>& v) {
        if (v) f[static_cast<size_t>(toIndex(id))] = *v;
    };
    auto component = [](const std::optional<std::vector<std::string>>& v, size_t i) {
        return v && i < v->size() ? (*v)[i] : std::string();
    };
    std::string first = component(card.n, 1);
    std::string last = component(card.n, 0);
    if (card.fn && (first.empty() || (last.empty() && !card.n))) {
        const std::string full = trimmed(*card.fn);
        const size_t space = full.find(' ');
        if (first.empty()) {
            first = full.substr(0, space);
            // A name of one word that is the family name too is not given twice.
            if (first == last && s.isIncluded(FieldId::FirstName)) last.clear();
        }
        if (last.empty() && !card.n && space != std::string::npos) {
            last = trimmed(full.substr(space + 1));
        }
    }
    f[0] = first;
    f[1] = last;
    set(FieldId::EntryDate, card.date ? card.date : card.anniversary);
    // An organisation's name with units: the units are the division and department; a name
    // alone is the division.
    if (card.org) {
        const bool units = card.org->size() > 1;
        f[3] = component(card.org, units ? 1 : 0);
        if (units) f[4] = component(card.org, 2);
    }
    set(FieldId::Position, card.title);
    set(FieldId::Phone, card.workPhone ? card.workPhone : card.phone);
    set(FieldId::Fax, card.fax);
    set(FieldId::EMail, card.workEmail ? card.workEmail : card.email);
    if (card.note) f[9] = *card.note;
    for (int i = 0; i < kFieldCount; ++i) cutToFieldLimit(f[static_cast<size_t>(i)], i);
    if (s.isIncluded(FieldId::FirstName) && f[0].empty()) return false;
    completeRecordFields(f, s);
    return true;
}

bool isQuotedPrintable(std::string_view line) {
    const size_t colon = line.find(':');
    return upperAscii(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

class VCardReader : public RecordReader {
public:
    VCardReader(const ExchangeSettings& settings, Sink sink)
        : m_settings(settings), m_sink(std::move(sink)) {}

    void feed(std::string_view bytes) override {
        const qsizetype room = kMaxBytes - m_bytes.size();
        m_bytes.append(bytes.data(),
                       std::min<qsizetype>(room, static_cast<qsizetype>(bytes.size())));
    }
    void finish() override {
        VCardContent content = parseVCards(m_bytes, m_settings);
        m_bytes.clear();
        m_tally = content.skipped;
        for (const RecordFields& r : content.records) m_sink(r);
    }
    ReadTally tally() const override { return m_tally; }

private:
    ExchangeSettings m_settings;
    Sink m_sink;
    QByteArray m_bytes;
    ReadTally m_tally;
};

class VCardFormat : public ExchangeFormat {
public:
    QByteArray write(const std::vector<const PersonRecord*>& records,
                     const ExchangeSettings& settings) const override {
        return writeVCards(records, settings);
    }
    std::unique_ptr<RecordReader> reader(const ExchangeSettings& settings,
                                         RecordReader::Sink sink) const override {
        return std::make_unique<VCardReader>(settings, std::move(sink));
    }
    bool tellsCounts() const override { return true; }
};

}  // namespace

QByteArray writeVCards(const std::vector<const PersonRecord*>& records,
                       const ExchangeSettings& settings) {
    QByteArray out;
    // The UID is named by the names and the date, and by how many records before it share them.
    std::unordered_map<std::string, int> seen;
    for (const PersonRecord* r : records) {
        std::string key(r->text(FieldId::FirstName));
        key += '\x1f';
        key += r->text(FieldId::LastName);
        key += '\x1f';
        key += r->text(FieldId::EntryDate);
        const int occurrence = seen[key]++;
        key += '\x1f' + std::to_string(occurrence);
        appendCard(out, *r, settings, QByteArray(key.data(), static_cast<qsizetype>(key.size())));
    }
    return out;
}

VCardContent parseVCards(QByteArrayView bytes, const ExchangeSettings& settings) {
    VCardContent content;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    // Logical lines: a line that starts with a space or a tab continues the one before, and so
    // does every line after a quoted-printable one that ends with "=".
    std::vector<std::string> lines;
    const std::string_view all(bytes.data(), static_cast<size_t>(bytes.size()));
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            lines.back().append(line.substr(1));
        } else if (!lines.empty() && !lines.back().empty() && lines.back().back() == '=' &&
                   isQuotedPrintable(lines.back())) {
            lines.back().pop_back();
            lines.back().append(line);
        } else if (!line.empty()) {
            lines.emplace_back(line);
        }
    }
    int depth = 0;
    Card card;
    Property p;
    for (const std::string& line : lines) {
        if (!parseProperty(line, p)) continue;
        if (p.name == "BEGIN" && upperAscii(trimmed(p.value)) == "VCARD") {
            if (depth++ == 0) card = Card{};
        } else if (p.name == "END" && upperAscii(trimmed(p.value)) == "VCARD") {
            if (depth > 0 && --depth == 0) {
                RecordFields f;
                if (recordOf(card, settings, f)) {
                    content.records.push_back(std::move(f));
                } else {
                    ++content.skipped.withoutFirstName;
                }
            }
        } else if (depth == 1) {
            takeProperty(card, p);
        }
    }
    return content;
}

const ExchangeFormat& vCardFormat() {
    static const VCardFormat format;
    return format;
}

}  // namespace quillary
