#include "vcard_format.h"

#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <array>
#include <cstdio>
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
void appendEscaped(std::string& out, std::string_view ansi) {
    // 0: copied as it is, 1: escaped, 2: a byte from 0x80 up, written in UTF-8.
    static constexpr auto kClass = [] {
        std::array<unsigned char, 256> t{};
        for (unsigned char c : {'\\', ',', ';', '\r', '\n'}) t[c] = 1;
        for (int b = 0x80; b < 0x100; ++b) t[static_cast<size_t>(b)] = 2;
        return t;
    }();
    size_t from = 0;
    for (size_t i = 0; i < ansi.size(); ++i) {
        const auto c = static_cast<unsigned char>(ansi[i]);
        const unsigned char kind = kClass[c];
        if (kind == 0) continue;
        out.append(ansi.data() + from, i - from);
        from = i + 1;
        if (kind == 2) {
            out.append(utf8OfHighByte(c));
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') from = ++i + 1;
            out.append("\\n");
        } else {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        }
    }
    out.append(ansi.data() + from, ansi.size() - from);
}

// Appends one content line, folded so that no line is longer than 75 octets and no UTF-8
// sequence is split.
void appendLine(std::string& out, std::string_view line) {
    size_t at = 0;
    size_t room = kFoldAt;
    while (line.size() - at > room) {
        size_t cut = at + room;
        while (cut > at + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(at, cut - at)).append("\r\n ");
        at = cut;
        room = kFoldAt - 1;
    }
    out.append(line.substr(at)).append("\r\n");
}

// Builds each content line in one buffer and appends it folded.
class CardLines {
public:
    explicit CardLines(std::string& out) : m_out(out) {}

    CardLines& start(const char* nameAndParameters) {
        m_line.clear();
        m_line.append(nameAndParameters).push_back(':');
        return *this;
    }
    CardLines& text(std::string_view ansi) {
        appendEscaped(m_line, ansi);
        return *this;
    }
    CardLines& raw(std::string_view bytes) {
        m_line.append(bytes);
        return *this;
    }
    void end() { appendLine(m_out, m_line); }

private:
    std::string& m_out;
    std::string m_line;
};

void appendCard(CardLines& lines, const PersonRecord& r, const ExchangeSettings& s,
                const QByteArray& uidName) {
    auto text = [&](FieldId f) { return included(s, f) ? r.text(f) : std::string_view(); };
    lines.start("BEGIN").raw("VCARD").end();
    lines.start("VERSION").raw("4.0").end();
    lines.start("PRODID").raw("-//Quillary//Quillary 1.0//EN").end();
    lines.start("UID")
        .raw("urn:uuid:")
        .raw(QUuid::createUuidV5(kUidNamespace, uidName)
                 .toByteArray(QUuid::WithoutBraces)
                 .toStdString())
        .end();
    const std::string_view first = text(FieldId::FirstName);
    const std::string_view last = text(FieldId::LastName);
    lines.start("FN").text(first);
    if (!first.empty() && !last.empty()) lines.raw(" ");
    lines.text(last).end();
    if (included(s, FieldId::FirstName) || included(s, FieldId::LastName)) {
        lines.start("N").text(last).raw(";").text(first).raw(";;;").end();
    }
    const std::string_view division = text(FieldId::Division);
    const std::string_view department = text(FieldId::Department);
    if (!division.empty() || !department.empty()) {
        lines.start("ORG").raw(";").text(division).raw(";").text(department).end();
    }
    const std::string_view position = text(FieldId::Position);
    if (!position.empty()) lines.start("TITLE").text(position).end();
    if (const std::string_view v = text(FieldId::Phone); !v.empty()) {
        lines.start("TEL;TYPE=work,voice;VALUE=text").text(v).end();
    }
    if (const std::string_view v = text(FieldId::Fax); !v.empty()) {
        lines.start("TEL;TYPE=work,fax;VALUE=text").text(v).end();
    }
    if (const std::string_view v = text(FieldId::EMail); !v.empty()) {
        lines.start("EMAIL;TYPE=work").text(v).end();
    }
    if (const std::string_view v = text(FieldId::Description); !v.empty()) {
        lines.start("NOTE").text(v).end();
    }
    if (const std::string_view v = text(FieldId::EntryDate); !v.empty()) {
        lines.start("X-QUILLARY-DATE").text(v).end();
        if (const std::optional<QDate> date = calendarDateOf(v)) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%04d%02d%02d", date->year(), date->month(),
                          date->day());
            lines.start("ANNIVERSARY").raw(digits).end();
        }
    }
    if (!division.empty() || !department.empty() || !position.empty()) {
        lines.start("CATEGORIES");
        bool any = false;
        for (const std::string_view v : {division, department, position}) {
            if (v.empty()) continue;
            if (any) lines.raw(",");
            lines.text(v);
            any = true;
        }
        lines.end();
    }
    lines.start("END").raw("VCARD").end();
}

// --- Reading ---------------------------------------------------------------------------------

std::string upperAscii(std::string_view t) {
    std::string out(t);
    for (char& c : out) c = foldAZ(c);
    return out;
}

// The properties a card is read from; every other one is passed over unparsed.
enum class Kind { Other, Begin, End, N, Fn, Org, Title, Note, Date, Anniversary, Tel, Email };

Kind kindOf(std::string_view name) {
    static constexpr std::pair<std::string_view, Kind> kKinds[] = {
        {"BEGIN", Kind::Begin},
        {"END", Kind::End},
        {"N", Kind::N},
        {"FN", Kind::Fn},
        {"ORG", Kind::Org},
        {"TITLE", Kind::Title},
        {"NOTE", Kind::Note},
        {"TEL", Kind::Tel},
        {"EMAIL", Kind::Email},
        {"X-QUILLARY-DATE", Kind::Date},
        {"ANNIVERSARY", Kind::Anniversary}};
    for (const auto& [text, kind] : kKinds) {
        if (text == name) return kind;
    }
    return Kind::Other;
}

struct Property {
    Kind kind = Kind::Other;
    std::string name;                // capitals, without its group
    std::vector<std::string> types;  // TYPE values in capitals (2.1's bare ones too)
    std::string encoding;            // capitals
    std::string charset;             // as given
    std::string valueType;           // VALUE, in capitals
    std::string value;               // the raw value, quoted-printable decoded
    // Room for splitting the parameters, kept from line to line.
    std::vector<std::string_view> parts, list;
};

// Splits at `sep` outside double quotes.
void splitOutsideQuotes(std::string_view t, char sep, std::vector<std::string_view>& out) {
    out.clear();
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

bool parseProperty(std::string_view line, std::string name, Property& p) {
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
    // Most lines have no parameters: nothing to split then.
    const std::string_view head = line.substr(0, colon);
    std::vector<std::string_view>& parts = p.parts;
    parts.clear();
    if (head.find(';') != std::string_view::npos) splitOutsideQuotes(head, ';', parts);
    p.name = std::move(name);
    p.types.clear();
    p.encoding.clear();
    p.charset.clear();
    p.valueType.clear();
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
            splitOutsideQuotes(list, ',', p.list);
            for (std::string_view t : p.list) {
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
    if (p.encoding == "QUOTED-PRINTABLE") {
        p.value = decodeQuotedPrintable(value);
    } else {
        p.value.assign(value);
    }
    return true;
}

// The value's characters in code-page bytes: read in its CHARSET, else as UTF-8 where it is
// valid, else as code-page bytes already.
std::string ansiText(const Property& p) {
    const std::string charset = upperAscii(p.charset);
    if (charset.empty() || charset == "UTF-8") {
        if (isAscii(p.value)) return p.value;
        if (isValidUtf8(QByteArrayView(p.value.data(), static_cast<qsizetype>(p.value.size())))) {
            return ansiOfValidUtf8(p.value);
        }
        return p.value;
    }
    if (charset == "WINDOWS-1252" || charset == "CP1252") return p.value;
    const QByteArrayView bytes(p.value.data(), static_cast<qsizetype>(p.value.size()));
    if (charset == "ISO-8859-1" || charset == "LATIN1") return ansiOf(QString::fromLatin1(bytes));
    QStringDecoder decoder(charset.c_str());
    if (decoder.isValid()) return ansiOf(decoder.decode(bytes));
    return isValidUtf8(bytes) ? ansiOfUtf8(p.value) : p.value;
}

// Undoes the escapes of a TEXT value; a line break becomes `lineBreak`.
std::string unescaped(std::string_view t, std::string_view lineBreak) {
    std::string out;
    out.reserve(t.size());
    size_t from = 0;
    for (size_t i; (i = t.find('\\', from)) != std::string_view::npos;) {
        out.append(t.substr(from, i - from));
        if (i + 1 == t.size()) {
            from = i;  // a backslash at the end stays
            break;
        }
        const char n = t[i + 1];
        if (n == 'n' || n == 'N') {
            out.append(lineBreak);
        } else {
            out.push_back(n);
        }
        from = i + 2;
    }
    out.append(t.substr(from));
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
std::string rawLineBreaks(std::string text, std::string_view lineBreak) {
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; })) {
        return text;
    }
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

void takeProperty(Card& card, Property& p) {
    if (p.encoding == "B" || p.encoding == "BASE64") return;  // pictures, sounds, keys
    const Kind n = p.kind;
    // A value in plain ASCII without escapes or line breaks is taken as it is.
    const bool plain = p.charset.empty() && isAscii(p.value) &&
                       std::none_of(p.value.begin(), p.value.end(),
                                    [](char c) { return c == '\\' || c == '\r' || c == '\n'; });
    std::string text =
        plain ? std::move(p.value) : rawLineBreaks(ansiText(p), n == Kind::Note ? "\r\n" : " ");
    auto textValue = [&](std::string_view lineBreak) {
        return plain ? std::move(text) : unescaped(text, lineBreak);
    };
    if (n == Kind::N) {
        if (!card.n) card.n = components(text);
    } else if (n == Kind::Fn) {
        if (!card.fn) card.fn = textValue(" ");
    } else if (n == Kind::Org) {
        if (!card.org) card.org = components(text);
    } else if (n == Kind::Title) {
        if (!card.title) card.title = textValue(" ");
    } else if (n == Kind::Note) {
        if (!card.note) card.note = textValue("\r\n");
    } else if (n == Kind::Date) {
        if (!card.date) card.date = textValue(" ");
    } else if (n == Kind::Anniversary) {
        // Only read where the card has no date of the program's own.
        if (!card.anniversary && !card.date) card.anniversary = storedDateOfIso(text);
    } else if (n == Kind::Tel) {
        std::string number = textValue(" ");
        if (p.valueType == "URI" && number.rfind("tel:", 0) == 0) number.erase(0, 4);
        if (hasType(p, "FAX")) {
            if (!card.fax) card.fax = std::move(number);
        } else if (hasType(p, "WORK")) {
            if (!card.workPhone) card.workPhone = std::move(number);
        } else if (!card.phone) {
            card.phone = std::move(number);
        }
    } else if (n == Kind::Email) {
        std::string address = textValue(" ");
        if (hasType(p, "WORK")) {
            if (!card.workEmail) card.workEmail = std::move(address);
        } else if (!card.email) {
            card.email = std::move(address);
        }
    }
}

// The card's record; false when it has no first name.
bool recordOf(Card& card, const ExchangeSettings& s, RecordFields& f) {
    f = RecordFields{};
    auto set = [&f](FieldId id, std::optional<std::string>& v) {
        if (v) f[static_cast<size_t>(toIndex(id))] = std::move(*v);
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
    if (card.note) f[9] = std::move(*card.note);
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
    std::string out;
    size_t bytes = 0;
    for (const PersonRecord* r : records) bytes += r->buffer().size() + 400;
    out.reserve(bytes + bytes / 8);
    CardLines lines(out);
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
        appendCard(lines, *r, settings, QByteArray(key.data(), static_cast<qsizetype>(key.size())));
    }
    return QByteArray::fromStdString(out);
}

namespace {

// The property name of a content line, in capitals and without its group: what comes before
// the first semicolon or colon outside quotes.
std::string propertyName(std::string_view line) {
    bool quoted = false;
    size_t end = 0;
    for (; end < line.size(); ++end) {
        const char c = line[end];
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == ';' || c == ':')) break;
    }
    std::string_view name = line.substr(0, end);
    if (const size_t dot = name.find('.'); dot != std::string_view::npos) {
        name = name.substr(dot + 1);
    }
    return upperAscii(name);
}

// Cuts the line at `at` from the text without its line end and moves `at` past it.
std::string_view nextPhysicalLine(std::string_view all, size_t& at) {
    size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

VCardContent parseVCards(QByteArrayView bytes, const ExchangeSettings& settings) {
    VCardContent content;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    int depth = 0;
    Card card;
    Property p;
    auto handle = [&](std::string_view line) {
        std::string name = propertyName(line);
        const Kind kind = kindOf(name);
        if (kind == Kind::Other || (depth != 1 && kind != Kind::Begin && kind != Kind::End)) return;
        if (!parseProperty(line, std::move(name), p)) return;
        p.kind = kind;
        if (kind == Kind::Begin && upperAscii(trimmed(p.value)) == "VCARD") {
            if (depth++ == 0) card = Card{};
        } else if (kind == Kind::End && upperAscii(trimmed(p.value)) == "VCARD") {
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
    };
    // Logical lines: a line that starts with a space or a tab continues the one before, and so
    // does every line after a quoted-printable one that ends with "="; empty lines are none.
    const std::string_view all(bytes.data(), static_cast<size_t>(bytes.size()));
    std::string joined;
    std::string_view current;
    bool have = false;
    bool inJoined = false;
    auto join = [&] {
        if (!inJoined) joined.assign(current);
        inJoined = true;
    };
    size_t at = 0;
    while (at < all.size()) {
        const std::string_view line = nextPhysicalLine(all, at);
        if (have && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            join();
            joined.append(line.substr(1));
            current = joined;
        } else if (have && !current.empty() && current.back() == '=' &&
                   isQuotedPrintable(current)) {
            join();
            joined.pop_back();
            joined.append(line);
            current = joined;
        } else if (!line.empty()) {
            if (have) handle(current);
            current = line;
            have = true;
            inJoined = false;
        }
    }
    if (have) handle(current);
    return content;
}

const ExchangeFormat& vCardFormat() {
    static const VCardFormat format;
    return format;
}

}  // namespace quillary
